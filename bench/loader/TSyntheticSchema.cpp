/*
 * Builds a repeatable set of CIM-XML class files on disk whose class, property, method and byte
 * counts approach a given shape. The constructor does all the work: it makes the folder and a pool
 * of filler text, plans the class tree and each class's member origins, renders every class once
 * to measure the markup, then renders again with descriptions and writes the files and their list.
 * The plan must be complete before rendering, as the text methods look up parents and origins by
 * class index. They also share one moving offset into the filler text, which is reset to computed
 * positions so that both passes and inherited copies come out alike.
 */
#include "bench/loader/TSyntheticSchema.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

// An even share of a total over a count of items.
int Share(int total, int count, int index)
{
    // The differences of the rounded running totals add up to exactly the total: 5 over 3 items
    // gives 1, 2, 2. The wider type keeps index times total from overflowing.
    const long long t = total;
    return static_cast<int>((index + 1) * t / count - index * t / count);
}

std::size_t Count(const std::string& text, const char* what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// The element types of properties after the first, which is a string key.
const char* const kTypes[] = {"uint16", "string", "boolean", "uint32", "datetime"};

} // namespace

TSyntheticSchema::TShape TSyntheticSchema::FullSchema()
{
    // The values are matched to TShape's fields by position, so reordering those fields changes
    // the shape. The 102 roots include the 22 association roots, which leaves 80 roots for the 845
    // plain classes.
    return TShape{1438, 102, 22, 593, 9, 21427, 1833, 31u << 20};
}

TSyntheticSchema::TSyntheticSchema(const TShape& shape)
    : fShape(shape), fTextOffset(0), fBytes(0), fElements(0), fQualifiers(0)
{
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/union-loader-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    fFolder = folder;

    // A fixed seed and a plain modulo, without a library distribution, give the same text with
    // every standard library. The words hold their special characters as entities because they go
    // into the XML unescaped.
    std::mt19937 random(20240101);
    const char* const words[] = {
        "the", "managed",  "element",           "of",  "a",   "system",  "which", "is", "&amp;", "shall", "be", "used",
        "to",  "describe", "&quot;state&quot;", "and", "its", "settings"};
    while (fText.size() < (1u << 16)) {
        fText += words[random() % (sizeof(words) / sizeof(words[0]))];
        fText += ' ';
    }
    PlanClasses(shape);

    // Sized in two passes: the markup alone, then descriptions that bring the
    // whole to the target size.
    std::size_t markup = 0;
    std::size_t descriptions = 0;
    for (int i = 0; i < shape.fClasses; ++i) {
        const std::string text = ClassText(i, 0);
        markup += text.size();
        descriptions += Count(text, "NAME=\"Description\"");
    }
    // The mean length of a description. It is 0 when the markup alone reaches the target, and the
    // divisor is at least 1 so that a shape without classes does not divide by zero.
    const std::size_t length =
        shape.fBytes > markup ? (shape.fBytes - markup) / std::max<std::size_t>(descriptions, 1) : 0;

    std::string list = "<?xml version=\"1.0\"?>\n<schema version=\"2.42.0\">\n";
    // A parent's index is lower than its children's, so index order lists each superclass before
    // its subclasses, and plain classes before the associations that refer to them.
    for (int i = 0; i < shape.fClasses; ++i) {
        const std::string text = ClassText(i, length);
        const std::string file = fClasses[i].fName + ".xml";
        Write(file, text);
        fFiles.push_back(file);
        list += "  <file name=\"" + file + "\"/>\n";
        fBytes += text.size();
        // Closing tags are in both counts and cancel out, which leaves one for each element.
        fElements += Count(text, "<") - Count(text, "</") - 1; // less the XML declaration
        fQualifiers += Count(text, "<QUALIFIER ");
    }
    Write("schema.xml", list + "</schema>\n");
}

TSyntheticSchema::~TSyntheticSchema()
{
    // The overload with an error code reports failure without throwing; an exception leaving a
    // destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(fFolder, ignored);
}

// Roots first in each of two forests, plain classes and associations; every
// other class hangs below a random earlier class of its forest, at most
// fMaxDepth levels down (which makes about three in four members inherited
// copies, as in the DMTF schema).
void TSyntheticSchema::PlanClasses(const TShape& shape)
{
    std::mt19937 random(1438);
    const int plain = shape.fClasses - shape.fAssociations;
    const int plainRoots = shape.fRoots - shape.fAssociationRoots;
    for (int i = 0; i < shape.fClasses; ++i) {
        TClass cimClass;
        cimClass.fAssociation = i >= plain;
        const int first = cimClass.fAssociation ? plain : 0;
        const int roots = cimClass.fAssociation ? shape.fAssociationRoots : plainRoots;
        cimClass.fParent = -1;
        cimClass.fDepth = 1;
        // The first classes of a forest stay roots. A forest that has classes needs at least one
        // root, or its first class would have no earlier one to draw from.
        if (i - first >= roots) {
            do {
                // Draws again while the parent is already at the deepest level. Roots have depth
                // 1, so a maximum of 2 or more leaves a parent to find. Association 867 is the
                // first to draw, from 845 to 866.
                cimClass.fParent = first + static_cast<int>(random() % static_cast<unsigned>(i - first));
            } while (fClasses[cimClass.fParent].fDepth >= shape.fMaxDepth);
            cimClass.fDepth = fClasses[cimClass.fParent].fDepth + 1;
        }
        cimClass.fName = std::string(cimClass.fAssociation ? "SYN_Association" : "SYN_Element") + std::to_string(i);
        fClasses.push_back(cimClass);
    }
    PlanMembers(shape.fProperties, &TClass::fPropertyOrigins);
    PlanMembers(shape.fMethods, &TClass::fMethodOrigins);
}

// Own members spread evenly, as many as make the given total with the
// inherited copies.
void TSyntheticSchema::PlanMembers(int total, std::vector<int> TClass::*origins)
{
    // Bisects on the number of own members, taking the total with copies to grow with it. Each
    // probe rebuilds the lists of all classes.
    int low = 0;
    int high = total;
    while (low < high) {
        // Rounded up so that low moves on: with 3 and 4 left, rounding down would try 3 for ever.
        const int own = (low + high + 1) / 2;
        if (CountMembers(own, origins) <= total) {
            low = own;
        } else {
            high = own - 1;
        }
    }
    // The last probe may have been one that was too large, so the lists are rebuilt for the chosen
    // number.
    CountMembers(low, origins);
}

// Each class's members: its superclass's, then its own share. Every plain
// root has its key and every association root its two references.
int TSyntheticSchema::CountMembers(int own, std::vector<int> TClass::*origins)
{
    const bool properties = origins == &TClass::fPropertyOrigins;
    int count = 0;
    for (std::size_t i = 0; i < fClasses.size(); ++i) {
        TClass& cimClass = fClasses[i];
        std::vector<int>& members = cimClass.*origins;
        // The parent's list was already rebuilt in this pass because it has the lower index.
        // Copying it first gives an inherited member the same position in every subclass, on which
        // names and texts rely.
        members = cimClass.fParent >= 0 ? fClasses[cimClass.fParent].*origins : std::vector<int>();
        int share = Share(own, static_cast<int>(fClasses.size()), static_cast<int>(i));
        if (properties && cimClass.fParent < 0) {
            share = std::max(share, cimClass.fAssociation ? 2 : 1);
        }
        // Own members are entered as this class's index, once for each: a root 0 with one member
        // and its child 3 with two give the child 0, 3, 3.
        members.insert(members.end(), static_cast<std::size_t>(share), static_cast<int>(i));
        count += static_cast<int>(members.size());
    }
    return count;
}

std::string TSyntheticSchema::Description(std::size_t length)
{
    if (length == 0) {
        return std::string();
    }
    // Lengths vary around the mean; no entity is cut in two.
    const std::size_t size = length / 2 + (fTextOffset * 7919) % (length + 1);
    if (fTextOffset + size >= fText.size()) {
        fTextOffset = 0;
    }
    std::string text = fText.substr(fTextOffset, size);
    fTextOffset += size + 1;
    // Only the end needs care: a cut-off "&am" is malformed XML, while a text starting inside an
    // entity, as "amp;", is plain characters.
    const std::size_t amp = text.rfind('&');
    if (amp != std::string::npos && text.find(';', amp) == std::string::npos) {
        text.resize(amp);
    }
    return text;
}

// The same text for a member wherever it is repeated.
std::string TSyntheticSchema::MemberDescription(int origin, std::size_t member, std::size_t length)
{
    // Depends on the origin and member number, not on the class being written or what was rendered
    // before.
    fTextOffset = (static_cast<std::size_t>(origin) * 7907 + member * 211) % fText.size();
    return Description(length);
}

std::string TSyntheticSchema::Qualifier(const std::string& name, const std::string& type, const std::string& value,
                                        const char* flavors)
{
    // Nothing is escaped here, so the value must be valid XML content already, and flavors must
    // start with a space.
    return "<QUALIFIER NAME=\"" + name + "\" TYPE=\"" + type + "\"" + flavors + "><VALUE>" + value +
           "</VALUE></QUALIFIER>";
}

std::string TSyntheticSchema::ArrayQualifier(const std::string& name, int count, const char* prefix)
{
    std::string text = "<QUALIFIER NAME=\"" + name + "\" TYPE=\"string\" TRANSLATABLE=\"true\"><VALUE.ARRAY>";
    for (int v = 0; v < count; ++v) {
        text += "<VALUE>" + std::string(prefix) + std::to_string(v) + "</VALUE>";
    }
    return text + "</VALUE.ARRAY></QUALIFIER>";
}

std::string TSyntheticSchema::ClassText(int index, std::size_t descriptionLength)
{
    const TClass& c = fClasses[index];
    // Makes the class description independent of earlier calls, so a class can be rendered on its
    // own and in any order.
    fTextOffset = static_cast<std::size_t>(index) * 131 % fText.size();
    std::string text = "<?xml version=\"1.0\"?>\n<CIM CIMVERSION=\"2.3\" DTDVERSION=\"2.2\"><DECLARATION><DECLGROUP>"
                       "<VALUE.OBJECT>\n<CLASS NAME=\"" +
                       c.fName + "\"" +
                       (c.fParent >= 0 ? " SUPERCLASS=\"" + fClasses[c.fParent].fName + "\"" : std::string()) + ">";
    if (c.fAssociation) {
        text += Qualifier("Association", "boolean", "true", " OVERRIDABLE=\"false\"");
    }
    text += Qualifier("Version", "string", "2.42.0", " TOSUBCLASS=\"false\" TRANSLATABLE=\"true\"") +
            Qualifier("UMLPackagePath", "string", "CIM::Synthetic") +
            Qualifier("Description", "string", Description(descriptionLength), " TRANSLATABLE=\"true\"") + "\n";
    for (std::size_t k = 0; k < c.fPropertyOrigins.size(); ++k) {
        text += PropertyText(index, k, descriptionLength);
    }
    for (std::size_t m = 0; m < c.fMethodOrigins.size(); ++m) {
        text += MethodText(index, m, descriptionLength);
    }
    return text + "</CLASS>\n</VALUE.OBJECT></DECLGROUP></DECLARATION></CIM>\n";
}

// Property k of a class: what its origin declares, with the origin's texts.
std::string TSyntheticSchema::PropertyText(int index, std::size_t k, std::size_t descriptionLength)
{
    const TClass& c = fClasses[index];
    const int originIndex = c.fPropertyOrigins[k];
    const TClass& origin = fClasses[originIndex];
    const std::string attributes =
        " CLASSORIGIN=\"" + origin.fName + "\" PROPAGATED=\"" + (originIndex != index ? "true" : "false") + "\"";
    const std::string description =
        Qualifier("Description", "string", MemberDescription(originIndex, k, descriptionLength));
    // Association roots have at least two members of their own, so the first two places in every
    // association are the references.
    if (c.fAssociation && k < 2) {
        // Taken from the origin, so that inherited copies name the same class. The modulo keeps
        // the target among the plain classes, which come first: origin 845 with k 1 gives 5916 %
        // 845 = 1.
        const int target = (originIndex * 7 + static_cast<int>(k)) % (fShape.fClasses - fShape.fAssociations);
        return "<PROPERTY.REFERENCE NAME=\"" + std::string(k == 0 ? "Antecedent" : "Dependent") +
               "\" REFERENCECLASS=\"" + fClasses[target].fName + "\"" + attributes + ">" +
               Qualifier("Key", "boolean", "true", " OVERRIDABLE=\"false\"") + description + "</PROPERTY.REFERENCE>\n";
    }
    const char* type = k == 0 ? "string" : kTypes[k % 5];
    std::string text = "<PROPERTY NAME=\"Property" + std::to_string(k) + "\" TYPE=\"" + type + "\"" + attributes + ">";
    if (k == 0) {
        text += Qualifier("Key", "boolean", "true", " OVERRIDABLE=\"false\"");
    }
    // Both arrays get the same count, 4 or 5, so each value has its label.
    text += description + ArrayQualifier("ValueMap", 4 + static_cast<int>(k % 2), "") +
            ArrayQualifier("Values", 4 + static_cast<int>(k % 2), "State ");
    // These are the uint32 properties, for which 7 is a valid default.
    if (k % 5 == 3) {
        text += "<VALUE>7</VALUE>";
    }
    return text + "</PROPERTY>\n";
}

std::string TSyntheticSchema::MethodText(int index, std::size_t m, std::size_t descriptionLength)
{
    const int originIndex = fClasses[index].fMethodOrigins[m];
    // Numbers from 1000 up, three to a method, keep the method texts apart from those of
    // properties below 1000. Each call sets its own offset, so the order in which the expression
    // below evaluates them does not matter.
    const auto description = [&](std::size_t part) {
        return Qualifier("Description", "string",
                         MemberDescription(originIndex, 1000 + m * 3 + part, descriptionLength));
    };
    return "<METHOD NAME=\"Method" + std::to_string(m) + "\" TYPE=\"uint32\" CLASSORIGIN=\"" +
           fClasses[originIndex].fName + "\"" + (originIndex != index ? " PROPAGATED=\"true\"" : "") + ">" +
           description(0) + ArrayQualifier("ValueMap", 5, "") + ArrayQualifier("Values", 5, "Result ") +
           "<PARAMETER NAME=\"RequestedState\" TYPE=\"uint16\">" + Qualifier("In", "boolean", "true") + description(1) +
           "</PARAMETER><PARAMETER.ARRAY NAME=\"Settings\" TYPE=\"string\">" + Qualifier("In", "boolean", "true") +
           description(2) + "</PARAMETER.ARRAY></METHOD>\n";
}

void TSyntheticSchema::Write(const std::string& name, const std::string& text)
{
    std::ofstream file(fFolder + "/" + name, std::ios::binary);
    file << text;
    // A stream does not throw by default; this test also catches a file that could not be opened.
    if (!file) {
        throw std::runtime_error("cannot write " + fFolder + "/" + name);
    }
}
