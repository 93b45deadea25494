/*
 * Tests the in-memory CIM classes through the ICIMClass interface: hierarchy, inherited
 * declarations and qualifiers, instances, static properties, method calls and replacement by
 * ModifyClass. The fixture builds a small class tree in a MemoryModel; a test adds the
 * declarations it needs to classes fetched with Get, calls them, and compares the names a
 * NameRecorder collected or the status StatusOf returned. Lists are compared as sequences, so the
 * order of addition is part of what is tested. A class made with Allocate is outside the namespace
 * until AddToNamespace is called on it, and several tests use that gap to finish its declarations
 * first.
 */
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/ICIMMethodDecl.h"
#include "host/ICIMProperty.h"
#include "tests/host/MemoryModel.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// CIM_A { Name key }, CIM_B : CIM_A, CIM_C : CIM_B, CIM_D : CIM_A, CIM_Other.
class TMemoryClassTest : public testing::Test {
protected:
    // A superclass has to be in the namespace before a class can name it, so the tree is built
    // from the top down. The order of these calls is also the order in which siblings such as
    // CIM_B and CIM_D are listed later.
    TMemoryClassTest()
    {
        // The only key of the tree is declared here; the three classes below CIM_A can have
        // instances with a path because they inherit it.
        fModel.AddKeyed("CIM_A");
        fModel.Add("CIM_B", "CIM_A");
        fModel.Add("CIM_C", "CIM_B");
        fModel.Add("CIM_D", "CIM_A");
        fModel.Add("CIM_Other");
    }

    // A limit of 0 records everything. Any other limit makes the callback answer false once that
    // many names are in, which is how the tests stop an enumeration early.
    std::vector<std::string> SubClasses(const std::string& name, bool deep, size_t limit = 0)
    {
        NameRecorder recorder(limit);
        fModel.Get(name)->EnumerateSubClasses(recorder.Callback<ICIMClass>(), deep, TContextMap());
        return recorder.Names();
    }
    // The recorded names are object paths such as CIM_A.Name="a1", so one expectation checks both
    // the class an instance belongs to and its key value.
    std::vector<std::string> Instances(const std::string& name, bool deep, size_t limit = 0)
    {
        NameRecorder recorder(limit);
        fModel.Get(name)->EnumerateInstances(recorder.Callback<ICIMInstance>(), deep, TContextMap());
        return recorder.Names();
    }

    // gtest constructs the fixture anew for each test, so declarations and instances added to
    // these classes never reach another test.
    MemoryModel fModel;
};

TEST_F(TMemoryClassTest, SuperclassAndSubclassesShallowAndDeep)
{
    // This compares pointers: the superclass must be the very object the namespace hands out, not
    // an equal copy.
    EXPECT_EQ(fModel.Get("CIM_C")->GetSuperClass(TContextMap()), fModel.Get("CIM_B"));
    // A class at the top answers an empty pointer, not the <root> class, although <root> lists it
    // among its subclasses.
    EXPECT_FALSE(fModel.Get("CIM_A")->GetSuperClass(TContextMap()));
    EXPECT_FALSE(fModel.Get("CIM_B")->IsRootClass(TContextMap()));

    EXPECT_THAT(SubClasses("CIM_A", false), ElementsAre("CIM_B", "CIM_D"));
    // The walk goes depth first: CIM_C follows its parent CIM_B and comes before CIM_B's sibling
    // CIM_D. A walk level by level would give CIM_B, CIM_D, CIM_C.
    EXPECT_THAT(SubClasses("CIM_A", true), ElementsAre("CIM_B", "CIM_C", "CIM_D"));
    EXPECT_THAT(SubClasses("CIM_C", true), IsEmpty());
    // The root reaches every tree, so CIM_Other turns up behind the whole CIM_A branch, and the
    // root does not list itself.
    EXPECT_THAT(SubClasses("<root>", true), ElementsAre("CIM_A", "CIM_B", "CIM_C", "CIM_D", "CIM_Other"));
}

// The subclass list holds each class once, drops those that have gone
// whenever it would otherwise grow, and keeps its order through that.
TEST_F(TMemoryClassTest, SubclassesAddedTwiceOrGoneAreListedOnceOrNot)
{
    // CIM_Other starts without subclasses, so its list holds nothing but what the loop puts there.
    const TClassPtr parent = fModel.Get("CIM_Other");
    std::vector<TClassPtr> kept;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "CIM_Sub" + std::to_string(i);
        // The child never joins the namespace, so unless kept takes a copy, the last pointer to it
        // goes at the end of this round. A parent that owned its children would keep all 40 alive
        // and fail the comparison below.
        TClassPtr child = fModel.Allocate(name);
        parent->AddChildClass(child);
        parent->AddChildClass(child);
        // Keeps i = 0, 3, 6 up to 39, which is 14 of the 40. The other 26 expire during the loop
        // and leave gaps between living entries, so dropping them must not disturb the order of
        // the rest.
        if (i % 3 == 0) {
            kept.push_back(child);
            expected.push_back(name);
        }
    }
    EXPECT_EQ(SubClasses("CIM_Other", false), expected);
    // Adding the first child again, after the loop, must neither repeat it nor move it to the end.
    parent->AddChildClass(kept.front());
    EXPECT_EQ(SubClasses("CIM_Other", false), expected);
}

TEST_F(TMemoryClassTest, AFalseAnswerStopsADeepEnumerationAtAnyDepth)
{
    // With a limit of 1 the walk ends at CIM_B, before CIM_B's own subclasses. With 2 it ends one
    // level further down, and the false has to travel back up: if the recursion lost it, CIM_D
    // would follow CIM_C.
    EXPECT_THAT(SubClasses("CIM_A", true, 1), ElementsAre("CIM_B"));
    EXPECT_THAT(SubClasses("CIM_A", true, 2), ElementsAre("CIM_B", "CIM_C"));
    // From the root the stop comes three levels down. It must end the list of root classes too, or
    // CIM_Other would still be reported.
    EXPECT_THAT(SubClasses("<root>", true, 3), ElementsAre("CIM_A", "CIM_B", "CIM_C"));
}

TEST_F(TMemoryClassTest, IsSubclassOfFollowsTheChainByName)
{
    // A second namespace with a CIM_A of its own: the object differs from the fixture's, the name
    // does not.
    MemoryModel other;
    const TClassPtr foreignA = other.Add("CIM_A");
    // A class is not a subclass of itself, <root> is above the others but below none, and an empty
    // pointer gives false instead of an error. For foreignA the chain from CIM_C passes CIM_B and
    // then meets the name CIM_A, which is enough although the object belongs to another model.
    const struct {
        const char* fClass;
        TClassPtr fOther;
        bool fExpected;
    } cases[] = {
        {"CIM_B", fModel.Get("CIM_A"), true},
        {"CIM_C", fModel.Get("CIM_A"), true},
        {"CIM_A", fModel.Get("CIM_B"), false},
        {"CIM_A", fModel.Get("CIM_A"), false},
        {"CIM_D", fModel.Get("CIM_B"), false},
        {"CIM_Other", fModel.Get("<root>"), true},
        {"CIM_C", foreignA, true},
        {"CIM_B", TClassPtr(), false},
        {"<root>", fModel.Get("CIM_A"), false},
    };
    for (const auto& test : cases) {
        // The empty case has no name to ask for, so the failure message needs the test on fOther
        // before it calls GetName.
        EXPECT_EQ(fModel.Get(test.fClass)->IsSubclassOf(test.fOther, TContextMap()), test.fExpected)
            << test.fClass << " of " << (test.fOther ? test.fOther->GetName(TContextMap()) : "empty");
    }
}

TEST_F(TMemoryClassTest, KeyNamesAreInheritedAndSurviveAnOverride)
{
    // The declarations are completed while the class is still outside the namespace;
    // AddToNamespace follows as the last step.
    const TClassPtr sub = fModel.Allocate("CIM_Keyed", "CIM_B");
    MemoryModel::Property(*sub, "NAME", T::kString); // overrides without the qualifier
    fModel.Key(*sub, "Slot", T::kUint16);
    MemoryModel::Property(*sub, "Caption", T::kString);
    sub->AddToNamespace(TContextMap());

    std::vector<std::string> keys;
    // Inherited keys come first. The override spelled NAME takes the place of CIM_A's Name and
    // stays a key by inheritance, Slot follows as the class's own key, and Caption is left out
    // because nothing makes it a key.
    sub->EnumerateKeyNames(
        [&keys](const std::string* name) {
            // The name arrives as a pointer, so the string is copied before the callback returns;
            // true asks for the next one.
            keys.push_back(*name);
            return true;
        },
        TContextMap());
    EXPECT_THAT(keys, ElementsAre("NAME", "Slot"));

    const boost::shared_ptr<ICIMInstance> instance = sub->AllocateInstance(TContextMap());
    // "Name" reaches the property declared as NAME because case is ignored. Slot stays unset, so
    // the instance has one of its two keys, and AddInstance refuses it for the missing one.
    instance->SetPropertyValue("Name", "x");
    EXPECT_EQ(StatusOf([&] { sub->AddInstance(instance); }), TKSVStatusCode::kInvalidParameter);
}

TEST_F(TMemoryClassTest, PropertyAndMethodDeclarationsAreInheritedAndOverriddenInPlace)
{
    // CIM_C is already in the namespace when its base gets these declarations, so its inherited
    // view has to follow changes made further up afterwards.
    const TClassPtr base = fModel.Get("CIM_A");
    MemoryModel::Property(*base, "Caption", T::kString);
    base->AllocateMethodDecl("Reset", T::kUint32, TContextMap());
    base->AllocateMethodDecl("Stop", T::kUint32, TContextMap());
    const TClassPtr sub = fModel.Get("CIM_C");
    MemoryModel::Property(*sub, "caption", T::kString);
    MemoryModel::Property(*sub, "Extra", T::kUint8);
    sub->AllocateMethodDecl("RESET", T::kUint32, TContextMap());

    NameRecorder properties;
    sub->EnumeratePropertyDecls(properties.Callback<ICIMPropertyDecl>(), TContextMap());
    // The override is listed once, with the spelling of the subclass, and Extra comes after the
    // inherited names.
    EXPECT_THAT(properties.Names(), ElementsAre("Name", "caption", "Extra"));
    NameRecorder methods;
    sub->EnumerateMethodDecls(methods.Callback<ICIMMethodDecl>(), TContextMap());
    // This is where the position shows: Reset was declared before Stop, so its override RESET
    // comes first. Appending the subclass's own methods would give Stop, RESET.
    EXPECT_THAT(methods.Names(), ElementsAre("RESET", "Stop"));

    // Name is not overridden, so both classes hand out the same declaration object.
    EXPECT_EQ(sub->GetPropertyDecl("NAME", TContextMap()), base->GetPropertyDecl("Name", TContextMap()));
    // The origin names the class whose declaration is in force: CIM_C for the override, still
    // CIM_A for the inherited Stop.
    EXPECT_EQ(sub->GetPropertyDecl("Caption", TContextMap())->GetClassOrigin(), "CIM_C");
    EXPECT_EQ(sub->GetMethodDecl("stop", TContextMap())->GetClassOrigin(), "CIM_A");
    // Lookup goes up the chain only; what CIM_C declares stays invisible to CIM_A.
    EXPECT_FALSE(base->GetPropertyDecl("Extra", TContextMap()));

    // Overriding an inherited name is allowed, but a second own declaration of the same name is
    // not. EXTRA clashes with Extra despite the other case and the other type.
    EXPECT_EQ(StatusOf([&] { MemoryModel::Property(*sub, "EXTRA", T::kString); }), TKSVStatusCode::kAlreadyExists);
    EXPECT_EQ(StatusOf([&] { sub->AllocateMethodDecl("reset", T::kNull, TContextMap()); }),
              TKSVStatusCode::kAlreadyExists);
    // A property needs a type. A method may be declared with kNull, as Ping is further down, so
    // the refusal of "reset" above is about its name.
    EXPECT_EQ(StatusOf([&] { MemoryModel::Property(*sub, "Untyped", T::kNull); }), TKSVStatusCode::kInvalidParameter);
}

TEST_F(TMemoryClassTest, QualifiersPassToSubclassesByFlavor)
{
    const TClassPtr base = fModel.Get("CIM_A");
    // Both qualifiers are set on the same class in the same way; what separates them below is the
    // flavor each one was declared with.
    fModel.Qualify(*base, "Experimental");
    fModel.Qualify(*base, "Abstract");
    const TClassPtr middle = fModel.Get("CIM_B");
    const TClassPtr sub = fModel.Get("CIM_C");

    // An output of GetQualifier: true when the qualifier was found on a superclass, false when it
    // is the class's own. It starts as false, so the true expected after the first call must have
    // been written by it.
    bool propagated = false;
    EXPECT_EQ(sub->GetQualifier("EXPERIMENTAL", propagated, TContextMap()),
              base->GetQualifier("Experimental", TContextMap()));
    EXPECT_TRUE(propagated);
    EXPECT_TRUE(base->GetQualifier("Experimental", propagated, TContextMap()));
    EXPECT_FALSE(propagated);

    EXPECT_TRUE(base->IsAbstract(TContextMap()));
    // Abstract does not pass down, so a class below an abstract one can have instances unless it
    // carries the qualifier itself.
    EXPECT_FALSE(sub->IsAbstract(TContextMap()));
    EXPECT_FALSE(sub->GetQualifier("Abstract", TContextMap()));

    // An own qualifier of the middle class wins below it.
    fModel.Qualify(*middle, "Experimental", TCIMValue(false));
    // The search climbs from CIM_C and ends at CIM_B, so CIM_A's value is never reached.
    EXPECT_EQ(sub->GetQualifier("Experimental", TContextMap())->GetValue(), TCIMValue(false));

    NameRecorder own;
    // Unlike GetQualifier, the enumeration covers the class's own qualifiers only: CIM_C answers
    // for Experimental and yet lists nothing.
    sub->EnumerateQualifiers(own.Callback<ICIMQualifier>(), TContextMap());
    EXPECT_THAT(own.Names(), IsEmpty());
}

TEST_F(TMemoryClassTest, AllocatedQualifiersFitTheirDeclaration)
{
    const TClassPtr base = fModel.Get("CIM_A");
    const boost::shared_ptr<ICIMQualifierDecl> decl = fModel.Namespace().GetQualifierDecl("Key", TContextMap());
    // Without a flavor argument the qualifier takes the one of its declaration. A given flavor
    // wins, even kFlavorNone, so "none" must not be mistaken for "not given".
    EXPECT_EQ(base->AllocateQualifier(decl, TCIMValue(true), TContextMap())->GetFlavor(), decl->GetFlavor());
    EXPECT_EQ(
        base->AllocateQualifier(decl, TCIMValue(true), ICIMQualifierDecl::kFlavorNone, TContextMap())->GetFlavor(),
        ICIMQualifierDecl::kFlavorNone);
    // The value is checked against the declaration and not converted: true fits Key, text does
    // not.
    EXPECT_EQ(StatusOf([&] { base->AllocateQualifier(decl, TCIMValue("yes"), TContextMap()); }),
              TKSVStatusCode::kTypeMismatch);
    EXPECT_EQ(StatusOf([&] {
                  // An empty declaration has to be answered with a status before anything is read
                  // from it.
                  base->AllocateQualifier(boost::shared_ptr<const ICIMQualifierDecl>(), TCIMValue(true), TContextMap());
              }),
              TKSVStatusCode::kInvalidParameter);
}

TEST_F(TMemoryClassTest, InstancesShallowDeepAndStopped)
{
    MemoryModel::AddInstance(*fModel.Get("CIM_A"), {{"Name", "a1"}});
    MemoryModel::AddInstance(*fModel.Get("CIM_A"), {{"Name", "a2"}});
    MemoryModel::AddInstance(*fModel.Get("CIM_B"), {{"Name", "b1"}});
    MemoryModel::AddInstance(*fModel.Get("CIM_C"), {{"Name", "c1"}});
    MemoryModel::AddInstance(*fModel.Get("CIM_D"), {{"Name", "d1"}});

    EXPECT_THAT(Instances("CIM_A", false), ElementsAre("CIM_A.Name=\"a1\"", "CIM_A.Name=\"a2\""));
    // Each class gives its own instances first, in order of addition, and then those of its
    // subclasses, so the classes come in the order of the deep subclass list.
    EXPECT_THAT(Instances("CIM_A", true), ElementsAre("CIM_A.Name=\"a1\"", "CIM_A.Name=\"a2\"", "CIM_B.Name=\"b1\"",
                                                      "CIM_C.Name=\"c1\"", "CIM_D.Name=\"d1\""));
    // The fourth path is c1, two classes below the start. The stop has to pass back through CIM_B
    // to CIM_A, or d1 would follow.
    EXPECT_THAT(Instances("CIM_A", true, 4),
                ElementsAre("CIM_A.Name=\"a1\"", "CIM_A.Name=\"a2\"", "CIM_B.Name=\"b1\"", "CIM_C.Name=\"c1\""));
    EXPECT_THAT(Instances("CIM_B", true, 1), ElementsAre("CIM_B.Name=\"b1\""));
}

TEST_F(TMemoryClassTest, AddInstanceReplacesTheSamePathAndRefusesStrangers)
{
    const TClassPtr base = fModel.Get("CIM_A");
    // Both instances have the path CIM_A.Name="a", and the path is the identity, so the second
    // takes the place of the first.
    const boost::shared_ptr<ICIMInstance> first = MemoryModel::AddInstance(*base, {{"Name", "a"}});
    const boost::shared_ptr<ICIMInstance> second = MemoryModel::AddInstance(*base, {{"Name", "a"}});
    EXPECT_THAT(Instances("CIM_A", false), ElementsAre("CIM_A.Name=\"a\""));
    // The path taken from the replaced object now leads to the new one.
    EXPECT_EQ(fModel.Namespace().GetInstance(first->GetPath(), TContextMap()), second);

    // This one has its key set, so the only thing wrong with it is its class: CIM_A does not take
    // an instance of its subclass CIM_B.
    const boost::shared_ptr<ICIMInstance> stranger = fModel.Get("CIM_B")->AllocateInstance(TContextMap());
    stranger->SetPropertyValue("Name", "b");
    // Belongs to the right class but never gets a value for Name, so it has no complete path to be
    // stored under.
    const boost::shared_ptr<ICIMInstance> keyless = base->AllocateInstance(TContextMap());
    for (const auto& instance : {stranger, keyless, boost::shared_ptr<ICIMInstance>()}) {
        EXPECT_EQ(StatusOf([&] { base->AddInstance(instance); }), TKSVStatusCode::kInvalidParameter);
    }
    // The stored instance has the same path as first, but removal goes by the object, and first
    // was replaced above.
    EXPECT_EQ(StatusOf([&] { base->RemoveInstance(first); }), TKSVStatusCode::kNotFound);

    // Abstract refuses one step earlier than the cases above: the instance cannot even be
    // allocated.
    fModel.Qualify(*fModel.Get("CIM_D"), "Abstract");
    EXPECT_EQ(StatusOf([&] { fModel.Get("CIM_D")->AllocateInstance(TContextMap()); }), TKSVStatusCode::kNotSupported);
}

TEST_F(TMemoryClassTest, StaticPropertiesLiveOnTheClass)
{
    const TClassPtr base = fModel.Get("CIM_A");
    // The Static qualifier makes the difference: the value of Count is then held by the class and
    // read through GetProperty on it, while Name remains a matter of the instances.
    fModel.Qualify(*MemoryModel::Property(*base, "Count", T::kUint32), "Static");
    const TClassPtr sub = fModel.Get("CIM_B");

    // An inherited static property is present without having been set, and reads as null until
    // then.
    EXPECT_TRUE(sub->GetProperty("count", TContextMap())->GetValue().IsNull());
    sub->SetPropertyValue("Count", TCIMValue(7ULL), TContextMap());
    // The expected value is a uint32, the declared type, although the value was passed in as a
    // 64-bit number.
    EXPECT_EQ(sub->GetProperty("Count", TContextMap())->GetValue(), TCIMValue::FromText(T::kUint32, "7"));
    // CIM_B has its own value for the inherited property, so setting it leaves CIM_A at null.
    EXPECT_TRUE(base->GetProperty("Count", TContextMap())->GetValue().IsNull());
    // Name is declared and inherited, but it is not static, so the class has no value to give and
    // answers empty.
    EXPECT_FALSE(sub->GetProperty("Name", TContextMap()));

    NameRecorder statics;
    sub->EnumerateStaticProperties(statics.Callback<ICIMProperty>(), TContextMap());
    EXPECT_THAT(statics.Names(), ElementsAre("Count"));

    // Three refusals to tell apart: Name exists but is not static, Nope is not declared at all,
    // and "many" is no value for a uint32.
    EXPECT_EQ(StatusOf([&] { sub->SetPropertyValue("Name", "x", TContextMap()); }), TKSVStatusCode::kInvalidParameter);
    EXPECT_EQ(StatusOf([&] { sub->SetPropertyValue("Nope", "x", TContextMap()); }), TKSVStatusCode::kNotFound);
    EXPECT_EQ(StatusOf([&] { sub->SetPropertyValue("Count", "many", TContextMap()); }), TKSVStatusCode::kTypeMismatch);
}

// Declares Reset and Ping on CIM_A, at the top of the tree, so that calls made on CIM_B and CIM_C
// test inherited declarations and the search for a handler up the chain.
class TMemoryClassMethodTest : public TMemoryClassTest {
protected:
    TMemoryClassMethodTest()
    {
        const boost::shared_ptr<ICIMMethodDecl> reset =
            fModel.Get("CIM_A")->AllocateMethodDecl("Reset", T::kUint32, TContextMap());
        // A typed null carries the parameter's type without giving it a value.
        reset->AllocateParameter("Delay", TCIMValue::Null(T::kUint16), TContextMap());
        reset->AllocateParameter("Job", TCIMValue::Null(T::kString), TContextMap());
        fModel.Get("CIM_A")->AllocateMethodDecl("Ping", T::kNull, TContextMap());
    }
    // The tests set handlers on TMemoryClass, hence the cast, which throws std::bad_cast if the
    // class is of another kind. The reference does not own the class; the namespace keeps it
    // alive.
    TMemoryClass& MemoryClass(const std::string& name) { return dynamic_cast<TMemoryClass&>(*fModel.Get(name)); }
};

TEST_F(TMemoryClassMethodTest, HandlerSeesTheParametersAndWritesOutputsBack)
{
    TContextMap seen;
    MemoryClass("CIM_A").SetMethodHandler("reset", [&seen](TContextMap& parameters) {
        // The copy is taken before Job is written, so seen holds only what the caller passed. The
        // lower-case "reset" above still matches the declared Reset.
        seen = parameters;
        parameters["Job"] = TCIMValue("job-1");
        return TCIMValue(0ULL);
    });

    // The subclass has no handler of its own and uses its superclass's.
    TContextMap parameters{{"Delay", TCIMValue(5ULL)}};
    const TCIMValue result = fModel.Get("CIM_C")->InvokeMethod("RESET", parameters, TContextMap());
    EXPECT_EQ(result, TCIMValue::FromText(T::kUint32, "0"));
    EXPECT_EQ(seen.at("Delay"), TCIMValue(5ULL));
    // Job was not in the caller's map, so an output the handler writes is added to the map and not
    // just updated.
    EXPECT_EQ(parameters.at("Job"), TCIMValue("job-1"));

    // CIM_B is nearer to CIM_C than CIM_A is, so its handler answers from now on, with 9. The map
    // still holds Delay and Job from the first call; both are declared, so passing them again is
    // accepted.
    MemoryClass("CIM_B").SetMethodHandler("Reset", [](TContextMap&) { return TCIMValue(9ULL); });
    EXPECT_EQ(fModel.Get("CIM_C")->InvokeMethod("Reset", parameters, TContextMap()),
              TCIMValue::FromText(T::kUint32, "9"));
}

TEST_F(TMemoryClassMethodTest, WithoutAHandlerTheAnswerIsANullOfTheReturnType)
{
    TContextMap parameters;
    // A declared method without a handler anywhere up the chain is no error, unlike a call to an
    // undeclared one.
    const TCIMValue result = fModel.Get("CIM_B")->InvokeMethod("Reset", parameters, TContextMap());
    EXPECT_TRUE(result.IsNull());
    EXPECT_EQ(result.GetType(), T::kUint32);
    // Ping has no return type, so even the null it gives is untyped.
    EXPECT_EQ(fModel.Get("CIM_B")->InvokeMethod("Ping", parameters, TContextMap()).GetType(), T::kNull);
}

TEST_F(TMemoryClassMethodTest, RefusesUndeclaredMethodsParametersAndBadValues)
{
    bool called = false;
    // The answer does not fit the uint32 that Reset returns, so it would be refused with
    // kTypeMismatch as well. The flag is what shows that bad input is stopped before the handler
    // runs.
    MemoryClass("CIM_A").SetMethodHandler("Reset", [&called](TContextMap&) {
        called = true;
        return TCIMValue("not a number");
    });
    // Stop is not declared in this fixture, Force is no parameter of Reset, and 70000 is above
    // 65535, the largest uint16 that Delay can take.
    const struct {
        const char* fMethod;
        TContextMap fParameters;
        unsigned int fStatus;
    } cases[] = {
        {"Stop", {}, TKSVStatusCode::kNotFound},
        {"Reset", {{"Force", TCIMValue(true)}}, TKSVStatusCode::kInvalidParameter},
        {"Reset", {{"Delay", TCIMValue(70000ULL)}}, TKSVStatusCode::kTypeMismatch},
    };
    for (const auto& test : cases) {
        // InvokeMethod writes outputs into the map it is given, so each call gets its own copy of
        // the constant case.
        TContextMap parameters = test.fParameters;
        EXPECT_EQ(StatusOf([&] { fModel.Get("CIM_A")->InvokeMethod(test.fMethod, parameters, TContextMap()); }),
                  test.fStatus)
            << test.fMethod;
    }
    // This has to stand before the last call, which does reach the handler and sets the flag.
    EXPECT_FALSE(called);
    // A handler's answer must fit the return type too.
    TContextMap parameters;
    EXPECT_EQ(StatusOf([&] { fModel.Get("CIM_A")->InvokeMethod("Reset", parameters, TContextMap()); }),
              TKSVStatusCode::kTypeMismatch);
}

TEST_F(TMemoryClassTest, TheRootRefusesWhatOnlyAClassCanDo)
{
    const TClassPtr root = fModel.Get("<root>");
    TContextMap parameters;
    // The calls are stored unexecuted and run one by one inside StatusOf. A failure names the
    // zero-based index, so "call 2" is the property declaration.
    const std::vector<std::function<void()>> calls = {
        [&] { root->AddToNamespace(TContextMap()); },
        [&] { root->RemoveFromNamespace(TContextMap()); },
        [&] { MemoryModel::Property(*root, "Name", T::kString); },
        [&] { root->AllocateMethodDecl("Reset", T::kNull, TContextMap()); },
        [&] { root->AllocateInstance(TContextMap()); },
        [&] { fModel.Qualify(*root, "Experimental"); },
        [&] { root->InvokeMethod("Reset", parameters, TContextMap()); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(StatusOf(calls[i]), TKSVStatusCode::kNotSupported) << "call " << i;
    }
}

TEST_F(TMemoryClassTest, ModifyClassTakesTheOwnDeclarationsAndKeepsInstances)
{
    const TClassPtr middle = fModel.Get("CIM_B");
    // Old is there to be removed: the replacement does not have it, so it must disappear.
    MemoryModel::Property(*middle, "Old", T::kString);
    MemoryModel::AddInstance(*middle, {{"Name", "b1"}});

    // The name and the superclass must be those of CIM_B. The replacement itself never joins the
    // namespace, where the name is taken.
    const TClassPtr replacement = fModel.Allocate("CIM_B", "CIM_A");
    MemoryModel::Property(*replacement, "New", T::kString);
    fModel.Qualify(*replacement, "Experimental");
    middle->ModifyClass(replacement, TContextMap());

    NameRecorder properties;
    // Asked through CIM_C, which was not modified itself: its inherited view must lose Old and
    // gain New.
    fModel.Get("CIM_C")->EnumeratePropertyDecls(properties.Callback<ICIMPropertyDecl>(), TContextMap());
    EXPECT_THAT(properties.Names(), ElementsAre("Name", "New"));
    EXPECT_TRUE(middle->GetQualifier("Experimental", TContextMap()));
    // The class object stays the same, so pointers held to CIM_B remain good and see the new
    // declarations.
    EXPECT_EQ(fModel.Get("CIM_B"), middle);
    EXPECT_THAT(Instances("CIM_B", false), ElementsAre("CIM_B.Name=\"b1\""));

    // One fault each: renamed has the right superclass under another name, moved has the right
    // name under another superclass.
    const TClassPtr renamed = fModel.Allocate("CIM_X", "CIM_A");
    const TClassPtr moved = fModel.Allocate("CIM_B", "CIM_D");
    EXPECT_EQ(StatusOf([&] { middle->ModifyClass(renamed, TContextMap()); }), TKSVStatusCode::kInvalidParameter);
    EXPECT_EQ(StatusOf([&] { middle->ModifyClass(moved, TContextMap()); }), TKSVStatusCode::kInvalidSuperClass);
    EXPECT_EQ(StatusOf([&] { middle->ModifyClass(TClassPtr(), TContextMap()); }), TKSVStatusCode::kInvalidParameter);
}

// A change built in this namespace takes a shorter way than one from
// elsewhere: both must leave the same view, overrides in their inherited place.
TEST_F(TMemoryClassTest, ModifyClassLeavesTheSameViewWhereverTheSourceComesFrom)
{
    MemoryModel other;
    other.AddKeyed("CIM_A");
    // The second round's replacement derives from the other model's CIM_A, so a superclass of the
    // same name is enough. It also replaces the declarations the first round left behind.
    for (MemoryModel* source : {&fModel, &other}) {
        const TClassPtr middle = fModel.Get("CIM_B");
        const TClassPtr replacement = source->Allocate("CIM_B", "CIM_A");
        MemoryModel::Property(*replacement, "New1", T::kString);
        // Declared between New1 and New2, but expected in front of both, because CIM_A's Name
        // fixes its place.
        const boost::shared_ptr<ICIMPropertyDecl> name = MemoryModel::Property(*replacement, "Name", T::kString);
        MemoryModel::Property(*replacement, "New2", T::kUint8);
        middle->ModifyClass(replacement, TContextMap());

        NameRecorder properties;
        fModel.Get("CIM_C")->EnumeratePropertyDecls(properties.Callback<ICIMPropertyDecl>(), TContextMap());
        EXPECT_THAT(properties.Names(), ElementsAre("Name", "New1", "New2"));
        // The declaration in force is the object built on the replacement, taken over and not
        // copied.
        EXPECT_EQ(fModel.Get("CIM_C")->GetPropertyDecl("Name", TContextMap()), name);
        // The override concerns CIM_B and what is below it; CIM_A and the sibling CIM_D go on
        // sharing the original.
        EXPECT_EQ(fModel.Get("CIM_A")->GetPropertyDecl("Name", TContextMap()),
                  fModel.Get("CIM_D")->GetPropertyDecl("Name", TContextMap()));
    }
}

// CIM_B : CIM_A as a schema file gives it: a qualifier, a property with its
// attributes set, a reference, an array and a method with a parameter.
struct TFullClass {
    // The members point to the parts of one class, so a test case can change a single part before
    // the class goes to ModifyClass.
    TClassPtr fClass;
    boost::shared_ptr<ICIMPropertyDecl> fProperty;
    boost::shared_ptr<ICIMPropertyDecl> fReference;
    boost::shared_ptr<ICIMPropertyDecl> fArray;
    boost::shared_ptr<ICIMMethodDecl> fMethod;
    boost::shared_ptr<ICIMPropertyDecl> fParameter;
};

// Each call gives equal content in new objects. That lets a test tell by pointer whether
// ModifyClass took a class over or skipped it. The model must already have CIM_A, and the class is
// returned without joining the namespace.
TFullClass BuildFullClass(MemoryModel& model)
{
    TFullClass full;
    full.fClass = model.Allocate("CIM_B", "CIM_A");
    model.Qualify(*full.fClass, "Experimental");
    full.fProperty = MemoryModel::Property(*full.fClass, "P", T::kString);
    full.fProperty->SetDefaultValue(TCIMValue("d"));
    full.fProperty->SetClassOrigin("CIM_B");
    model.Qualify(*full.fProperty, "Experimental");
    full.fReference = MemoryModel::Property(*full.fClass, "R", T::kReference);
    full.fReference->SetReferenceClass("CIM_A");
    // The true in Null makes the typed null an array, the kind of property whose size is set next.
    full.fArray = full.fClass->AllocatePropertyDecl("A", TCIMValue::Null(T::kUint8, true), TContextMap());
    full.fArray->SetArraySize(4);
    full.fMethod = full.fClass->AllocateMethodDecl("M", T::kUint32, TContextMap());
    full.fMethod->SetClassOrigin("CIM_B");
    model.Qualify(*full.fMethod, "Experimental");
    full.fParameter = full.fMethod->AllocateParameter("X", TCIMValue::Null(T::kUint16), TContextMap());
    model.Qualify(*full.fParameter, "Experimental");
    return full;
}

// The same class given again is left as it is; a class that differs in any
// one thing is taken over, however small the difference.
TEST_F(TMemoryClassTest, ModifyClassTakesEveryDifferenceAndSkipsTheSameClass)
{
    const TClassPtr middle = fModel.Get("CIM_B");
    MemoryModel::AddInstance(*middle, {{"Name", "b1"}});
    middle->ModifyClass(BuildFullClass(fModel).fClass, TContextMap());
    // Which object P is serves as the probe: it changes when a class is taken over and stays when
    // it is skipped.
    const boost::shared_ptr<ICIMPropertyDecl> kept = middle->GetPropertyDecl("P", TContextMap());

    const TFullClass same = BuildFullClass(fModel);
    middle->ModifyClass(same.fClass, TContextMap());
    // The P in same is equal but a different object, so finding the earlier one here shows that
    // nothing was replaced.
    EXPECT_EQ(middle->GetPropertyDecl("P", TContextMap()), kept);
    EXPECT_EQ(fModel.Get("CIM_C")->GetPropertyDecl("R", TContextMap())->GetReferenceClass(), "CIM_A");
    EXPECT_THAT(Instances("CIM_B", false), ElementsAre("CIM_B.Name=\"b1\""));

    MemoryModel& model = fModel;
    // A flavor for a qualifier whose value stays true, so that the flavor case differs from the
    // full class in nothing else.
    const ICIMQualifierDecl::EFlavor otherFlavor =
        static_cast<ICIMQualifierDecl::EFlavor>(ICIMQualifierDecl::kFlavorToSubclass);
    // Each entry changes one part of a freshly built class; fWhat appears in the failure message
    // to tell which difference was overlooked.
    const struct {
        const char* fWhat;
        boost::function<void(TFullClass&)> fChange;
    } cases[] = {
        {"class qualifier value", [&](TFullClass& c) { model.Qualify(*c.fClass, "Experimental", TCIMValue(false)); }},
        {"class qualifier flavor",
         [&](TFullClass& c) {
             // The calls to Qualify here pass no flavor, so this qualifier is allocated with one
             // and added by hand.
             const boost::shared_ptr<ICIMQualifierDecl> decl =
                 model.Namespace().GetQualifierDecl("Experimental", TContextMap());
             c.fClass->AddQualifier(c.fClass->AllocateQualifier(decl, TCIMValue(true), otherFlavor, TContextMap()),
                                    TContextMap());
         }},
        {"class qualifier propagated",
         [](TFullClass& c) { c.fClass->GetQualifier("Experimental", TContextMap())->SetPropagated(true); }},
        {"class qualifier added", [&](TFullClass& c) { model.Qualify(*c.fClass, "Static"); }},
        {"property default", [](TFullClass& c) { c.fProperty->SetDefaultValue(TCIMValue("e")); }},
        {"property class origin", [](TFullClass& c) { c.fProperty->SetClassOrigin("CIM_A"); }},
        {"property propagated", [](TFullClass& c) { c.fProperty->SetPropagated(true); }},
        {"property qualifier value",
         [&](TFullClass& c) { model.Qualify(*c.fProperty, "Experimental", TCIMValue(false)); }},
        {"property qualifier added", [&](TFullClass& c) { model.Qualify(*c.fProperty, "Static"); }},
        {"reference class", [](TFullClass& c) { c.fReference->SetReferenceClass("CIM_D"); }},
        {"array size", [](TFullClass& c) { c.fArray->SetArraySize(5); }},
        {"property added", [](TFullClass& c) { MemoryModel::Property(*c.fClass, "Q", T::kString); }},
        {"method class origin", [](TFullClass& c) { c.fMethod->SetClassOrigin("CIM_A"); }},
        {"method propagated", [](TFullClass& c) { c.fMethod->SetPropagated(true); }},
        {"method qualifier value", [&](TFullClass& c) { model.Qualify(*c.fMethod, "Experimental", TCIMValue(false)); }},
        {"method added", [](TFullClass& c) { c.fClass->AllocateMethodDecl("N", T::kUint8, TContextMap()); }},
        {"parameter qualifier value",
         [&](TFullClass& c) { model.Qualify(*c.fParameter, "Experimental", TCIMValue(false)); }},
        {"parameter class origin", [](TFullClass& c) { c.fParameter->SetClassOrigin("CIM_B"); }},
        {"parameter added",
         [](TFullClass& c) { c.fMethod->AllocateParameter("Y", TCIMValue::Null(T::kString), TContextMap()); }},
    };
    // Without the reset each class would be compared with that of the previous case and differ in
    // two things, so an overlooked difference could go unnoticed.
    for (const auto& test : cases) {
        // Back to the full class first, then the one that differs.
        middle->ModifyClass(BuildFullClass(fModel).fClass, TContextMap());
        TFullClass changed = BuildFullClass(fModel);
        test.fChange(changed);
        middle->ModifyClass(changed.fClass, TContextMap());
        // P is checked even where the change is elsewhere. With the array size, for instance, both
        // P are equal, yet the class is taken over whole and P must be the new object.
        EXPECT_EQ(middle->GetPropertyDecl("P", TContextMap()), changed.fProperty) << test.fWhat;
    }
}

TEST_F(TMemoryClassTest, IdentityAndOrder)
{
    MemoryModel other;
    // The references make the comparisons below use the operators of ICIMClass; comparing the
    // pointers would not reach them.
    ICIMClass& a = *fModel.Get("CIM_A");
    ICIMClass& b = *fModel.Get("CIM_B");
    ICIMClass& foreignA = *other.Add("CIM_A");
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a == foreignA);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // The two classes share a name but are not equal, so exactly one must come before the other.
    // Which one is left open.
    EXPECT_NE(a < foreignA, foreignA < a);
}

// A class kept beyond its namespace answers what it knows itself and
// refuses, with an exception, what needs the namespace.
TEST_F(TMemoryClassTest, AClassWhoseNamespaceHasGoneFailsCleanly)
{
    fModel.AddAssociation("CIM_Link", {{"Left", "CIM_A"}, {"Right", "CIM_Other"}});
    // These pointers are taken while the namespace exists and keep the classes alive after it: one
    // that had joined, one that never did, and an association.
    const TClassPtr kept = fModel.Get("CIM_B");
    const TClassPtr waiting = fModel.Allocate("CIM_Late");
    const TClassPtr link = fModel.Get("CIM_Link");
    fModel.DropNamespace();

    EXPECT_EQ(kept->GetName(TContextMap()), "CIM_B");
    // Name is declared on CIM_A, to which this test holds no pointer, so CIM_B must still reach
    // its superclass by itself.
    EXPECT_TRUE(kept->GetPropertyDecl("Name", TContextMap()));
    EXPECT_EQ(StatusOf([&] { kept->GetNamespace(TContextMap()); }), TKSVStatusCode::kNotFound);
    EXPECT_EQ(StatusOf([&] { waiting->AddToNamespace(TContextMap()); }), TKSVStatusCode::kNotFound);
    EXPECT_EQ(StatusOf([&] { kept->RemoveFromNamespace(TContextMap()); }), TKSVStatusCode::kNotFound);
    NameRecorder associated;
    EXPECT_EQ(StatusOf([&] {
                  kept->EnumerateAssociatedClasses(associated.Callback<ICIMClass>(), "", "", "", "", TContextMap());
              }),
              TKSVStatusCode::kNotFound);
    // Changing an association's declarations has nothing to register with and does not fail.
    EXPECT_EQ(StatusOf([&] { MemoryModel::Property(*link, "Extra", T::kString); }), TKSVStatusCode::kOK);
}

// The loader asks the cache ahead for a superclass's declarations and their
// qualifiers, at every place of the subclass: places past the last, a
// declaration without qualifiers and a class without a superclass read
// nothing that is not there (the sanitizers tell).
TEST_F(TMemoryClassTest, PrefetchingInheritedDeclarationsStaysWithinThem)
{
    // Gives one declaration with a qualifier, Name, and one without, Plain.
    const TClassPtr super = fModel.Allocate("CIM_Prefetched");
    fModel.Key(*super, "Name");
    MemoryModel::Property(*super, "Plain", T::kUint32);
    super->AddToNamespace(TContextMap());
    // The first four characters are cut off, so the subclasses are CIM_UnderPrefetched and
    // CIM_UnderA.
    for (const std::string name : {"CIM_Prefetched", "CIM_A"}) {
        const TClassPtr sub = fModel.Add("CIM_Under" + name.substr(4), name);
        const TMemoryClass& memory = dynamic_cast<const TMemoryClass&>(*sub);
        memory.PrefetchInherited();
        // CIM_UnderPrefetched inherits two declarations, so places 0 and 1 exist and 2 to 4 lie
        // past the end; CIM_UnderA inherits Name alone.
        for (std::size_t place = 0; place < 5; ++place) {
            memory.PrefetchInheritedQualifiers(place);
        }
    }
    // CIM_Other has no superclass, so even place 0 is out of range.
    const TMemoryClass& root = dynamic_cast<const TMemoryClass&>(*fModel.Get("CIM_Other"));
    root.PrefetchInherited();
    root.PrefetchInheritedQualifiers(0);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
