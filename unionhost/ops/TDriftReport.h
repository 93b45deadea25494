#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace NQOVKSV20 {

class ICIMNamespace;
struct TDriftClassShape;

// How same-named classes of the underlying namespaces differ. A union class
// answers its single questions from the first namespace that defines the
// name, so every other definition is compared with that one.
class TDriftReport {
public:
    typedef std::vector<std::pair<std::string, boost::shared_ptr<ICIMNamespace>>> TNamespaceList;

    enum EAspect {
        kSuperClass,
        kProperty,
        kDefault,
        kKey,
        kMethod,
        kQualifier,
        kFlavor, // of a qualifier both have: "DisableOverride", "(default)"
    };
    struct TDifference {
        std::string fNamespace; // the one that differs from the first
        EAspect fAspect = kSuperClass;
        // The property, method or key (a default's property); a qualifier's
        // own name, or "Property.Qualifier", "Method().Qualifier",
        // "Method(Parameter).Qualifier" on a feature; empty for the superclass.
        std::string fElement;
        bool fInFirst = false;
        bool fInOther = false;
        std::string fFirst; // the text where present
        std::string fOther;
    };
    struct TClassDrift {
        std::string fClassName;
        std::string fFirstNamespace;
        std::vector<TDifference> fDifferences;
    };

    // Walks the class tree of each namespace, in the order given (the order
    // of attachment). Names pair as the union class map pairs them: exactly.
    static TDriftReport Build(const TNamespaceList& namespaces);
    static const char* GetAspectName(EAspect aspect);

    const std::vector<std::string>& GetNamespaces() const { return fNamespaces; }
    // Class names defined by more than one namespace, differing or not.
    std::size_t GetSharedClassCount() const { return fSharedClassCount; }
    // Only the names that differ, sorted.
    const std::vector<TClassDrift>& GetDrifts() const { return fDrifts; }

    // Each difference whole: a line "aspect element: first | other" where
    // it fits, else each side on lines of its own, wrapped at blanks.
    void WriteText(std::ostream& out) const;

private:
    static void Compare(const std::string& otherNamespace, const TDriftClassShape& first, const TDriftClassShape& other,
                        std::vector<TDifference>& differences);

    std::vector<std::string> fNamespaces;
    std::size_t fSharedClassCount = 0;
    std::vector<TClassDrift> fDrifts;
};

} // namespace NQOVKSV20
