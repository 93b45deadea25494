#include "unionhost/mof/TMofDiagnostics.h"

#include <algorithm>
#include <tuple>

namespace NQOVKSV20 {

TMofDiagnostics::TMofDiagnostics(std::size_t errorLimit) : fLimit(std::max<std::size_t>(errorLimit, 1)) {}

unsigned int TMofDiagnostics::AddFile(const std::string& name)
{
    const auto found = std::find(fFiles.begin(), fFiles.end(), name);
    if (found != fFiles.end()) {
        return static_cast<unsigned int>(found - fFiles.begin());
    }
    fFiles.push_back(name);
    return static_cast<unsigned int>(fFiles.size() - 1);
}

std::string TMofDiagnostics::Where(const TMofPosition& where) const
{
    const std::string& file = where.fFile < fFiles.size() ? fFiles[where.fFile] : std::string();
    return file + ":" + std::to_string(where.fLine) + ":" + std::to_string(where.fColumn);
}

void TMofDiagnostics::Add(const TMofPosition& where, const char* kind, const std::string& text)
{
    fMessages.push_back({where, Where(where) + ": " + kind + ": " + text});
}

void TMofDiagnostics::Error(const TMofPosition& where, const std::string& text)
{
    if (++fErrors <= fLimit) {
        Add(where, "error", text);
    }
}

void TMofDiagnostics::Error(const std::string& text)
{
    if (++fErrors <= fLimit) {
        fMessages.push_back({TMofPosition(), "error: " + text});
    }
}

void TMofDiagnostics::Warning(const TMofPosition& where, const std::string& text)
{
    ++fWarnings;
    Add(where, "warning", text);
}

std::vector<std::string> TMofDiagnostics::GetMessages() const
{
    std::vector<TMessage> sorted = fMessages;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TMessage& one, const TMessage& other) {
        return std::tie(one.fWhere.fFile, one.fWhere.fLine, one.fWhere.fColumn) <
               std::tie(other.fWhere.fFile, other.fWhere.fLine, other.fWhere.fColumn);
    });
    std::vector<std::string> messages;
    for (const TMessage& message : sorted) {
        messages.push_back(message.fText);
    }
    if (fErrors > fLimit) {
        messages.push_back("error: " + std::to_string(fErrors - fLimit) + " more errors not shown (limit " +
                           std::to_string(fLimit) + ")");
    }
    return messages;
}

} // namespace NQOVKSV20
