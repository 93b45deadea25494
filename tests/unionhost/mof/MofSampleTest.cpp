// DMTF's CIM Schema 2.41.0 MOF of the 37 sample classes, compiled, loaded
// through the list written for it, and held against the 2.42.0 CIM-XML of
// the same classes, where both are present beside the source tree.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "host/ICIMClass.h"
#include "host/ICIMMethodDecl.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "host/memory/TNoCase.h"
#include "schema/TSchemaParser.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/support/RecordingLogger.h"
#include "unionhost/mof/TMofCompiler.h"
#include "unionhost/mof/TMofOutput.h"

namespace NQOVKSV20 {
namespace {

namespace fs = std::filesystem;

const std::string kMofSample = UNION_SHARED_DIR "/cim-schema-mof-sample";
const std::string kXmlSample = UNION_SHARED_DIR "/cim-schema-sample";

// What differs between the two versions, each checked in both: the 2.42.0
// classes carry a newer Version, new values of Dedicated and UpgradeMethod,
// and Family without its value lists (moved out of the class in 2.42.0).
const std::set<std::string> kVersionDifferences = {
    "CIM_ComputerSystem: qualifier Version",           "CIM_ComputerSystem.Dedicated: qualifier ValueMap",
    "CIM_ComputerSystem.Dedicated: qualifier Values",  "CIM_Processor: qualifier Version",
    "CIM_Processor.Family: qualifier ValueMap",        "CIM_Processor.Family: qualifier Values",
    "CIM_Processor.UpgradeMethod: qualifier ValueMap", "CIM_Processor.UpgradeMethod: qualifier Values",
};

// Reads a schema.xml and returns the file names it lists, in their order. The text is not const
// because the parser is handed a pointer to a writable buffer. The names are returned by value and
// so outlive both the parser and the text.
std::vector<std::string> ReadList(const std::string& path)
{
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TSchemaParser parser;
    parser.Parse(&text[0]);
    return parser.GetRequestedData();
}

// Loads the listed files into a new in-memory repository, in list order: qualifier declarations
// and superclasses have to be there before the classes that use them. The listed names are
// relative to the directory.
boost::shared_ptr<ICIMNamespace> LoadList(const std::string& directory)
{
    const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
    const boost::shared_ptr<ICIMNamespace> repository = TMemoryNamespace::Create(provider);
    for (const std::string& name : ReadList(directory + "/schema.xml")) {
        TNamespacePopulator::PopulateFromXMLFile(repository, directory + "/" + name);
    }
    return repository;
}

// Collects the qualifiers through the enumeration callback, which returns true each time so that
// the enumeration goes on. Being a template, it serves classes and property declarations alike.
template <class TElement> std::vector<boost::shared_ptr<ICIMQualifier>> Qualifiers(const TElement& element)
{
    std::vector<boost::shared_ptr<ICIMQualifier>> qualifiers;
    element.EnumerateQualifiers(
        [&qualifiers](boost::shared_ptr<ICIMQualifier> qualifier) {
            qualifiers.push_back(qualifier);
            return true;
        },
        TContextMap());
    return qualifiers;
}

// A raw CR in the published XML reads back as LF, as XML parsing normalises
// line ends (the MOF has "\r\n" and "\r" escapes in two descriptions).
std::string Normalised(const TCIMValue& value)
{
    // A null value becomes "NULL", while an empty array stays an empty string. The bar after each
    // element keeps their borders visible: {"a", "b"} gives "a|b|" and {"ab"} gives "ab|".
    std::string text = value.IsNull() ? "NULL" : "";
    for (const std::string_view element : value.GetElements()) {
        text += std::string(element) + "|";
    }
    // CR LF pairs must lose their CR before the lone CRs are turned into LF below. The other way
    // round, "\r\n" would become two line ends and no longer equal the single LF that an XML
    // parser reports.
    for (std::string::size_type at; (at = text.find("\r\n")) != std::string::npos;) {
        text.erase(at, 1);
    }
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// The names of the qualifiers whose values differ, on elements both versions declare themselves.
template <class TElement>
void CompareQualifiers(const TElement& mine, const TElement& theirs, const std::string& where,
                       std::set<std::string>& differences)
{
    const auto ours = Qualifiers(mine);
    const auto published = Qualifiers(theirs);
    // Looks a qualifier up by name without regard to case, as CIM names compare, and returns an
    // empty pointer where the list has none.
    const auto find = [](const std::vector<boost::shared_ptr<ICIMQualifier>>& list, const std::string& name) {
        const auto found = std::find_if(list.begin(), list.end(), [&name](const auto& candidate) {
            return TNoCase::Equal(candidate->GetName(), name);
        });
        return found == list.end() ? boost::shared_ptr<ICIMQualifier>() : *found;
    };
    // Going through both lists also catches a qualifier that just one side has. One that differs
    // on both sides is met twice, and the set keeps it once.
    for (const auto* list : {&ours, &published}) {
        for (const auto& qualifier : *list) {
            const auto one = find(ours, qualifier->GetName());
            const auto other = find(published, qualifier->GetName());
            // The two pointer checks come first, so that GetValue is not called through an empty
            // pointer.
            if (!one || !other || Normalised(one->GetValue()) != Normalised(other->GetValue())) {
                differences.insert(where + ": qualifier " + qualifier->GetName());
            }
        }
    }
}

// Needs both sample directories, which lie outside the source tree. A skip in SetUp keeps the test
// body from running at all.
class MofSampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kMofSample) || !fs::exists(kXmlSample)) {
            GTEST_SKIP() << kMofSample << " or " << kXmlSample << " is not present";
        }
    }
};

// Takes the sample through the whole path: compile, write to a directory, load from that
// directory, then compare class by class with the published XML loaded in the same way.
// Differences in qualifiers are gathered and judged together at the end; differences in structure
// fail where they are found.
TEST_F(MofSampleTest, CompilesLoadsAndAgreesWithThePublishedCimXml)
{
    TMofCompiler compiler;
    compiler.AddFile(kMofSample + "/cim_schema_sample.mof");
    ASSERT_TRUE(compiler.Resolve()) << compiler.GetDiagnostics().GetMessages().front();
    // References to classes beyond the sample are all it warns of.
    for (const std::string& message : compiler.GetDiagnostics().GetMessages()) {
        EXPECT_NE(message.find(": warning: reference to the class "), std::string::npos) << message;
    }
    const test::TTemporaryDirectory scratch;
    const std::string output = scratch.Path() + "/schema";
    TMofOutput::WriteDirectory(compiler.Write(), output, "2.41.0");

    // Recording starts after the compile, so it covers the loading. Level 0 is the error level,
    // and the check comes before the published sample is loaded, so an error found here belongs to
    // our own output.
    test::ScopedRecordingLogger logger;
    const boost::shared_ptr<ICIMNamespace> mine = LoadList(output);
    EXPECT_TRUE(logger->LinesAt(0).empty()) << logger->LinesAt(0).front();
    const boost::shared_ptr<ICIMNamespace> published = LoadList(kXmlSample);

    std::set<std::string> differences;
    std::size_t classes = 0;
    for (const std::string& name : ReadList(kXmlSample + "/schema.xml")) {
        // A class file is named after its class, so "CIM_Processor.xml" gives "CIM_Processor". A
        // listed file whose stem is no class is passed over below, and the count of 37 at the end
        // shows that no class was passed over with it.
        const std::string className = fs::path(name).stem().string();
        const boost::shared_ptr<ICIMClass> theirs = published->GetClass(className, TContextMap());
        if (!theirs) {
            continue; // the instance file
        }
        ++classes;
        SCOPED_TRACE(className);
        const boost::shared_ptr<ICIMClass> ours = mine->GetClass(className, TContextMap());
        ASSERT_TRUE(ours);
        // Gives an empty string for a class without a superclass, so that two root classes compare
        // equal.
        const auto superName = [](const boost::shared_ptr<ICIMClass>& c) {
            return c->GetSuperClass(TContextMap()) ? c->GetSuperClass(TContextMap())->GetName(TContextMap()) : "";
        };
        EXPECT_EQ(superName(ours), superName(theirs));
        std::vector<std::string> ourKeys;
        std::vector<std::string> theirKeys;
        // push_back returns nothing, so the comma operator supplies the true that the callback has
        // to return. The vectors are compared with their order, which means the keys must also
        // come in the same sequence.
        ours->EnumerateKeyNames([&ourKeys](const std::string* key) { return ourKeys.push_back(*key), true; },
                                TContextMap());
        theirs->EnumerateKeyNames([&theirKeys](const std::string* key) { return theirKeys.push_back(*key), true; },
                                  TContextMap());
        EXPECT_EQ(ourKeys, theirKeys);
        CompareQualifiers(*ours, *theirs, className, differences);
        theirs->EnumeratePropertyDecls(
            [&](boost::shared_ptr<ICIMPropertyDecl> decl) {
                const auto own = ours->GetPropertyDecl(decl->GetName(), TContextMap());
                // ASSERT_TRUE cannot be used in this lambda, because it returns without a value
                // and the lambda returns bool. Hence the EXPECT followed by an if that guards the
                // pointer.
                EXPECT_TRUE(own) << decl->GetName();
                if (own) {
                    // The declared type and whether it is an array are read from the default
                    // value, which carries both even where no default is given.
                    EXPECT_EQ(own->GetDefaultValue().GetType(), decl->GetDefaultValue().GetType()) << decl->GetName();
                    EXPECT_EQ(own->GetDefaultValue().IsArray(), decl->GetDefaultValue().IsArray()) << decl->GetName();
                    EXPECT_EQ(own->GetReferenceClass(), decl->GetReferenceClass()) << decl->GetName();
                    EXPECT_EQ(own->GetClassOrigin(), decl->GetClassOrigin()) << decl->GetName();
                    EXPECT_EQ(own->IsPropagated(), decl->IsPropagated()) << decl->GetName();
                    // An inherited property shows the qualifiers of the class that declares it, so
                    // a difference would come up again under each subclass and the set would no
                    // longer equal the expected one.
                    if (!decl->IsPropagated()) {
                        CompareQualifiers(*own, *decl, className + "." + decl->GetName(), differences);
                    }
                }
                return true;
            },
            TContextMap());
        // Methods are compared by return type, origin and parameters. Their qualifiers are not
        // part of the comparison, so kVersionDifferences lists classes and properties only.
        theirs->EnumerateMethodDecls(
            [&](boost::shared_ptr<ICIMMethodDecl> decl) {
                const auto own = ours->GetMethodDecl(decl->GetName(), TContextMap());
                EXPECT_TRUE(own) << decl->GetName();
                if (own) {
                    EXPECT_EQ(own->GetReturnType(), decl->GetReturnType()) << decl->GetName();
                    EXPECT_EQ(own->GetClassOrigin(), decl->GetClassOrigin()) << decl->GetName();
                    decl->EnumerateParameters(
                        [&](boost::shared_ptr<ICIMPropertyDecl> parameter) {
                            const auto ourParameter = own->GetParameter(parameter->GetName(), TContextMap());
                            EXPECT_TRUE(ourParameter) << decl->GetName() << "." << parameter->GetName();
                            if (ourParameter) {
                                EXPECT_EQ(ourParameter->GetDefaultValue().GetType(),
                                          parameter->GetDefaultValue().GetType());
                                EXPECT_EQ(ourParameter->GetReferenceClass(), parameter->GetReferenceClass());
                            }
                            return true;
                        },
                        TContextMap());
                }
                return true;
            },
            TContextMap());
    }
    EXPECT_EQ(classes, 37u);
    // Equality works in both directions: an unexpected difference fails, and so does an expected
    // one that is no longer there.
    EXPECT_EQ(differences, kVersionDifferences);
}

} // namespace
} // namespace NQOVKSV20
