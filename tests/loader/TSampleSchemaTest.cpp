/*
 * Loads a real CIM schema sample into a repository and compares what the repository then reports
 * with a second reading of the same files. The names listed in schema.xml go one by one through
 * TNamespacePopulator into fNamespace; once all are in, ClassFileReader parses each file again to
 * supply the expected values. The Expect helpers descend from class to property, method and
 * parameter, and each level ends in the same qualifier comparison. A failed ASSERT inside a helper
 * leaves only that helper, so the remaining classes are still compared.
 */
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/ICIMInstance.h"
#include "host/ICIMMethodDecl.h"
#include "host/ICIMProperty.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "schema/TSchemaParser.h"
#include "tests/loader/ClassFileReader.h"
#include "tests/loader/LoaderFixture.h"

namespace NQOVKSV20 {
namespace test {
namespace {

// The macro must expand to a string literal, since it is joined to the next literal at compile
// time. The trailing slash lets file names be appended directly.
const std::string kSampleFolder = UNION_SOURCE_DIR "/../shared/cim-schema-sample/";

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened is recorded as a failure but does not stop the caller, which
    // then gets an empty string.
    EXPECT_TRUE(file.good()) << path;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> ListedFiles()
{
    std::string text = ReadAll(kSampleFolder + "schema.xml");
    TSchemaParser parser;
    parser.Parse(&text[0]);
    return parser.GetRequestedData();
}

std::set<std::string> OwnQualifierNames(const ICIMNamedElement& element)
{
    std::set<std::string> names;
    element.EnumerateQualifiers(
        [&names](boost::shared_ptr<ICIMQualifier> q) {
            names.insert(q->GetName());
            return true;
        },
        TContextMap());
    return names;
}

// The qualifiers an element carries in the file: present with as many
// values, string values verbatim.
void ExpectQualifiers(const ICIMNamedElement& element, const std::vector<ClassFileReader::TQualifier>& expected)
{
    // Collects the expected names so that the final set comparison also catches qualifiers the
    // element has beyond those in the file, which the loop cannot see.
    std::set<std::string> names;
    for (const ClassFileReader::TQualifier& q : expected) {
        SCOPED_TRACE("qualifier " + q.fName);
        names.insert(q.fName);
        const boost::shared_ptr<ICIMQualifier> loaded = element.GetQualifier(q.fName, TContextMap());
        ASSERT_TRUE(loaded);
        const TCIMValue& value = loaded->GetValue();
        EXPECT_EQ(value.IsArray(), q.fArray);
        EXPECT_EQ(value.GetElements().size(), q.fValues.size());
        if (value.GetType() == TCIMValue::TCIMType::kString) {
            EXPECT_EQ(value.GetElements(), q.fValues);
        }
    }
    EXPECT_EQ(OwnQualifierNames(element), names);
}

// Serves properties and parameters alike. The kind is read from the XML element name:
// PARAMETER.REFARRAY contains both REF and ARRAY, so an array of type "reference" is expected and
// fType is not consulted.
void ExpectFeature(const ICIMPropertyDecl& decl, const ClassFileReader::TFeature& expected)
{
    const TCIMValue& prototype = decl.GetDefaultValue();
    const bool isReference = expected.fElement.find("REF") != std::string::npos;
    EXPECT_EQ(prototype.IsArray(), expected.fElement.find("ARRAY") != std::string::npos);
    EXPECT_EQ(std::string(prototype.GetType().GetName()), isReference ? "reference" : expected.fType);
    EXPECT_EQ(decl.GetReferenceClass(), expected.fReferenceClass);
    EXPECT_EQ(!prototype.IsNull(), expected.fHasValue);
    ExpectQualifiers(decl, expected.fQualifiers);
}

void ExpectClass(ICIMNamespace& repository, const ClassFileReader::TClass& expected)
{
    SCOPED_TRACE("class " + expected.fName);
    const boost::shared_ptr<ICIMClass> loaded = repository.GetClass(expected.fName, TContextMap());
    ASSERT_TRUE(loaded);
    const boost::shared_ptr<ICIMClass> super = loaded->GetSuperClass(TContextMap());
    // A class without a superclass yields an empty pointer, which is turned into an empty name to
    // match an empty fSuperClass.
    EXPECT_EQ(super ? super->GetName(TContextMap()) : std::string(), expected.fSuperClass);
    ExpectQualifiers(*loaded, expected.fQualifiers);
    // The loop runs from the file to the repository, so a property that only the repository knows
    // goes unnoticed here.
    for (const ClassFileReader::TFeature& property : expected.fProperties) {
        SCOPED_TRACE("property " + property.fName);
        const boost::shared_ptr<ICIMPropertyDecl> decl = loaded->GetPropertyDecl(property.fName, TContextMap());
        ASSERT_TRUE(decl);
        ExpectFeature(*decl, property);
    }
    for (const ClassFileReader::TMethod& method : expected.fMethods) {
        SCOPED_TRACE("method " + method.fName);
        const boost::shared_ptr<ICIMMethodDecl> decl = loaded->GetMethodDecl(method.fName, TContextMap());
        ASSERT_TRUE(decl);
        EXPECT_EQ(std::string(decl->GetReturnType().GetName()), method.fType);
        ExpectQualifiers(*decl, method.fQualifiers);
        // Parameter order is part of a method's signature, so names are gathered as enumerated and
        // compared as a sequence, which also exposes extra parameters.
        std::vector<std::string> order;
        decl->EnumerateParameters(
            [&order](boost::shared_ptr<ICIMPropertyDecl> p) {
                order.push_back(p->GetName());
                return true;
            },
            TContextMap());
        std::vector<std::string> expectedOrder;
        for (const ClassFileReader::TFeature& parameter : method.fParameters) {
            SCOPED_TRACE("parameter " + parameter.fName);
            expectedOrder.push_back(parameter.fName);
            const boost::shared_ptr<ICIMPropertyDecl> p = decl->GetParameter(parameter.fName, TContextMap());
            ASSERT_TRUE(p);
            ExpectFeature(*p, parameter);
        }
        EXPECT_EQ(order, expectedOrder);
    }
}

// The real schema sample beside the source tree, where it is present: every
// listed file loads in list order with no error line, and each class comes
// back as its file declares it.
TEST_F(LoaderFixture, LoadsTheSampleSchemaThroughItsListAsTheFilesDeclare)
{
    struct stat status;
    if (::stat(kSampleFolder.c_str(), &status) != 0) {
        GTEST_SKIP() << kSampleFolder << " is not present";
    }
    const std::vector<std::string> files = ListedFiles();
    // Guards against a list that parses to few or no names, with which the loops below would pass
    // without checking much.
    ASSERT_GE(files.size(), 38u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Ends the test at the first file that throws, so the comparison below runs only over a
        // completely loaded list.
        ASSERT_NO_THROW(TNamespacePopulator::PopulateFromXMLFile(fNamespace, kSampleFolder + file));
    }
    EXPECT_TRUE(fLog->LinesAt(0).empty());

    std::size_t classes = 0;
    for (const std::string& file : files) {
        std::string text = ReadAll(kSampleFolder + file);
        ClassFileReader reader;
        reader.Parse(&text[0]);
        EXPECT_TRUE(reader.fErrors.empty()) << file;
        for (const ClassFileReader::TClass& expected : reader.fClasses) {
            ExpectClass(*fNamespace, expected);
            ++classes;
        }
    }
    // One class fewer than files is expected in total: 38 listed files must give 37 classes.
    EXPECT_EQ(classes, files.size() - 1);

    std::vector<std::string> names;
    Class("CIM_Namespace")
        ->EnumerateInstances(
            [&names](boost::shared_ptr<ICIMInstance> instance) {
                names.push_back(instance->GetProperty("Name")->GetValue().ToString());
                return true;
            },
            false, TContextMap());
    // Comparing the whole vector demands exactly one instance, so a second one fails as well as a
    // missing one.
    EXPECT_EQ(names, std::vector<std::string>{"interop"});
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
