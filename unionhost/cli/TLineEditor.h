#pragma once

#include <cstdio>
#include <string>

struct editline;

namespace NQOVKSV20 {

class TCompleter;
class THistory;

// The shell's line editing on a terminal (libedit, emacs keys): the
// history's lines under the arrow keys, Tab completing the word before the
// cursor (one candidate is put in whole, several up to what they share,
// and listed when they share no more).
class TLineEditor {
public:
    TLineEditor(const std::string& prompt, THistory& history, const TCompleter& completer, std::FILE* in,
                std::FILE* out, std::FILE* err);
    ~TLineEditor();
    TLineEditor(const TLineEditor&) = delete;
    TLineEditor& operator=(const TLineEditor&) = delete;

    // The next line without its line break, added to the history when it
    // is not blank; false at the end of the input (Ctrl-D).
    bool ReadLine(std::string& line);

private:
    static const char* Prompt(::editline* editor);
    static unsigned char CompleteWord(::editline* editor, int key);
    unsigned char Complete();

    std::string fPrompt;
    THistory& fHistory;
    const TCompleter& fCompleter;
    std::FILE* fOut;
    std::FILE* fErr;
    ::editline* fEditor;
    bool fHistoryFailed = false;
};

} // namespace NQOVKSV20
