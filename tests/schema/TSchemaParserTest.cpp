/*
 * Runs TSchemaParser over short XML texts and checks two results together: the file names it
 * collects and the exact lines it logs, in order. A table drives most of this; each row goes
 * through ReadList while a fresh ScopedRecordingLogger stands in as the core logger, so the logger
 * must be installed before the parser runs. Separate tests cover repeated reading of the result,
 * the two logging methods called directly, and a real list on disk, which is skipped when its
 * folder is absent.
 */
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "schema/TSchemaParser.h"
#include "tests/support/RecordingLogger.h"

namespace {

using NQOVKSV20::test::RecordingLogger;
using NQOVKSV20::test::ScopedRecordingLogger;
using Names = std::vector<std::string>;
using Lines = std::vector<RecordingLogger::TLine>;

RecordingLogger::TLine Error(int line, const std::string& message)
{
    return {0, "SCHEMA Parser line " + std::to_string(line) + ":" + message};
}

// These texts are compared whole, so their punctuation counts: three of them end with a full stop
// and three do not.
const char kUnrecognizedIdentifier[] = "Unrecognized identifier";
const char kNoVersion[] = "No Version Specified for Schema identifier";
const char kUnrecognizedAttribute[] = "Unrecognized Attribute.";
const char kNameWhileOpen[] = "Expecting End of Name Before Beginning New Name.";
const char kNoName[] = "No Name Specified for Name identifier";
const char kEndedUnexpectedly[] = "File Identifier Ended Unexpectedly.";

// One row of the table. Both results are compared in order and in full, so a row with empty lines
// demands that nothing at all is logged.
struct ListCase {
    const char* description;
    std::string text;
    Names names;
    Lines lines;
};

// Reads a list the way repository population does: one parser on the heap,
// deleted through the base after the names are taken.
Names ReadList(std::string text)
{
    // The parser is held as its base, so Parse is reached through the base interface and the cast
    // is needed only to get at the names. They are copied into the return value before the pointer
    // deletes the parser.
    std::unique_ptr<TXmlParser> parser(new TSchemaParser());
    // Parse takes a pointer to writable characters, which is why text comes in by value: the
    // table's rows stay as they are. For an empty string &text[0] still points at a terminating
    // null.
    parser->Parse(&text[0]);
    return static_cast<TSchemaParser&>(*parser).GetRequestedData();
}

const ListCase kListCases[] = {
    {"names in document order, the duplicate included, nothing logged",
     "<?xml version=\"1.0\"?>\n<schema version=\"2.42.0\">\n  <file name=\"a.xml\"/>\n  <file name=\"b.xml\"/>\n"
     "  <file name=\"a.xml\"/>\n</schema>\n",
     {"a.xml", "b.xml", "a.xml"},
     {}},
    {"element names in any case; names kept verbatim",
     "<SCHEMA Version=\"x\" version=\"1\"><File name=\" Sub/A.XML \"></File><fIlE name=\"b\"/></SCHEMA>",
     {" Sub/A.XML ", "b"},
     {}},
    {"attribute names compared with case: Name is not name",
     "<schema version=\"1\">\n<file Name=\"a.xml\"/>\n</schema>",
     {},
     {Error(2, kUnrecognizedAttribute), Error(2, kNoName), Error(2, kEndedUnexpectedly)}},
    {"attributes sorting after name are not examined", "<file type=\"x\" name=\"a.xml\" zz=\"\"/>", {"a.xml"}, {}},
    {"attributes sorting before name are reported, the name still taken",
     "<file\n  name=\"a.xml\"\n  id=\"1\" aa=\"2\"/>",
     {"a.xml"},
     {Error(1, kUnrecognizedAttribute), Error(1, kUnrecognizedAttribute)}},
    {"file without any attribute",
     "<schema version=\"1\"><file/></schema>",
     {},
     {Error(1, kNoName), Error(1, kEndedUnexpectedly)}},
    {"empty name taken, leaves the element closed", "<file name=\"\"/>", {""}, {Error(1, kEndedUnexpectedly)}},
    {"nested file: inner name refused, inner end closes the outer one",
     "<schema version=\"1\">\n<file name=\"a.xml\">\n<file name=\"b.xml\" type=\"t\"/>\n</file>\n"
     "<file name=\"c.xml\"/>\n</schema>",
     {"a.xml", "c.xml"},
     {Error(3, kNameWhileOpen), Error(3, kUnrecognizedAttribute), Error(3, kNoName), Error(4, kEndedUnexpectedly)}},
    {"file elements without a schema element", "<file name=\"a.xml\">\n<!-- c --><?pi x?>text</file>", {"a.xml"}, {}},
    {"schema without version: reported, its files still taken",
     "<schema ver=\"1\">\n<file name=\"a.xml\"/>\n<schema>\n<file name=\"b.xml\"/></schema></schema>",
     {"a.xml", "b.xml"},
     {Error(1, kNoVersion), Error(3, kNoVersion)}},
    {"schema with version closes an open file element",
     "<file name=\"a.xml\">\n<schema version=\"1\"/>\n<file name=\"b.xml\"/>\n</file>",
     {"a.xml", "b.xml"},
     {Error(4, kEndedUnexpectedly)}},
    {"schema without version leaves an open file element open",
     "<file name=\"a.xml\"><schema/><file name=\"b.xml\"/></file>",
     {"a.xml"},
     {Error(1, kNoVersion), Error(1, kNameWhileOpen), Error(1, kNoName), Error(1, kEndedUnexpectedly)}},
    {"other elements reported at start and end, their attributes not examined",
     "<schema version=\"1\">\n<include name=\"a.xml\"/>\n<group>\n<file name=\"b.xml\"/>\n</group>\n</schema>",
     {"b.xml"},
     {Error(2, kUnrecognizedIdentifier), Error(2, kUnrecognizedIdentifier), Error(3, kUnrecognizedIdentifier),
      Error(5, kUnrecognizedIdentifier)}},
    {"no file elements", "<schema version=\"1\">\n</schema>", {}, {}},
    {"the line is that of the attribute's tag",
     "<schema\n version=\"1\">\n\n\n\n\n<file id=\"7\"\n name=\"a.xml\"/>\n</schema>",
     {"a.xml"},
     {Error(7, kUnrecognizedAttribute)}},
    {"XML syntax error: expat's message at its line, names before it kept",
     "<schema version=\"1\">\n<file name=\"a.xml\"/>\n<file name=\"b.xml\">\n</schema>\n<file name=\"c.xml\"/>",
     {"a.xml", "b.xml"},
     {Error(4, "mismatched tag")}},
    {"empty text", "", {}, {Error(1, "no element found")}},
    {"bytes above 127 in element names are left as they are",
     "<schema version=\"1\"><\xc3\x89"
     "file name=\"a\"/></schema>",
     {},
     {Error(1, kUnrecognizedIdentifier), Error(1, kUnrecognizedIdentifier)}},
};

TEST(TSchemaParserTest, ReadsListsAndLogsEveryDeparture)
{
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.description);
        // Made anew for each row, so lines of one row cannot show up in the next; the logger
        // before it comes back at the end of each pass.
        ScopedRecordingLogger logger;
        EXPECT_EQ(ReadList(c.text), c.names);
        EXPECT_EQ(logger->Lines(), c.lines);
    }
}

TEST(TSchemaParserTest, GetRequestedDataMayBeAskedAtAnyTime)
{
    ScopedRecordingLogger logger;
    TSchemaParser parser;
    // Asking before any Parse gives an empty list.
    EXPECT_TRUE(parser.GetRequestedData().empty());
    std::string text = "<schema version=\"1\"><file name=\"a.xml\"/></schema>";
    EXPECT_TRUE(parser.Parse(&text[0]));
    EXPECT_EQ(parser.GetRequestedData(), Names{"a.xml"});
    // The second request shows that reading the names does not use them up.
    EXPECT_EQ(parser.GetRequestedData(), Names{"a.xml"});
}

TEST(TSchemaParserTest, DebugOutputAndFatalErrorWriteTheLinePrefix)
{
    ScopedRecordingLogger logger;
    TSchemaParser parser;
    parser.DebugOutput(NQOVKSV20::ILogger::kInfo, "said");
    parser.FatalError("failed");
    EXPECT_EQ(logger->Lines(), (Lines{{3, "SCHEMA Parser line 0:said"}, {0, "SCHEMA Parser line 0:failed"}}));
}

// The list shipped with the sample schema, where the shared folder is present.
TEST(TSchemaParserTest, ReadsTheSampleSchemaList)
{
    // UNION_SOURCE_DIR must be a string literal, since it is joined to the path by literal
    // concatenation.
    const std::string folder = UNION_SOURCE_DIR "/../shared/cim-schema-sample/";
    const std::string path = folder + "schema.xml";
    std::ifstream file(path);
    if (!file) {
        GTEST_SKIP() << path << " is not present";
    }
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ScopedRecordingLogger logger;
    const Names names = ReadList(text);
    EXPECT_TRUE(logger->Lines().empty());
    // Stops the test on a wrong count, as front() on an empty vector is undefined.
    ASSERT_EQ(names.size(), 38u);
    EXPECT_EQ(names.front(), "CIM_ManagedElement.xml");
    for (const std::string& name : names) {
        EXPECT_TRUE(std::ifstream(folder + name).good()) << name;
    }
}

} // namespace
