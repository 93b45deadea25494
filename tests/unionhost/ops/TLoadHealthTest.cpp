/*
 * Checks the report drawn up after a schema load: which listed files failed and why, what the
 * repository holds, and how that reads as text. The fixture writes a schema folder and its list,
 * Populate loads them into fRepository while fLog records, and TLoadHealth::Measure is then given
 * the list, the folder, the logged lines and the repository. The load therefore has to come before
 * the lines are taken from the log. The last test swaps the function behind TNamespacePopulator
 * for a recording one to watch TSchemaFileSkipper on its own.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/TKSVException.h"
#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "schema/TSchemaParser.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/support/RecordingLogger.h"
#include "tests/unionhost/ops/SchemaText.h"
#include "unionhost/host/TSchemaFileSkipper.h"
#include "unionhost/ops/TLoadHealth.h"

namespace NQOVKSV20 {
namespace test {
namespace {

typedef std::vector<std::string> Names;

// A schema folder whose list names a missing and a malformed file between
// good ones, and an element the list reader does not know.
class LoadHealthTest : public ::testing::Test {
protected:
    LoadHealthTest()
        : fSchema(fDirectory.Path() + "/schema"),
          fRepository(TMemoryNamespace::Create(
              boost::shared_ptr<INamespaceProvider>(new TMemoryNamespaceProvider("repository"))))
    {
        fDirectory.Write("schema/qualifiers.xml", CimDocument(QualifierDecl("Description") + QualifierDecl("Key")));
        fDirectory.Write("schema/a.xml", CimDocument(ClassDecl("A")));
        fDirectory.Write("schema/b.xml", CimDocument(ClassDecl("B", "A")));
        fDirectory.Write("schema/broken.xml", "<CIM>\n<DECLARATION>\n</CIM>\n");
        fList = fDirectory.Write("list.xml", "<schema version=\"1\">\n"
                                             "<file name=\"qualifiers.xml\"/>\n"
                                             "<file name=\"a.xml\"/>\n"
                                             "<file name=\"missing.xml\"/>\n"
                                             "<file name=\"broken.xml\"/>\n"
                                             "<notes/>\n"
                                             "<file name=\"b.xml\"/>\n"
                                             "</schema>\n");
    }

    // As the plug-in fills its repository: the list read once, each name
    // loaded in turn; the skipper lets it go past a failed file.
    std::vector<TSchemaFileSkipper::TSkipped> Populate()
    {
        std::string text = ReadFile(fList);
        TSchemaParser parser;
        parser.Parse(&text[0]);
        // The skipper works for as long as it exists: it has to be there before the first file is
        // loaded, and its result is taken before it goes out of scope.
        TSchemaFileSkipper skipper;
        for (const std::string& name : parser.GetRequestedData()) {
            TNamespacePopulator::PopulateFromXMLFile(fRepository, fSchema + "/" + name);
        }
        return skipper.GetSkipped();
    }

    // Declared before fSchema, which is initialised from its path; members are initialised in the
    // order of declaration.
    TTemporaryDirectory fDirectory;
    std::string fSchema;
    std::string fList;
    boost::shared_ptr<TMemoryNamespace> fRepository;
    ScopedRecordingLogger fLog;
};

TEST_F(LoadHealthTest, NamesEachFailedFileWithItsLinesAndCountsTheRepository)
{
    // Populate has to run first, since it produces the lines that the next statement takes from
    // the log.
    EXPECT_EQ(2u, Populate().size());
    const Names errors = fLog->LinesAt(0);
    const TLoadHealth health = TLoadHealth::Measure(fList, fSchema, errors, fRepository);

    EXPECT_EQ((Names{"qualifiers.xml", "a.xml", "missing.xml", "broken.xml", "b.xml"}), health.GetListedFiles());
    // Five listed less two failed: qualifiers.xml, a.xml and b.xml remain.
    EXPECT_EQ(3u, health.GetLoadedCount());
    ASSERT_EQ(2u, health.GetFailures().size());
    EXPECT_EQ("missing.xml", health.GetFailures()[0].fFile);
    EXPECT_EQ((Names{fSchema + "/missing.xml: cannot open: No such file or directory"}),
              health.GetFailures()[0].fReasons);
    EXPECT_EQ("broken.xml", health.GetFailures()[1].fFile);
    EXPECT_EQ((Names{fSchema + "/broken.xml, line 3: mismatched tag"}), health.GetFailures()[1].fReasons);
    // Lines that belong to no listed file are kept apart from the failures, and a repeated line
    // stays repeated.
    EXPECT_EQ((Names{"SCHEMA Parser line 6:Unrecognized identifier", "SCHEMA Parser line 6:Unrecognized identifier"}),
              health.GetOtherErrors());
    // Classes A and B, then the qualifiers Description and Key: what the three good files declare.
    EXPECT_EQ(2u, health.GetClassCount());
    EXPECT_EQ(2u, health.GetQualifierDeclCount());
    EXPECT_FALSE(health.IsHealthy());

    std::ostringstream text;
    health.WriteText(text);
    EXPECT_EQ("Schema list " + fList +
                  ": 5 files listed, 3 loaded, 2 failed.\n"
                  "Repository: 2 classes, 2 qualifier declarations.\n"
                  "Failed: missing.xml\n"
                  "  " +
                  fSchema +
                  "/missing.xml: cannot open: No such file or directory\n"
                  "Failed: broken.xml\n"
                  "  " +
                  fSchema +
                  "/broken.xml, line 3: mismatched tag\n"
                  "Other error lines:\n"
                  "  SCHEMA Parser line 6:Unrecognized identifier\n"
                  "  SCHEMA Parser line 6:Unrecognized identifier\n",
              text.str());
}

TEST_F(LoadHealthTest, ReadingTheListAgainLogsNothing)
{
    // All five names come back, the missing and the broken file among them, because only the list
    // is read. The notes element, for which the plug-in's parser logs errors, must leave no line
    // here.
    EXPECT_EQ(5u, TLoadHealth::ReadList(fList).size());
    EXPECT_TRUE(fLog->Lines().empty());
}

TEST_F(LoadHealthTest, AHealthyLoadSaysSo)
{
    // One file with one class and no qualifiers.xml also checks the wording of counts: "1 file"
    // and "1 class", but "0 qualifier declarations".
    const std::string list = fDirectory.Write("good.xml", "<schema version=\"1\"><file name=\"a.xml\"/></schema>");
    TNamespacePopulator::PopulateFromXMLFile(fRepository, fSchema + "/a.xml");
    const TLoadHealth health = TLoadHealth::Measure(list, fSchema, fLog->LinesAt(0), fRepository);
    std::ostringstream text;
    health.WriteText(text);
    EXPECT_EQ("Schema list " + list +
                  ": 1 file listed, 1 loaded, 0 failed.\n"
                  "Repository: 1 class, 0 qualifier declarations.\n"
                  "No error lines were logged.\n",
              text.str());
}

TEST(SchemaFileSkipperTest, GoesThroughThePreviousFunctionAndPutsItBack)
{
    // The recording function holds this vector by reference, so the vector has to outlive its time
    // as the populate function.
    std::vector<std::string> asked;
    const TNamespacePopulator::TPopulateFunction recording = [&asked](boost::shared_ptr<ICIMNamespace>,
                                                                      std::string path) {
        asked.push_back(path);
        if (path == "bad") {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kParseError), "bad: line 1: broken");
        }
        return TNamespacePopulator::TElementList();
    };
    const TNamespacePopulator::TPopulateFunction before = TNamespacePopulator::SetPopulateFunction(recording);
    {
        TSchemaFileSkipper skipper;
        // A null namespace will do, because the recording function never looks at it.
        EXPECT_NO_THROW(TNamespacePopulator::PopulateFromXMLFile(boost::shared_ptr<ICIMNamespace>(), "good"));
        EXPECT_NO_THROW(TNamespacePopulator::PopulateFromXMLFile(boost::shared_ptr<ICIMNamespace>(), "bad"));
        ASSERT_EQ(1u, skipper.GetSkipped().size());
        EXPECT_EQ("bad", skipper.GetSkipped()[0].first);
        // The reason kept is the detail of the exception with "malformed input: " in front, here
        // for kParseError.
        EXPECT_EQ("malformed input: bad: line 1: broken", skipper.GetSkipped()[0].second);
    }
    // Compared before the next call, which goes to the recording function again and adds a second
    // "bad".
    EXPECT_EQ((std::vector<std::string>{"good", "bad"}), asked);
    // Gone, the skipper has put the recording function back: failures throw again.
    EXPECT_THROW(TNamespacePopulator::PopulateFromXMLFile(boost::shared_ptr<ICIMNamespace>(), "bad"), TKSVException);
    // Puts back what was set before the test; otherwise later loads would call a function whose
    // captured vector is gone.
    TNamespacePopulator::SetPopulateFunction(before);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
