/*
 * Tests the in-memory CIM namespace as the place where classes, instances, qualifier declarations
 * and providers are kept: what it accepts, how it finds and lists things, and what it refuses. A
 * class is first allocated, which checks its name and superclass, and is found by GetClass once
 * AddToNamespace has been called on it. Instances are added through their class and then fetched,
 * modified and deleted through the namespace by path. Modification has a parameterised test of its
 * own, because a refused change must leave the instance untouched.
 */
#include <functional>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/ICIMIndicationFilter.h"
#include "host/memory/TMemoryProvider.h"
#include "tests/host/MemoryModel.h"
#include "tests/support/MockCIMClass.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class TMemoryNamespaceTest : public testing::Test {
protected:
    // Starts with no classes of its own but with qualifier declarations such as Key in place, so
    // keyed classes can be built at once.
    MemoryModel fModel;
};

TEST_F(TMemoryNamespaceTest, AllocateClassRefusesNamesThatAreNoIdentifiers)
{
    // Refused are the empty name, a leading digit, a space and characters that have a meaning in
    // object paths. "<root>" is refused too, although GetClass answers to it.
    for (const char* name : {"", "<root>", "has space", "1st", "A.B", "A=@", "A\"B"}) {
        EXPECT_EQ(StatusOf([&] { fModel.Namespace().AllocateClass(name, TClassPtr(), TContextMap()); }),
                  TKSVStatusCode::kInvalidParameter)
            << "\"" << name << "\"";
    }
    for (const char* name : {"CIM_A", "_x", "A1"}) {
        EXPECT_TRUE(fModel.Namespace().AllocateClass(name, TClassPtr(), TContextMap())) << name;
    }
}

TEST_F(TMemoryNamespaceTest, AllocateClassRefusesASuperclassThatIsNotOneOfItsClasses)
{
    MemoryModel other;
    const TClassPtr foreign = other.Add("CIM_A");
    // The name CIM_A exists here as well, so foreign and mock would pass if superclasses were
    // checked by name alone.
    fModel.Add("CIM_A");
    const TClassPtr waiting = fModel.Allocate("CIM_Waiting");
    // A class of another implementation; NiceMock keeps gmock from warning about calls the test
    // does not expect.
    const TClassPtr mock(new testing::NiceMock<MockCIMClass>("CIM_A"));

    // The superclass must be an object this namespace holds: foreign belongs to another one,
    // waiting was allocated here but not added, and mock is no memory class.
    for (const TClassPtr& super : {foreign, waiting, mock}) {
        EXPECT_EQ(StatusOf([&] { fModel.Namespace().AllocateClass("CIM_B", super, TContextMap()); }),
                  TKSVStatusCode::kInvalidSuperClass);
    }
}

TEST_F(TMemoryNamespaceTest, GetClassIsExactAndKnowsOnlyAddedClassesAndTheRoot)
{
    const TClassPtr added = fModel.Add("CIM_A");
    fModel.Allocate("CIM_NotAdded");

    EXPECT_EQ(fModel.Namespace().GetClass("CIM_A", TContextMap()), added);
    // Class names are looked up with their case, unlike the names of properties, methods and
    // qualifiers.
    EXPECT_FALSE(fModel.Namespace().GetClass("cim_a", TContextMap()));
    EXPECT_FALSE(fModel.Namespace().GetClass("CIM_NotAdded", TContextMap()));
    const TClassPtr root = fModel.Namespace().GetClass("<root>", TContextMap());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetName(TContextMap()), "<root>");
    // The root is not a root class itself; the term is for classes directly below it, such as
    // CIM_A.
    EXPECT_FALSE(root->IsRootClass(TContextMap()));
    EXPECT_TRUE(added->IsRootClass(TContextMap()));
}

TEST_F(TMemoryNamespaceTest, RootClassesAreTheClassesWithoutSuperclassInOrderOfAddition)
{
    // CIM_B is added before CIM_A on purpose, so a list sorted by name would fail.
    fModel.Add("CIM_B");
    fModel.Add("CIM_A");
    fModel.Add("CIM_Sub", "CIM_A");
    fModel.Add("CIM_C");

    NameRecorder all;
    fModel.Namespace().EnumerateRootClasses(all.Callback<ICIMClass>(), TContextMap());
    EXPECT_THAT(all.Names(), ElementsAre("CIM_B", "CIM_A", "CIM_C"));

    NameRecorder first(1);
    fModel.Namespace().EnumerateRootClasses(first.Callback<ICIMClass>(), TContextMap());
    EXPECT_THAT(first.Names(), ElementsAre("CIM_B"));
}

TEST_F(TMemoryNamespaceTest, ClassesJoinOnceAndLeaveOnlyWithoutSubclassesOrInstances)
{
    const TClassPtr base = fModel.AddKeyed("CIM_A");
    EXPECT_EQ(StatusOf([&] { base->AddToNamespace(TContextMap()); }), TKSVStatusCode::kAlreadyExists);
    // A second object of the same name: it can be allocated while CIM_A is in the namespace, and
    // is refused only when it tries to join.
    const TClassPtr twin = fModel.Allocate("CIM_A");
    EXPECT_EQ(StatusOf([&] { twin->AddToNamespace(TContextMap()); }), TKSVStatusCode::kAlreadyExists);
    // Removal goes by the object: a CIM_A is there, but it is not twin.
    EXPECT_EQ(StatusOf([&] { twin->RemoveFromNamespace(TContextMap()); }), TKSVStatusCode::kNotFound);

    const TClassPtr sub = fModel.Add("CIM_Sub", "CIM_A");
    // A subclass and an instance each block the removal on their own, so they are added and
    // removed one after the other to test each alone.
    EXPECT_EQ(StatusOf([&] { base->RemoveFromNamespace(TContextMap()); }), TKSVStatusCode::kHasChildren);
    sub->RemoveFromNamespace(TContextMap());
    const boost::shared_ptr<ICIMInstance> instance = MemoryModel::AddInstance(*base, {{"Name", "a"}});
    EXPECT_EQ(StatusOf([&] { base->RemoveFromNamespace(TContextMap()); }), TKSVStatusCode::kHasChildren);
    base->RemoveInstance(instance);
    base->RemoveFromNamespace(TContextMap());

    EXPECT_FALSE(fModel.Namespace().GetClass("CIM_A", TContextMap()));
    NameRecorder roots;
    fModel.Namespace().EnumerateRootClasses(roots.Callback<ICIMClass>(), TContextMap());
    EXPECT_THAT(roots.Names(), IsEmpty());
    // A subclass of a class that left cannot join.
    EXPECT_EQ(StatusOf([&] { sub->AddToNamespace(TContextMap()); }), TKSVStatusCode::kInvalidSuperClass);
}

TEST_F(TMemoryNamespaceTest, InstancesAreFoundByPathWithNamesFoldedAndValuesAsWritten)
{
    const TClassPtr disk = fModel.Allocate("CIM_Disk");
    // With two keys of different types the test can change the order of the keys, the case of
    // their names and the form of their values separately.
    fModel.Key(*disk, "DeviceID");
    fModel.Key(*disk, "Slot", T::kUint16);
    disk->AddToNamespace(TContextMap());
    const boost::shared_ptr<ICIMInstance> instance =
        MemoryModel::AddInstance(*disk, {{"DeviceID", "sda"}, {"Slot", TCIMValue::FromText(T::kUint16, "3")}});
    const TContextMap none;

    EXPECT_EQ(fModel.Namespace().GetInstance(TCIMReference::Parse("CIM_Disk.DeviceID=\"sda\",Slot=3"), none), instance);
    // The order of the keys in a path and the case of their names do not matter.
    EXPECT_EQ(fModel.Namespace().GetInstance(TCIMReference::Parse("CIM_Disk.slot=3,deviceid=\"sda\""), none), instance);
    // A string value is compared with its case, so SDA is another disk than sda.
    EXPECT_FALSE(fModel.Namespace().GetInstance(TCIMReference::Parse("CIM_Disk.DeviceID=\"SDA\",Slot=3"), none));
    // The quotes make "3" a string, which does not equal the number 3 in Slot.
    EXPECT_FALSE(fModel.Namespace().GetInstance(TCIMReference::Parse("CIM_Disk.DeviceID=\"sda\",Slot=\"3\""), none));
    EXPECT_FALSE(fModel.Namespace().GetInstance(TCIMReference::Parse("CIM_Other.DeviceID=\"sda\",Slot=3"), none));

    const TCIMReference missing = TCIMReference::Parse("CIM_Disk.DeviceID=\"sdb\",Slot=3");
    // Looking up a missing instance gives an empty pointer, but deleting one is an error, whether
    // the instance or the class is unknown.
    EXPECT_EQ(StatusOf([&] { fModel.Namespace().DeleteInstance(missing, none); }), TKSVStatusCode::kNotFound);
    EXPECT_EQ(StatusOf([&] { fModel.Namespace().DeleteInstance(TCIMReference("CIM_Other"), none); }),
              TKSVStatusCode::kNotFound);
    fModel.Namespace().DeleteInstance(instance->GetPath(), none);
    // The pointer outlives the deletion, so the path can still be asked for and must find nothing.
    EXPECT_FALSE(fModel.Namespace().GetInstance(instance->GetPath(), none));
    EXPECT_EQ(fModel.Namespace().GetInstanceCount(), 0u);
}

TEST_F(TMemoryNamespaceTest, DeleteFindsAnInstanceWhoseKeyWasChangedInPlace)
{
    const TClassPtr base = fModel.AddKeyed("CIM_A");
    const boost::shared_ptr<ICIMInstance> instance = MemoryModel::AddInstance(*base, {{"Name", "old"}});
    // The path has to be saved before the key changes. Afterwards the instance says Name="new"
    // while the namespace still has it filed under "old".
    const TCIMReference oldPath = instance->GetPath();
    instance->SetPropertyValue("Name", "new");

    // A deletion that worked out the entry from the current key would look for "new" and leave the
    // instance behind.
    fModel.Namespace().DeleteInstance(oldPath, TContextMap());
    EXPECT_EQ(fModel.Namespace().GetInstanceCount(), 0u);
}

struct TModifyCase {
    // This also becomes the end of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* fName;
    TContextMap fValues;
    unsigned int fStatus;
};

// gtest prints a parameter through this operator; without it, failure messages would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& stream, const TModifyCase& test)
{
    return stream << test.fName;
}

class TMemoryNamespaceModifyTest : public TMemoryNamespaceTest, public testing::WithParamInterface<TModifyCase> {};

// Every refused change leaves the instance as it was, even when its first values were good.
TEST_P(TMemoryNamespaceModifyTest, SetsEveryValueOrNone)
{
    const TClassPtr host = fModel.Allocate("CIM_Host");
    fModel.Key(*host, "Name");
    MemoryModel::Property(*host, "Caption", T::kString);
    MemoryModel::Property(*host, "Cores", T::kUint8);
    host->AddToNamespace(TContextMap());
    // Cores is left unset; it is no key, so the instance is complete without it.
    const boost::shared_ptr<ICIMInstance> instance =
        MemoryModel::AddInstance(*host, {{"Name", "h1"}, {"Caption", "before"}});

    const TModifyCase& modify = GetParam();
    EXPECT_EQ(StatusOf([&] { fModel.Namespace().ModifyInstance(instance->GetPath(), modify.fValues, TContextMap()); }),
              modify.fStatus);

    const bool applied = modify.fStatus == TKSVStatusCode::kOK;
    // Every case brings a good Caption, so reading "before" after a refusal shows that nothing was
    // written ahead of the bad value.
    EXPECT_EQ(instance->GetProperty("Caption")->GetValue(), TCIMValue(applied ? "after" : "before"));
    EXPECT_EQ(instance->GetProperty("Name")->GetValue(), TCIMValue("h1"));
}

// A key may be part of a change if its value stays the same: NAME with h1 passes, Name with h2 is
// refused because the path depends on it. "eight" is no number, and 300 is above 255, the largest
// uint8.
INSTANTIATE_TEST_SUITE_P(
    Cases, TMemoryNamespaceModifyTest,
    testing::Values(
        TModifyCase{"Good", {{"Caption", "after"}, {"cores", TCIMValue(8ULL)}}, TKSVStatusCode::kOK},
        TModifyCase{"KeyUnchanged", {{"Caption", "after"}, {"NAME", "h1"}}, TKSVStatusCode::kOK},
        TModifyCase{"UnknownProperty", {{"Caption", "after"}, {"Nope", "x"}}, TKSVStatusCode::kNotFound},
        TModifyCase{"WrongType", {{"Caption", "after"}, {"Cores", "eight"}}, TKSVStatusCode::kTypeMismatch},
        TModifyCase{"OutOfRange", {{"Caption", "after"}, {"Cores", TCIMValue(300ULL)}}, TKSVStatusCode::kTypeMismatch},
        TModifyCase{"KeyChanged", {{"Caption", "after"}, {"Name", "h2"}}, TKSVStatusCode::kInvalidParameter}),
    [](const testing::TestParamInfo<TModifyCase>& info) { return info.param.fName; });

TEST_F(TMemoryNamespaceTest, ModifyNeedsAKnownClassAndInstance)
{
    fModel.AddKeyed("CIM_A");
    const TContextMap values{{"Name", TCIMValue("x")}};
    // The first path names a known class without such an instance, the second a class that does
    // not exist; both give the same status.
    for (const char* path : {"CIM_A.Name=\"x\"", "CIM_Other.Name=\"x\""}) {
        EXPECT_EQ(
            StatusOf([&] { fModel.Namespace().ModifyInstance(TCIMReference::Parse(path), values, TContextMap()); }),
            TKSVStatusCode::kNotFound)
            << path;
    }
}

TEST_F(TMemoryNamespaceTest, QualifierDeclarationsAreFoundWithoutCaseAndReplacedInPlace)
{
    const size_t before = fModel.Namespace().GetQualifierDeclCount();
    fModel.Namespace().AllocateQualifierDecl("Description", TCIMValue(""), ICIMQualifierDecl::kScopeAny,
                                             ICIMQualifierDecl::kFlavorTranslatable, TContextMap());
    const boost::shared_ptr<ICIMQualifierDecl> found =
        fModel.Namespace().GetQualifierDecl("DESCRIPTION", TContextMap());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetFlavor(), ICIMQualifierDecl::kFlavorTranslatable);

    fModel.Namespace().AllocateQualifierDecl("key", TCIMValue(true), ICIMQualifierDecl::kScopeProperty,
                                             ICIMQualifierDecl::kFlavorNone, TContextMap());
    // Only Description has added to the count: "key" matched the existing Key without regard to
    // case and replaced it.
    EXPECT_EQ(fModel.Namespace().GetQualifierDeclCount(), before + 1);
    EXPECT_EQ(fModel.Namespace().GetQualifierDecl("Key", TContextMap())->GetScope(), ICIMQualifierDecl::kScopeProperty);
    EXPECT_FALSE(fModel.Namespace().GetQualifierDecl("Unknown", TContextMap()));

    NameRecorder first(2);
    fModel.Namespace().EnumerateQualifierDecls(first.Callback<ICIMQualifierDecl>(), TContextMap());
    // The replacement shows its new spelling but keeps the first place; had it been removed and
    // appended, Association would come first.
    EXPECT_THAT(first.Names(), ElementsAre("key", "Association"));
}

TEST_F(TMemoryNamespaceTest, RefusesWhatAMemoryNamespaceDoesNotDo)
{
    TMemoryNamespace& cimNamespace = fModel.Namespace();
    std::string language = "WQL";
    std::string query = "SELECT * FROM CIM_A";
    // Empty filters and callbacks will do, because the operations are refused as such and not for
    // their arguments.
    const std::vector<std::function<void()>> calls = {
        [&] { cimNamespace.AddUnderlyingNamespace(fModel.NamespacePtr(), TContextMap()); },
        [&] {
            cimNamespace.Subscribe(boost::shared_ptr<ICIMIndicationFilter>(), ICIMNamespace::TInstanceCallback(),
                                   TContextMap());
        },
        [&] { cimNamespace.ExecuteQuery(ICIMNamespace::TInstanceCallback(), language, query, TContextMap()); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(StatusOf(call), TKSVStatusCode::kNotSupported);
    }
}

TEST_F(TMemoryNamespaceTest, ProvidersInOrderAndAWeakUpcall)
{
    fModel.Namespace().AddProvider(boost::shared_ptr<IProvider>(new TMemoryProvider("first")));
    fModel.Namespace().AddProvider(boost::shared_ptr<IProvider>(new TMemoryProvider("second")));
    NameRecorder all;
    fModel.Namespace().EnumerateProviders(all.Callback<IProvider>(), TContextMap());
    EXPECT_THAT(all.Names(), ElementsAre("first", "second"));
    NameRecorder one(1);
    fModel.Namespace().EnumerateProviders(one.Callback<IProvider>(), TContextMap());
    EXPECT_THAT(one.Names(), ElementsAre("first"));

    MemoryModel upper;
    fModel.Namespace().SetUpcallNamespace(upper.NamespacePtr(), TContextMap());
    EXPECT_EQ(fModel.Namespace().GetUpcallNamespace(), upper.NamespacePtr());
    // The namespace below does not keep the upper one alive, so once its owner drops it the getter
    // must answer empty instead of a dangling pointer.
    upper.DropNamespace();
    EXPECT_FALSE(fModel.Namespace().GetUpcallNamespace());
}

TEST_F(TMemoryNamespaceTest, ClearInstancesEmptiesEveryClassAndKeepsTheClasses)
{
    const TClassPtr base = fModel.AddKeyed("CIM_A");
    const TClassPtr sub = fModel.Add("CIM_B", "CIM_A");
    MemoryModel::AddInstance(*base, {{"Name", "a"}});
    MemoryModel::AddInstance(*sub, {{"Name", "b"}});
    ASSERT_EQ(fModel.Namespace().GetInstanceCount(), 2u);

    fModel.Namespace().ClearInstances();
    EXPECT_EQ(fModel.Namespace().GetInstanceCount(), 0u);
    // The count leaves out <root>: it covers CIM_A and CIM_B, which stay when their instances go.
    EXPECT_EQ(fModel.Namespace().GetClassCount(), 2u);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
