/*
 * Connects libedit to the shell's history and completer. The constructor sets up the editor, after
 * which ReadLine drives it: while el_gets runs, libedit calls back into Prompt and CompleteWord,
 * which find their object through the editor's client data. Lines that are not blank go on to
 * THistory. The history and completer are held by reference and must outlive the editor.
 */
#include "unionhost/cli/TLineEditor.h"

#include <histedit.h>

#include "host/TKSVException.h"
#include "unionhost/cli/TCompleter.h"
#include "unionhost/cli/THistory.h"

namespace NQOVKSV20 {

namespace {

TLineEditor* Owner(::editline* editor)
{
    // libedit's callbacks are plain functions without an object, so the constructor stores this as
    // client data and it is fetched back here.
    void* owner = nullptr;
    el_get(editor, EL_CLIENTDATA, &owner);
    return static_cast<TLineEditor*>(owner);
}

} // namespace

TLineEditor::TLineEditor(const std::string& prompt, THistory& history, const TCompleter& completer, std::FILE* in,
                         std::FILE* out, std::FILE* err)
    : fPrompt(prompt), fHistory(history), fCompleter(completer), fOut(out), fErr(err),
      fEditor(el_init("unionhost", in, out, err))
{
    // Has to come before the callbacks are set, since Prompt and CompleteWord reach their object
    // through it.
    el_set(fEditor, EL_CLIENTDATA, this);
    el_set(fEditor, EL_PROMPT, &TLineEditor::Prompt);
    el_set(fEditor, EL_EDITOR, "emacs");
    // Ctrl-C and a resized window leave the terminal as it was.
    el_set(fEditor, EL_SIGNAL, 1);
    el_set(fEditor, EL_HIST, &::history, fHistory.GetHandle());
    // The wide call keeps the names as given; the narrow one copies them
    // and never frees the copies.
    el_wset(fEditor, EL_ADDFN, L"unionhost-complete", L"Completes the word before the cursor",
            &TLineEditor::CompleteWord);
    el_set(fEditor, EL_BIND, "^I", "unionhost-complete", nullptr);
    el_set(fEditor, EL_BIND, "^R", "em-inc-search-prev", nullptr);
    // The user's own bindings (~/.editrc) come last.
    el_source(fEditor, nullptr);
}

TLineEditor::~TLineEditor()
{
    el_end(fEditor);
}

const char* TLineEditor::Prompt(::editline* editor)
{
    return Owner(editor)->fPrompt.c_str();
}

unsigned char TLineEditor::CompleteWord(::editline* editor, int)
{
    return Owner(editor)->Complete();
}

unsigned char TLineEditor::Complete()
{
    // The buffer is not null-terminated, so the text is taken as the range from its start to the
    // cursor; anything after the cursor is ignored.
    const LineInfo* line = el_line(fEditor);
    const std::string text(line->buffer, line->cursor);
    const TCompleter::TCompletion completion = fCompleter.Complete(text);
    if (completion.fCandidates.empty()) {
        return CC_ERROR;
    }
    // If "ins" matches "instance" and "instances", the first Tab puts in "instance". At the next,
    // the common start is no longer than the word, and both are listed. A single match gets a
    // blank after it, ready for the next word.
    const std::string common = completion.fCandidates.size() == 1 ? completion.fCandidates.front() + " "
                                                                  : TCompleter::CommonStart(completion.fCandidates);
    if (common.size() > completion.fWord.size() || completion.fCandidates.size() == 1) {
        // The typed part is put back in the candidate's case.
        el_deletestr(fEditor, static_cast<int>(completion.fWord.size()));
        el_insertstr(fEditor, common.c_str());
        return CC_REFRESH;
    }
    std::fputs("\n", fOut);
    for (const std::string& candidate : completion.fCandidates) {
        std::fprintf(fOut, "%s  ", candidate.c_str());
    }
    std::fputs("\n", fOut);
    // The list has moved the cursor down, so libedit is told to draw the prompt and line again.
    return CC_REDISPLAY;
}

bool TLineEditor::ReadLine(std::string& line)
{
    int count = 0;
    const char* read = el_gets(fEditor, &count);
    if (read == nullptr || count <= 0) {
        return false;
    }
    // The text belongs to libedit and is copied before the editor is used again.
    line.assign(read, static_cast<std::size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    const std::string::size_type last = line.find_last_not_of(" \t");
    if (last == std::string::npos) {
        // A blank line is still a line: true keeps the shell reading, and the history is left
        // alone.
        return true;
    }
    try {
        // Trailing blanks are cut just for the history; the caller gets the line with them.
        fHistory.Add(line.substr(0, last + 1));
    } catch (const TKSVException& error) {
        // Said once; the shell goes on without keeping its lines.
        if (!fHistoryFailed) {
            std::fprintf(fErr, "unionhost: %s\n", error.GetDetail().c_str());
            fHistoryFailed = true;
        }
    }
    return true;
}

} // namespace NQOVKSV20
