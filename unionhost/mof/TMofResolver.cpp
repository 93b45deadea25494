/*
 * Turns the parsed declarations of a schema into linked ones and reports what does not fit.
 * Qualifier declarations come first, then an index of the classes by name, then the classes with
 * superclasses ahead of subclasses, and last the instances. A class gets its full lists of
 * qualifiers, properties and methods by merging its own with the finished lists of its superclass,
 * so the order is essential. These lists hold pointers into the schema's own storage, and class
 * indexes are computed from addresses, so the schema's vectors must not grow or move while this
 * runs. Instance references can name other instances by alias, which makes the path and value
 * functions call each other through the converter.
 */
#include "unionhost/mof/TMofResolver.h"

#include <algorithm>

#include "host/ICIMQualifierDecl.h"
#include "host/TCIMReference.h"

namespace NQOVKSV20 {

namespace {

typedef ICIMQualifierDecl Q;
typedef TCIMValue::TCIMType T;

// Stands for "no superclass" in fSuper and in the walk of OrderClasses. As the largest size_t it
// cannot be the index of a class.
const std::size_t kNone = static_cast<std::size_t>(-1);

// A class's members were parsed long before they are resolved: the next
// ones are asked for while one is resolved.
const std::size_t kMembersAhead = 2;

// Requests one address per 64 bytes counted from the start, so 100 bytes take two requests. These
// are hints: nothing is read, and a size of zero requests nothing.
void Prefetch(const void* at, std::size_t size)
{
    const char* bytes = static_cast<const char*>(at);
    for (std::size_t i = 0; i < size; i += 64) {
        __builtin_prefetch(bytes + i);
    }
}

// Most classes have a few members: those a class starts with are asked
// for while the class before it is resolved and written.
void PrefetchStart(const TMofSchema::TClass& cimClass)
{
    // The minimum keeps the request within the list: a class with one property asks for one, an
    // empty class for none.
    const std::size_t properties = std::min(kMembersAhead, cimClass.fProperties.size());
    Prefetch(cimClass.fProperties.begin(), properties * sizeof(TMofSchema::TProperty));
    const std::size_t methods = std::min(kMembersAhead, cimClass.fMethods.size());
    Prefetch(cimClass.fMethods.begin(), methods * sizeof(TMofSchema::TMethod));
    Prefetch(cimClass.fQualifiers.begin(), cimClass.fQualifiers.size() * sizeof(TMofSchema::TQualifier));
}

std::string Scopes(unsigned int scope)
{
    // Answered before the bits are looked at, so that a qualifier open to everything reads "any"
    // and not a list of scopes.
    if (scope == Q::kScopeAny) {
        return "any";
    }
    const std::pair<unsigned int, const char*> names[] = {
        {Q::kScopeClass, "class"},         {Q::kScopeAssociation, "association"}, {Q::kScopeIndication, "indication"},
        {Q::kScopeProperty, "property"},   {Q::kScopeReference, "reference"},     {Q::kScopeMethod, "method"},
        {Q::kScopeParameter, "parameter"},
    };
    std::string text;
    for (const auto& entry : names) {
        if ((scope & entry.first) != 0) {
            // The separator goes in only once there is text before it: the property and method
            // bits give "property, method".
            text += (text.empty() ? "" : ", ") + std::string(entry.second);
        }
    }
    return text;
}

// Expects a single scope, not a mask: a combination of bits matches no case and would be called a
// class.
const char* ScopeName(unsigned int scope)
{
    switch (scope) {
    case Q::kScopeAssociation:
        return "an association";
    case Q::kScopeIndication:
        return "an indication";
    case Q::kScopeProperty:
        return "a property";
    case Q::kScopeReference:
        return "a reference";
    case Q::kScopeMethod:
        return "a method";
    case Q::kScopeParameter:
        return "a parameter";
    default:
        return "a class";
    }
}

// Tests the text of the converted value. An unresolved, null, array or non-boolean value counts as
// false, and those tests come before GetElement(0) is read.
bool IsTrue(const TMofSchema::TQualifier& qualifier)
{
    return qualifier.fValid && qualifier.fValue.GetType() == T::kBoolean && !qualifier.fValue.IsArray() &&
           !qualifier.fValue.IsNull() && qualifier.fValue.GetElement(0) == "true";
}

// A value for a message: arrays in braces, as MOF writes them.
std::string Shown(const TMofValue& value)
{
    if (value.IsNull()) {
        return "NULL";
    }
    if (!value.IsArray()) {
        return std::string(value.GetElement(0));
    }
    std::string text = "{";
    for (std::size_t i = 0; i < value.GetElementCount(); ++i) {
        // The opening brace alone has length 1, so the comma starts once something follows it: a
        // and b become {a, b}.
        text += (text.size() > 1 ? ", " : "") + std::string(value.GetElement(i));
    }
    return text + "}";
}

// Compares names without case and returns the first match, or null. In a list made by Merge the
// element's own qualifiers come before inherited ones.
const TMofSchema::TQualifier* Find(const TMofSchema::TQualifierUses& uses, std::string_view name)
{
    for (const auto& use : uses) {
        if (TMofNoCaseName::Equal(use.fQualifier->fName, name)) {
            return use.fQualifier;
        }
    }
    return nullptr;
}

// A class keyword or qualifier that makes it an association or indication, before its qualifiers are resolved.
bool Declares(const TMofSchema::TQualifierList& qualifiers, const char* name)
{
    // Reads the parser's fTrue mark, because the scope that qualifiers are checked against depends
    // on this answer and must be known first. The first qualifier of the name decides.
    for (const auto& qualifier : qualifiers) {
        if (TMofNoCaseName::Equal(qualifier.fName, name)) {
            return qualifier.fTrue;
        }
    }
    return false;
}

// Field by field, not as a braced temporary: the compiler builds one of
// those on the stack a byte at a time and reads it back whole, which stalls.
void Add(TMofSchema::TQualifierUse& use, const TMofSchema::TQualifier& qualifier, bool propagated)
{
    // The use points at the qualifier and does not copy it, so the qualifier must stay where it
    // is. The two flags are taken from fFlavor, which has its final value only after
    // ResolveQualifier.
    use.fQualifier = &qualifier;
    use.fDecl = qualifier.fDecl;
    use.fPropagated = propagated;
    use.fToSubclass = (qualifier.fFlavor & Q::kFlavorToSubclass) != 0;
    use.fOverridable = (qualifier.fFlavor & Q::kFlavorOverridable) != 0;
}

} // namespace

// Builds texts such as "property Disk.Size" or, through fOf, "parameter Force of method
// Disk.Reset". It holds only pointers, so the names and the outer TWhere must outlive it.
std::string TMofResolver::TWhere::ToString() const
{
    std::string text = std::string(fKind) + " " + *fName;
    if (fMember != nullptr) {
        text += "." + *fMember;
    }
    if (fOf != nullptr) {
        text += " of " + fOf->ToString();
    }
    return text;
}

// The converter is given a callback that turns an alias into the path of its instance. The
// callback looks in fAliases, which ResolveInstances fills, so it finds no alias before then.
TMofResolver::TMofResolver(TMofSchema& schema, TMofDiagnostics& diagnostics)
    : fSchema(schema), fDiagnostics(diagnostics),
      fConverter(diagnostics, schema.fNames, [this](const std::string& alias, std::string& path) {
          const auto found = fAliases.find(alias);
          if (found == fAliases.end()) {
              return false;
          }
          // Asks for no report and ignores the result: a key without a value is reported once, by
          // the last pass of ResolveInstances, and not again for each reference to the instance.
          InstancePath(found->second, false, path);
          return true;
      })
{
}

// Calls the steps in the order their results are needed: qualifiers are checked against their
// declarations, ordering looks superclasses up in the index, and instances need the merged
// property lists. The callback, which may be empty, gets a class as soon as it is finished, when
// its superclasses are finished too.
void TMofResolver::Resolve(const TClassResolved& resolved)
{
    ResolveQualifierDecls();
    IndexClasses();
    OrderClasses();
    // Two filters for each class, properties at 2 * i and methods at 2 * i + 1: class 3 has 6 and
    // 7. They are sized once here because ResolveClass holds references to them.
    fNames.assign(2 * fSchema.fClasses.size(), THashFilter());
    for (std::size_t i = 0; i < fSchema.fOrder.size(); ++i) {
        const TClass* cimClass = fSchema.fOrder[i];
        if (i + 1 < fSchema.fOrder.size()) {
            PrefetchStart(*fSchema.fOrder[i + 1]);
        }
        // fOrder points into fClasses, so the distance from its start is the class's index, by
        // which fSuper is kept.
        const std::size_t super = fSuper[static_cast<std::size_t>(cimClass - fSchema.fClasses.data())];
        const TClass* superClass = super == kNone ? nullptr : &fSchema.fClasses[super];
        // fOrder holds pointers to const, but they point at elements of the schema's own fClasses,
        // which may be changed here.
        ResolveClass(const_cast<TClass&>(*cimClass), superClass);
        if (resolved) {
            resolved(*cimClass);
        }
    }
    ResolveInstances();
}

void TMofResolver::ResolveQualifierDecls()
{
    fOverrideDecls.assign(fSchema.fQualifierDecls.size(), false);
    for (std::size_t i = 0; i < fSchema.fQualifierDecls.size(); ++i) {
        TMofSchema::TQualifierDecl& decl = fSchema.fQualifierDecls[i];
        // One flag for each declaration, by its index, so that FindOverridden can recognise an
        // Override qualifier without comparing names.
        fOverrideDecls[i] = TMofNoCaseName::Equal(decl.fName, "Override");
        const auto inserted = fDecls.emplace(decl.fName, i);
        // The first declaration keeps the name. A later one is reported and its default is left
        // unconverted.
        if (!inserted.second) {
            fDiagnostics.Error(decl.fWhere,
                               "qualifier " + decl.fName + " is declared twice; first at " +
                                   fDiagnostics.Where(fSchema.fQualifierDecls[inserted.first->second].fWhere));
            continue;
        }
        if (decl.fType == T::kReference) {
            fDiagnostics.Error(decl.fWhere, "qualifier " + decl.fName + " cannot be of a reference type");
        }
        // The converted default is what a qualifier written without a value takes later, unless it
        // is a boolean scalar. The description is passed as a function, so no text is built at
        // this point.
        fConverter.Convert(
            decl.fDefault, decl.fType, decl.fArray, decl.fArraySize,
            [&decl]() { return "the default of qualifier " + decl.fName; }, decl.fValue);
    }
}

// Marks the classes that can be used and indexes them by name without case. Of two classes with
// the same name the first stays in the index; the second becomes unusable and so never gets into
// fOrder.
void TMofResolver::IndexClasses()
{
    fUsable.assign(fSchema.fClasses.size(), true);
    fClasses.reserve(fSchema.fClasses.size());
    for (std::size_t i = 0; i < fSchema.fClasses.size(); ++i) {
        const TClass& cimClass = fSchema.fClasses[i];
        const auto inserted = fClasses.emplace(TMofNoCaseName::THashed{cimClass.fName, cimClass.fNameHash}, i);
        if (!inserted.second) {
            fDiagnostics.Error(cimClass.fWhere,
                               "class " + cimClass.fName + " is declared twice; first at " +
                                   fDiagnostics.Where(fSchema.fClasses[inserted.first->second].fWhere));
            fUsable[i] = false;
        }
    }
}

// References name a few classes over and over (a job, a managed element):
// each class found is remembered in a slot by its name's hash, and tried
// by its spelling before the index.
const TMofSchema::TClass* TMofResolver::FindClass(std::string_view name)
{
    // Spellings that differ in case share a hash and so a slot. With CIM_Job declared, a search
    // for cim_job fails the exact comparison, goes on to the index and finds the same class there.
    const std::size_t hash = TMofNoCaseName::THash()(name);
    std::size_t& slot = fRecentClasses[hash % kRecentClasses];
    if (slot != kNoIndex && fSchema.fClasses[slot].fName == name) {
        return &fSchema.fClasses[slot];
    }
    const auto found = fClasses.find(TMofNoCaseName::THashed{name, hash});
    if (found == fClasses.end()) {
        return nullptr;
    }
    // A class found takes the slot over from whatever class was there. A name that is not found
    // leaves the slot as it was.
    slot = found->second;
    return &fSchema.fClasses[slot];
}

// Gives kNone both when no superclass is named and when the named one is not declared.
// OrderClasses tells the two apart by whether fSuperClass is empty.
std::size_t TMofResolver::SuperIndex(std::size_t index) const
{
    const TClass& cimClass = fSchema.fClasses[index];
    if (cimClass.fSuperClass.empty()) {
        return kNone;
    }
    const auto found = fClasses.find(TMofNoCaseName::THashed{cimClass.fSuperClass, cimClass.fSuperHash});
    return found == fClasses.end() ? kNone : found->second;
}

// Superclasses first, otherwise in declaration order. Walks each chain up
// without recursion: a hostile input may chain any number of classes.
void TMofResolver::OrderClasses()
{
    // kOnPath marks the classes of the chain being walked now, kPlaced those already decided. A
    // walk stops at either, so a class is put on a path once, however many subclasses lead to it.
    enum EState { kUnvisited, kOnPath, kPlaced };
    std::vector<EState> state(fSchema.fClasses.size(), kUnvisited);
    fSuper.assign(fSchema.fClasses.size(), kNone);
    for (std::size_t i = 0; i < fSchema.fClasses.size(); ++i) {
        // Repeated declarations count as decided from the start, so no walk begins at them and
        // they are not put in the order.
        if (!fUsable[i]) {
            state[i] = kPlaced;
        }
    }
    std::vector<std::size_t> path;
    for (std::size_t i = 0; i < fSchema.fClasses.size(); ++i) {
        path.clear();
        std::size_t at = i;
        // If C derives from B and B from A, starting at C gives the path C, B, A and ends with
        // kNone. Later starts at A or B stop at once.
        while (at != kNone && state[at] == kUnvisited) {
            state[at] = kOnPath;
            path.push_back(at);
            // The superclass index is kept here for Resolve, which takes it from fSuper without
            // another search.
            at = fSuper[at] = SuperIndex(at);
        }
        bool usable = true;
        // Earlier paths are all placed by now, so a class still on the path belongs to this walk:
        // the chain has come back to it.
        if (at != kNone && state[at] == kOnPath) {
            std::string cycle(fSchema.fClasses[at].fName);
            const auto start = std::find(path.begin(), path.end(), at);
            // The message starts where the cycle does. With D under A, A under B and B under A,
            // the path from D is D, A, B and the text is "A -> B -> A". D is not named but becomes
            // unusable as well.
            for (auto it = start + 1; it != path.end(); ++it) {
                cycle += " -> " + fSchema.fClasses[*it].fName;
            }
            cycle += " -> " + fSchema.fClasses[at].fName;
            fDiagnostics.Error(fSchema.fClasses[at].fSuperWhere, "superclass cycle: " + cycle);
            usable = false;
        } else if (at != kNone) {
            // The walk met a chain decided earlier and takes over its result. A class below an
            // unusable one is unusable too, without a second message.
            usable = fUsable[at];
        } else if (!path.empty() && !fSchema.fClasses[path.back()].fSuperClass.empty()) {
            // The walk ran out at the last class of the path. If that class names a superclass,
            // SuperIndex did not find it.
            const TClass& orphan = fSchema.fClasses[path.back()];
            fDiagnostics.Error(orphan.fSuperWhere,
                               "class " + orphan.fName + ": the superclass " + orphan.fSuperClass + " is not declared");
            usable = false;
        }
        // The path runs from subclass to superclass, so it is placed backwards to put superclasses
        // first. One verdict holds for the whole path.
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            state[*it] = kPlaced;
            fUsable[*it] = usable;
            if (usable) {
                fSchema.fOrder.push_back(&fSchema.fClasses[*it]);
            }
        }
    }
}

// Those the parser could not find: declared after their use.
const TMofSchema::TQualifierDecl* TMofResolver::FindDecl(std::string_view name) const
{
    const auto found = fDecls.find(name);
    return found == fDecls.end() ? nullptr : &fSchema.fQualifierDecls[found->second];
}

// Ties a qualifier to its declaration and settles its name, value and flavor. fValid is set only
// at the very end, and Merge, FindOverridden and IsTrue pass over a qualifier without it, so one
// that fails here has no further effect.
bool TMofResolver::ResolveQualifier(TQualifier& qualifier, unsigned int scope, const TWhere& where)
{
    // The parser gave those declared before them.
    const TMofSchema::TQualifierDecl* found =
        qualifier.fDecl != TMofSchema::kNoDecl ? &fSchema.fQualifierDecls[qualifier.fDecl] : FindDecl(qualifier.fName);
    if (found == nullptr) {
        fDiagnostics.Error(qualifier.fWhere, "qualifier " + qualifier.fName + " is not declared");
        return false;
    }
    const TMofSchema::TQualifierDecl& decl = *found;
    qualifier.fName = decl.fName;
    // Kept as an index, so that the checks for repeated and inherited qualifiers compare numbers
    // and not names.
    qualifier.fDecl = static_cast<unsigned int>(found - fSchema.fQualifierDecls.data());
    // A class's scope admits its associations and indications as well.
    const unsigned int classes = Q::kScopeClass | Q::kScopeAssociation | Q::kScopeIndication;
    // A qualifier declared for classes can stand on an association. One declared for associations
    // alone cannot stand on a plain class, because the second test needs the class bit in the
    // declaration.
    const bool inScope = (decl.fScope & scope) != 0 || ((scope & classes) != 0 && (decl.fScope & Q::kScopeClass) != 0);
    if (!inScope) {
        fDiagnostics.Error(qualifier.fWhere, "qualifier " + decl.fName + " cannot qualify " + ScopeName(scope) + " (" +
                                                 where.ToString() + "); its scope is " + Scopes(decl.fScope));
        return false;
    }
    TMofSchema::TLiteral* literal = fSchema.Literal(qualifier.fLiteral);
    // No literal and no converted value means the qualifier was written by name alone. If the
    // parser has converted the value already, neither branch applies and fValue stays as it is.
    if (literal == nullptr && !qualifier.fConverted) {
        // A boolean written by name alone means true, whatever its declared default. Other types
        // take the default.
        if (decl.fType == T::kBoolean && !decl.fArray) {
            qualifier.fValue = TMofValue::Scalar(T::kBoolean, "true");
        } else {
            qualifier.fValue = decl.fValue;
        }
    } else if (literal != nullptr &&
               !fConverter.Convert(
                   *literal, decl.fType, decl.fArray, decl.fArraySize,
                   [&decl, &where]() { return "qualifier " + decl.fName + " of " + where.ToString(); },
                   qualifier.fValue)) {
        return false;
    }
    // Starts from the declared flavors, drops the cleared ones and adds those set. Declared 011,
    // cleared 010 and set 100 give 101. A flavor both cleared and set ends up set.
    qualifier.fFlavor = (decl.fFlavor & ~qualifier.fFlavorCleared) | qualifier.fFlavorSet;
    qualifier.fValid = true;
    return true;
}

// Resolves the list in order and compares each qualifier with the valid ones before it by
// declaration index, so differences in case do not hide a repeat. The first valid one stands; if
// an earlier one failed to resolve, the later one takes its place.
void TMofResolver::ResolveQualifiers(const TQualifierList& qualifiers, unsigned int scope, const TWhere& where)
{
    for (std::size_t i = 0; i < qualifiers.size(); ++i) {
        if (!ResolveQualifier(qualifiers[i], scope, where)) {
            continue;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (qualifiers[j].fValid && qualifiers[j].fDecl == qualifiers[i].fDecl) {
                fDiagnostics.Error(qualifiers[i].fWhere,
                                   "qualifier " + qualifiers[i].fName + " is given twice on " + where.ToString());
                qualifiers[i].fValid = false;
                break;
            }
        }
    }
}

// The element's own qualifiers, then those it inherits that it does not
// give itself; an own value that differs from an inherited DisableOverride one is an error.
TMofSchema::TQualifierUses TMofResolver::Merge(const TQualifierList& own, const TQualifierUses* inherited,
                                               const TWhere& where)
{
    // Opens room for the largest possible result, own and inherited together. Close is given the
    // end actually reached, which is lower when qualifiers are left out.
    TMofSchema::TQualifierUse* const begin = fSchema.fUses.Open(own.size() + (inherited ? inherited->size() : 0));
    TMofSchema::TQualifierUse* end = begin;
    for (const TQualifier& qualifier : own) {
        if (qualifier.fValid) {
            Add(*end++, qualifier, false);
        }
    }
    if (inherited == nullptr) {
        return fSchema.fUses.Close(end);
    }
    TMofSchema::TQualifierUse* const ownEnd = end;
    for (const auto& use : *inherited) {
        // A qualifier that does not go to subclasses is dropped here, before the override check,
        // so an own one of the same name may have any value.
        if (!use.fToSubclass) {
            continue;
        }
        // The search stops at ownEnd, so it does not look through the inherited qualifiers that
        // this loop appends.
        const auto mine = std::find_if(
            begin, ownEnd, [&use](const TMofSchema::TQualifierUse& candidate) { return candidate.fDecl == use.fDecl; });
        // The copy still points at the ancestor's qualifier, so the value and its source position
        // are not duplicated and later messages can say where it was written.
        if (mine == ownEnd) {
            *end = use;
            end->fPropagated = true;
            // Giving the same value again is allowed; only a different one is reported. The
            // element's own qualifier stays in the result either way.
            ++end;
        } else if (!use.fOverridable && mine->fQualifier->fValue != use.fQualifier->fValue) {
            const TQualifier& parent = *use.fQualifier;
            fDiagnostics.Error(mine->fQualifier->fWhere, "qualifier " + parent.fName + " of " + where.ToString() +
                                                             " overrides an inherited value that is "
                                                             "DisableOverride (" +
                                                             Shown(parent.fValue) + " at " +
                                                             fDiagnostics.Where(parent.fWhere) + ")");
        }
    }
    return fSchema.fUses.Close(end);
}

// An inherited member's qualifiers as its subclass shows them: those that go
// to subclasses, propagated; a list that is so already is shared.
template <class TMember> TMofSchema::TQualifierUses TMofResolver::Inherit(const TMofSchema::TUse<TMember>& use)
{
    // A propagated member had its qualifiers filtered when it was first inherited, so filtering
    // again would give the same list.
    if (use.fPropagated) {
        return use.fQualifiers;
    }
    TMofSchema::TQualifierUse* end = fSchema.fUses.Open(use.fQualifiers.size());
    for (const auto& qualifier : use.fQualifiers) {
        if (qualifier.fToSubclass) {
            *end = qualifier;
            end->fPropagated = true;
            ++end;
        }
    }
    return fSchema.fUses.Close(end);
}

// A type other than a reference has nothing to look up and succeeds. For an unknown class the name
// stays as written.
bool TMofResolver::ResolveType(TProperty& property)
{
    if (property.fType != T::kReference) {
        return true;
    }
    const TClass* target = FindClass(property.fReferenceClass);
    if (target == nullptr) {
        // A subset of a schema refers to classes beyond it (DMTF's own samples do); the loader takes such references.
        fDiagnostics.Warning(property.TypeWhere(),
                             "reference to the class " + property.fReferenceClass + ", which is not declared here");
        return false;
    }
    // From here on the name has the spelling of the class's declaration, whatever case the
    // reference used.
    property.fReferenceClass = target->fName;
    return true;
}

// Needs the superclass to be finished: its association and indication marks, qualifier uses,
// member lists and name filters are all read here.
void TMofResolver::ResolveClass(TClass& cimClass, const TClass* superClass)
{
    if (superClass != nullptr) {
        cimClass.fSuperClass = superClass->fName;
    }
    // Being an association is inherited, so a subclass of one is checked with association scope
    // even if it does not repeat the qualifier.
    cimClass.fAssociation =
        Declares(cimClass.fQualifiers, "Association") || (superClass != nullptr && superClass->fAssociation);
    cimClass.fIndication =
        Declares(cimClass.fQualifiers, "Indication") || (superClass != nullptr && superClass->fIndication);
    const unsigned int scope = cimClass.fAssociation  ? Q::kScopeAssociation
                               : cimClass.fIndication ? Q::kScopeIndication
                                                      : Q::kScopeClass;
    const TWhere where{"class", &cimClass.fName};
    ResolveQualifiers(cimClass.fQualifiers, scope, where);
    cimClass.fUses = Merge(cimClass.fQualifiers, superClass ? &superClass->fUses : nullptr, where);
    cimClass.fAllProperties = ResolveMembers(cimClass, cimClass.fProperties, fSchema.fPropertyUses,
                                             superClass ? &superClass->fAllProperties : nullptr, "property",
                                             Names(cimClass, 0), superClass ? &Names(*superClass, 0) : nullptr);
    cimClass.fAllMethods = ResolveMembers(cimClass, cimClass.fMethods, fSchema.fMethodUses,
                                          superClass ? &superClass->fAllMethods : nullptr, "method", Names(cimClass, 1),
                                          superClass ? &Names(*superClass, 1) : nullptr);
}

// The class must be an element of fSchema.fClasses and not a copy, since its index comes from its
// address. List 0 is the properties, list 1 the methods.
TMofResolver::THashFilter& TMofResolver::Names(const TClass& cimClass, std::size_t list)
{
    return fNames[2 * static_cast<std::size_t>(&cimClass - fSchema.fClasses.data()) + list];
}

// The inherited member an own one replaces: the one its Override names, or
// one of the same name. An Override that names nothing is an error.
template <class TMember>
const TMofSchema::TUse<TMember>* TMofResolver::FindOverridden(const TQualifierList& qualifiers, const TMember& member,
                                                              std::size_t hash, const TUses<TMember>* inherited,
                                                              const THashFilter* filter, const char* kind,
                                                              const TMofName& className)
{
    const TQualifier* override = nullptr;
    for (const TQualifier& qualifier : qualifiers) {
        if (qualifier.fValid && fOverrideDecls[qualifier.fDecl]) {
            override = &qualifier;
        }
    }
    // A schema may declare Override as it likes: only a string names what is overridden.
    const bool named = override != nullptr && !override->fValue.IsNull() && !override->fValue.IsArray() &&
                       override->fValue.GetType() == T::kString;
    // Override("Size") on a property Length makes this look for Size. Without a usable string the
    // member's own name is sought.
    const std::string_view name = named ? override->fValue.GetElement(0) : std::string_view(member.fName);
    if (named) {
        // The hash passed in belongs to the member's own name and would not match the name that
        // Override gives.
        hash = TMofNoCaseName::THash()(name);
    }
    // A "no" from the filter is final and saves the scan; a "yes" must be confirmed by it. The
    // filter is present whenever the inherited list is, as both come from the superclass.
    if (inherited != nullptr && filter->MayHold(hash)) {
        for (const auto& use : *inherited) {
            if (use.fNameHash == hash && TMofNoCaseName::Equal(use.fMember->fName, name)) {
                return &use;
            }
        }
    }
    if (override != nullptr) {
        fDiagnostics.Error(override->fWhere, "Override(\"" + std::string(name) + "\") on " + kind + " " + member.fName +
                                                 " of class " + className + ": no superclass has a " + kind +
                                                 " of that name");
    }
    return nullptr;
}

void TMofResolver::ResolveMember(TProperty& property, const TWhere& where)
{
    ResolveType(property);
    // A property of a reference type is checked with the reference scope. Parameters differ: they
    // have the parameter scope whatever their type.
    ResolveQualifiers(property.fQualifiers, property.fType == T::kReference ? Q::kScopeReference : Q::kScopeProperty,
                      where);
    // Without a literal there is nothing left to convert, and fValue stays as the parser left it.
    if (TMofSchema::TLiteral* literal = fSchema.Literal(property.fDefault)) {
        fConverter.Convert(
            *literal, property.fType, property.fArray, property.fArraySize,
            [&where]() { return "the default of " + where.ToString(); }, property.fValue);
    }
}

void TMofResolver::ResolveMember(TMethod& method, const TWhere& where)
{
    ResolveQualifiers(method.fQualifiers, Q::kScopeMethod, where);
    for (TProperty& parameter : method.fParameters) {
        // Points at the method's TWhere, so that a message can name the parameter together with
        // its method and class.
        const TWhere parameterWhere{"parameter", &parameter.fName, nullptr, &where};
        ResolveType(parameter);
        ResolveQualifiers(parameter.fQualifiers, Q::kScopeParameter, parameterWhere);
        if (TMofSchema::TLiteral* literal = fSchema.Literal(parameter.fDefault)) {
            fConverter.Convert(
                *literal, parameter.fType, parameter.fArray, parameter.fArraySize,
                [&parameterWhere]() { return "the default of " + parameterWhere.ToString(); }, parameter.fValue);
        }
    }
}

// Compares the type and whether it is an array. A difference in array size or in the class
// referred to is not reported.
void TMofResolver::CheckOverride(const TProperty& property, const TMofSchema::TUse<TProperty>& parent,
                                 const TWhere& where)
{
    const TProperty& base = *parent.fMember;
    if (base.fType != property.fType || base.fArray != property.fArray) {
        fDiagnostics.Error(property.TypeWhere(), "type mismatch: " + where.ToString() + " overrides " +
                                                     *parent.fClassOrigin + "." + base.fName +
                                                     ", which has another type");
    }
}

// A class's own properties or methods, then those it inherits and does not override.
template <class TMember, class TMembers>
TMofResolver::TUses<TMember> TMofResolver::ResolveMembers(TClass& cimClass, TMembers& members,
                                                          TMofSchema::TListPool<TMofSchema::TUse<TMember>>& pool,
                                                          const TUses<TMember>* inherited, const char* kind,
                                                          THashFilter& names, const THashFilter* inheritedNames)
{
    // The places of the inherited members that own ones replace.
    std::vector<std::size_t>& overridden = fOverridden;
    // A member vector used again for each list. It is filled here and read by Inherit at the end,
    // so nothing in between may resolve another member list.
    overridden.clear();
    // This list stays open while Merge opens and closes lists of its own. That works because those
    // come from fUses, a different pool.
    TMofSchema::TUse<TMember>* end = pool.Open(members.size() + (inherited != nullptr ? inherited->size() : 0));
    THashFilter ownNames;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + kMembersAhead < members.size()) {
            Prefetch(&members[i + kMembersAhead], sizeof(TMember));
        }
        TMember& member = members[i];
        const TWhere where{kind, &cimClass.fName, &member.fName};
        const std::size_t hash = member.fNameHash;
        const auto same = [&member](const TMember& other) { return TMofNoCaseName::Equal(other.fName, member.fName); };
        // The filter spares most members the comparison with those before them. A repeated member
        // is reported and skipped before it is resolved, so it gets no place in the list.
        if (ownNames.MayHold(hash) &&
            std::any_of(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(i), same)) {
            fDiagnostics.Error(member.fWhere, where.ToString() + " is declared twice");
            continue;
        }
        ownNames.Add(hash);
        // Must come before FindOverridden, which reads the converted value of the Override
        // qualifier.
        ResolveMember(member, where);
        const auto* parent =
            FindOverridden(member.fQualifiers, member, hash, inherited, inheritedNames, kind, cimClass.fName);
        if (parent != nullptr) {
            CheckOverride(member, *parent, where);
            // Places are noted in the order of the own members, so they can be unsorted, and two
            // members that override the same one note it twice.
            overridden.push_back(static_cast<std::size_t>(parent - inherited->begin()));
        }
        const TQualifierUses uses = Merge(member.fQualifiers, parent ? &parent->fQualifiers : nullptr, where);
        TMofSchema::TUse<TMember>& own = *end++;
        own.fMember = &member;
        own.fClassOrigin = &cimClass.fName;
        own.fPropagated = false;
        own.fIndex = static_cast<unsigned int>(member.fIndex);
        own.fQualifiers = uses;
        own.fNameHash = hash;
    }
    // The class's filter covers its own names and everything in its superclass's filter. That
    // includes names replaced through Override, so it can say "maybe" for a name no longer in the
    // list but does not miss one that is.
    names.Add(ownNames);
    if (inheritedNames != nullptr) {
        names.Add(*inheritedNames);
    }
    if (inherited != nullptr) {
        end = Inherit(*inherited, end);
    }
    return pool.Close(end);
}

// The superclass's members that no own one replaces: its own ones made
// propagated, then the runs of those it inherited itself, copied whole.
template <class TMember>
TMofSchema::TUse<TMember>* TMofResolver::Inherit(const TUses<TMember>& inherited, TMofSchema::TUse<TMember>* end)
{
    std::vector<std::size_t>& overridden = fOverridden;
    // The replaced places cut the inherited list into runs, which needs them ascending, and the
    // list's size is added to end the last run. With six members and places 4 and 1, the cuts are
    // 1, 4 and 6, and members 0, 2, 3 and 5 are copied.
    std::sort(overridden.begin(), overridden.end());
    overridden.push_back(inherited.size());
    std::size_t from = 0;
    for (const std::size_t to : overridden) {
        // A class's own members come first in its list, and only they are not propagated yet.
        for (; from < to && !inherited[from].fPropagated; ++from) {
            // Changes a copy: the superclass's list must go on showing these members as its own.
            // fClassOrigin is copied along and still names the class that declared the member.
            TMofSchema::TUse<TMember>& copy = *end++;
            copy = inherited[from];
            copy.fPropagated = true;
            copy.fQualifiers = Inherit(inherited[from]);
        }
        if (from < to) {
            end = std::copy(inherited.begin() + from, inherited.begin() + to, end);
        }
        // Steps over the replaced member itself. A place noted twice gives an empty run the second
        // time.
        from = std::max(from, to + 1);
    }
    return end;
}

// Works in passes over all instances: aliases, classes and properties, plain values, references,
// and last the keys. An alias may name an instance further down, so a pass must be complete before
// the next one relies on it.
void TMofResolver::ResolveInstances()
{
    const std::size_t count = fSchema.fInstances.size();
    fInstanceClasses.assign(count, nullptr);
    fMakingPath.assign(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        TInstance& instance = fSchema.fInstances[i];
        if (instance.fAlias.empty()) {
            continue;
        }
        // The first instance with an alias keeps it; a later one is reported and cannot be reached
        // by that alias.
        const auto inserted = fAliases.emplace(instance.fAlias, i);
        if (!inserted.second) {
            fDiagnostics.Error(instance.fAliasWhere,
                               "alias $" + instance.fAlias + " is given twice; first at " +
                                   fDiagnostics.Where(fSchema.fInstances[inserted.first->second].fAliasWhere));
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        BindInstance(i);
    }
    // References last: a reference to an alias needs the keys of the instance it names.
    for (bool references : {false, true}) {
        for (std::size_t i = 0; i < count; ++i) {
            for (auto& value : fSchema.fInstances[i].fValues) {
                // Leaves out instances without a usable class and values whose property is unknown
                // or was already given.
                if (fInstanceClasses[i] != nullptr && value.fProperty != nullptr &&
                    (value.fProperty->fType == T::kReference) == references) {
                    ConvertValue(*fInstanceClasses[i], value);
                }
            }
        }
    }
    // The paths are dropped: this pass is there to report missing keys, including those of
    // instances that no reference names.
    for (std::size_t i = 0; i < count; ++i) {
        std::string path;
        InstancePath(i, true, path);
    }
}

// The instance's class and the property of each value.
void TMofResolver::BindInstance(std::size_t index)
{
    TInstance& instance = fSchema.fInstances[index];
    const TClass* cimClass = FindClass(instance.fClassName);
    if (cimClass == nullptr) {
        fDiagnostics.Error(instance.fWhere, "instance of the unknown class " + instance.fClassName);
        return;
    }
    // The class is declared, but it or a superclass was rejected in OrderClasses, which gave the
    // message. fInstanceClasses stays null, so the later passes skip the instance.
    if (!fUsable[static_cast<std::size_t>(cimClass - fSchema.fClasses.data())]) {
        return;
    }
    fInstanceClasses[index] = cimClass;
    instance.fClassName = cimClass->fName;
    ResolveQualifiers(instance.fQualifiers, Q::kScopeAny, TWhere{"instance of", &cimClass->fName});
    for (std::size_t i = 0; i < instance.fValues.size(); ++i) {
        TMofSchema::TPropertyValue& value = instance.fValues[i];
        for (const auto& use : cimClass->fAllProperties) {
            if (TMofNoCaseName::Equal(use.fMember->fName, value.fName)) {
                value.fProperty = use.fMember;
            }
        }
        if (value.fProperty == nullptr) {
            fDiagnostics.Error(value.fWhere, "class " + cimClass->fName + " has no property " + value.fName);
            continue;
        }
        value.fName = value.fProperty->fName;
        // Compares the properties found and not the names as written. The first value stands; a
        // repeated one loses its property and is skipped from then on.
        for (std::size_t j = 0; j < i; ++j) {
            if (instance.fValues[j].fProperty == value.fProperty) {
                fDiagnostics.Error(value.fWhere, "property " + value.fName + " is given twice");
                value.fProperty = nullptr;
                break;
            }
        }
    }
}

void TMofResolver::ConvertValue(const TClass& cimClass, TMofSchema::TPropertyValue& value)
{
    if (value.fConverted) {
        return;
    }
    // Set before the conversion, because converting a reference can come back to this same value
    // through the alias callback. The mark ends that recursion and keeps a failed value from being
    // reported twice.
    value.fConverted = true;
    const TProperty& property = *value.fProperty;
    if (!fConverter.Convert(
            value.fLiteral, property.fType, property.fArray, property.fArraySize,
            [&cimClass, &property]() { return "property " + cimClass.fName + "." + property.fName; }, value.fValue) ||
        property.fType != T::kReference) {
        return;
    }
    // A reference array has one path for each element, and the class in each is looked up. An
    // unknown class is an error here, whereas in a declared type it is a warning.
    for (std::size_t i = 0; i < value.fValue.GetElementCount(); ++i) {
        const std::string className = TCIMReference::Parse(std::string(value.fValue.GetElement(i))).GetClassName();
        if (FindClass(className) == nullptr) {
            fDiagnostics.Error(value.fLiteral.fWhere, "reference to the unknown class " + className);
        }
    }
}

// The instance's path from its class's keys; false when a key has no value
// (an error when report is set) or the keys lead back to the instance.
bool TMofResolver::InstancePath(std::size_t index, bool report, std::string& path)
{
    const TClass* cimClass = fInstanceClasses[index];
    if (cimClass == nullptr) {
        return false;
    }
    const TInstance& instance = fSchema.fInstances[index];
    // If a key of $A refers to $B and a key of $B to $A, making the path of $A asks for that of
    // $B, which asks for $A again while its mark is still set.
    if (fMakingPath[index]) {
        fDiagnostics.Error(instance.fAliasWhere, "the keys of the instance $" + instance.fAlias + " lead back to it");
        return false;
    }
    fMakingPath[index] = true;
    TCIMReference reference{std::string(cimClass->fName)};
    bool complete = true;
    for (const auto& use : cimClass->fAllProperties) {
        // Looks in the merged qualifiers, so a property whose Key comes from a superclass counts
        // as a key.
        const TQualifier* key = Find(use.fQualifiers, "Key");
        if (key == nullptr || !IsTrue(*key)) {
            continue;
        }
        auto value = std::find_if(
            instance.fValues.begin(), instance.fValues.end(),
            [&use](const TMofSchema::TPropertyValue& candidate) { return candidate.fProperty == use.fMember; });
        if (value != instance.fValues.end()) {
            // The path may be wanted before the passes of ResolveInstances have reached this
            // value, so it is converted on demand. ConvertValue does nothing if that has been
            // done.
            ConvertValue(*cimClass, const_cast<TMofSchema::TPropertyValue&>(*value));
        }
        // A key the instance does not give falls back on the default value of the property.
        const TMofValue& keyValue = value != instance.fValues.end() ? value->fValue : use.fMember->fValue;
        if (keyValue.IsNull() || keyValue.GetType() == T::kNull) {
            // A value given that did not convert was reported as such.
            if (report && value == instance.fValues.end()) {
                fDiagnostics.Error(instance.fWhere, "instance of " + cimClass->fName + " has no value for its key " +
                                                        use.fMember->fName);
            }
            // Goes on after a missing key, so that one run reports them all.
            complete = false;
            continue;
        }
        reference.AddKeyBinding(std::string(use.fMember->fName), keyValue.ToCIMValue());
    }
    // Must be reached on every way out of the loop, or the next request for this path would be
    // taken for a cycle.
    fMakingPath[index] = false;
    path = complete ? reference.ToString() : std::string();
    return complete;
}

} // namespace NQOVKSV20
