/*
 * Checks the text and the file that TSchemaListWriter produces. Format is tested by reading its
 * output back with the plug-in's own parser, and WriteFile by looking at the folder afterwards,
 * both when the list is replaced and when that fails.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/TKSVException.h"
#include "schema/TSchemaParser.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/support/RecordingLogger.h"
#include "tests/unionhost/ops/SchemaText.h"
#include "unionhost/ops/TSchemaListWriter.h"

namespace NQOVKSV20 {
namespace test {
namespace {

std::vector<std::string> ReadWithPluginReader(std::string text)
{
    TSchemaParser parser;
    parser.Parse(&text[0]);
    return parser.GetRequestedData();
}

// The order of directory_iterator is unspecified, so the result is only fit for comparison while
// one entry is expected. Hidden files are included, so a leftover temporary file would show.
std::vector<std::string> FilesIn(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(SchemaListWriterTest, ThePluginReadsBackEveryNameUnchanged)
{
    // Covers the characters that need escaping in an attribute. A raw tab would by XML's rules be
    // read as a space, so it too has to be written in escaped form.
    const std::vector<std::string> names = {"plain.xml", "sub/dir.xml", "a&b <c>.xml", "quote\"d.xml", "tab\tname.xml"};
    ScopedRecordingLogger logger;
    EXPECT_EQ(names, ReadWithPluginReader(TSchemaListWriter::Format(names, "2.42.0")));
    EXPECT_TRUE(logger->Lines().empty());
}

TEST(SchemaListWriterTest, RefusesANameXmlCannotCarry)
{
    try {
        // "\a" is the control character 7, which XML 1.0 cannot hold even as a character
        // reference, so escaping is no way out.
        TSchemaListWriter::Format({std::string("bell\a.xml")}, "1");
        FAIL() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(TKSVStatusCode::kInvalidParameter, error.GetCode());
    }
}

TEST(SchemaListWriterTest, ReplacesTheListWholeAndLeavesNoTemporaryFile)
{
    TTemporaryDirectory directory;
    const std::string path = directory.Write("schema.xml", "old list");
    TSchemaListWriter::WriteFile(path, "new list");
    EXPECT_EQ("new list", ReadFile(path));
    EXPECT_EQ(std::vector<std::string>{"schema.xml"}, FilesIn(directory.Path()));
    // Mode 0644, compared exactly: a missing or an additional bit fails.
    EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read,
              std::filesystem::status(path).permissions());
}

TEST(SchemaListWriterTest, AFailedWriteLeavesTheOldListAsItWas)
{
    TTemporaryDirectory directory;
    // A directory in the list's place cannot be replaced by a file.
    std::filesystem::create_directory(PathIn(directory, "schema.xml"));
    try {
        TSchemaListWriter::WriteFile(PathIn(directory, "schema.xml"), "new list");
        FAIL() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(TKSVStatusCode::kIOError, error.GetCode());
        EXPECT_NE(std::string::npos, error.GetDetail().find("cannot replace")) << error.GetDetail();
    }
    EXPECT_TRUE(std::filesystem::is_directory(PathIn(directory, "schema.xml")));
    // The failed attempt must clear up after itself as well: nothing but the directory is left.
    EXPECT_EQ(std::vector<std::string>{"schema.xml"}, FilesIn(directory.Path()));

    EXPECT_THROW(TSchemaListWriter::WriteFile(PathIn(directory, "missing/schema.xml"), "x"), TKSVException);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
