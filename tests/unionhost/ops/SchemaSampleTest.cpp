/*
 * Checks the schema list tools against the shared sample folder, in process. Before each test the
 * folder is scanned into facts per file and a list is built from them. One test compares that list
 * with the shipped one and checks its order; the other writes it out, reads it back and loads each
 * named file into a memory namespace. Without the sample folder the tests are skipped.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "schema/TSchemaParser.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/support/RecordingLogger.h"
#include "tests/unionhost/ops/SchemaText.h"
#include "unionhost/ops/TSchemaDirectoryScanner.h"
#include "unionhost/ops/TSchemaListBuilder.h"
#include "unionhost/ops/TSchemaListWriter.h"

namespace NQOVKSV20 {
namespace test {
namespace {

const std::string kSampleDirectory = std::string(UNION_SOURCE_DIR) + "/../shared/cim-schema-sample";

// The parser gets a pointer without a length, so the end of the text is the null character that
// std::string keeps after its last character; an empty file gives a pointer to that null. The text
// is declared first and so outlives the parser.
std::vector<std::string> ReadList(const std::string& path)
{
    std::string text = ReadFile(path);
    TSchemaParser parser;
    parser.Parse(&text[0]);
    return parser.GetRequestedData();
}

// The real DMTF classes, where the shared sample is present.
class SchemaSampleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests may rely on both
        // fields being filled.
        struct stat status;
        if (::stat(kSampleDirectory.c_str(), &status) != 0) {
            GTEST_SKIP() << kSampleDirectory << " is not present";
        }
        fFacts = TSchemaDirectoryScanner().ScanDirectory(kSampleDirectory);
        fResult = TSchemaListBuilder::Build(fFacts);
    }

    std::vector<TSchemaFileFacts> fFacts;
    TSchemaListBuilder::TResult fResult;
};

TEST_F(SchemaSampleTest, NamesTheFilesOfTheShippedListWithEverySuperclassFirst)
{
    // The message is evaluated only when the check fails, which is when the vector has a first
    // element.
    EXPECT_TRUE(fResult.fProblems.empty()) << fResult.fProblems.front();
    // The shipped list lies in the scanned folder itself. It has to be skipped, or the generated
    // list would name a list as a schema file.
    EXPECT_EQ(std::vector<std::string>{"schema.xml: not CIM-XML"}, fResult.fSkipped);

    // Copies are sorted because only the set of names has to agree here. The builder's own order
    // stays in fResult for the checks below.
    std::vector<std::string> shipped = ReadList(kSampleDirectory + "/schema.xml");
    std::vector<std::string> generated = fResult.fFiles;
    std::sort(shipped.begin(), shipped.end());
    std::sort(generated.begin(), generated.end());
    EXPECT_EQ(shipped, generated);

    std::map<std::string, std::size_t> position;
    for (const TSchemaFileFacts& facts : fFacts) {
        for (const TSchemaFileFacts::TClassFact& fact : facts.fClasses) {
            // Maps a class to the index of its file in the list. A file that is not listed would
            // get the list's size, one past the last index.
            position[fact.fName] =
                std::find(fResult.fFiles.begin(), fResult.fFiles.end(), facts.fName) - fResult.fFiles.begin();
        }
    }
    for (const TSchemaFileFacts& facts : fFacts) {
        for (const TSchemaFileFacts::TClassFact& fact : facts.fClasses) {
            if (!fact.fSuperClass.empty()) {
                // Checked before the lookup, since operator[] would insert a missing superclass at
                // 0 and make it look like the first file. The strict comparison also means that a
                // superclass must be in an earlier file, not in the same one.
                ASSERT_EQ(1u, position.count(fact.fSuperClass)) << fact.fSuperClass;
                EXPECT_LT(position[fact.fSuperClass], position[fact.fName]) << fact.fName;
            }
        }
    }
}

TEST_F(SchemaSampleTest, TheWrittenListLoadsWithoutAnError)
{
    TTemporaryDirectory directory;
    const std::string listPath = PathIn(directory, "schema.xml");
    TSchemaListWriter::WriteFile(listPath, TSchemaListWriter::Format(fResult.fFiles, "2.42.0"));

    // Set up before the namespace and the loads, so that what they log is recorded.
    ScopedRecordingLogger logger;
    const boost::shared_ptr<INamespaceProvider> provider(new TMemoryNamespaceProvider("repository"));
    const boost::shared_ptr<TMemoryNamespace> repository = TMemoryNamespace::Create(provider);
    const std::vector<std::string> names = ReadList(listPath);
    EXPECT_EQ(fResult.fFiles, names);
    for (const std::string& name : names) {
        // Files are loaded in list order, and the first exception ends the test. Logged errors are
        // checked separately below, because a problem may be logged without an exception.
        ASSERT_NO_THROW(TNamespacePopulator::PopulateFromXMLFile(repository, kSampleDirectory + "/" + name)) << name;
    }
    EXPECT_TRUE(logger->LinesAt(0).empty()) << logger->LinesAt(0).front();
    EXPECT_EQ(37u, repository->GetClassCount());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
