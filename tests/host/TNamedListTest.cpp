/*
 * Exercises a list of shared elements that is searched by name without regard to case, through
 * gtest suites. The parameterized fixture fills one list with numbered names, and the same
 * lookups, replacements, removals and copies run on it at three lengths, so both ways of searching
 * must give the same results. Two plain tests then look at hashing alone: one puts a constant hash
 * under the list, the other calls the default hash directly.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "host/memory/TNamedList.h"

namespace NQOVKSV20 {
namespace test {
namespace {

struct TNamed {
    explicit TNamed(const std::string& name) : fName(name) {}
    const std::string& GetName() const { return fName; }
    std::string fName;
};

typedef TNamedList<TNamed> TList;

// A short list is searched in order, a long one through its index: both must
// answer alike, also after the places shift.
class TNamedListTest : public testing::TestWithParam<int> {
protected:
    TNamedListTest()
    {
        // The number in a name equals its place, Name0 at 0 and Name16 at 16 for a length of 17,
        // and the tests compute the places they expect from this.
        for (int i = 0; i < GetParam(); ++i) {
            fList.Add(boost::make_shared<TNamed>("Name" + std::to_string(i)));
        }
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& item : fList.Items()) {
            names.push_back(item->GetName());
        }
        return names;
    }

    TList fList;
};

TEST_P(TNamedListTest, FindsWithoutCaseAndRefusesATakenName)
{
    const int last = GetParam() - 1;
    const std::string lastName = "Name" + std::to_string(last);
    ASSERT_TRUE(fList.Find("NAME" + std::to_string(last)));
    EXPECT_EQ(fList.Find("name0")->GetName(), "Name0");
    EXPECT_EQ(fList.IndexOf("nAmE" + std::to_string(last)), static_cast<std::size_t>(last));
    // "Name" is the start of every stored name, so a hit here would mean that a partial match
    // counts.
    EXPECT_FALSE(fList.Find("Name"));
    EXPECT_EQ(fList.IndexOf("Other"), TList::kNone);
    EXPECT_FALSE(fList.Add(boost::make_shared<TNamed>("NAME0")));
    EXPECT_EQ(fList.Size(), static_cast<std::size_t>(GetParam()));
}

// The place is only where to look first: any place, even past the end or
// that of another name, gives the element of that name or none.
TEST_P(TNamedListTest, GetNearFindsTheNameWhateverThePlaceGiven)
{
    const std::size_t size = fList.Size();
    // For a length of 3 these are 0, 1, 2, 3, 8 and kNone: right places, wrong ones and ones past
    // the end.
    const std::size_t places[] = {0, 1, size - 1, size, size + 5, TList::kNone};
    for (const std::size_t place : places) {
        SCOPED_TRACE("place " + std::to_string(place));
        EXPECT_EQ(fList.GetNear(place, "NAME1"), fList.Find("Name1").get());
        EXPECT_EQ(fList.GetNear(place, "name0"), fList.Items()[0].get());
        EXPECT_EQ(fList.GetNear(place, "Other"), nullptr);
    }
}

TEST_P(TNamedListTest, PutReplacesInPlaceAndRemoveShiftsTheRest)
{
    // Taken before the Put, so the list as it was can be compared with the list after the changes.
    const std::vector<std::string> before = Names();
    const boost::shared_ptr<TNamed> replacement = boost::make_shared<TNamed>("NAME1");
    fList.Put(replacement);
    EXPECT_EQ(fList.Find("name1"), replacement);
    EXPECT_EQ(fList.IndexOf("Name1"), 1u);
    EXPECT_EQ(fList.Size(), before.size());

    ASSERT_TRUE(fList.Remove("name0"));
    EXPECT_FALSE(fList.Remove("Name0"));
    EXPECT_FALSE(fList.Contains("Name0"));
    // Starts at 2 because Name0 is gone and place 1 holds the replacement. With three names, Name2
    // moves from 2 to 1.
    for (std::size_t i = 2; i < before.size(); ++i) {
        EXPECT_EQ(fList.IndexOf(before[i]), i - 1) << before[i];
    }
    // Put appends a name that is not yet there. One removal and one addition cancel out, so the
    // new element takes the old last place.
    fList.Put(boost::make_shared<TNamed>("Appended"));
    EXPECT_EQ(fList.IndexOf("appended"), before.size() - 1);
}

TEST_P(TNamedListTest, ACopyAnswersOnItsOwn)
{
    TList copy(fList);
    // Clearing the source right after the copy would show up in the copy if the two shared
    // elements or an index.
    fList.Clear();
    EXPECT_EQ(fList.Size(), 0u);
    EXPECT_FALSE(fList.Find("Name0"));
    EXPECT_EQ(copy.Size(), static_cast<std::size_t>(GetParam()));
    EXPECT_TRUE(copy.Find("NAME0"));
    TList assigned;
    assigned = copy;
    copy.Remove("Name0");
    EXPECT_TRUE(assigned.Find("name0"));
}

// Below and above the length at which the list starts to keep an index.
INSTANTIATE_TEST_SUITE_P(Lengths, TNamedListTest, testing::Values(3, 17, 40));

// Every name under one hash: the index finds each among the others.
struct TOneHash {
    // With all hashes equal, only comparing the names themselves can separate the entries.
    std::uint32_t operator()(const std::string&) const { return 7; }
};

TEST(TNamedListHashTest, NamesOfOneHashAreToldApart)
{
    TNamedList<TNamed, TOneHash> list;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(list.Add(boost::make_shared<TNamed>("Name" + std::to_string(i))));
    }
    EXPECT_FALSE(list.Add(boost::make_shared<TNamed>("NAME39")));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(list.IndexOf("name" + std::to_string(i)), static_cast<std::size_t>(i));
    }
    ASSERT_TRUE(list.Remove("Name20"));
    EXPECT_FALSE(list.Contains("Name20"));
    // Removing place 20 moves Name21 from 21 to 20, and the lookup has to follow that shift even
    // among equal hashes.
    EXPECT_EQ(list.IndexOf("Name21"), 20u);
    EXPECT_EQ(list.IndexOf("Other"), (TNamedList<TNamed, TOneHash>::kNone));
}

TEST(TNamedListHashTest, TheHashIgnoresCaseOnly)
{
    const TNoCase::THash hash;
    EXPECT_EQ(hash("InstanceID"), hash("INSTANCEid"));
    EXPECT_NE(hash("Name1"), hash("Name2"));
    EXPECT_NE(hash("Name"), hash("Name_"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
