#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "unionhost/mof/TMofDiagnostics.h"
#include "unionhost/mof/TMofNoCaseName.h"
#include "unionhost/mof/TMofSchema.h"
#include "unionhost/mof/TMofValueConverter.h"

namespace NQOVKSV20 {

// The semantics of a parsed schema: every qualifier declared, of its type
// and scope, with the flavor of its declaration; superclasses declared and
// without cycles; each class's members with the inherited ones, qualifiers
// propagated by their flavors and Override applied; references to declared
// classes and aliases. Each fault is an error of the diagnostics; what is
// in error is left out of the schema's order.
class TMofResolver {
public:
    // Told of each class once it and its superclasses are resolved, in the
    // schema's order: what it shows can be written while it is in cache.
    typedef std::function<void(const TMofSchema::TClass&)> TClassResolved;

    TMofResolver(TMofSchema& schema, TMofDiagnostics& diagnostics);

    void Resolve(const TClassResolved& resolved = TClassResolved());

private:
    typedef TMofSchema::TClass TClass;
    typedef TMofSchema::TProperty TProperty;
    typedef TMofSchema::TMethod TMethod;
    typedef TMofSchema::TQualifier TQualifier;
    typedef TMofSchema::TQualifierUses TQualifierUses;
    typedef TMofSchema::TQualifierList TQualifierList;
    typedef TMofSchema::TInstance TInstance;
    template <class TMember> using TUses = TMofSchema::TPoolList<TMofSchema::TUse<TMember>>;

    // A place for messages ("property A.B", "parameter P of method A.M"),
    // made into text only when a message is given.
    struct TWhere {
        const char* fKind;
        const TMofName* fName;
        const TMofName* fMember = nullptr; // of a class's member
        const TWhere* fOf = nullptr;       // of a method's parameter
        std::string ToString() const;
    };

    // Which name hashes a list may hold, a bit each: most names looked up
    // in a class's inherited members are not among them, and a clear bit
    // says so without a pass over the list. A class's is its own names' and
    // its superclass's: bits of names it overrides away only cost a pass.
    class THashFilter {
    public:
        void Add(std::size_t hash) { fBits[Word(hash)] |= Bit(hash); }
        void Add(const THashFilter& other)
        {
            for (std::size_t i = 0; i < kWords; ++i) {
                fBits[i] |= other.fBits[i];
            }
        }
        bool MayHold(std::size_t hash) const { return (fBits[Word(hash)] & Bit(hash)) != 0; }

    private:
        static std::size_t Word(std::size_t hash) { return (hash >> 58) & (kWords - 1); }
        static std::uint64_t Bit(std::size_t hash) { return std::uint64_t(1) << ((hash >> 52) & 63); }
        static constexpr std::size_t kWords = 16;
        std::uint64_t fBits[kWords] = {};
    };

    void ResolveQualifierDecls();
    void IndexClasses();
    void OrderClasses();
    std::size_t SuperIndex(std::size_t index) const;
    void ResolveClass(TClass& cimClass, const TClass* superClass);
    void ResolveQualifiers(const TQualifierList& qualifiers, unsigned int scope, const TWhere& where);
    bool ResolveQualifier(TQualifier& qualifier, unsigned int scope, const TWhere& where);
    const TMofSchema::TQualifierDecl* FindDecl(std::string_view name) const;
    TQualifierUses Merge(const TQualifierList& own, const TQualifierUses* inherited, const TWhere& where);
    template <class TMember> TQualifierUses Inherit(const TMofSchema::TUse<TMember>& use);
    template <class TMember>
    TMofSchema::TUse<TMember>* Inherit(const TUses<TMember>& inherited, TMofSchema::TUse<TMember>* end);
    bool ResolveType(TProperty& property);
    void ResolveMember(TProperty& property, const TWhere& where);
    void ResolveMember(TMethod& method, const TWhere& where);
    void CheckOverride(const TProperty& property, const TMofSchema::TUse<TProperty>& parent, const TWhere& where);
    void CheckOverride(const TMethod&, const TMofSchema::TUse<TMethod>&, const TWhere&) {}
    template <class TMember, class TMembers>
    TUses<TMember> ResolveMembers(TClass& cimClass, TMembers& members,
                                  TMofSchema::TListPool<TMofSchema::TUse<TMember>>& pool,
                                  const TUses<TMember>* inherited, const char* kind, THashFilter& names,
                                  const THashFilter* inheritedNames);
    THashFilter& Names(const TClass& cimClass, std::size_t list);
    template <class TMember>
    const TMofSchema::TUse<TMember>* FindOverridden(const TQualifierList& qualifiers, const TMember& member,
                                                    std::size_t hash, const TUses<TMember>* inherited,
                                                    const THashFilter* filter, const char* kind,
                                                    const TMofName& className);
    void ResolveInstances();
    void BindInstance(std::size_t index);
    void ConvertValue(const TClass& cimClass, TMofSchema::TPropertyValue& value);
    bool InstancePath(std::size_t index, bool report, std::string& path);

    const TClass* FindClass(std::string_view name);

    // The index holds views of the names in the schema, which stay where
    // they are while it is resolved.
    typedef TMofNoCaseName::TIndex<std::string_view> TNameIndex;
    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    static constexpr std::size_t kRecentClasses = 61;

    TMofSchema& fSchema;
    TMofDiagnostics& fDiagnostics;
    TMofValueConverter fConverter;
    TNameIndex fDecls;
    TMofNoCaseName::THashedIndex fClasses;
    std::vector<std::size_t> fRecentClasses = std::vector<std::size_t>(kRecentClasses, kNoIndex); // see FindClass
    std::vector<bool> fUsable;       // per class: declared once, its chain sound
    std::vector<std::size_t> fSuper; // per class once ordered: its superclass's index
    TNameIndex fAliases;
    std::vector<const TClass*> fInstanceClasses; // null for an instance in error
    std::vector<bool> fMakingPath;
    std::vector<std::size_t> fOverridden; // see ResolveMembers
    std::vector<bool> fOverrideDecls;     // per qualifier declaration: whether it is Override's
    std::vector<THashFilter> fNames;      // two a class: its properties' and methods' names
};

} // namespace NQOVKSV20
