/*
 * Checks how a CIM class held in memory finds the association classes that refer to it, and the
 * classes at their other ends. A small model is built for each test, and two helpers turn the
 * enumeration callbacks into lists of names. Tables go through the filters by class and by role;
 * later tests stop an enumeration early, or add, change and remove classes and expect the answers
 * to follow.
 */
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/host/MemoryModel.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// CIM_System, CIM_Host : CIM_System, CIM_Disk, CIM_Fan;
// CIM_Hosted { Antecedent CIM_System, Dependent CIM_Disk }, CIM_HostedFast : CIM_Hosted;
// CIM_Peer { Left CIM_System, Right CIM_System }; CIM_Cooling { Cooled CIM_Host, Fan CIM_Fan }.
class TMemoryClassAssociationTest : public testing::Test {
protected:
    // Superclasses are added before their subclasses. CIM_HostedFast gets no references of its own
    // here, so it takes part through those it inherits from CIM_Hosted.
    TMemoryClassAssociationTest()
    {
        fModel.AddKeyed("CIM_System");
        fModel.Add("CIM_Host", "CIM_System");
        fModel.AddKeyed("CIM_Disk");
        fModel.AddKeyed("CIM_Fan");
        fModel.AddAssociation("CIM_Hosted", {{"Antecedent", "CIM_System"}, {"Dependent", "CIM_Disk"}});
        fModel.Add("CIM_HostedFast", "CIM_Hosted");
        fModel.AddAssociation("CIM_Peer", {{"Left", "CIM_System"}, {"Right", "CIM_System"}});
        fModel.AddAssociation("CIM_Cooling", {{"Cooled", "CIM_Host"}, {"Fan", "CIM_Fan"}});
    }

    // Names the classes at the far end of the associations of from. role filters on the reference
    // that points to from, resultRole on the one at the other end, and an empty string sets no
    // filter. The limit goes to the recorder; 0 lets the enumeration run to its end.
    std::vector<std::string> Associated(const std::string& from, const std::string& assocClass = "",
                                        const std::string& resultClass = "", const std::string& role = "",
                                        const std::string& resultRole = "", size_t limit = 0)
    {
        NameRecorder recorder(limit);
        fModel.Get(from)->EnumerateAssociatedClasses(recorder.Callback<ICIMClass>(), assocClass, resultClass, role,
                                                     resultRole, TContextMap());
        return Sorted(recorder.Names(), limit);
    }
    // Names the associations themselves, so resultClass filters here on the association class and
    // not on the class at the far end.
    std::vector<std::string> Associations(const std::string& from, const std::string& resultClass = "",
                                          const std::string& role = "", size_t limit = 0)
    {
        NameRecorder recorder(limit);
        fModel.Get(from)->EnumerateAssociationClasses(recorder.Callback<ICIMClass>(), resultClass, role, TContextMap());
        return Sorted(recorder.Names(), limit);
    }
    static std::vector<std::string> Sorted(std::vector<std::string> names, size_t limit)
    {
        // Without a limit the names are sorted, so expected lists must be in alphabetical order.
        // With one they keep their order of arrival, and the tests check just their number.
        if (limit == 0) {
            std::sort(names.begin(), names.end());
        }
        return names;
    }

    // GoogleTest builds a new fixture for each test, so changes to the model in one test do not
    // reach another.
    MemoryModel fModel;
};

TEST_F(TMemoryClassAssociationTest, SubclassesOfAnAssociationAreAssociations)
{
    EXPECT_TRUE(fModel.Get("CIM_Hosted")->IsAssociation(TContextMap()));
    EXPECT_TRUE(fModel.Get("CIM_HostedFast")->IsAssociation(TContextMap()));
    EXPECT_FALSE(fModel.Get("CIM_System")->IsAssociation(TContextMap()));
}

struct TAssociationClassesCase {
    const char* fFrom;
    const char* fResultClass;
    const char* fRole;
    std::vector<std::string> fExpected;
};

TEST_F(TMemoryClassAssociationTest, AssociationClassesWithTheirFilters)
{
    // CIM_System does not get CIM_Cooling, because Cooled asks for its subclass CIM_Host. Naming
    // CIM_Hosted as the result class also lets CIM_HostedFast through. Roles are compared without
    // case, so left finds Left; Dependent yields nothing for CIM_System because that reference
    // points to CIM_Disk.
    const TAssociationClassesCase cases[] = {
        {"CIM_System", "", "", {"CIM_Hosted", "CIM_HostedFast", "CIM_Peer"}},
        // A subclass is referred to through its superclass, and by its own associations.
        {"CIM_Host", "", "", {"CIM_Cooling", "CIM_Hosted", "CIM_HostedFast", "CIM_Peer"}},
        {"CIM_Disk", "", "", {"CIM_Hosted", "CIM_HostedFast"}},
        {"CIM_System", "CIM_Hosted", "", {"CIM_Hosted", "CIM_HostedFast"}},
        {"CIM_System", "CIM_HostedFast", "", {"CIM_HostedFast"}},
        {"CIM_System", "", "left", {"CIM_Peer"}},
        {"CIM_System", "", "Dependent", {}},
        {"CIM_Disk", "", "Dependent", {"CIM_Hosted", "CIM_HostedFast"}},
        {"CIM_Fan", "CIM_Peer", "", {}},
        {"CIM_Hosted", "", "", {}},
    };
    for (const auto& test : cases) {
        EXPECT_THAT(Associations(test.fFrom, test.fResultClass, test.fRole), ElementsAreArray(test.fExpected))
            << test.fFrom << " resultClass=" << test.fResultClass << " role=" << test.fRole;
    }
}

struct TAssociatedCase {
    const char* fFrom;
    const char* fAssocClass;
    const char* fResultClass;
    const char* fRole;
    const char* fResultRole;
    std::vector<std::string> fExpected;
};

TEST_F(TMemoryClassAssociationTest, AssociatedClassesWithTheirFilters)
{
    // A class reached twice is expected once: CIM_System leads to CIM_Disk through both CIM_Hosted
    // and CIM_HostedFast. It also leads to itself, since both ends of CIM_Peer are CIM_System.
    // Left with Dependent finds nothing, because no association here has both references.
    const TAssociatedCase cases[] = {
        {"CIM_System", "", "", "", "", {"CIM_Disk", "CIM_System"}},
        {"CIM_Host", "", "", "", "", {"CIM_Disk", "CIM_Fan", "CIM_System"}},
        {"CIM_Disk", "", "", "", "", {"CIM_System"}},
        {"CIM_System", "CIM_Peer", "", "", "", {"CIM_System"}},
        {"CIM_System", "CIM_Hosted", "", "", "", {"CIM_Disk"}},
        {"CIM_System", "", "CIM_Disk", "", "", {"CIM_Disk"}},
        // The result class filter takes subclasses of the class named, not superclasses.
        {"CIM_Fan", "", "CIM_System", "", "", {"CIM_Host"}},
        {"CIM_Disk", "", "CIM_Host", "", "", {}},
        {"CIM_System", "", "", "ANTECEDENT", "", {"CIM_Disk"}},
        {"CIM_System", "", "", "Left", "", {"CIM_System"}},
        {"CIM_System", "", "", "", "Dependent", {"CIM_Disk"}},
        {"CIM_System", "", "", "Left", "Dependent", {}},
        {"CIM_Disk", "", "", "Antecedent", "", {}},
        {"CIM_Fan", "CIM_Hosted", "", "", "", {}},
    };
    for (const auto& test : cases) {
        EXPECT_THAT(Associated(test.fFrom, test.fAssocClass, test.fResultClass, test.fRole, test.fResultRole),
                    ElementsAreArray(test.fExpected))
            << test.fFrom << " assocClass=" << test.fAssocClass << " resultClass=" << test.fResultClass
            << " role=" << test.fRole << " resultRole=" << test.fResultRole;
    }
}

TEST_F(TMemoryClassAssociationTest, AFalseAnswerStopsBothEnumerations)
{
    // CIM_Host has four associations and three associated classes, so the limits 1 and 2 both fall
    // before the natural end.
    EXPECT_EQ(Associations("CIM_Host", "", "", 1).size(), 1u);
    EXPECT_EQ(Associated("CIM_Host", "", "", "", "", 2).size(), 2u);
}

TEST_F(TMemoryClassAssociationTest, AnAssociationWaitsForAClassThatIsNotThereYet)
{
    // CIM_Shelf does not exist yet when the association names it. The far end stays out of the
    // results until the class is added, and CIM_Stored need not be added again.
    fModel.AddAssociation("CIM_Stored", {{"Disk", "CIM_Disk"}, {"Shelf", "CIM_Shelf"}});
    EXPECT_THAT(Associated("CIM_Disk", "CIM_Stored"), IsEmpty());

    fModel.AddKeyed("CIM_Shelf");
    EXPECT_THAT(Associations("CIM_Shelf"), ElementsAre("CIM_Stored"));
    EXPECT_THAT(Associated("CIM_Disk", "CIM_Stored"), ElementsAre("CIM_Shelf"));

    // A class that leaves and comes back, as another object, is found again.
    fModel.Get("CIM_Shelf")->RemoveFromNamespace(TContextMap());
    EXPECT_THAT(Associated("CIM_Disk", "CIM_Stored"), IsEmpty());
    fModel.AddKeyed("CIM_Shelf");
    EXPECT_THAT(Associations("CIM_Shelf"), ElementsAre("CIM_Stored"));
}

TEST_F(TMemoryClassAssociationTest, TheIndexFollowsChangesOfTheAssociation)
{
    fModel.Get("CIM_HostedFast")->RemoveFromNamespace(TContextMap());
    EXPECT_THAT(Associations("CIM_Disk"), ElementsAre("CIM_Hosted"));

    // Made an association after it joined the namespace.
    const TClassPtr late = fModel.Allocate("CIM_Late");
    const boost::shared_ptr<ICIMPropertyDecl> a = MemoryModel::Property(*late, "A", T::kReference);
    a->SetReferenceClass("CIM_Fan");
    const boost::shared_ptr<ICIMPropertyDecl> b = MemoryModel::Property(*late, "B", T::kReference);
    b->SetReferenceClass("CIM_Disk");
    late->AddToNamespace(TContextMap());
    // References alone do not make an association: CIM_Late is found only once the qualifier is
    // set.
    EXPECT_THAT(Associations("CIM_Fan"), ElementsAre("CIM_Cooling"));
    fModel.Qualify(*late, "Association");
    EXPECT_THAT(Associations("CIM_Fan"), ElementsAre("CIM_Cooling", "CIM_Late"));

    late->RemovePropertyDecl(b);
    EXPECT_THAT(Associations("CIM_Disk"), ElementsAre("CIM_Hosted"));

    // A change of the superclass's declarations reaches the subclass's registration.
    const TClassPtr replacement = fModel.Allocate("CIM_Hosted");
    fModel.Qualify(*replacement, "Association");
    // The replacement keeps Antecedent, drops Dependent and adds Fan, so CIM_Hosted must move from
    // the associations of CIM_Disk to those of CIM_Fan.
    const boost::shared_ptr<ICIMPropertyDecl> only = MemoryModel::Property(*replacement, "Antecedent", T::kReference);
    only->SetReferenceClass("CIM_System");
    const boost::shared_ptr<ICIMPropertyDecl> fan = MemoryModel::Property(*replacement, "Fan", T::kReference);
    fan->SetReferenceClass("CIM_Fan");
    fModel.Get("CIM_Hosted")->ModifyClass(replacement, TContextMap());
    // Nothing else refers to CIM_Disk by now: CIM_Late has lost B, and CIM_HostedFast left the
    // namespace at the start of the test.
    EXPECT_THAT(Associations("CIM_Disk"), IsEmpty());
    EXPECT_THAT(Associations("CIM_Fan"), ElementsAre("CIM_Cooling", "CIM_Hosted", "CIM_Late"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
