/*
 * Runs small documents held in memory through RecordingXmlParser and compares the recorded lines,
 * the result of Parse and the line number left behind with what is expected. The same documents
 * are fed in pieces of several sizes, with callbacks that throw, with hostile entities and with
 * failing allocations. Piece size and allocation failures are settings of TXmlParserTestHooks
 * outside any parser object, so scope classes set them and put them back even when a test leaves
 * early. Expected errors are built from expat's own message texts.
 */
#include <chrono>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <expat.h>
#include <gtest/gtest.h>

#include "host/xml/TXmlParserTestHooks.h"
#include "tests/xml/RecordingXmlParser.h"

namespace {

using Events = std::vector<std::string>;

// 0 is the default: the whole text in one piece.
const std::size_t kChunkSizes[] = {0, 1, 2, 7, 64};

// Sets the size of the pieces the parser feeds to expat and puts the old one back.
class ChunkSizeScope {
public:
    // SetChunkSize returns the size it replaces, so these scopes can be nested.
    explicit ChunkSizeScope(std::size_t size) : fOld(TXmlParserTestHooks::SetChunkSize(size)) {}
    ~ChunkSizeScope() { TXmlParserTestHooks::SetChunkSize(fOld); }

private:
    std::size_t fOld;
};

// Lets count allocations succeed before they fail. The destructor switches failing off with -1
// rather than restoring an earlier count, so these scopes must not be nested.
class AllocationFailureScope {
public:
    explicit AllocationFailureScope(long count) { TXmlParserTestHooks::FailAllocationsAfter(count); }
    ~AllocationFailureScope() { TXmlParserTestHooks::FailAllocationsAfter(-1); }
};

// Takes the wording from the linked expat, so a changed message text does not break the tests. The
// form matches the line FatalError records.
std::string Error(XML_Error code, int line)
{
    return std::string("error ") + XML_ErrorString(code) + " @" + std::to_string(line);
}

// The two report flags go to the recorder's constructor; result is what Parse returns, and events
// is the complete list, the error line included.
struct ParseCase {
    const char* description;
    std::string text;
    bool reportInstructions;
    bool reportText;
    bool result;
    Events events;
};

std::vector<ParseCase> ParseCases()
{
    return {
        {"elements in order, attributes sorted by name, an empty-element tag gives start and end",
         "<r z=\"1\" a=\"2\" m=\"3\">\n  <e/>\n</r>",
         false,
         false,
         true,
         {"start r [a=2 m=3 z=1] @1", "start e [] @2", "end e @2", "end r @3"}},
        {"character data with entities and CDATA, reported by default",
         "<r>a&amp;b<![CDATA[<c>]]>\nd&#65;</r>",
         false,
         true,
         true,
         {"start r [] @1", "text 'a&b<c>\ndA' @1", "end r @2"}},
        {"character data not reported when the handler declines it",
         "<r>a&amp;b\n</r>",
         false,
         false,
         true,
         {"start r [] @1", "end r @2"}},
        {"processing instructions reported when asked, the XML declaration is none",
         "<?xml version=\"1.0\"?>\n<?app do it?>\n<r/>",
         true,
         false,
         true,
         {"pi app 'do it' @2", "start r [] @3", "end r @3"}},
        {"processing instructions not reported by default",
         "<?app do it?>\n<r/>",
         false,
         false,
         true,
         {"start r [] @2", "end r @2"}},
        {"notation declarations with absent identifiers as empty strings",
         "<!DOCTYPE r [\n<!NOTATION gif SYSTEM \"image/gif\">\n<!NOTATION png PUBLIC \"-//png\">\n]>\n<r/>",
         false,
         false,
         true,
         {"notation gif 'image/gif' '' @2", "notation png '' '-//png' @3", "start r [] @5", "end r @5"}},
        {"UTF-8 names and values passed through as bytes",
         "<\xc3\xa9l\xc3\xa8ve nom=\"\xc3\xbc\"/>",
         false,
         false,
         true,
         {"start \xc3\xa9l\xc3\xa8ve [nom=\xc3\xbc] @1", "end \xc3\xa9l\xc3\xa8ve @1"}},
        {"mismatched tag: reported at its line, nothing after it",
         "<r>\n<a>\n</b>\n<c/>\n</r>",
         false,
         false,
         false,
         {"start r [] @1", "start a [] @2", Error(XML_ERROR_TAG_MISMATCH, 3)}},
        {"empty text", "", false, false, false, {Error(XML_ERROR_NO_ELEMENTS, 1)}},
        {"text ends inside an element",
         "<r>\n<a>\n",
         false,
         false,
         false,
         {"start r [] @1", "start a [] @2", Error(XML_ERROR_NO_ELEMENTS, 3)}},
        {"a second document element",
         "<r/>\n<s/>",
         false,
         false,
         false,
         {"start r [] @1", "end r @1", Error(XML_ERROR_JUNK_AFTER_DOC_ELEMENT, 2)}},
        {"undefined entity",
         "<r>\nx&nope;</r>",
         false,
         true,
         false,
         {"start r [] @1", "text '\nx' @1", Error(XML_ERROR_UNDEFINED_ENTITY, 2)}},
        {"unquoted attribute value",
         "<r>\n\n<a b=1/></r>",
         false,
         false,
         false,
         {"start r [] @1", Error(XML_ERROR_INVALID_TOKEN, 3)}},
        {"duplicate attribute", "<r a=\"1\" a=\"2\"/>", false, false, false, {Error(XML_ERROR_DUPLICATE_ATTRIBUTE, 1)}},
        {"unknown encoding",
         "<?xml version=\"1.0\" encoding=\"x-none\"?><r/>",
         false,
         false,
         false,
         {Error(XML_ERROR_UNKNOWN_ENCODING, 1)}},
    };
}

TEST(TXmlParserTest, ReportsCallbacksInOrderAtEveryChunkSize)
{
    for (const ParseCase& c : ParseCases()) {
        // The events must not depend on where the text is cut. At size 1 every tag, entity and
        // multi-byte character is split.
        for (std::size_t chunkSize : kChunkSizes) {
            SCOPED_TRACE(std::string(c.description) + ", chunk size " + std::to_string(chunkSize));
            ChunkSizeScope chunks(chunkSize);
            RecordingXmlParser parser(c.reportInstructions, c.reportText);
            std::string text = c.text;
            EXPECT_EQ(parser.Parse(&text[0]), c.result);
            EXPECT_EQ(parser.fEvents, c.events);
            // The line number is valid only during a parse and goes back to 0 after it, on success
            // and on error.
            EXPECT_EQ(parser.GetCurLine(), 0u);
        }
    }
}

TEST(TXmlParserTest, NullTextIsAnEmptyDocument)
{
    RecordingXmlParser parser;
    EXPECT_FALSE(parser.Parse(nullptr));
    EXPECT_EQ(parser.fEvents, Events{Error(XML_ERROR_NO_ELEMENTS, 1)});
}

// The first text leaves an element open. The second must parse with the same object as if nothing
// had happened, its lines counted from 1 again.
TEST(TXmlParserTest, ParsesAgainAfterAnError)
{
    RecordingXmlParser parser;
    std::string bad = "<r>";
    std::string good = "<s/>";
    EXPECT_FALSE(parser.Parse(&bad[0]));
    parser.fEvents.clear();
    EXPECT_TRUE(parser.Parse(&good[0]));
    EXPECT_EQ(parser.fEvents, (Events{"start s [] @1", "end s @1"}));
}

// Deliberately not derived from std::exception, to show that Parse lets an exception of any type
// through.
struct TestError {
    int fValue;
};

// event is the beginning of the event to throw at. before holds the events recorded until then;
// the throwing one is missing, because the recorder calls its hook before it stores the line.
struct ThrowCase {
    const char* description;
    const char* event;
    Events before;
};

TEST(TXmlParserTest, ExceptionFromACallbackStopsTheParseAndLeavesParse)
{
    const std::string text = "<!DOCTYPE r [<!NOTATION n SYSTEM \"s\">]>\n<r>\n<?app x?><e/>text\n<f/>\n</r>";
    // Indices matter, as the cases take the first n entries: "end f" is entry 8, so its case
    // expects entries 0 to 7.
    const Events all = {
        "notation n 's' '' @1", "start r [] @2", "text '\n' @2", "pi app 'x' @3", "start e [] @3", "end e @3",
        "text 'text\n' @3",     "start f [] @4", "end f @4",     "text '\n' @4",  "end r @5"};
    const ThrowCase cases[] = {
        {"from the start tag of an empty element: its end tag is not reported", "start e []",
         Events(all.begin(), all.begin() + 4)},
        {"from an end tag", "end f", Events(all.begin(), all.begin() + 8)},
        {"from character data", "text 't", Events(all.begin(), all.begin() + 6)},
        {"from a processing instruction", "pi app 'x'", Events(all.begin(), all.begin() + 3)},
        {"from a notation declaration", "notation n", {}},
        {"from no callback", "none", all},
    };
    for (const ThrowCase& c : cases) {
        for (std::size_t chunkSize : {0, 1}) {
            SCOPED_TRACE(std::string(c.description) + ", chunk size " + std::to_string(chunkSize));
            ChunkSizeScope chunks(chunkSize);
            RecordingXmlParser parser(true, true);
            const std::string prefix = c.event;
            parser.fOnEvent = [prefix](const std::string& event) {
                // rfind with position 0 looks only at the beginning, so this is a test for the
                // prefix.
                if (event.rfind(prefix, 0) == 0) {
                    throw TestError{42};
                }
            };
            std::string copy = text;
            bool thrown = false;
            try {
                // Checked only when no callback throws, which is the last case.
                EXPECT_TRUE(parser.Parse(&copy[0]));
            } catch (const TestError& error) {
                EXPECT_EQ(error.fValue, 42);
                thrown = true;
            }
            // Only the case that never throws expects the whole list, so its size tells whether an
            // exception was due.
            EXPECT_EQ(thrown, c.before.size() != all.size());
            EXPECT_EQ(parser.fEvents, c.before);
            EXPECT_EQ(parser.GetCurLine(), 0u);

            // An exception must leave the parser usable, so the same object parses a second text
            // without the hook.
            parser.fOnEvent = nullptr;
            parser.fEvents.clear();
            std::string again = "<r/>";
            EXPECT_TRUE(parser.Parse(&again[0]));
            EXPECT_EQ(parser.fEvents, (Events{"start r [] @1", "end r @1"}));
        }
    }
}

TEST(TXmlParserTest, StandardExceptionKeepsItsTypeAndText)
{
    RecordingXmlParser parser;
    // Caught below by its exact type: an exception copied as its base class or turned into another
    // one would not match.
    parser.fOnEvent = [](const std::string&) { throw std::out_of_range("from the handler"); };
    std::string text = "<r/>";
    try {
        parser.Parse(&text[0]);
        FAIL() << "Parse returned";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "from the handler");
    }
}

// The levels include e0, and each level multiplies the text by fanOut. NestedEntities(3, 2, "ab")
// makes e1 two e0 and e2 two e1, so r expands to four times "ab", 8 characters.
std::string NestedEntities(int levels, int fanOut, const std::string& seed)
{
    std::string text = "<!DOCTYPE r [\n<!ENTITY e0 \"" + seed + "\">\n";
    for (int level = 1; level < levels; ++level) {
        text += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < fanOut; ++i) {
            text += "&e" + std::to_string(level - 1) + ";";
        }
        text += "\">\n";
    }
    return text + "]>\n<r>&e" + std::to_string(levels - 1) + ";</r>";
}

TEST(TXmlParserTest, RefusesEntityExpansionAttacks)
{
    struct AttackCase {
        const char* description;
        std::string text;
    };
    // 20000 references to 100000 characters come to two thousand million, from a text of about 200
    // KB and without any nesting.
    std::string quadratic = "<!DOCTYPE r [<!ENTITY big \"" + std::string(100000, 'x') + "\">]>\n<r>";
    for (int i = 0; i < 20000; ++i) {
        quadratic += "&big;";
    }
    quadratic += "</r>";
    const AttackCase cases[] = {
        {"nested entities, ten levels of ten (billion laughs)", NestedEntities(10, 10, "lol")},
        {"one large entity referenced many times", quadratic},
    };
    for (const AttackCase& c : cases) {
        SCOPED_TRACE(c.description);
        RecordingXmlParser parser(false, true);
        std::size_t textBytes = 0;
        // The hook runs before a piece is joined on, so this is the length of the text event
        // without the latest piece. It is noted here because the error line is the last event once
        // Parse returns.
        parser.fOnEvent = [&parser, &textBytes](const std::string& event) {
            if (event.rfind("text", 0) == 0 && !parser.fEvents.empty()) {
                textBytes = parser.fEvents.back().size();
            }
        };
        std::string text = c.text;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(parser.Parse(&text[0]));
        // An assertion, because back() below needs at least one event.
        ASSERT_FALSE(parser.fEvents.empty());
        const std::string& last = parser.fEvents.back();
        // Only the beginning is compared, as the line number at the end is of no interest here.
        EXPECT_EQ(last.rfind(std::string("error ") + XML_ErrorString(XML_ERROR_AMPLIFICATION_LIMIT_BREACH), 0), 0u)
            << last.substr(0, 200);
        // Expat stops after some megabytes of expansion, not a gigabyte.
        EXPECT_LT(textBytes, std::size_t(64) << 20);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}

TEST(TXmlParserTest, NeverLoadsExternalEntities)
{
    const std::string path = testing::TempDir() + "/xml_external_entity.xml";
    {
        std::ofstream file(path);
        file << "<leak>SECRET</leak>";
    }
    const std::string uri = "file://" + path;
    // An external entity by path and by URI, a parameter entity, and an external DTD subset.
    const std::string cases[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + path + "\">]>\n<r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + uri + "\">]>\n<r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + path + "\">%p;]>\n<r/>",
        "<!DOCTYPE r SYSTEM \"" + path + "\">\n<r/>",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        RecordingXmlParser parser(true, true);
        std::string copy = text;
        // The reference is skipped, not treated as an error, so the parse succeeds.
        EXPECT_TRUE(parser.Parse(&copy[0]));
        EXPECT_EQ(parser.fEvents.front(), "start r [] @2");
        for (const std::string& event : parser.fEvents) {
            EXPECT_EQ(event.find("SECRET"), std::string::npos) << event;
            EXPECT_EQ(event.find("leak"), std::string::npos) << event;
        }
    }
    std::remove(path.c_str());
}

TEST(TXmlParserTest, SurvivesEveryFailingAllocation)
{
    // Declaration, entity, attributes, long text and a long name are there to make the parser
    // allocate in many places.
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"entity text\">]>\n<r a=\"1\" b=\"2\">" +
        std::string(5000, 'x') + "&e;<" + std::string(300, 'n') + "/></r>";
    RecordingXmlParser reference(false, true);
    std::string copy = text;
    ASSERT_TRUE(reference.Parse(&copy[0]));

    long failures = 0;
    // Each round allows one more allocation, so the failure moves through creation and parse until
    // a round needs no more than it is allowed.
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
        RecordingXmlParser parser(false, true);
        bool result = false;
        {
            AllocationFailureScope failure(allowed);
            copy = text;
            try {
                result = parser.Parse(&copy[0]);
            } catch (const std::bad_alloc&) {
                // bad_alloc may leave Parse only while nothing has been reported; a later failure
                // must arrive as an error event.
                EXPECT_TRUE(parser.fEvents.empty());
                ++failures;
                continue;
            }
        }
        if (result) {
            // A parse that succeeds must be complete: the same events as without any limit.
            EXPECT_EQ(parser.fEvents, reference.fEvents);
            break;
        }
        ASSERT_FALSE(parser.fEvents.empty());
        EXPECT_EQ(parser.fEvents.back().rfind(std::string("error ") + XML_ErrorString(XML_ERROR_NO_MEMORY), 0), 0u)
            << parser.fEvents.back();
        ++failures;
        // The loop has no other end if Parse never succeeds.
        ASSERT_LT(allowed, 10000) << "allocations never stop failing";
    }
    // Creation and the parse itself both allocate, so several runs must have failed.
    EXPECT_GT(failures, 3);
}

} // namespace
