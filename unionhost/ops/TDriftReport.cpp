#include "unionhost/ops/TDriftReport.h"

#include <map>

#include <boost/bind/bind.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMNamespace.h"
#include "unionhost/ops/TDriftClassShape.h"

namespace NQOVKSV20 {

namespace {

typedef std::vector<std::pair<std::size_t, boost::shared_ptr<ICIMClass>>> TDefinitions;
typedef std::map<std::string, TDefinitions> TDefinitionMap;

// Records a class and its subtree; a namespace that yields a name twice
// keeps the first, as the union class answers from it.
bool Record(TDefinitionMap& definitions, std::size_t namespaceIndex, boost::shared_ptr<ICIMClass> cimClass)
{
    TDefinitions& found = definitions[cimClass->GetName(TContextMap())];
    if (found.empty() || found.back().first != namespaceIndex) {
        found.push_back(std::make_pair(namespaceIndex, cimClass));
    }
    cimClass->EnumerateSubClasses(
        boost::bind(&Record, boost::ref(definitions), namespaceIndex, boost::placeholders::_1), false, TContextMap());
    return true;
}

TDriftReport::TDifference Difference(const std::string& otherNamespace, TDriftReport::EAspect aspect,
                                     const std::string& element, const std::string* first, const std::string* other)
{
    TDriftReport::TDifference difference;
    difference.fNamespace = otherNamespace;
    difference.fAspect = aspect;
    difference.fElement = element;
    difference.fInFirst = first != nullptr;
    difference.fInOther = other != nullptr;
    difference.fFirst = first != nullptr ? *first : std::string();
    difference.fOther = other != nullptr ? *other : std::string();
    return difference;
}

// Walks two maps of one comparator in step and reports each name whose text
// differs or that one side lacks.
template <typename TMap, typename TText>
void CompareMaps(const TMap& first, const TMap& other, TText text,
                 const boost::function<void(const std::string&, const std::string*, const std::string*)>& report)
{
    const typename TMap::key_compare less = first.key_comp();
    typename TMap::const_iterator left = first.begin();
    typename TMap::const_iterator right = other.begin();
    while (left != first.end() || right != other.end()) {
        if (right == other.end() || (left != first.end() && less(left->first, right->first))) {
            const std::string value = text(*left);
            report(left->first, &value, nullptr);
            ++left;
        } else if (left == first.end() || less(right->first, left->first)) {
            const std::string value = text(*right);
            report(right->first, nullptr, &value);
            ++right;
        } else {
            const std::string leftValue = text(*left);
            const std::string rightValue = text(*right);
            if (leftValue != rightValue) {
                report(left->first, &leftValue, &rightValue);
            }
            ++left;
            ++right;
        }
    }
}

std::string QualifierText(const std::pair<const std::string, std::string>& entry)
{
    return entry.second;
}

std::string FeatureText(const std::pair<const std::string, TDriftClassShape::TFeature>& entry)
{
    return entry.second.fType;
}

void Add(std::vector<TDriftReport::TDifference>& differences, const std::string& otherNamespace,
         TDriftReport::EAspect aspect, const std::string& prefix, const std::string& element, const std::string* first,
         const std::string* other)
{
    differences.push_back(Difference(otherNamespace, aspect, prefix + element, first, other));
}

void CompareFeatures(const std::string& otherNamespace, TDriftReport::EAspect aspect, const std::string& suffix,
                     const TDriftClassShape::TFeatureMap& first, const TDriftClassShape::TFeatureMap& other,
                     std::vector<TDriftReport::TDifference>& differences)
{
    using namespace boost::placeholders;
    CompareMaps(first, other, &FeatureText,
                boost::bind(&Add, boost::ref(differences), otherNamespace, aspect, std::string(), _1, _2, _3));
    for (const auto& entry : first) {
        const TDriftClassShape::TFeatureMap::const_iterator match = other.find(entry.first);
        if (match != other.end()) {
            CompareMaps(entry.second.fQualifiers, match->second.fQualifiers, &QualifierText,
                        boost::bind(&Add, boost::ref(differences), otherNamespace, TDriftReport::kQualifier,
                                    entry.second.fName + suffix + ".", _1, _2, _3));
        }
    }
}

std::string Shorten(const std::string& text)
{
    const std::size_t kLimit = 60;
    return text.size() <= kLimit ? text : text.substr(0, kLimit - 3) + "...";
}

} // namespace

const char* TDriftReport::GetAspectName(EAspect aspect)
{
    switch (aspect) {
    case kSuperClass:
        return "superclass";
    case kProperty:
        return "property";
    case kKey:
        return "key";
    case kMethod:
        return "method";
    case kQualifier:
        return "qualifier";
    }
    return "";
}

void TDriftReport::Compare(const std::string& otherNamespace, const TDriftClassShape& first,
                           const TDriftClassShape& other, std::vector<TDifference>& differences)
{
    using namespace boost::placeholders;
    if (first.fSuperClass != other.fSuperClass) {
        differences.push_back(Difference(otherNamespace, kSuperClass, std::string(),
                                         first.fSuperClass.empty() ? nullptr : &first.fSuperClass,
                                         other.fSuperClass.empty() ? nullptr : &other.fSuperClass));
    }
    CompareFeatures(otherNamespace, kProperty, std::string(), first.fProperties, other.fProperties, differences);
    const std::string key = "key";
    for (const std::string& name : first.fKeys) {
        if (other.fKeys.count(name) == 0) {
            differences.push_back(Difference(otherNamespace, kKey, name, &key, nullptr));
        }
    }
    for (const std::string& name : other.fKeys) {
        if (first.fKeys.count(name) == 0) {
            differences.push_back(Difference(otherNamespace, kKey, name, nullptr, &key));
        }
    }
    CompareFeatures(otherNamespace, kMethod, "()", first.fMethods, other.fMethods, differences);
    CompareMaps(first.fQualifiers, other.fQualifiers, &QualifierText,
                boost::bind(&Add, boost::ref(differences), otherNamespace, kQualifier, std::string(), _1, _2, _3));
}

TDriftReport TDriftReport::Build(const TNamespaceList& namespaces)
{
    TDriftReport report;
    TDefinitionMap definitions;
    for (std::size_t index = 0; index < namespaces.size(); ++index) {
        report.fNamespaces.push_back(namespaces[index].first);
        namespaces[index].second->EnumerateRootClasses(
            boost::bind(&Record, boost::ref(definitions), index, boost::placeholders::_1), TContextMap());
    }
    for (const auto& entry : definitions) {
        const TDefinitions& found = entry.second;
        if (found.size() < 2) {
            continue;
        }
        ++report.fSharedClassCount;
        TClassDrift drift;
        drift.fClassName = entry.first;
        drift.fFirstNamespace = namespaces[found.front().first].first;
        const TDriftClassShape first = TDriftClassShape::Take(found.front().second);
        for (std::size_t index = 1; index < found.size(); ++index) {
            Compare(namespaces[found[index].first].first, first, TDriftClassShape::Take(found[index].second),
                    drift.fDifferences);
        }
        if (!drift.fDifferences.empty()) {
            report.fDrifts.push_back(drift);
        }
    }
    return report;
}

void TDriftReport::WriteText(std::ostream& out) const
{
    out << fSharedClassCount << " class name" << (fSharedClassCount == 1 ? "" : "s") << " defined by more than one of "
        << fNamespaces.size() << " namespaces; " << fDrifts.size() << (fDrifts.size() == 1 ? " differs" : " differ")
        << ".\n";
    for (const TClassDrift& drift : fDrifts) {
        out << drift.fClassName << ", answered from " << drift.fFirstNamespace << ":\n";
        std::string current;
        for (const TDifference& difference : drift.fDifferences) {
            if (difference.fNamespace != current) {
                current = difference.fNamespace;
                out << "  " << drift.fFirstNamespace << " | " << current << "\n";
            }
            out << "    " << GetAspectName(difference.fAspect);
            if (!difference.fElement.empty()) {
                out << " " << difference.fElement;
            }
            out << ": " << (difference.fInFirst ? Shorten(difference.fFirst) : "(none)") << " | "
                << (difference.fInOther ? Shorten(difference.fOther) : "(none)") << "\n";
        }
    }
}

} // namespace NQOVKSV20
