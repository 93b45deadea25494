/*
 * Rewrites a single terminal line as files load; fShown remembers whether there is a line to
 * clear, so repeated clearing writes nothing.
 */
#include "unionhost/host/TLoadProgress.h"

namespace NQOVKSV20 {

namespace {

// Back to the line's start and erase it (ANSI "erase in line").
const char kClearLine[] = "\r\033[K";

std::string BaseName(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void TLoadProgress::Step(const std::string& file)
{
    // Counted even when disabled, so GetDone stays right.
    ++fDone;
    if (!fEnabled) {
        return;
    }
    fOut << kClearLine << "loading " << fDone;
    // The total is left out when unset or exceeded: a fifth file with a total of 3 shows "loading
    // 5".
    if (fTotal >= fDone) {
        fOut << '/' << fTotal;
    }
    fOut << ": " << BaseName(file) << std::flush;
    fShown = true;
}

void TLoadProgress::Interrupt()
{
    if (fShown) {
        fOut << kClearLine << std::flush;
        fShown = false;
    }
}

void TLoadProgress::Finish()
{
    Interrupt();
}

} // namespace NQOVKSV20
