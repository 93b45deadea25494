/*
 * Finds classes defined in more than one namespace and reports how the later definitions differ
 * from the first. Build walks the namespaces in list order, recording each class under its name,
 * then reduces the definitions of a shared name to shapes and has Compare list their differences.
 * The comparison helpers pass a null pointer for a side that lacks an element, which becomes the
 * fInFirst and fInOther flags. WriteText prints the stored result and needs neither the namespaces
 * nor the classes any more.
 */
#include "unionhost/ops/TDriftReport.h"

#include <map>

#include <boost/bind/bind.hpp>

#include "host/ICIMClass.h"
#include "host/ICIMNamespace.h"
#include "unionhost/ops/TDriftClassShape.h"

namespace NQOVKSV20 {

namespace {

// Pairs of an index into the namespace list and the class found there. Build visits namespaces in
// rising order and Record only appends, so the indexes rise and the front entry belongs to the
// first namespace that has the class.
typedef std::vector<std::pair<std::size_t, boost::shared_ptr<ICIMClass>>> TDefinitions;
typedef std::map<std::string, TDefinitions> TDefinitionMap;

// Records a class and its subtree; a namespace that yields a name twice
// keeps the first, as the union class answers from it.
bool Record(TDefinitionMap& definitions, std::size_t namespaceIndex, boost::shared_ptr<ICIMClass> cimClass)
{
    TDefinitions& found = definitions[cimClass->GetName(TContextMap())];
    // Looking at the last entry is enough because one namespace is recorded completely before the
    // next. If namespace 0 yields a name twice, the second time back().first is already 0 and
    // nothing is added.
    if (found.empty() || found.back().first != namespaceIndex) {
        found.push_back(std::make_pair(namespaceIndex, cimClass));
    }
    // Passing Record itself as the callback makes each subclass record its own subclasses in turn,
    // and boost::ref keeps them all writing to the one map. This also runs for a class whose name
    // was already there.
    cimClass->EnumerateSubClasses(
        boost::bind(&Record, boost::ref(definitions), namespaceIndex, boost::placeholders::_1), false, TContextMap());
    return true;
}

TDriftReport::TDifference Difference(const std::string& otherNamespace, TDriftReport::EAspect aspect,
                                     const std::string& element, const std::string* first, const std::string* other)
{
    // Both texts are copied, so the pointers need to stay valid only for the duration of the call.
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
    // Both maps must be sorted by this comparator. Names count as equal when neither is less than
    // the other, so with a comparator that ignores case "Name" and "NAME" meet in the last branch.
    const typename TMap::key_compare less = first.key_comp();
    typename TMap::const_iterator left = first.begin();
    typename TMap::const_iterator right = other.begin();
    // With names A, C on the first side and B, C on the other, A is reported as missing from the
    // other, B as missing from the first, and the two C entries are then compared by text. The end
    // checks come before the comparisons, so an exhausted side is not dereferenced.
    while (left != first.end() || right != other.end()) {
        if (right == other.end() || (left != first.end() && less(left->first, right->first))) {
            // The pointer handed to report refers to this local, so the callback has to copy the
            // text before it returns.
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
                // Where the spellings differ only in case, the first side's spelling is the one
                // reported.
                report(left->first, &leftValue, &rightValue);
            }
            ++left;
            ++right;
        }
    }
}

std::string QualifierText(const std::pair<const std::string, TDriftClassShape::TQualifierText>& entry)
{
    return entry.second.fValue;
}

std::string FeatureText(const std::pair<const std::string, TDriftClassShape::TFeature>& entry)
{
    return entry.second.fType;
}

// The parameters are ordered for boost::bind: callers fix the first four, and CompareMaps supplies
// the element name and the two texts.
void Add(std::vector<TDriftReport::TDifference>& differences, const std::string& otherNamespace,
         TDriftReport::EAspect aspect, const std::string& prefix, const std::string& element, const std::string* first,
         const std::string* other)
{
    differences.push_back(Difference(otherNamespace, aspect, prefix + element, first, other));
}

// Values as CompareMaps finds them; flavors of the qualifiers both sides have.
void CompareQualifiers(const std::string& otherNamespace, const std::string& prefix,
                       const TDriftClassShape::TTextMap& first, const TDriftClassShape::TTextMap& other,
                       std::vector<TDriftReport::TDifference>& differences)
{
    using namespace boost::placeholders;
    CompareMaps(
        first, other, &QualifierText,
        boost::bind(&Add, boost::ref(differences), otherNamespace, TDriftReport::kQualifier, prefix, _1, _2, _3));
    // An empty flavor stands for the default one. It gets a visible text here because a null
    // pointer would report the qualifier as lacking on that side.
    const std::string kDefault = "(default)";
    for (const auto& entry : first) {
        const TDriftClassShape::TTextMap::const_iterator match = other.find(entry.first);
        // A qualifier on one side only has already been reported above, so its flavor is left out.
        // One on both sides can give two differences, one for the value and one for the flavor.
        if (match != other.end() && entry.second.fFlavor != match->second.fFlavor) {
            const std::string& left = entry.second.fFlavor;
            const std::string& right = match->second.fFlavor;
            Add(differences, otherNamespace, TDriftReport::kFlavor, prefix, entry.first,
                left.empty() ? &kDefault : &left, right.empty() ? &kDefault : &right);
        }
    }
}

void CompareFeatures(const std::string& otherNamespace, TDriftReport::EAspect aspect, const std::string& suffix,
                     const TDriftClassShape::TFeatureMap& first, const TDriftClassShape::TFeatureMap& other,
                     std::vector<TDriftReport::TDifference>& differences)
{
    using namespace boost::placeholders;
    // Reports features that one side lacks and those whose type text differs; for methods that
    // text is the whole signature.
    CompareMaps(first, other, &FeatureText,
                boost::bind(&Add, boost::ref(differences), otherNamespace, aspect, std::string(), _1, _2, _3));
    for (const auto& entry : first) {
        const TDriftClassShape::TFeatureMap::const_iterator match = other.find(entry.first);
        // A feature missing from the other side has been reported as a whole, so its default and
        // qualifiers are not listed as well.
        if (match == other.end()) {
            continue;
        }
        const TDriftClassShape::TFeature& left = entry.second;
        const TDriftClassShape::TFeature& right = match->second;
        // The flag has to be compared too: a default with empty text and no default at all both
        // have an empty fDefault. Take sets neither field for methods, so they give no difference
        // here.
        if (left.fHasDefault != right.fHasDefault || left.fDefault != right.fDefault) {
            Add(differences, otherNamespace, TDriftReport::kDefault, std::string(), left.fName,
                left.fHasDefault ? &left.fDefault : nullptr, right.fHasDefault ? &right.fDefault : nullptr);
        }
        // The suffix keeps the names apart: a Description on method Start is listed as
        // "Start().Description", one on property Name as "Name.Description".
        CompareQualifiers(otherNamespace, left.fName + suffix + ".", left.fQualifiers, right.fQualifiers, differences);
        // No separator is added because these keys bring their own: "Start" and "(Force).In" join
        // to "Start(Force).In". For properties both maps are empty.
        CompareQualifiers(otherNamespace, left.fName, left.fParameterQualifiers, right.fParameterQualifiers,
                          differences);
    }
}

const std::size_t kLineWidth = 100;

std::string Plural(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string SideText(bool present, const std::string& text)
{
    return present ? text : "(none)";
}

// Lines of at most width (a word longer stays whole), broken at a blank,
// which the break takes; line breaks in the text are kept.
std::vector<std::string> WrapLines(const std::string& text, std::size_t width)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type newline = text.find('\n', start);
        std::string rest = text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        while (rest.size() > width) {
            // The search includes position width itself, since the blank there is dropped and the
            // line before it still fits. At width 5, "abcde fgh" is cut at 5 into "abcde" and
            // "fgh".
            std::string::size_type cut = rest.rfind(' ', width);
            // No usable blank within the width means the first word is too long, so the cut moves
            // to the next blank after it. A blank at position 0 does not count, as cutting there
            // would give an empty line.
            if (cut == std::string::npos || cut == 0) {
                cut = rest.find(' ', width);
            }
            if (cut == std::string::npos) {
                break;
            }
            lines.push_back(rest.substr(0, cut));
            // Removes the blank along with the line, so rest shrinks on each pass and the loop
            // ends.
            rest.erase(0, cut + 1);
        }
        // The remainder is added even when empty, so empty text still gives one line and blank
        // lines in the text survive.
        lines.push_back(rest);
        if (newline == std::string::npos) {
            return lines;
        }
        start = newline + 1;
    }
}

// One side of a difference that takes more than its line: the namespace,
// then the text below it.
void WriteSide(std::ostream& out, const std::string& name, const std::string& text)
{
    const std::string indent(8, ' ');
    out << "      " << name << ":\n";
    // The indent counts towards the line width, which leaves 100 - 8 = 92 characters for the text.
    for (const std::string& line : WrapLines(text, kLineWidth - indent.size())) {
        out << indent << line << "\n";
    }
}

} // namespace

const char* TDriftReport::GetAspectName(EAspect aspect)
{
    switch (aspect) {
    case kSuperClass:
        return "superclass";
    case kProperty:
        return "property";
    case kDefault:
        return "default";
    case kKey:
        return "key";
    case kMethod:
        return "method";
    case kQualifier:
        return "qualifier";
    case kFlavor:
        return "flavor";
    }
    return "";
}

void TDriftReport::Compare(const std::string& otherNamespace, const TDriftClassShape& first,
                           const TDriftClassShape& other, std::vector<TDifference>& differences)
{
    using namespace boost::placeholders;
    if (first.fSuperClass != other.fSuperClass) {
        // An empty name means there is no superclass; passing null makes that side show as lacking
        // one instead of having an empty name.
        differences.push_back(Difference(otherNamespace, kSuperClass, std::string(),
                                         first.fSuperClass.empty() ? nullptr : &first.fSuperClass,
                                         other.fSuperClass.empty() ? nullptr : &other.fSuperClass));
    }
    CompareFeatures(otherNamespace, kProperty, std::string(), first.fProperties, other.fProperties, differences);
    // A key has no text of its own, so this word marks the side that has it: a key Name only the
    // first side has is printed as "key Name: key | (none)".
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
    CompareQualifiers(otherNamespace, std::string(), first.fQualifiers, other.fQualifiers, differences);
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
        // Counts each name found in at least two namespaces, including those whose definitions
        // turn out to be the same.
        ++report.fSharedClassCount;
        TClassDrift drift;
        drift.fClassName = entry.first;
        drift.fFirstNamespace = namespaces[found.front().first].first;
        // Taken once and held against each later definition. The later ones are not compared with
        // each other, so two of them that agree but differ from the first are both listed.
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
    out << Plural(fSharedClassCount, "class name", "class names") << " defined by more than one of "
        << Plural(fNamespaces.size(), "namespace", "namespaces") << "; " << fDrifts.size()
        << (fDrifts.size() == 1 ? " differs" : " differ") << ".\n";
    for (const TClassDrift& drift : fDrifts) {
        out << drift.fClassName << ", answered from " << drift.fFirstNamespace << ":\n";
        std::string current;
        for (const TDifference& difference : drift.fDifferences) {
            // Build adds one namespace's differences in a single run, so a change of name is
            // enough to print each pair's heading before its group.
            if (difference.fNamespace != current) {
                current = difference.fNamespace;
                out << "  " << drift.fFirstNamespace << " | " << current << "\n";
            }
            std::string what = std::string("    ") + GetAspectName(difference.fAspect);
            if (!difference.fElement.empty()) {
                what += " " + difference.fElement;
            }
            const std::string first = SideText(difference.fInFirst, difference.fFirst);
            const std::string other = SideText(difference.fInOther, difference.fOther);
            const std::string line = what + ": " + first + " | " + other;
            // The length includes the four blanks of indent, and a line of exactly 100 still fits.
            // Text with a line break goes to the block form below however short it is, because it
            // would break the "first | other" layout.
            if (line.size() <= kLineWidth && line.find('\n') == std::string::npos) {
                out << line << "\n";
                continue;
            }
            out << what << ":\n";
            WriteSide(out, drift.fFirstNamespace, first);
            WriteSide(out, current, other);
        }
    }
}

} // namespace NQOVKSV20
