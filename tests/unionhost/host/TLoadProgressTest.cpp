/*
 * Pins down the bytes a progress display writes to a stream: a clear before the text, the count,
 * the last part of the path, and a final clear on destruction. The inner scopes in the first two
 * tests destroy the display before its output is compared.
 */
#include "unionhost/host/TLoadProgress.h"

#include <sstream>

#include <gtest/gtest.h>

namespace NQOVKSV20 {
namespace {

const std::string kClear = "\r\033[K";

TEST(TLoadProgressTest, RewritesOneLineWithFilesLoadedOfTotalAndClearsItAtTheEnd)
{
    std::ostringstream out;
    {
        TLoadProgress progress(out, true);
        progress.SetTotal(2);
        progress.Step("/m/data/schema/a.xml");
        progress.Interrupt();
        // The second call in a row writes nothing: of the two clears between the steps, one is the
        // first Interrupt's and one the second Step's.
        progress.Interrupt();
        progress.Step("b.xml");
    }
    EXPECT_EQ(out.str(), kClear + "loading 1/2: a.xml" + kClear + kClear + "loading 2/2: b.xml" + kClear);
}

TEST(TLoadProgressTest, WritesNothingWhenDisabledButStillCounts)
{
    std::ostringstream out;
    {
        TLoadProgress progress(out, false);
        progress.SetTotal(1);
        progress.Step("a.xml");
        progress.Interrupt();
        EXPECT_EQ(progress.GetDone(), 1u);
    }
    EXPECT_EQ(out.str(), "");
}

TEST(TLoadProgressTest, LeavesTheTotalOutWhenMoreFilesLoadThanCounted)
{
    std::ostringstream out;
    TLoadProgress progress(out, true);
    progress.SetTotal(0);
    progress.Step("a.xml");
    EXPECT_EQ(out.str(), kClear + "loading 1: a.xml");
}

} // namespace
} // namespace NQOVKSV20
