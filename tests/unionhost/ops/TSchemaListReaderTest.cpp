/*
 * Holds two readers of the schema list against each other: TSchemaParser, which the plug-in uses,
 * and TSchemaListReader. Each helper parses the same text with a new reader and returns the names
 * found, and the test compares the two results.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schema/TSchemaParser.h"
#include "tests/support/RecordingLogger.h"
#include "unionhost/ops/TSchemaListReader.h"

namespace NQOVKSV20 {
namespace test {
namespace {

// The text is taken by value because Parse wants a writable buffer; &text[0] is valid for an empty
// string too.
std::vector<std::string> PluginNames(std::string text)
{
    ScopedRecordingLogger log;
    TSchemaParser parser;
    parser.Parse(&text[0]);
    return parser.GetRequestedData();
}

std::vector<std::string> ProgramNames(std::string text)
{
    ScopedRecordingLogger log;
    TSchemaListReader reader;
    reader.Parse(&text[0]);
    // Stricter than PluginNames, which ignores its log: this reader has to stay silent even on
    // malformed lists.
    EXPECT_TRUE(log->Lines().empty()) << text;
    return reader.GetNames();
}

// The health names the files the plug-in loaded: both readers must take the
// same names from the same list, however odd it is.
TEST(SchemaListReaderTest, TakesTheNamesThePluginTakes)
{
    // No expected names are written out, since the plug-in's parser sets the answer. A change to
    // either reader shows up here as a difference.
    const char* lists[] = {
        "<schema version=\"1\"><file name=\"a.xml\"/><file name=\"b.xml\"/></schema>",
        "<SCHEMA VERSION=\"1\"><FILE name=\"a.xml\"/></SCHEMA>",
        "<schema version=\"1\"><file name=\"a\"><file name=\"nested\"/></file><file name=\"b\"/></schema>",
        "<schema version=\"1\"><file name=\"\"/><file name=\"after-empty\"/></schema>",
        "<schema version=\"1\"><file name=\"a\"><schema version=\"2\"/><file name=\"b\"/></file></schema>",
        "<schema version=\"1\"><file name=\"a\"><schema/><file name=\"b\"/></file></schema>",
        "<schema version=\"1\"><file alpha=\"x\" name=\"a\" zeta=\"y\"/><file other=\"c\"/></schema>",
        "<schema version=\"1\"><notes><file name=\"inside\"/></notes></schema>",
        "<schema version=\"1\"><file name=\"a\"/><file name=\"b\"",
        "<schema version=\"1\"><file name=\"sub/y.xml\"/></schema>",
        "",
    };
    for (const char* list : lists) {
        EXPECT_EQ(PluginNames(list), ProgramNames(list)) << list;
    }
}

TEST(SchemaListReaderTest, AMissingFileHasNoNames)
{
    EXPECT_TRUE(TSchemaListReader::ReadFile("/nonexistent/list.xml").empty());
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
