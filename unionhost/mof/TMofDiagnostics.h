#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace NQOVKSV20 {

// Where something was written: a file of the compile, a line and a column.
struct TMofPosition {
    unsigned int fFile = 0;
    unsigned int fLine = 0;
    unsigned int fColumn = 0;
};

// The errors and warnings of one compile, as a compiler prints them:
// FILE:LINE:COLUMN: error: text. Errors past the limit are counted, not kept.
class TMofDiagnostics {
public:
    explicit TMofDiagnostics(std::size_t errorLimit = 50);

    // A file's index for positions; each name once.
    unsigned int AddFile(const std::string& name);
    const std::string& GetFileName(unsigned int file) const { return fFiles[file]; }

    void Error(const TMofPosition& where, const std::string& text);
    void Warning(const TMofPosition& where, const std::string& text);
    // An error of no place in the text (a file given that cannot be read).
    void Error(const std::string& text);

    std::size_t GetErrorCount() const { return fErrors; }
    std::size_t GetWarningCount() const { return fWarnings; }
    // True once the limit is reached: there is no point in going on.
    bool IsFull() const { return fErrors >= fLimit; }
    // By file (in the order they were read), line and column, with a last
    // line for errors past the limit.
    std::vector<std::string> GetMessages() const;
    std::string Where(const TMofPosition& where) const;

private:
    void Add(const TMofPosition& where, const char* kind, const std::string& text);

    std::size_t fLimit;
    std::size_t fErrors = 0;
    std::size_t fWarnings = 0;
    std::vector<std::string> fFiles;
    struct TMessage {
        TMofPosition fWhere;
        std::string fText;
    };
    std::vector<TMessage> fMessages;
};

} // namespace NQOVKSV20
