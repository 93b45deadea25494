/*
 * Turns a finished drift report into one indented JSON document, nesting differences in classes
 * and classes in the root object. The ordered JSON type keeps keys in the order they are inserted
 * here.
 */
#include "unionhost/ops/TDriftJsonWriter.h"

#include <string>

#include <nlohmann/json.hpp>

#include "unionhost/ops/TDriftReport.h"

namespace NQOVKSV20 {

namespace {

using json = nlohmann::ordered_json;

json Side(bool present, const std::string& text)
{
    // Presence decides, not the text: a side that has the element with empty text gives "", not
    // null.
    return present ? json(text) : json(nullptr);
}

json DifferenceJson(const TDriftReport::TDifference& difference)
{
    return json{{"namespace", difference.fNamespace},
                {"aspect", TDriftReport::GetAspectName(difference.fAspect)},
                {"element", difference.fElement},
                {"first", Side(difference.fInFirst, difference.fFirst)},
                {"other", Side(difference.fInOther, difference.fOther)}};
}

} // namespace

void TDriftJsonWriter::Write(const TDriftReport& report, std::ostream& out)
{
    // Starting from an explicit array makes a report without drift print [] instead of null.
    json classes = json::array();
    for (const TDriftReport::TClassDrift& drift : report.GetDrifts()) {
        json differences = json::array();
        for (const TDriftReport::TDifference& difference : drift.fDifferences) {
            differences.push_back(DifferenceJson(difference));
        }
        classes.push_back(
            json{{"name", drift.fClassName}, {"first", drift.fFirstNamespace}, {"differences", differences}});
    }
    const json root{
        {"namespaces", report.GetNamespaces()}, {"sharedClasses", report.GetSharedClassCount()}, {"classes", classes}};
    // With the default error handler, dump would throw on bytes that are not UTF-8.
    out << root.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

} // namespace NQOVKSV20
