/*
 * Checks that ExactCast gives the results a dynamic_cast would for TMemoryQualifier: the object
 * itself when the type matches, through plain and const pointers, and null for another
 * implementation of the interface or for a null pointer. The stub class below exists only to be
 * that other implementation.
 */
#include <string>

#include <gtest/gtest.h>

#include "host/ICIMQualifier.h"
#include "host/memory/ExactCast.h"
#include "host/memory/TMemoryQualifier.h"

namespace NQOVKSV20 {
namespace test {
namespace {

// Another implementation of the interface, as a provider may bring one.
class TOtherQualifier : public ICIMQualifier {
public:
    const std::string& GetName() const override { return fName; }
    const TCIMValue& GetValue() const override { return fValue; }
    ICIMQualifierDecl::EFlavor GetFlavor() const override { return ICIMQualifierDecl::kFlavorNone; }
    bool IsPropagated() const override { return false; }
    void SetPropagated(bool) override {}
    void Validate(TContextMap) const override {}

private:
    std::string fName = "Other";
    TCIMValue fValue;
};

TEST(ExactCastTest, AnswersAsADynamicCastForTheModelsOwnType)
{
    TMemoryQualifier own("Key", TCIMValue(true), ICIMQualifierDecl::kFlavorNone, false);
    TOtherQualifier other;
    // The casts start from interface pointers, so the real type is not visible in the argument.
    ICIMQualifier* ownBase = &own;
    ICIMQualifier* otherBase = &other;
    const ICIMQualifier* constBase = &own;

    EXPECT_EQ(ExactCast<TMemoryQualifier>(ownBase), &own);
    EXPECT_EQ(ExactCast<const TMemoryQualifier>(constBase), &own);
    EXPECT_EQ(ExactCast<TMemoryQualifier>(otherBase), nullptr);
    // The static_cast gives the null a pointer type, from which the template can deduce its
    // argument.
    EXPECT_EQ(ExactCast<TMemoryQualifier>(static_cast<ICIMQualifier*>(nullptr)), nullptr);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
