/*
 * Checks the lookup of CIM-XML element names, both by name alone and by name within a parent
 * element. The first test walks the enumeration and asks that name and element lead to each other;
 * the second pins chosen placements and refusals in a table. Both expect kUnknown for a name that
 * is not known or may not stand in the given parent.
 */
#include <string>

#include <gtest/gtest.h>

#include "host/loader/TCIMXmlVocabulary.h"

namespace NQOVKSV20 {
namespace test {
namespace {

typedef TCIMXmlVocabulary V;

V::EElement ElementAt(int i)
{
    return static_cast<V::EElement>(i);
}

TEST(TCIMXmlVocabularyTest, FindsEveryElementByItsNameAndSomewhereToStand)
{
    // The cast from int needs consecutive enumerators with kUnknown after the named ones; an
    // element added before it is then covered without a change here.
    for (int i = V::kCim; i < V::kUnknown; ++i) {
        const V::EElement element = ElementAt(i);
        const char* name = V::GetName(element);
        EXPECT_EQ(V::Find(name), element) << name;
        bool placed = false;
        for (int parent = V::kDocument; parent < V::kUnknown; ++parent) {
            const V::EElement found = V::FindIn(name, ElementAt(parent));
            // A parent may refuse the name, but must not turn it into a different element.
            EXPECT_TRUE(found == element || found == V::kUnknown) << name << " in " << V::GetName(ElementAt(parent));
            placed = placed || found == element;
        }
        EXPECT_TRUE(placed) << name;
    }
}

struct TPlacement {
    const char* fName;
    V::EElement fParent;
    V::EElement fFound;
};

TEST(TCIMXmlVocabularyTest, FindsAnElementOnlyWhereItMayStand)
{
    const TPlacement placements[] = {
        {"CIM", V::kDocument, V::kCim},
        {"VALUE", V::kValueArray, V::kValue},
        {"VALUE.NULL", V::kValueArray, V::kValueNull},
        {"VALUE.ARRAY", V::kQualifier, V::kValueArray},
        {"PROPERTY.ARRAY", V::kClass, V::kPropertyArray},
        {"PROPERTY.REFERENCE", V::kClass, V::kPropertyReference},
        {"PARAMETER.REFARRAY", V::kMethod, V::kParameterRefArray},
        {"QUALIFIER", V::kParameterArray, V::kQualifier},
        // Known, but not there.
        {"VALUE.NULL", V::kQualifier, V::kUnknown},
        {"PROPERTY", V::kMethod, V::kUnknown},
        {"CIM", V::kClass, V::kUnknown},
        {"VALUE", V::kDocument, V::kUnknown},
        // Near misses of known names.
        {"VALUE.", V::kValueArray, V::kUnknown},
        {"VALUEX", V::kValueArray, V::kUnknown},
        {"VALU", V::kValueArray, V::kUnknown},
        {"value", V::kValueArray, V::kUnknown},
        {"", V::kValueArray, V::kUnknown},
        {"PROPERTY.REFERENC", V::kClass, V::kUnknown},
        {"PROPERTY.REFERENCES", V::kClass, V::kUnknown},
    };
    for (const TPlacement& placement : placements) {
        EXPECT_EQ(V::FindIn(placement.fName, placement.fParent), placement.fFound)
            << "\"" << placement.fName << "\" in " << V::GetName(placement.fParent);
    }
    EXPECT_EQ(V::Find("VALUE."), V::kUnknown);
    // kUnknown is accepted as a parent too: nothing stands in it, so even a known name is refused.
    EXPECT_EQ(V::FindIn("VALUE", V::kUnknown), V::kUnknown);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
