#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace NQOVKSV20 {

// One terminal line, "loading 3/37: CIM_System.xml", rewritten as the host
// loads its files. Disabled, it writes nothing (stderr is no terminal).
class TLoadProgress {
public:
    TLoadProgress(std::ostream& out, bool enabled) : fOut(out), fEnabled(enabled) {}
    ~TLoadProgress() { Finish(); }
    TLoadProgress(const TLoadProgress&) = delete;
    TLoadProgress& operator=(const TLoadProgress&) = delete;

    void SetTotal(std::size_t total) { fTotal = total; }
    // One file loaded.
    void Step(const std::string& file);
    // Clears the line so that a log line written next stands alone; the
    // next step shows it again.
    void Interrupt();
    // Clears the line for good.
    void Finish();

    bool IsEnabled() const { return fEnabled; }
    std::size_t GetDone() const { return fDone; }
    std::size_t GetTotal() const { return fTotal; }

private:
    std::ostream& fOut;
    bool fEnabled;
    bool fShown = false;
    std::size_t fDone = 0;
    std::size_t fTotal = 0;
};

} // namespace NQOVKSV20
