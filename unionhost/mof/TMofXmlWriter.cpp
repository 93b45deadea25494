#include "unionhost/mof/TMofXmlWriter.h"

#include <cstring>
#include <sstream>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "host/ICIMQualifierDecl.h"
#include "host/TCIMReference.h"
#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/mof/TMofTypeNames.h"

namespace NQOVKSV20 {

namespace {

typedef ICIMQualifierDecl Q;
typedef TCIMValue::TCIMType T;
using namespace std::string_view_literals;

// What a byte of text becomes in CIM-XML: kKept for a byte kept as it is,
// kChecked for one TCimXmlWriter decides on (control characters and bytes
// beyond ASCII, whose UTF-8 it checks), otherwise the index of its entity.
struct TEscapes {
    enum { kKept = 0, kChecked = 1, kFirstEntity = 2 };
    unsigned char fKind[256] = {};
    std::string_view fEntity[8];
    TEscapes()
    {
        for (int c = 0; c < 0x20; ++c) {
            fKind[c] = kChecked;
        }
        for (int c = 0x7F; c < 0x100; ++c) {
            fKind[c] = kChecked;
        }
        const std::pair<char, std::string_view> entities[] = {
            {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}, {'\n', "&#10;"},
        };
        unsigned char index = kFirstEntity;
        for (const auto& entity : entities) {
            fKind[static_cast<unsigned char>(entity.first)] = index;
            fEntity[index++] = entity.second;
        }
    }
};

const TEscapes kEscapes;

std::string_view TypeName(TMofSchema::EType type)
{
    return TMofTypeNames::Get(type);
}

bool Plain(char c)
{
    return kEscapes.fKind[static_cast<unsigned char>(c)] == TEscapes::kKept;
}

#ifdef __SSE2__
// Bits set for the bytes of sixteen that need an escape.
int Specials(__m128i bytes)
{
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i high = _mm_set1_epi8(0x7E);
    // Signed: the bytes beyond ASCII are below 0x20 too.
    __m128i special = _mm_or_si128(_mm_cmpgt_epi8(bytes, high), _mm_cmpgt_epi8(space, bytes));
    special = _mm_or_si128(
        special, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))));
    special = _mm_or_si128(
        special, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')));
    return _mm_movemask_epi8(special);
}
#endif

// Copies the run from the start of text that needs no escape to out, which
// has room for text and sixteen bytes more; gives the run's length. The
// text is read once: descriptions are most of it and cold by now.
std::size_t CopyPlainRun(std::string_view text, char* out)
{
    const std::size_t size = text.size();
    std::size_t i = 0;
#ifdef __SSE2__
    if (size >= 16) {
        for (; i + 16 <= size; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
            const int mask = Specials(bytes);
            if (mask != 0) {
                return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned int>(mask)));
            }
        }
        if (i == size) {
            return size;
        }
        // The last sixteen bytes, overlapping those checked already.
        const std::size_t last = size - 16;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + last));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + last), bytes);
        const unsigned int mask = static_cast<unsigned int>(Specials(bytes)) >> (i - last);
        return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : size;
    }
    if (size >= 8) {
        // Names mostly: the first and the last eight bytes, which overlap, in one step.
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text.data()));
        const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text.data() + size - 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size - 8), last);
        const unsigned int mask = static_cast<unsigned int>(Specials(_mm_unpacklo_epi64(first, last)));
        if ((mask & 0xFF) != 0) {
            return static_cast<std::size_t>(__builtin_ctz(mask));
        }
        return mask != 0 ? size - 8 + static_cast<std::size_t>(__builtin_ctz(mask >> 8)) : size;
    }
#endif
    for (; i < size && Plain(text[i]); ++i) {
        out[i] = text[i];
    }
    return i;
}

} // namespace

TMofXmlWriter::TMofXmlWriter(std::size_t members) : fKept(members) {}

// Runs of bytes that need nothing go out whole; text beyond ASCII or with
// control characters goes through the host program's writer, which checks UTF-8.
void TMofXmlWriter::Text(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t run = CopyPlainRun(text, fOut.Room(text.size() + 16));
        fOut.Advance(run);
        if (run == text.size()) {
            return;
        }
        const unsigned char kind = kEscapes.fKind[static_cast<unsigned char>(text[run])];
        if (kind == TEscapes::kChecked) {
            fOut += TCimXmlWriter::Escape(std::string(text.substr(run)));
            return;
        }
        fOut += kEscapes.fEntity[kind];
        text.remove_prefix(run + 1);
    }
}

// Most text needs no escape: then what comes before and after it goes
// into the same room, in one step, the two of a size known here.
template <std::size_t kBefore, std::size_t kAfter>
void TMofXmlWriter::Enclosed(const char (&before)[kBefore], std::string_view text, const char (&after)[kAfter])
{
    const std::size_t beforeSize = kBefore - 1;
    const std::size_t afterSize = kAfter - 1;
    char* out = fOut.Room(beforeSize + text.size() + 16 + afterSize);
    std::memcpy(out, before, beforeSize);
    const std::size_t run = CopyPlainRun(text, out + beforeSize);
    if (run == text.size()) {
        std::memcpy(out + beforeSize + run, after, afterSize);
        fOut.Advance(beforeSize + run + afterSize);
        return;
    }
    fOut.Advance(beforeSize + run);
    Text(text.substr(run));
    fOut.Append(after, afterSize);
}

void TMofXmlWriter::Attribute(std::string_view name, std::string_view value)
{
    char* out = fOut.Room(name.size() + 2);
    out[0] = ' ';
    std::memcpy(out + 1, name.data(), name.size());
    fOut.Advance(name.size() + 1);
    Enclosed("=\"", value, "\"");
}

// A type's name needs no escape.
void TMofXmlWriter::Type(std::string_view name)
{
    char* out = fOut.Room(name.size() + 8);
    std::memcpy(out, " TYPE=\"", 7);
    std::memcpy(out + 7, name.data(), name.size());
    out[7 + name.size()] = '"';
    fOut.Advance(name.size() + 8);
}

void TMofXmlWriter::Begin()
{
    fOut.Start();
    fSplices.clear();
    fFirsts.clear();
    fOut += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.3\" DTDVERSION=\"2.2\">\n"
            "<DECLARATION>\n<DECLGROUP>\n";
}

void TMofXmlWriter::End()
{
    fOut += "</DECLGROUP>\n</DECLARATION>\n</CIM>\n";
}

void TMofXmlWriter::Value(const TMofValue& value)
{
    if (value.IsNull() || value.GetType() == T::kNull) {
        return;
    }
    if (value.GetType() == T::kReference) {
        // Paths only on instances and in defaults: rare enough for the stream writer.
        for (std::size_t i = 0; i < value.GetElementCount(); ++i) {
            std::ostringstream stream;
            TCimXmlWriter writer(stream);
            writer.WriteValueReference(TCIMReference::Parse(std::string(value.GetElement(i))));
            fOut += stream.str();
        }
        return;
    }
    if (value.IsArray()) {
        fOut += "<VALUE.ARRAY>";
    }
    const std::size_t count = value.IsArray() ? value.GetElementCount() : 1;
    for (std::size_t i = 0; i < count; ++i) {
        Enclosed("<VALUE>", value.GetElement(i), "</VALUE>");
    }
    if (value.IsArray()) {
        fOut += "</VALUE.ARRAY>";
    }
}

// DSP0201's defaults are overridable, to subclasses, not translatable.
void TMofXmlWriter::Flavor(unsigned int flavor)
{
    if ((flavor & Q::kFlavorOverridable) == 0) {
        fOut += " OVERRIDABLE=\"false\"";
    }
    if ((flavor & Q::kFlavorToSubclass) == 0) {
        fOut += " TOSUBCLASS=\"false\"";
    }
    if ((flavor & Q::kFlavorToInstance) != 0) {
        fOut += " TOINSTANCE=\"true\"";
    }
    if ((flavor & Q::kFlavorTranslatable) != 0) {
        fOut += " TRANSLATABLE=\"true\"";
    }
}

void TMofXmlWriter::QualifierStart(const TMofSchema::TQualifier& qualifier, bool propagated)
{
    fOut += "<QUALIFIER";
    Attribute("NAME", qualifier.fName);
    Type(TypeName(qualifier.fValue.GetType()));
    if (propagated) {
        fOut += " PROPAGATED=\"true\"";
    }
    Flavor(qualifier.fFlavor);
    fOut += '>';
}

// The start tag kept for the qualifier's declaration, type and flavor, or
// null: nearly every qualifier finds one.
inline const std::string* TMofXmlWriter::KeptStart(const TMofSchema::TQualifier& qualifier, bool propagated) const
{
    if (qualifier.fDecl >= fQualifierStarts.size()) {
        return nullptr;
    }
    const TQualifierStarts& starts = fQualifierStarts[qualifier.fDecl];
    const std::string& text = starts.fText[propagated ? 1 : 0];
    const bool alike = starts.fType == qualifier.fValue.GetType() && starts.fFlavor == qualifier.fFlavor;
    return alike && !text.empty() ? &text : nullptr;
}

// Where to keep the start tag about to be written, or null where it cannot
// be kept: no declaration, or another type or flavor than the first seen.
std::string* TMofXmlWriter::StartToKeep(const TMofSchema::TQualifier& qualifier, bool propagated)
{
    if (qualifier.fDecl == TMofSchema::kNoDecl) {
        return nullptr;
    }
    if (qualifier.fDecl >= fQualifierStarts.size()) {
        fQualifierStarts.resize(qualifier.fDecl + 1);
    }
    TQualifierStarts& starts = fQualifierStarts[qualifier.fDecl];
    const TMofSchema::EType type = qualifier.fValue.GetType();
    if (!starts.fSeen) {
        starts = TQualifierStarts{true, type, qualifier.fFlavor, {}};
    }
    if (starts.fType != type || starts.fFlavor != qualifier.fFlavor) {
        return nullptr;
    }
    return &starts.fText[propagated ? 1 : 0];
}

void TMofXmlWriter::Qualifier(const TMofSchema::TQualifier& qualifier, bool propagated)
{
    if (const std::string* kept = KeptStart(qualifier, propagated)) {
        fOut += *kept;
    } else {
        std::string* keep = StartToKeep(qualifier, propagated);
        const std::size_t start = fOut.GetSize();
        QualifierStart(qualifier, propagated);
        if (keep != nullptr) {
            keep->assign(fOut.GetData() + start, fOut.GetSize() - start);
        }
    }
    Value(qualifier.fValue);
    fOut += "</QUALIFIER>";
}

void TMofXmlWriter::Qualifiers(const TMofSchema::TQualifierUses& uses)
{
    for (const auto& use : uses) {
        Qualifier(*use.fQualifier, use.fPropagated);
    }
}

void TMofXmlWriter::Qualifiers(const TMofSchema::TQualifierList& qualifiers)
{
    for (const auto& qualifier : qualifiers) {
        if (qualifier.fValid) {
            Qualifier(qualifier, false);
        }
    }
}

// A class's members come one after another with its name as their origin:
// the attribute is made once for them and copied.
void TMofXmlWriter::Origin(std::string_view classOrigin, bool propagated)
{
    if (fOriginClass == classOrigin && !fOrigin.empty()) {
        fOut += fOrigin;
    } else {
        const std::size_t start = fOut.GetSize();
        Attribute("CLASSORIGIN", classOrigin);
        fOriginClass = classOrigin;
        fOrigin.assign(fOut.GetData() + start, fOut.GetSize() - start);
    }
    if (propagated) {
        fOut += " PROPAGATED=\"true\"";
    }
}

TMofDocument TMofXmlWriter::QualifierDeclarations(const std::vector<TMofSchema::TQualifierDecl>& decls)
{
    Begin();
    const std::pair<unsigned int, const char*> scopes[] = {
        {Q::kScopeClass, "CLASS"},           {Q::kScopeAssociation, "ASSOCIATION"}, {Q::kScopeReference, "REFERENCE"},
        {Q::kScopeProperty, "PROPERTY"},     {Q::kScopeMethod, "METHOD"},           {Q::kScopeParameter, "PARAMETER"},
        {Q::kScopeIndication, "INDICATION"},
    };
    for (const auto& decl : decls) {
        fOut += "<QUALIFIER.DECLARATION";
        Attribute("NAME", decl.fName);
        Type(TypeName(decl.fType));
        if (decl.fArray) {
            fOut += " ISARRAY=\"true\"";
            if (decl.fArraySize != 0) {
                Attribute("ARRAYSIZE", std::to_string(decl.fArraySize));
            }
        }
        Flavor(decl.fFlavor);
        fOut += "><SCOPE";
        for (const auto& scope : scopes) {
            if ((decl.fScope & scope.first) != 0) {
                fOut += ' ';
                fOut += scope.second;
                fOut += "=\"true\"";
            }
        }
        fOut += "/>";
        Value(decl.fValue);
        fOut += "</QUALIFIER.DECLARATION>\n";
    }
    End();
    return Document();
}

// Every subclass inherits a member with the same origin and qualifiers, so its element is written once.
template <class TWrite> void TMofXmlWriter::Inherited(std::size_t member, bool propagated, TWrite write)
{
    if (!propagated) {
        write();
        return;
    }
    if (member >= fKept.size()) {
        fKept.resize(member + 1);
    }
    const TKept& kept = fKept[member];
    if (kept.fText != nullptr) {
        // Members kept one after another, as a superclass's are, are one copy.
        if (!fSplices.empty() && fSplices.back().fAt == fOut.GetSize() &&
            fSplices.back().fFrom + fSplices.back().fSize == kept.fText) {
            fSplices.back().fSize += kept.fSize;
        } else {
            fSplices.push_back({fOut.GetSize(), kept.fText, kept.fSize});
        }
        return;
    }
    const std::size_t start = fOut.GetSize();
    write();
    fFirsts.push_back({member, start, fOut.GetSize() - start});
}

// The start tag of a property's element up to its origin; gives the element's name.
std::string_view TMofXmlWriter::PropertyStart(const TMofSchema::TProperty& property)
{
    const std::string_view element = property.fType == T::kReference ? "PROPERTY.REFERENCE"sv
                                     : property.fArray               ? "PROPERTY.ARRAY"sv
                                                                     : "PROPERTY"sv;
    fOut += '<';
    fOut += element;
    Attribute("NAME", property.fName);
    if (property.fType == T::kReference) {
        Attribute("REFERENCECLASS", property.fReferenceClass);
    } else {
        Type(TypeName(property.fType));
        if (property.fArraySize != 0) {
            Attribute("ARRAYSIZE", std::to_string(property.fArraySize));
        }
    }
    return element;
}

void TMofXmlWriter::Property(const TMofSchema::TUse<TMofSchema::TProperty>& use)
{
    const TMofSchema::TProperty& property = *use.fMember;
    const std::string_view element = PropertyStart(property);
    Origin(*use.fClassOrigin, use.fPropagated);
    fOut += '>';
    Qualifiers(use.fQualifiers);
    Value(property.fValue);
    fOut += "</";
    fOut += element;
    fOut += ">\n";
}

void TMofXmlWriter::Parameter(const TMofSchema::TProperty& parameter)
{
    const bool reference = parameter.fType == T::kReference;
    // Names of known length: the writer appends each twice.
    const std::string_view element = reference ? (parameter.fArray ? "PARAMETER.REFARRAY"sv : "PARAMETER.REFERENCE"sv)
                                               : (parameter.fArray ? "PARAMETER.ARRAY"sv : "PARAMETER"sv);
    fOut += '<';
    fOut += element;
    Attribute("NAME", parameter.fName);
    if (reference) {
        Attribute("REFERENCECLASS", parameter.fReferenceClass);
    } else {
        Type(TypeName(parameter.fType));
    }
    if (parameter.fArraySize != 0) {
        Attribute("ARRAYSIZE", std::to_string(parameter.fArraySize));
    }
    fOut += '>';
    Qualifiers(parameter.fQualifiers);
    fOut += "</";
    fOut += element;
    fOut += '>';
}

void TMofXmlWriter::Method(const TMofSchema::TUse<TMofSchema::TMethod>& use)
{
    const TMofSchema::TMethod& method = *use.fMember;
    fOut += "<METHOD";
    Attribute("NAME", method.fName);
    Type(TypeName(method.fReturnType));
    Origin(*use.fClassOrigin, use.fPropagated);
    fOut += '>';
    Qualifiers(use.fQualifiers);
    for (const auto& parameter : method.fParameters) {
        Parameter(parameter);
    }
    fOut += "</METHOD>\n";
}

TMofDocument TMofXmlWriter::Class(const TMofSchema::TClass& cimClass)
{
    Begin();
    fOut += "<VALUE.OBJECT>\n<CLASS";
    Attribute("NAME", cimClass.fName);
    if (!cimClass.fSuperClass.empty()) {
        Attribute("SUPERCLASS", cimClass.fSuperClass);
    }
    fOut += ">\n";
    Qualifiers(cimClass.fUses);
    fOut += '\n';
    for (const auto& use : cimClass.fAllProperties) {
        Inherited(use.fIndex, use.fPropagated, [this, &use]() { Property(use); });
    }
    for (const auto& use : cimClass.fAllMethods) {
        Inherited(use.fIndex, use.fPropagated, [this, &use]() { Method(use); });
    }
    fOut += "</CLASS>\n</VALUE.OBJECT>\n";
    End();
    return Document();
}

// fOut's text with the kept elements in their places, as pieces; the
// elements first written here are kept where they are in it.
TMofDocument TMofXmlWriter::Document()
{
    const char* const text = fOut.GetData();
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * fSplices.size() + 1);
    std::size_t at = 0;
    for (const TSplice& splice : fSplices) {
        if (splice.fAt != at) {
            pieces.emplace_back(text + at, splice.fAt - at);
        }
        pieces.emplace_back(splice.fFrom, splice.fSize);
        at = splice.fAt;
    }
    if (fOut.GetSize() != at) {
        pieces.emplace_back(text + at, fOut.GetSize() - at);
    }
    for (const TFirst& first : fFirsts) {
        fKept[first.fMember] = TKept{text + first.fAt, first.fSize};
    }
    return TMofDocument(fOut.GetStore(), std::move(pieces));
}

void TMofXmlWriter::Instance(const TMofSchema::TInstance& instance)
{
    fOut += "<VALUE.OBJECT>\n<INSTANCE";
    Attribute("CLASSNAME", instance.fClassName);
    fOut += ">\n";
    Qualifiers(instance.fQualifiers);
    for (const auto& value : instance.fValues) {
        const std::string_view element = PropertyStart(*value.fProperty);
        fOut += '>';
        Value(value.fValue);
        fOut += "</";
        fOut += element;
        fOut += ">\n";
    }
    fOut += "</INSTANCE>\n</VALUE.OBJECT>\n";
}

TMofDocument TMofXmlWriter::Instances(const std::vector<const TMofSchema::TInstance*>& instances)
{
    Begin();
    for (const TMofSchema::TInstance* instance : instances) {
        Instance(*instance);
    }
    End();
    return Document();
}

} // namespace NQOVKSV20
