/*
 * Checks how a list of named documents becomes a directory on disk with its own list, schema.xml.
 * Each test works in a scratch directory with the target as a folder inside it. Looking at the
 * target shows what was written, and looking at the scratch directory shows whether anything was
 * left beside it.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/TKSVException.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/unionhost/mof/MofTestSupport.h"
#include "unionhost/mof/TMofOutput.h"

namespace NQOVKSV20 {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, without an exception.
std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Entries(const fs::path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no fixed order, so they are sorted to compare with
    // literal lists. Capitals come first: A_X.xml stands before qualifiers.xml.
    std::sort(names.begin(), names.end());
    return names;
}

// Load order here is the reverse of name order, so a list sorted by name would fail the check of
// load order.
const std::vector<TMofCompiler::TFile> kFiles = {{"qualifiers.xml", TMofDocument("<q/>")},
                                                 {"A_X.xml", TMofDocument("<x/>")}};

TEST(TMofOutputTest, WritesTheFilesAndTheirListInLoadOrder)
{
    const test::TTemporaryDirectory scratch;
    const fs::path target = fs::path(scratch.Path()) / "schema";
    TMofOutput::WriteDirectory(kFiles, target.string(), "2.41.0");
    EXPECT_EQ(Entries(target), (std::vector<std::string>{"A_X.xml", "qualifiers.xml", "schema.xml"}));
    EXPECT_EQ(Read(target / "A_X.xml"), "<x/>");
    const std::string list = Read(target / "schema.xml");
    EXPECT_NE(list.find("<schema version=\"2.41.0\">"), std::string::npos) << list;
    EXPECT_LT(list.find("qualifiers.xml"), list.find("A_X.xml"));
    // Nothing is left beside it.
    EXPECT_EQ(Entries(scratch.Path()), std::vector<std::string>{"schema"});
}

TEST(TMofOutputTest, ReplacesAnEarlierOutputWhole)
{
    const test::TTemporaryDirectory scratch;
    scratch.Write("schema/old.xml", "<old/>");
    const fs::path target = fs::path(scratch.Path()) / "schema";
    TMofOutput::WriteDirectory(kFiles, target.string(), "1.0");
    // old.xml must be gone: the new output takes the place of the earlier one and is not merged
    // into it.
    EXPECT_EQ(Entries(target), (std::vector<std::string>{"A_X.xml", "qualifiers.xml", "schema.xml"}));
    EXPECT_EQ(Entries(scratch.Path()), std::vector<std::string>{"schema"});
}

TEST(TMofOutputTest, AFailureLeavesTheDirectoryAsItWas)
{
    const test::TTemporaryDirectory scratch;
    scratch.Write("schema/old.xml", "<old/>");
    const fs::path target = fs::path(scratch.Path()) / "schema";
    // A file that cannot be written: its folder does not exist.
    const std::vector<TMofCompiler::TFile> broken = {{"A_X.xml", TMofDocument("<x/>")},
                                                     {"gone/A_Y.xml", TMofDocument("<y/>")}};
    // Caught by hand, not with EXPECT_THROW, because the code and the file named in the message
    // are checked too.
    try {
        TMofOutput::WriteDirectory(broken, target.string(), "1.0");
        FAIL() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kIOError));
        EXPECT_NE(std::string(error.what()).find("gone/A_Y.xml"), std::string::npos) << error.what();
    }
    // A_X.xml comes first and can be written, so this also shows that files finished before the
    // failure do not reach the target.
    EXPECT_EQ(Entries(target), std::vector<std::string>{"old.xml"});
    EXPECT_EQ(Entries(scratch.Path()), std::vector<std::string>{"schema"});
}

// A document of many pieces, some shared with other documents, is its flat text on disk.
TEST(TMofOutputTest, WritesEachDocumentAsItsFlatText)
{
    const test::MofRun run = test::MofRun::WithQualifiers(R"(
class T_G { [Description("g")] string G1; uint32 MG(); };
class T_P : T_G { string P1; };
class T_C : T_P { string C1; };
instance of T_C { G1 = "i"; };
)");
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const test::TTemporaryDirectory scratch;
    const fs::path target = fs::path(scratch.Path()) / "schema";
    TMofOutput::WriteDirectory(run.fFiles, target.string(), "1.0");
    for (const auto& file : run.fFiles) {
        SCOPED_TRACE(file.fName);
        EXPECT_EQ(Read(target / file.fName), file.fDocument.ToString());
    }
    EXPECT_EQ(run.fFiles.at(3).fName, "T_C.xml");
    // A document of one or two pieces would not show that the pieces are joined in order, so the
    // test makes sure that T_C, with its inherited elements, has more.
    EXPECT_GT(run.fFiles.at(3).fDocument.GetPieces().size(), 2u);
}

TEST(TMofOutputTest, RefusesAFileInPlaceOfTheDirectory)
{
    const test::TTemporaryDirectory scratch;
    const std::string file = scratch.Write("schema", "not a directory");
    EXPECT_THROW(TMofOutput::WriteDirectory(kFiles, file, "1.0"), TKSVException);
    // The old content must still be there, so the refusal has to come before anything at that path
    // is removed or overwritten.
    EXPECT_EQ(Read(file), "not a directory");
}

} // namespace
} // namespace NQOVKSV20
