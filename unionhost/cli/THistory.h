#pragma once

#include <string>
#include <vector>

struct history;

namespace NQOVKSV20 {

// The shell's history, kept across runs in one file (libedit's format),
// which only its user may read: the file and its folder are made with
// modes 0600 and 0700. A line repeating the one before is kept once.
class THistory {
public:
    // At most this many lines are kept.
    static const int kSize = 1000;

    // Reads the file where it exists; path "" keeps the history in memory.
    explicit THistory(const std::string& path);
    ~THistory();
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    // $XDG_STATE_HOME/unionhost/history, else
    // $HOME/.local/state/unionhost/history; "" when neither is set.
    static std::string DefaultPath();

    // Adds a line and writes the file; throws TKSVException kIOError when
    // the file cannot be written.
    void Add(const std::string& line);
    // Oldest first.
    std::vector<std::string> GetLines() const;
    // For the line editor.
    struct history* GetHandle() const { return fHistory; }

private:
    void Save() const;

    std::string fPath;
    struct history* fHistory;
};

} // namespace NQOVKSV20
