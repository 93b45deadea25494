/*
 * Builds, once in the constructor, a single MOF text whose class tree, qualifiers, properties and
 * methods come from a seeded random generator. The work runs in two passes: the first settles
 * parent, depth and kind of each class in a table, the second walks that table and appends the
 * text. The split lets a reference name a class that the text declares only further on. One
 * generator feeds both passes in turn, so adding, dropping or moving a draw changes what comes
 * after it.
 */
#include "bench/mof/TSyntheticMof.h"

#include <random>
#include <vector>

namespace {

// The groups overlap: 24 of the 102 roots are associations, so the 593 associations are 24 roots
// and 569 derived classes, which leaves 78 plain roots and 767 derived plain classes.
const int kClasses = 1438;
const int kRoots = 102;
const int kAssociationRoots = 24;
const int kAssociations = 593;
// Counts levels, with roots at depth 0, so the deepest class has depth 8.
const int kMaxDepth = 9;
const int kPlainProperties = 20240; // with 1,187 references: 21,427
const int kMethods = 1833;
const int kQualifierDecls = 70;

struct TClass {
    // Index of the superclass in the class table, lower than the class's own index, or -1 for a
    // root.
    int fParent;
    int fDepth;
    bool fAssociation;
};

// Descriptions as DMTF writes them: lines of about 60 characters, concatenated.
std::string Description(std::mt19937& random, std::size_t length)
{
    std::string text = "Description (";
    // The length counts the characters between the quotes, closing blank included: 120 may become
    // lines of 60 and 60, or of 55, 55 and 10. A line takes at least one character, so line - 1
    // cannot wrap around.
    while (length > 0) {
        const std::size_t line = std::min<std::size_t>(length, 55 + random() % 10);
        text += "\n          \"" + std::string(line - 1, 'd') + " \"";
        length -= line;
    }
    return text + ")";
}

std::string ValueLists(std::mt19937& random)
{
    // Two to five numbered entries. Both lists get one closing entry more, so they stay equally
    // long: a count of 2 gives "0", "1", ".." beside two numbered values and "DMTF Reserved".
    const int count = 2 + static_cast<int>(random() % 4);
    std::string map = "ValueMap { ";
    std::string values = "Values { ";
    for (int i = 0; i < count; ++i) {
        map += std::string(i == 0 ? "" : ", ") + "\"" + std::to_string(i) + "\"";
        values += std::string(i == 0 ? "" : ", ") + "\"Value number " + std::to_string(i) + "\"";
    }
    return map + ", \"..\" }, \n       " + values + ", \"DMTF Reserved\" }";
}

} // namespace

TSyntheticMof::TSyntheticMof()
{
    std::mt19937 random(41);
    // Room for the whole text up front, which spares the many appends below repeated reallocation
    // and copying.
    fText.reserve(4500000);
    const char* standard[] = {
        "Qualifier Association : boolean = false, Scope(association), Flavor(DisableOverride, ToSubclass);\n",
        "Qualifier Abstract : boolean = false, Scope(class, association, indication), Flavor(EnableOverride, "
        "Restricted);\n",
        "Qualifier Description : string = null, Scope(any), Flavor(EnableOverride, ToSubclass, Translatable);\n",
        "Qualifier Key : boolean = false, Scope(property, reference), Flavor(DisableOverride, ToSubclass);\n",
        "Qualifier Override : string = null, Scope(property, reference, method), Flavor(EnableOverride, "
        "Restricted);\n",
        "Qualifier MaxLen : uint32 = null, Scope(property, method, parameter);\n",
        "Qualifier ValueMap : string[], Scope(property, method, parameter);\n",
        "Qualifier Values : string[], Scope(property, method, parameter), Flavor(EnableOverride, ToSubclass, "
        "Translatable);\n",
        "Qualifier Version : string = null, Scope(class, association, indication), Flavor(EnableOverride, "
        "Restricted, Translatable);\n",
        "Qualifier UMLPackagePath : string = null, Scope(class, association, indication);\n",
        "Qualifier In : boolean = true, Scope(parameter), Flavor(DisableOverride, ToSubclass);\n",
        "Qualifier Out : boolean = false, Scope(parameter), Flavor(DisableOverride, ToSubclass);\n",
        "Qualifier ModelCorrespondence : string[], Scope(any);\n",
    };
    for (const char* decl : standard) {
        fText += decl;
    }
    // Starts at the table's length, so the total stays at 70 whatever the table holds: its 13
    // entries leave Extra13 to Extra69.
    for (int i = static_cast<int>(sizeof standard / sizeof standard[0]); i < kQualifierDecls; ++i) {
        fText += "Qualifier Extra" + std::to_string(i) + " : string = null, Scope(any);\n";
    }

    std::vector<TClass> classes;
    std::vector<int> plain;
    std::vector<int> associations;
    for (int i = 0; i < kClasses; ++i) {
        // Indices 0 to 23 are association roots, 24 to 101 plain roots, 102 to 670 derived
        // associations, and the rest derived plain classes.
        const bool association = i < kRoots ? i < kAssociationRoots : i < kRoots + (kAssociations - kAssociationRoots);
        int parent = -1;
        if (i >= kRoots) {
            const std::vector<int>& pool = association ? associations : plain;
            // Both pools hold earlier classes of one kind only, so a parent precedes its children
            // in the text and shares their kind. The draw is repeated for a parent at depth 8; it
            // ends because the roots, at depth 0, stay in the pool.
            do {
                parent = pool[random() % pool.size()];
            } while (classes[parent].fDepth + 1 >= kMaxDepth);
        }
        classes.push_back({parent, parent < 0 ? 0 : classes[parent].fDepth + 1, association});
        (association ? associations : plain).push_back(i);
    }

    int propertiesLeft = kPlainProperties;
    int methodsLeft = kMethods;
    for (int i = 0; i < kClasses; ++i) {
        const TClass& cimClass = classes[i];
        const std::string name = "CIM_Synthetic" + std::to_string(i);
        fText += "\n// " + std::string(60, '=') + "\n// " + name + "\n// " + std::string(60, '=') + "\n   [";
        if (cimClass.fAssociation) {
            fText += "Association, ";
        }
        fText += "Version ( \"2.41.0\" ), \n       UMLPackagePath ( \"CIM::Synthetic\" ), \n       " +
                 Description(random, 100 + random() % 200) + "]\nclass " + name;
        if (cimClass.fParent >= 0) {
            fText += " : CIM_Synthetic" + std::to_string(cimClass.fParent);
        }
        fText += " {\n";
        if (cimClass.fAssociation && cimClass.fParent < 0) {
            for (const char* role : {"Antecedent", "Dependent"}) {
                fText += "\n      [Key, " + Description(random, 120) + "]\n   CIM_Synthetic" +
                         std::to_string(plain[random() % plain.size()]) + " REF " + role + ";\n";
            }
        } else if (cimClass.fAssociation) {
            // Each association narrows both of its references, as DMTF's do.
            for (const char* role : {"Antecedent", "Dependent"}) {
                fText += "\n      [Override ( \"" + std::string(role) + "\" ), " + Description(random, 100) +
                         "]\n   CIM_Synthetic" + std::to_string(plain[random() % plain.size()]) + " REF " + role +
                         ";\n";
            }
        } else if (cimClass.fParent < 0) {
            fText +=
                "\n      [Key, " + Description(random, 200) + ", \n       MaxLen ( 256 )]\n   string InstanceID;\n";
            // The key counts as one of the plain properties, so it comes out of the same budget.
            --propertiesLeft;
        }
        const int classesLeft = kClasses - i;
        // The average still due per class, give or take two: the first class has 20240 / 1438 = 14
        // and so gets 12 to 16. Recomputing it for each class evens out earlier deviations.
        const int properties = std::max(0, propertiesLeft / classesLeft + static_cast<int>(random() % 5) - 2);
        for (int p = 0; p < properties && propertiesLeft > 0; ++p, --propertiesLeft) {
            fText += "\n      [" + Description(random, 10 + random() % 40);
            if (random() % 8 == 0) {
                fText += ", \n       " + ValueLists(random);
            }
            if (random() % 8 == 0) {
                fText += ", \n       ModelCorrespondence { \"" + name + ".P" + std::to_string(p) + "\" }";
            }
            fText += "]\n   " + std::string(random() % 4 == 0 ? "string" : "uint16") + " " + name.substr(4) + "_P" +
                     std::to_string(p) + (random() % 6 == 0 ? "[]" : "") + ";\n";
        }
        // Hundredths of a method per class, since the average is below two: 183300 / 1438 = 127
        // means one method and a 27 in 100 chance of a second. For the last class the remainder is
        // zero and the share is all that is left, so the total comes out exact.
        const int share = methodsLeft * 100 / classesLeft;
        const int methods = share / 100 + (static_cast<int>(random() % 100) < share % 100 ? 1 : 0);
        for (int m = 0; m < methods && methodsLeft > 0; ++m, --methodsLeft) {
            fText += "\n      [" + Description(random, 80) + ", \n       " + ValueLists(random) + "]\n   uint32 M" +
                     std::to_string(m) + "(\n         [In, " + Description(random, 100) +
                     ", \n          ValueMap { \"2\", \"3\" }]\n      uint16 RequestedState, \n         [In ( false ), "
                     "Out, " +
                     Description(random, 80) + "]\n      CIM_Synthetic0 REF Job);\n";
        }
        fText += "};\n";
    }
    fClasses = classes.size();
}
