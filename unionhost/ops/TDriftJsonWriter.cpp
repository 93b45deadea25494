#include "unionhost/ops/TDriftJsonWriter.h"

#include <string>

// The JSON reader pulls in the old bind header; this keeps it quiet.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "unionhost/ops/TDriftReport.h"

namespace NQOVKSV20 {

namespace {

using boost::property_tree::ptree;

void Append(ptree& list, const ptree& item)
{
    list.push_back(std::make_pair(std::string(), item));
}

ptree DifferenceTree(const TDriftReport::TDifference& difference)
{
    ptree tree;
    tree.put("namespace", difference.fNamespace);
    tree.put("aspect", TDriftReport::GetAspectName(difference.fAspect));
    if (!difference.fElement.empty()) {
        tree.put("element", difference.fElement);
    }
    // put() would read the dots of "Name.Key" as a path.
    if (difference.fInFirst) {
        tree.push_back(std::make_pair("first", ptree(difference.fFirst)));
    }
    if (difference.fInOther) {
        tree.push_back(std::make_pair("other", ptree(difference.fOther)));
    }
    return tree;
}

} // namespace

void TDriftJsonWriter::Write(const TDriftReport& report, std::ostream& out)
{
    ptree root;
    ptree namespaces;
    for (const std::string& name : report.GetNamespaces()) {
        Append(namespaces, ptree(name));
    }
    root.add_child("namespaces", namespaces);
    root.put("sharedClasses", report.GetSharedClassCount());
    ptree classes;
    for (const TDriftReport::TClassDrift& drift : report.GetDrifts()) {
        ptree item;
        item.put("name", drift.fClassName);
        item.put("first", drift.fFirstNamespace);
        ptree differences;
        for (const TDriftReport::TDifference& difference : drift.fDifferences) {
            Append(differences, DifferenceTree(difference));
        }
        item.add_child("differences", differences);
        Append(classes, item);
    }
    if (!classes.empty()) {
        root.add_child("classes", classes);
    }
    boost::property_tree::write_json(out, root, true);
}

} // namespace NQOVKSV20
