// The flags value a cache of written classes keys on: equal exactly when
// the answers are, whatever the spelling and order of the property list.
#include <gtest/gtest.h>

#include "unionhost/format/TClassFlags.h"

namespace NQOVKSV20 {
namespace test {
namespace {

// Sets fHasPropertyList even when names is empty, which is what tells an empty list from no list
// at all.
TClassFlags WithList(const std::vector<std::string>& names)
{
    TClassFlags flags;
    flags.fHasPropertyList = true;
    flags.fPropertyList = names;
    return flags;
}

TEST(TClassFlagsTest, ListsOfTheSameNamesAreOneKeyAndEachFlagMakesAnother)
{
    // Order, case and repeats do not count: both lists come down to the two names arch and name.
    EXPECT_EQ(WithList({"Name", "Arch"}), WithList({"arch", "NAME", "Name"}));
    // The ordering has to agree with equality. If either value were less than the other, an
    // ordered map would keep two entries for one answer.
    EXPECT_FALSE(WithList({"Name"}) < WithList({"name"}) || WithList({"name"}) < WithList({"Name"}));
    EXPECT_NE(WithList({}), TClassFlags()) << "an empty list names no property; no list names all";
    EXPECT_NE(WithList({"Name"}), WithList({"Arch"}));

    TClassFlags localOnly;
    localOnly.fLocalOnly = true;
    TClassFlags noQualifiers;
    noQualifiers.fIncludeQualifiers = false;
    TClassFlags noOrigin;
    noOrigin.fIncludeClassOrigin = false;
    // All 25 pairs are compared. A value must equal itself and not be less than itself, while two
    // different values must be unequal and ordered in at least one direction, so a flag left out
    // of either operator shows up here.
    const std::vector<TClassFlags> distinct = {TClassFlags(), localOnly, noQualifiers, noOrigin, WithList({})};
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        for (std::size_t k = 0; k < distinct.size(); ++k) {
            EXPECT_EQ(i == k, distinct[i] == distinct[k]) << i << " " << k;
            EXPECT_EQ(i != k, distinct[i] < distinct[k] || distinct[k] < distinct[i]) << i << " " << k;
        }
    }
}

TEST(TClassFlagsTest, IncludesTheListedPropertiesWithoutCaseAndRestrictsToBothLists)
{
    EXPECT_TRUE(TClassFlags().IncludesProperty("Anything"));
    EXPECT_TRUE(WithList({"Name"}).IncludesProperty("NAME"));
    EXPECT_FALSE(WithList({"Name"}).IncludesProperty("Arch"));
    EXPECT_FALSE(WithList({}).IncludesProperty("Name"));

    // With no list yet, the given names become the limit. With a list, only names in both remain:
    // Cores and ARCH restricted to Name and Arch leave Arch alone.
    TClassFlags all;
    all.RestrictTo({"Name", "Arch"});
    EXPECT_TRUE(all.IncludesProperty("arch"));
    EXPECT_FALSE(all.IncludesProperty("Cores"));
    TClassFlags listed = WithList({"Cores", "ARCH"});
    listed.RestrictTo({"Name", "Arch"});
    EXPECT_TRUE(listed.IncludesProperty("Arch"));
    EXPECT_FALSE(listed.IncludesProperty("Cores"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
