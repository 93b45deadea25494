// Declarations a schema repeats in every subclass (PROPAGATED copies): the
// repository holds what the file says, shares with the origin what is alike,
// and keeps both right when either changes or goes.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <gtest/gtest.h>

#include "host/ICIMMethodDecl.h"
#include "host/ICIMPropertyDecl.h"
#include "host/ICIMQualifier.h"
#include "host/TKSVException.h"
#include "host/memory/TMemoryMethodDecl.h"
#include "host/memory/TMemoryPropertyDecl.h"
#include "host/memory/TMemoryQualifier.h"
#include "host/memory/TSourceFingerprint.h"
#include "tests/loader/LoaderFixture.h"

namespace NQOVKSV20 {
namespace test {
namespace {

const std::string kDescription =
    "<QUALIFIER NAME=\"Description\" TYPE=\"string\" TRANSLATABLE=\"true\"><VALUE>The state.</VALUE></QUALIFIER>";
const std::string kValueMap =
    "<QUALIFIER NAME=\"ValueMap\" TYPE=\"string\"><VALUE.ARRAY><VALUE>0</VALUE><VALUE>1</VALUE></VALUE.ARRAY>"
    "</QUALIFIER>";
const std::string kMaxLen = "<QUALIFIER NAME=\"MaxLen\" TYPE=\"uint32\"><VALUE>64</VALUE></QUALIFIER>";
const std::string kIn = "<QUALIFIER NAME=\"In\" TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER>";

// The members of EX_Base, as EX_Base declares them or as a subclass repeats them.
std::string Members(bool propagated)
{
    const std::string origin =
        std::string(" CLASSORIGIN=\"EX_Base\" PROPAGATED=\"") + (propagated ? "true" : "false") + "\"";
    return "<PROPERTY NAME=\"State\" TYPE=\"uint16\"" + origin + ">" + kDescription + kValueMap + kMaxLen +
           "<VALUE>1</VALUE></PROPERTY><METHOD NAME=\"Stop\" TYPE=\"uint32\"" + origin +
           "><QUALIFIER NAME=\"Description\" TYPE=\"string\"><VALUE>Stops it.</VALUE></QUALIFIER>"
           "<PARAMETER NAME=\"Delay\" TYPE=\"uint32\">" +
           kIn + "<QUALIFIER NAME=\"Description\" TYPE=\"string\"><VALUE>Seconds.</VALUE></QUALIFIER></PARAMETER>" +
           "</METHOD>";
}

std::string ClassText(const std::string& name, const std::string& superClass, const std::string& members)
{
    return ClassDocument("<VALUE.OBJECT><CLASS NAME=\"" + name + "\"" +
                         (superClass.empty() ? "" : " SUPERCLASS=\"" + superClass + "\"") + ">" + members +
                         "</CLASS></VALUE.OBJECT>");
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    if (!from.empty()) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    return text;
}

// What an element holds, as text: each qualifier in order, and a property's default.
std::vector<std::string> Describe(const ICIMNamedElement& element)
{
    std::vector<std::string> lines;
    element.EnumerateQualifiers(
        [&lines](boost::shared_ptr<ICIMQualifier> qualifier) {
            std::string line = qualifier->GetName() + " " + qualifier->GetValue().GetType().GetName() + " =";
            for (const std::string_view element : qualifier->GetValue().GetElements()) {
                line += " [" + std::string(element) + "]";
            }
            line += " flavor " + std::to_string(qualifier->GetFlavor());
            lines.push_back(line + (qualifier->IsPropagated() ? " propagated" : ""));
            return true;
        },
        TContextMap());
    if (const ICIMPropertyDecl* decl = dynamic_cast<const ICIMPropertyDecl*>(&element)) {
        for (const std::string_view value : decl->GetDefaultValue().GetElements()) {
            lines.push_back("default " + std::string(value));
        }
        lines.push_back("origin " + decl->GetClassOrigin());
    }
    return lines;
}

// The three repeated features of a class: the property, the method and its parameter.
struct TFeatures {
    boost::shared_ptr<TMemoryPropertyDecl> fProperty;
    boost::shared_ptr<TMemoryMethodDecl> fMethod;
    boost::shared_ptr<TMemoryPropertyDecl> fParameter;
};

TFeatures FeaturesOf(ICIMClass& cimClass)
{
    TFeatures features;
    features.fProperty =
        boost::dynamic_pointer_cast<TMemoryPropertyDecl>(cimClass.GetPropertyDecl("State", TContextMap()));
    features.fMethod = boost::dynamic_pointer_cast<TMemoryMethodDecl>(cimClass.GetMethodDecl("Stop", TContextMap()));
    if (features.fMethod) {
        features.fParameter =
            boost::dynamic_pointer_cast<TMemoryPropertyDecl>(features.fMethod->GetParameter("Delay", TContextMap()));
    }
    EXPECT_TRUE(features.fProperty && features.fMethod && features.fParameter);
    return features;
}

class InheritedDeclarationTest : public LoaderFixture {
protected:
    void LoadBase() { LoadText(ClassText("EX_Base", "", Members(false)), "EX_Base.xml"); }
    void LoadSub(const std::string& members) { LoadText(ClassText("EX_Sub", "EX_Base", members), "EX_Sub.xml"); }

    TFeatures Base() { return FeaturesOf(*Class("EX_Base")); }
    TFeatures Sub() { return FeaturesOf(*Class("EX_Sub")); }
};

// Each way a repeated feature can differ from its origin: the copy holds
// exactly what the file says (as the same text read without any origin
// does), shares its origin's qualifiers only when alike, and the origin
// stays as it was.
TEST_F(InheritedDeclarationTest, ARepeatedFeatureHoldsWhatTheFileSaysAndSharesOnlyWhatIsAlike)
{
    enum EFeature { kNone, kProperty, kMethod, kParameter };
    struct TCase {
        const char* fName;
        std::string fFrom;
        std::string fTo;
        EFeature fChanged;
    };
    const TCase cases[] = {
        {"alike", "", "", kNone},
        {"other text", "The state.", "The state, again.", kProperty},
        {"other flavor", " TRANSLATABLE=\"true\"><VALUE>The", "><VALUE>The", kProperty},
        {"other array element", "<VALUE>1</VALUE></VALUE.ARRAY>", "<VALUE>2</VALUE></VALUE.ARRAY>", kProperty},
        {"one qualifier fewer", kMaxLen, "", kProperty},
        {"one qualifier more", kMaxLen,
         kMaxLen + "<QUALIFIER NAME=\"Units\" TYPE=\"string\"><VALUE>s</VALUE></QUALIFIER>", kProperty},
        {"another order", kDescription + kValueMap, kValueMap + kDescription, kProperty},
        {"marked propagated", "NAME=\"MaxLen\" TYPE=\"uint32\"", "NAME=\"MaxLen\" TYPE=\"uint32\" PROPAGATED=\"true\"",
         kProperty},
        {"another type", "NAME=\"MaxLen\" TYPE=\"uint32\"", "NAME=\"MaxLen\" TYPE=\"uint64\"", kProperty},
        {"method text", "Stops it.", "Stops it now.", kMethod},
        {"parameter qualifier left out", kIn, "", kParameter},
        {"parameter text", "Seconds.", "Milliseconds.", kParameter},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        fNamespace = TMemoryNamespace::Create(fProvider);
        LoadBase();
        const TFeatures base = Base();
        const std::vector<std::string> baseProperty = Describe(*base.fProperty);
        const std::vector<std::string> baseMethod = Describe(*base.fMethod);
        const std::vector<std::string> baseParameter = Describe(*base.fParameter);
        const std::string members = Replaced(Members(true), c.fFrom, c.fTo);
        LoadSub(members);

        // The oracle: the same members read into a class with no superclass.
        const boost::shared_ptr<TMemoryNamespace> alone = TMemoryNamespace::Create(fProvider);
        TNamespacePopulator::PopulateFromXMLText(alone, ClassText("EX_Alone", "", members), "EX_Alone.xml");
        const TFeatures expected = FeaturesOf(*alone->GetClass("EX_Alone", TContextMap()));
        const TFeatures sub = Sub();
        EXPECT_EQ(Describe(*sub.fProperty), Describe(*expected.fProperty));
        EXPECT_EQ(Describe(*sub.fMethod), Describe(*expected.fMethod));
        EXPECT_EQ(Describe(*sub.fParameter), Describe(*expected.fParameter));

        EXPECT_EQ(sub.fProperty->SharesQualifiersWith(*base.fProperty), c.fChanged != kProperty);
        EXPECT_EQ(sub.fMethod->SharesQualifiersWith(*base.fMethod), c.fChanged != kMethod);
        EXPECT_EQ(sub.fParameter->SharesQualifiersWith(*base.fParameter), c.fChanged != kParameter);
        EXPECT_EQ(Describe(*base.fProperty), baseProperty);
        EXPECT_EQ(Describe(*base.fMethod), baseMethod);
        EXPECT_EQ(Describe(*base.fParameter), baseParameter);
    }
}

// A subclass that repeats its superclass's properties at other places (in
// another order, one of its own between them) still finds and shares
// each one's origin: the place is only where the origin is looked for first.
TEST_F(InheritedDeclarationTest, RepeatedPropertiesAtOtherPlacesShareWithTheirOrigins)
{
    const auto property = [](const std::string& name, const std::string& text, bool propagated) {
        return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\" CLASSORIGIN=\"EX_Base\" PROPAGATED=\"" +
               (propagated ? "true" : "false") + "\"><QUALIFIER NAME=\"Description\" TYPE=\"string\"><VALUE>" + text +
               "</VALUE></QUALIFIER></PROPERTY>";
    };
    LoadText(ClassText("EX_Base", "", property("First", "One.", false) + property("Second", "Two.", false)),
             "EX_Base.xml");
    const std::string own = "<PROPERTY NAME=\"Own\" TYPE=\"string\"/>";
    LoadSub(property("Second", "Two.", true) + own + property("First", "One.", true));
    for (const char* name : {"First", "Second"}) {
        SCOPED_TRACE(name);
        const auto origin =
            boost::dynamic_pointer_cast<TMemoryPropertyDecl>(Class("EX_Base")->GetPropertyDecl(name, TContextMap()));
        const auto copy =
            boost::dynamic_pointer_cast<TMemoryPropertyDecl>(Class("EX_Sub")->GetPropertyDecl(name, TContextMap()));
        ASSERT_TRUE(origin && copy);
        EXPECT_NE(origin, copy);
        EXPECT_TRUE(copy->SharesQualifiersWith(*origin));
        EXPECT_EQ(Describe(*copy), Describe(*origin));
    }
}

// A copy changed through its own interface gets its own list; so does an
// origin changed through its own: the other holder reads what it read before.
// A qualifier both hold refuses a change in place.
TEST_F(InheritedDeclarationTest, AChangeThroughOneHolderLeavesTheOtherAsItWas)
{
    LoadBase();
    LoadSub(Members(true));
    const TFeatures base = Base();
    const TFeatures sub = Sub();
    const std::vector<std::string> before = Describe(*base.fProperty);
    ASSERT_TRUE(sub.fProperty->SharesQualifiersWith(*base.fProperty));

    const boost::shared_ptr<ICIMQualifier> shared = sub.fProperty->GetQualifier("MaxLen", TContextMap());
    try {
        shared->SetPropagated(true);
        ADD_FAILURE() << "a shared qualifier changed in place";
    } catch (const TKSVException& fault) {
        EXPECT_EQ(fault.GetCode(), TKSVStatusCode::kNotSupported);
    }
    shared->SetPropagated(false);
    EXPECT_FALSE(base.fProperty->GetQualifier("MaxLen", TContextMap())->IsPropagated());

    sub.fProperty->AddQualifier(boost::make_shared<TMemoryQualifier>("Description", TCIMValue("The state of the sub.")),
                                TContextMap());
    EXPECT_FALSE(sub.fProperty->SharesQualifiersWith(*base.fProperty));
    EXPECT_EQ(sub.fProperty->GetQualifier("Description", TContextMap())->GetValue().ToString(),
              "The state of the sub.");
    EXPECT_EQ(Describe(*base.fProperty), before);

    const std::vector<std::string> subParameter = Describe(*sub.fParameter);
    ASSERT_TRUE(sub.fParameter->SharesQualifiersWith(*base.fParameter));
    base.fParameter->AddQualifier(boost::make_shared<TMemoryQualifier>("Out", TCIMValue(true)), TContextMap());
    EXPECT_EQ(Describe(*sub.fParameter), subParameter);
    EXPECT_NE(Describe(*base.fParameter), subParameter);
}

// The sub's file loaded again with a changed copy: the class takes it over
// (the change reaches the sub only); loaded again unchanged, it shares again.
TEST_F(InheritedDeclarationTest, ALaterChangeOfTheSubclassGivesTheCopyItsOwnAndTheOriginStays)
{
    LoadBase();
    LoadSub(Members(true));
    const std::vector<std::string> before = Describe(*Base().fProperty);

    LoadSub(Replaced(Members(true), "The state.", "The state, as the sub sees it."));
    EXPECT_EQ(Sub().fProperty->GetQualifier("Description", TContextMap())->GetValue().ToString(),
              "The state, as the sub sees it.");
    EXPECT_FALSE(Sub().fProperty->SharesQualifiersWith(*Base().fProperty));
    EXPECT_EQ(Describe(*Base().fProperty), before);

    LoadSub(Members(true));
    EXPECT_TRUE(Sub().fProperty->SharesQualifiersWith(*Base().fProperty));
}

// What a copy shares stays readable after the origin changes and after the
// whole repository has gone, as long as the copy is held.
TEST_F(InheritedDeclarationTest, SharedQualifiersOutliveTheirOrigin)
{
    LoadBase();
    LoadSub(Members(true));
    const TFeatures sub = Sub();
    const std::vector<std::string> before = Describe(*sub.fProperty);
    const std::vector<std::string> parameterBefore = Describe(*sub.fParameter);

    LoadText(ClassText("EX_Base", "", Replaced(Members(false), kDescription + kValueMap + kMaxLen, kIn)),
             "EX_Base.xml");
    EXPECT_EQ(Describe(*Base().fProperty).size(), 3u); // In, the default, the origin
    EXPECT_EQ(Describe(*sub.fProperty), before);

    fNamespace.reset();
    EXPECT_EQ(Describe(*sub.fProperty), before);
    EXPECT_EQ(Describe(*sub.fParameter), parameterBefore);
}

// Three levels: EX_Mid repeats EX_Base's members, EX_Sub repeats EX_Mid's
// text byte for byte, which the loader then takes over from EX_Mid's
// declarations instead of reading it again.
class RepeatedTextTest : public InheritedDeclarationTest {
protected:
    static std::string Flag(bool propagated)
    {
        return std::string("<PROPERTY NAME=\"Flag\" TYPE=\"boolean\" CLASSORIGIN=\"EX_Base\" PROPAGATED=\"") +
               (propagated ? "true" : "false") + "\"/>";
    }
    void LoadChain(const std::string& repeated)
    {
        LoadText(ClassText("EX_Base", "", Members(false) + Flag(false)), "EX_Base.xml");
        LoadText(ClassText("EX_Mid", "EX_Base", repeated), "EX_Mid.xml");
    }
    void LoadSubOfMid(const std::string& repeated)
    {
        LoadText(ClassText("EX_Sub", "EX_Mid", repeated + "<PROPERTY NAME=\"Own\" TYPE=\"string\"/>"), "EX_Sub.xml");
    }
    TFeatures Mid() { return FeaturesOf(*Class("EX_Mid")); }
    // Adds a qualifier to EX_Mid's property and method and gives each back
    // the fingerprint it had before: a copy that holds it was taken over,
    // not read (the sub's file does not say so).
    void Mark(const TFeatures& mid)
    {
        const TSourceFingerprint property = mid.fProperty->GetSource();
        const TSourceFingerprint method = mid.fMethod->GetSource();
        ASSERT_TRUE(property.IsKnown() && method.IsKnown());
        mid.fProperty->AddQualifier(boost::make_shared<TMemoryQualifier>("Marked", TCIMValue(true)), TContextMap());
        mid.fMethod->AddQualifier(boost::make_shared<TMemoryQualifier>("Marked", TCIMValue(true)), TContextMap());
        mid.fProperty->SetSource(property);
        mid.fMethod->SetReadFrom(method);
    }
    static bool IsMarked(const ICIMNamedElement& element)
    {
        return static_cast<bool>(element.GetQualifier("Marked", TContextMap()));
    }
    static std::vector<std::string> Alone(const std::string& repeated, TFeatures& features)
    {
        static boost::shared_ptr<TMemoryNamespaceProvider> provider(new TMemoryNamespaceProvider("alone"));
        const boost::shared_ptr<TMemoryNamespace> alone = TMemoryNamespace::Create(provider);
        TNamespacePopulator::PopulateFromXMLText(alone, ClassText("EX_Alone", "", repeated), "EX_Alone.xml");
        features = FeaturesOf(*alone->GetClass("EX_Alone", TContextMap()));
        return Describe(*features.fProperty);
    }
};

TEST_F(RepeatedTextTest, TextRepeatedBelowItsFirstCopyIsTakenOverAndEachHolderKeepsItsOwn)
{
    const std::string repeated = Members(true) + Flag(true);
    LoadChain(repeated);
    const TFeatures mid = Mid();
    Mark(mid);
    LoadSubOfMid(repeated);
    const TFeatures sub = Sub();
    EXPECT_TRUE(IsMarked(*sub.fProperty));
    EXPECT_TRUE(IsMarked(*sub.fMethod));
    EXPECT_EQ(Describe(*sub.fProperty), Describe(*mid.fProperty));
    EXPECT_EQ(Describe(*sub.fMethod), Describe(*mid.fMethod));
    EXPECT_EQ(Describe(*sub.fParameter), Describe(*mid.fParameter));
    EXPECT_TRUE(sub.fProperty->SharesQualifiersWith(*mid.fProperty));
    EXPECT_TRUE(sub.fParameter->SharesQualifiersWith(*mid.fParameter));
    // What follows a repeated member, an empty one too, is read as usual.
    EXPECT_TRUE(Class("EX_Sub")->GetPropertyDecl("Flag", TContextMap()));
    EXPECT_TRUE(Class("EX_Sub")->GetPropertyDecl("Own", TContextMap()));

    ASSERT_NE(sub.fProperty, mid.fProperty);
    ASSERT_NE(sub.fParameter, mid.fParameter);
    const std::vector<std::string> midProperty = Describe(*mid.fProperty);
    const std::vector<std::string> midParameter = Describe(*mid.fParameter);
    sub.fProperty->AddQualifier(boost::make_shared<TMemoryQualifier>("Units", TCIMValue("s")), TContextMap());
    sub.fParameter->AddQualifier(boost::make_shared<TMemoryQualifier>("Out", TCIMValue(true)), TContextMap());
    EXPECT_EQ(Describe(*mid.fProperty), midProperty);
    EXPECT_EQ(Describe(*mid.fParameter), midParameter);
}

// After an edit the fingerprint cannot vouch for, the repeated text is read
// again and the copy holds what its file says.
TEST_F(RepeatedTextTest, AnEditBetweenTheFilesMakesTheTextReadAgain)
{
    struct TCase {
        const char* fName;
        std::function<void(TMemoryNamespace&, const TFeatures&)> fEdit;
        bool fPropertyTakenOver;
        bool fMethodTakenOver;
        std::string fMidText;
    };
    const std::string ownDescription = "The mid state.";
    const TCase cases[] = {
        {"none", [](TMemoryNamespace&, const TFeatures&) {}, true, true, ""},
        {"a qualifier declared",
         [](TMemoryNamespace& repository, const TFeatures&) {
             repository.AllocateQualifierDecl("Units", TCIMValue::Null(TCIMValue::TCIMType::kString, false),
                                              ICIMQualifierDecl::kScopeAny, ICIMQualifierDecl::kFlavorDefault,
                                              TContextMap());
         },
         false, false, ""},
        {"the property's default set",
         [](TMemoryNamespace&, const TFeatures& mid) {
             mid.fProperty->SetDefaultValue(mid.fProperty->GetDefaultValue());
         },
         false, true, ""},
        {"a qualifier added to the property",
         [](TMemoryNamespace&, const TFeatures& mid) {
             mid.fProperty->AddQualifier(boost::make_shared<TMemoryQualifier>("Units", TCIMValue("s")), TContextMap());
         },
         false, true, ""},
        {"a qualifier added to the parameter",
         [](TMemoryNamespace&, const TFeatures& mid) {
             mid.fParameter->AddQualifier(boost::make_shared<TMemoryQualifier>("Out", TCIMValue(true)), TContextMap());
         },
         true, false, ""},
        {"the method marked propagated again",
         [](TMemoryNamespace&, const TFeatures& mid) { mid.fMethod->SetPropagated(true); }, true, false, ""},
        {"a qualifier of its own changed in place",
         [](TMemoryNamespace&, const TFeatures& mid) {
             mid.fProperty->GetQualifier("Description", TContextMap())->SetPropagated(true);
         },
         false, false, ownDescription},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fName);
        fNamespace = TMemoryNamespace::Create(fProvider);
        const std::string repeated =
            c.fMidText.empty() ? Members(true) : Replaced(Members(true), "The state.", c.fMidText);
        LoadChain(repeated);
        const TFeatures mid = Mid();
        Mark(mid);
        c.fEdit(*fNamespace, mid);
        LoadSubOfMid(repeated);
        const TFeatures sub = Sub();
        TFeatures alone;
        const std::vector<std::string> aloneProperty = Alone(repeated, alone);
        if (c.fPropertyTakenOver) {
            EXPECT_TRUE(IsMarked(*sub.fProperty));
        } else {
            EXPECT_EQ(Describe(*sub.fProperty), aloneProperty);
        }
        if (c.fMethodTakenOver) {
            EXPECT_TRUE(IsMarked(*sub.fMethod));
        } else {
            EXPECT_EQ(Describe(*sub.fMethod), Describe(*alone.fMethod));
            EXPECT_EQ(Describe(*sub.fParameter), Describe(*alone.fParameter));
        }
    }
}

// The same bytes in a document of another encoding are other text.
TEST_F(RepeatedTextTest, TheSameBytesInAnotherEncodingAreReadAgain)
{
    const std::string repeated = Replaced(Members(true), "The state.", "The \xc3\xa9tat.");
    LoadChain(repeated);
    Mark(Mid());
    LoadText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + ClassText("EX_Sub", "EX_Mid", repeated),
             "EX_Sub.xml");
    const TFeatures sub = Sub();
    EXPECT_FALSE(IsMarked(*sub.fProperty));
    EXPECT_EQ(sub.fProperty->GetQualifier("Description", TContextMap())->GetValue().ToString(),
              "The \xc3\x83\xc2\xa9tat.");
    EXPECT_EQ(Mid().fProperty->GetQualifier("Description", TContextMap())->GetValue().ToString(), "The \xc3\xa9tat.");
}

// Only the content is compared: the start tag is the copy's own, and a
// copy of another type reads its content, whose default then means
// something else.
TEST_F(RepeatedTextTest, TheCopysStartTagIsItsOwnAndAnotherTypeReadsTheContent)
{
    const std::string repeated = Members(true);
    LoadChain(repeated);
    Mark(Mid());
    const std::string origin = "CLASSORIGIN=\"EX_Base\" PROPAGATED=\"true\"><QUALIFIER NAME=\"Description\"";
    LoadSubOfMid(
        Replaced(repeated, origin, "CLASSORIGIN=\"EX_Other\" PROPAGATED=\"true\"><QUALIFIER NAME=\"Description\""));
    EXPECT_TRUE(IsMarked(*Sub().fProperty));
    EXPECT_EQ(Sub().fProperty->GetClassOrigin(), "EX_Other");

    fNamespace = TMemoryNamespace::Create(fProvider);
    LoadChain(repeated);
    Mark(Mid());
    LoadSubOfMid(Replaced(repeated, "NAME=\"State\" TYPE=\"uint16\"", "NAME=\"State\" TYPE=\"uint32\""));
    EXPECT_FALSE(IsMarked(*Sub().fProperty));
    EXPECT_EQ(Sub().fProperty->GetDefaultValue().GetType(), TCIMValue::TCIMType::kUint32);
    EXPECT_TRUE(IsMarked(*Sub().fMethod));
}

// The content of a copy taken over is not parsed at all: what follows it
// is read as usual, and a fault after it names its own line, whatever
// the line ends inside the content jumped over.
TEST_F(RepeatedTextTest, AFaultAfterContentJumpedOverNamesItsLine)
{
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CRLF");
        fNamespace = TMemoryNamespace::Create(fProvider);
        std::string repeated = Members(true);
        for (std::size_t at = repeated.find("><"); at != std::string::npos; at = repeated.find("><", at + 2)) {
            repeated.insert(at + 1, end);
        }
        LoadChain(repeated + Flag(true));
        Mark(Mid());
        const std::string bad = "<PROPERTY NAME=\"Bad\"/>";
        const std::string text = ClassText("EX_Sub", "EX_Mid", repeated + end + Flag(true) + end + bad);
        std::string before = text.substr(0, text.find(bad));
        for (std::size_t at = before.find("\r\n"); at != std::string::npos; at = before.find("\r\n", at)) {
            before.erase(at, 1);
        }
        const std::size_t line =
            1 + std::count_if(before.begin(), before.end(), [](char c) { return c == '\n' || c == '\r'; });
        try {
            LoadText(text, "EX_Sub.xml");
            ADD_FAILURE() << "loaded";
        } catch (const TKSVException& fault) {
            EXPECT_EQ(fault.GetDetail().rfind("EX_Sub.xml, line " + std::to_string(line) + ": ", 0), 0u)
                << fault.GetDetail();
        }
        LoadSubOfMid(repeated + end + Flag(true));
        EXPECT_TRUE(IsMarked(*Sub().fProperty));
        EXPECT_TRUE(IsMarked(*Sub().fMethod));
        EXPECT_TRUE(Class("EX_Sub")->GetPropertyDecl("Own", TContextMap()));
    }
}

// A copy whose start tag the parser was given only in part when the
// pieces of text were cut (a '>' in an attribute's value) is still taken
// over, as is the next one.
TEST_F(RepeatedTextTest, AStartTagCutAtAnAttributesGreaterThanIsStillTakenOver)
{
    const std::string repeated = Members(true);
    LoadChain(repeated);
    Mark(Mid());
    LoadSubOfMid(Replaced(repeated, "PROPAGATED=\"true\">", "PROPAGATED=\"true\" xml:lang=\"a>b\">"));
    EXPECT_TRUE(IsMarked(*Sub().fProperty));
    EXPECT_TRUE(IsMarked(*Sub().fMethod));
}

// The search for the stops is linear: two million tags that never end but
// at the end of the text are looked through once (else this test would
// not end), before the parser refuses the first.
TEST_F(RepeatedTextTest, ManyTagsWithOneLateEndAreSearchedOnce)
{
    std::string text = "<CIM>";
    for (int i = 0; i < 2000000; ++i) {
        text += "<P";
    }
    text += " PROPAGATED=\"true\">";
    EXPECT_THROW(LoadText(text), TKSVException);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
