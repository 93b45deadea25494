#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unionhost/mof/MofTestSupport.h"
#include "unionhost/mof/TMofDocument.h"

namespace NQOVKSV20 {
namespace {

using test::MofRun;

const TMofDocument& Document(const MofRun& run, const std::string& name)
{
    for (const auto& file : run.fFiles) {
        if (file.fName == name) {
            return file.fDocument;
        }
    }
    throw std::runtime_error("no " + name);
}

// The file whose own bytes hold the piece: the first one with a piece around it.
std::string Owner(const MofRun& run, std::string_view piece)
{
    const std::less<const char*> before;
    for (const auto& file : run.fFiles) {
        for (const std::string_view candidate : file.fDocument.GetPieces()) {
            if (!before(piece.data(), candidate.data()) &&
                !before(candidate.data() + candidate.size(), piece.data() + piece.size())) {
                return file.fName;
            }
        }
    }
    return "nowhere";
}

const char* const kChain = R"(
class T_G { [Description("g")] string G1; uint32 MG(); };
class T_P : T_G { [Override("G1"), Description("p's")] string G1; string P1; string P2; uint32 MP(); };
class T_C : T_P { string C1; uint32 MC([In] uint8 Level); };
class T_D : T_C { };
class T_E : T_D { string E1; };
)";

// A subclass's inherited elements are the bytes of the documents that first
// showed them, several earlier ones; elements that lie one after another
// there are one piece.
TEST(TMofDocumentTest, InheritedElementsArePiecesOfTheDocumentsThatFirstShowedThem)
{
    const MofRun run = MofRun::WithQualifiers(kChain);
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const TMofDocument& document = Document(run, "T_E.xml");
    std::vector<std::string> owners;
    for (const std::string_view piece : document.GetPieces()) {
        owners.push_back(Owner(run, piece));
    }
    // Own start and E1; C1 first shown propagated by T_D; G1, P1 and P2 by
    // T_C, where they lie together; MC by T_D, MP by T_C, MG by T_P; own end.
    EXPECT_EQ(owners,
              (std::vector<std::string>{"T_E.xml", "T_D.xml", "T_C.xml", "T_D.xml", "T_C.xml", "T_P.xml", "T_E.xml"}));
    EXPECT_EQ(document.ToString().size(), document.GetSize());
    EXPECT_NE(document.ToString().find("<PROPERTY NAME=\"P2\" TYPE=\"string\" CLASSORIGIN=\"T_P\" "
                                       "PROPAGATED=\"true\"></PROPERTY>\n<METHOD NAME=\"MC\""),
              std::string::npos)
        << document.ToString();
}

// A file kept after the compiler and every other file are gone still reads whole.
TEST(TMofDocumentTest, ADocumentOutlivesItsCompilerAndTheOthers)
{
    std::optional<TMofDocument> kept;
    std::string text;
    {
        const MofRun run = MofRun::WithQualifiers(kChain);
        ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
        kept = Document(run, "T_E.xml");
        text = kept->ToString();
        ASSERT_GT(kept->GetPieces().size(), 1u);
    }
    EXPECT_EQ(kept->ToString(), text);
    EXPECT_NE(text.find("CLASSORIGIN=\"T_G\""), std::string::npos);
}

// A member's first propagated copy is its own element with PROPAGATED in
// each start tag, less the qualifiers that stay in the class: the first, the
// last or all of them (Restricted by the declaration or by the use); one
// that is PROPAGATED already (an override's inherited ValueMap) stays as it
// is; a method's parameters are unchanged. Later copies are the same bytes,
// and all of them read whole after the compiler is gone.
TEST(TMofDocumentTest, AFirstPropagatedCopyIsTheOwnElementMarkedPropagated)
{
    const char* const mof = R"(
class T_R {
    [Key, Description("r's <id>"), MaxLen(8)] string Id = "a&b";
    [Description("kept here") : Restricted, MaxLen(4), ValueMap{"1", "2"}] uint16 Size[] = {1, 2};
    [Description("only here") : Restricted] string Alone;
    [MaxLen(3), Description("last") : Restricted] string Last = "z";
    [Description("does")] uint32 Do([In, Description("first")] string A, [Out, MaxLen(2)] uint8 B[]);
};
class T_S : T_R { [Override("Size"), MaxLen(5)] uint16 Size[]; };
class T_T : T_S { };
class T_U : T_T { };
)";
    const std::string id = "<PROPERTY NAME=\"Id\" TYPE=\"string\" CLASSORIGIN=\"T_R\" PROPAGATED=\"true\">"
                           "<QUALIFIER NAME=\"Key\" TYPE=\"boolean\" PROPAGATED=\"true\" OVERRIDABLE=\"false\">"
                           "<VALUE>true</VALUE></QUALIFIER><QUALIFIER NAME=\"Description\" TYPE=\"string\" "
                           "PROPAGATED=\"true\" TRANSLATABLE=\"true\"><VALUE>r&apos;s &lt;id&gt;</VALUE></QUALIFIER>"
                           "<QUALIFIER NAME=\"MaxLen\" TYPE=\"uint32\" PROPAGATED=\"true\"><VALUE>8</VALUE>"
                           "</QUALIFIER><VALUE>a&amp;b</VALUE></PROPERTY>\n";
    const std::string alone = "<PROPERTY NAME=\"Alone\" TYPE=\"string\" CLASSORIGIN=\"T_R\" PROPAGATED=\"true\">"
                              "</PROPERTY>\n";
    const std::string last = "<PROPERTY NAME=\"Last\" TYPE=\"string\" CLASSORIGIN=\"T_R\" PROPAGATED=\"true\">"
                             "<QUALIFIER NAME=\"MaxLen\" TYPE=\"uint32\" PROPAGATED=\"true\"><VALUE>3</VALUE>"
                             "</QUALIFIER><VALUE>z</VALUE></PROPERTY>\n";
    const std::string method =
        "<METHOD NAME=\"Do\" TYPE=\"uint32\" CLASSORIGIN=\"T_R\" PROPAGATED=\"true\"><QUALIFIER "
        "NAME=\"Description\" TYPE=\"string\" PROPAGATED=\"true\" TRANSLATABLE=\"true\"><VALUE>does</VALUE>"
        "</QUALIFIER><PARAMETER NAME=\"A\" TYPE=\"string\"><QUALIFIER NAME=\"In\" TYPE=\"boolean\" "
        "OVERRIDABLE=\"false\"><VALUE>true</VALUE></QUALIFIER><QUALIFIER NAME=\"Description\" TYPE=\"string\" "
        "TRANSLATABLE=\"true\"><VALUE>first</VALUE></QUALIFIER></PARAMETER><PARAMETER.ARRAY NAME=\"B\" "
        "TYPE=\"uint8\"><QUALIFIER NAME=\"Out\" TYPE=\"boolean\" OVERRIDABLE=\"false\"><VALUE>true</VALUE>"
        "</QUALIFIER><QUALIFIER NAME=\"MaxLen\" TYPE=\"uint32\"><VALUE>2</VALUE></QUALIFIER></PARAMETER.ARRAY>"
        "</METHOD>\n";
    const std::string size =
        "<PROPERTY.ARRAY NAME=\"Size\" TYPE=\"uint16\" CLASSORIGIN=\"T_S\" PROPAGATED=\"true\"><QUALIFIER "
        "NAME=\"MaxLen\" TYPE=\"uint32\" PROPAGATED=\"true\"><VALUE>5</VALUE></QUALIFIER><QUALIFIER "
        "NAME=\"ValueMap\" TYPE=\"string\" PROPAGATED=\"true\"><VALUE.ARRAY><VALUE>1</VALUE><VALUE>2</VALUE>"
        "</VALUE.ARRAY></QUALIFIER></PROPERTY.ARRAY>\n";
    std::map<std::string, TMofDocument> kept;
    {
        const MofRun run = MofRun::WithQualifiers(mof);
        ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
        for (const char* name : {"T_S.xml", "T_T.xml", "T_U.xml"}) {
            kept[name] = Document(run, name);
        }
    }
    const std::string s = kept["T_S.xml"].ToString();
    EXPECT_NE(s.find(id + alone + last + method), std::string::npos) << s;
    for (const char* name : {"T_T.xml", "T_U.xml"}) {
        const std::string text = kept[name].ToString();
        EXPECT_NE(text.find(size + id + alone + last + method), std::string::npos) << name << "\n" << text;
    }
}

// Texts are written into blocks of 1 MB: documents begun in one block and
// finished in the next, elements taken from an earlier block, first copies
// made from an own element in an earlier block, and an element longer than
// a block, first written, copied and then taken, come out whole.
TEST(TMofDocumentTest, PiecesStayWholeAcrossTheBlocksOfTheStore)
{
    const auto description = [](int k, std::size_t size) {
        std::string text = "d" + std::to_string(k) + "-";
        text.resize(size, static_cast<char>('a' + k % 26));
        return text;
    };
    const int kTriples = 40;
    const std::size_t kLong = 1536 * 1024;
    std::string mof = "class T_Long { [Description(\"" + description(999, kLong) + "\")] string L; };\n";
    mof += "class T_LongSub : T_Long { };\n";
    for (int k = 0; k < kTriples; ++k) {
        const std::string n = std::to_string(k);
        mof += "class T_A" + n + " { [Description(\"" + description(k, 20000) + "\")] string P; };\n";
        mof += "class T_B" + n + " : T_A" + n + " { [Description(\"" + description(k + 1000, 20000) +
               "\")] string Q; };\n";
        mof += "class T_C" + n + " : T_B" + n + " { };\n";
    }
    mof += "class T_LongSubSub : T_LongSub { };\n";
    const MofRun run = MofRun::WithQualifiers(mof);
    ASSERT_TRUE(run.fResolved) << testing::PrintToString(run.fMessages);
    const auto value = [&description](int k, std::size_t size) {
        return "<VALUE>" + description(k, size) + "</VALUE>";
    };
    const auto propagated = [&value](const std::string& name, const std::string& origin, int k, std::size_t size) {
        return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\" CLASSORIGIN=\"" + origin +
               "\" PROPAGATED=\"true\"><QUALIFIER NAME=\"Description\" TYPE=\"string\" PROPAGATED=\"true\" "
               "TRANSLATABLE=\"true\">" +
               value(k, size) + "</QUALIFIER></PROPERTY>\n";
    };
    // Documents follow one another in a block: one that does not start where
    // the one before ended started a new block.
    int newBlocks = 0;
    for (int k = 0; k < kTriples; ++k) {
        SCOPED_TRACE(k);
        const std::string n = std::to_string(k);
        for (const std::string prefix : {"T_A", "T_B", "T_C"}) {
            const std::string text = run.Text(prefix + n + ".xml");
            EXPECT_EQ(text.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.3\""), 0u);
            EXPECT_NE(text.find("<CLASS NAME=\"" + prefix + n + "\""), std::string::npos);
            EXPECT_EQ(text.rfind("</CIM>\n"), text.size() - 7);
            EXPECT_NE(text.find(value(k, 20000)), std::string::npos);
            if (prefix == "T_A") {
                continue;
            }
            EXPECT_NE(text.find(propagated("P", "T_A" + n, k, 20000)), std::string::npos);
            EXPECT_NE(text.find(value(k + 1000, 20000)), std::string::npos);
        }
        const std::string_view a = Document(run, "T_A" + n + ".xml").GetPieces().back();
        newBlocks += a.data() + a.size() != Document(run, "T_B" + n + ".xml").GetPieces().front().data() ? 1 : 0;
    }
    EXPECT_GT(newBlocks, 0) << "no subclass started a new block after its superclass";
    for (const char* name : {"T_LongSub.xml", "T_LongSubSub.xml"}) {
        SCOPED_TRACE(name);
        const TMofDocument& document = Document(run, name);
        std::string_view longest;
        for (const std::string_view piece : document.GetPieces()) {
            longest = piece.size() > longest.size() ? piece : longest;
        }
        EXPECT_GT(longest.size(), kLong);
        EXPECT_EQ(Owner(run, longest), "T_LongSub.xml");
        EXPECT_NE(document.ToString().find(propagated("L", "T_Long", 999, kLong)), std::string::npos);
    }
}

TEST(TMofDocumentTest, AStringIsOneDocumentOfOnePiece)
{
    const TMofDocument document(std::string(100, 'x'));
    ASSERT_EQ(document.GetPieces().size(), 1u);
    EXPECT_EQ(document.GetSize(), 100u);
    EXPECT_EQ(document.ToString(), std::string(100, 'x'));
    EXPECT_TRUE(TMofDocument(std::string()).GetPieces().empty());
    EXPECT_EQ(TMofDocument().ToString(), "");
}

} // namespace
} // namespace NQOVKSV20
