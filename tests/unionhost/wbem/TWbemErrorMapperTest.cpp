/*
 * Checks how a failure in the host becomes the code and text of a CIM error. A table takes host
 * statuses through the mapper one by one; a second test covers an error that already carries its
 * CIM code, a plain standard exception and the names of codes. The tests share no state, so a new
 * host status needs just a row in the table.
 */
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "unionhost/wbem/TWbemCimError.h"
#include "unionhost/wbem/TWbemErrorMapper.h"

namespace NQOVKSV20 {
namespace test {
namespace {

typedef TWbemErrorMapper M;

TEST(TWbemErrorMapperTest, GivesEachHostStatusItsCimError)
{
    // Several statuses may share one CIM code. The last row is a number outside the named statuses
    // and must fall back to the general failure.
    const std::vector<std::pair<unsigned int, unsigned int>> cases = {
        {TKSVStatusCode::kRefused, M::kCimErrNotSupported},
        {TKSVStatusCode::kClassReadOnly, M::kCimErrNotSupported},
        {TKSVStatusCode::kNotSupported, M::kCimErrNotSupported},
        {TKSVStatusCode::kNotFound, M::kCimErrNotFound},
        {TKSVStatusCode::kAlreadyExists, M::kCimErrAlreadyExists},
        {TKSVStatusCode::kInvalidParameter, M::kCimErrInvalidParameter},
        {TKSVStatusCode::kTypeMismatch, M::kCimErrTypeMismatch},
        {TKSVStatusCode::kInvalidSuperClass, M::kCimErrInvalidSuperClass},
        {TKSVStatusCode::kHasChildren, M::kCimErrClassHasChildren},
        {TKSVStatusCode::kEmptyPointer, M::kCimErrFailed},
        {TKSVStatusCode::kInvalidRepository, M::kCimErrFailed},
        {TKSVStatusCode::kIOError, M::kCimErrFailed},
        {977, M::kCimErrFailed},
    };
    for (const std::pair<unsigned int, unsigned int>& c : cases) {
        const TKSVException error{TKSVStatusCode(c.first), "detail"};
        const M::TCimError mapped = M::Map(error);
        EXPECT_EQ(c.second, mapped.fCode) << "host status " << c.first;
        EXPECT_EQ(error.what(), mapped.fDescription);
    }
}

TEST(TWbemErrorMapperTest, AnErrorTheFrontEndDecidedKeepsItsCodeAndOtherFailuresAreFailed)
{
    const TWbemCimError decided(M::kCimErrInvalidNamespace, TKSVStatusCode(TKSVStatusCode::kNotFound), "root/x");
    // Seen through the base class, the error must be recognised by its run-time type. Its host
    // status alone would give kCimErrNotFound, so the expected code proves that the carried one
    // wins.
    const std::exception& asStandard = decided;
    EXPECT_EQ(M::kCimErrInvalidNamespace, M::Map(asStandard).fCode);

    const M::TCimError failed = M::Map(std::runtime_error("disk on fire"));
    EXPECT_EQ(M::kCimErrFailed, failed.fCode);
    EXPECT_EQ("disk on fire", failed.fDescription);
    EXPECT_STREQ("CIM_ERR_INVALID_NAMESPACE", M::GetName(M::kCimErrInvalidNamespace));
    // A code without a name of its own is called a general failure.
    EXPECT_STREQ("CIM_ERR_FAILED", M::GetName(99));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
