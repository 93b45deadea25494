// What the compiler reports, as a compiler reports it: every fault of a run
// at FILE:LINE:COLUMN, the syntax ones as "expected X, found Y".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unionhost/mof/MofTestSupport.h"

namespace NQOVKSV20 {
namespace {

using test::MofRun;

// Checks the MOF compiler's messages by compiling small texts held in memory and comparing what
// comes back with the literal text expected. Single-file faults are rows of a table, a TCase each,
// which one test runs through MofRun and compares message for message. The tests after it need
// several files, an error limit or a look into the schema, so they build their own MofRun and read
// its messages, and at times the compiler behind it. Since whole messages are compared, a change
// of wording, column or order in the compiler must be carried over here.
struct TCase {
    // Serves as the trace text when the case fails, so it should tell this row from its
    // neighbours; it has no effect on the compile.
    const char* fWhat;
    // Expected columns count characters of the MOF text, not of the C++ literal, where a backslash
    // is written twice. In [Description("a\qb")] the opening quote is column 14, the a is 15 and
    // the backslash 16, so the bad escape is expected at 2:16, at the backslash and not at the
    // start of its string.
    const char* fMof; // after a first line that includes the qualifier declarations
    std::vector<std::string> fMessages;
};

// Line 1 of main.mof includes the qualifiers, so what a case writes starts on line 2.
const TCase kCases[] = {
    {"a missing semicolon after a property",
     "class A_X {\n  string Name\n};\n",
     {"main.mof:4:1: error: expected ';', found '}'"}},
    {"a class without a name", "class {\n};\n", {"main.mof:2:7: error: expected a class name, found '{'"}},
    {"an unknown type",
     "class A_X {\n  strang Name;\n};\n",
     {"main.mof:3:3: error: expected a data type, found 'strang'"}},
    {"stray text at the top",
     "42;\n",
     {"main.mof:2:1: error: expected a class, instance or qualifier declaration or a #pragma, found the number 42"}},
    {"an unclosed string",
     "[Description(\"open)]\nclass A_X {\n};\n",
     {"main.mof:2:14: error: string literal not closed on its line"}},
    {"an unclosed comment", "class A_X {\n};\n/* never closed\n", {"main.mof:4:1: error: comment not closed by */"}},
    {"a bad escape",
     "[Description(\"a\\qb\")]\nclass A_X {\n};\n",
     {"main.mof:2:16: error: expected an escape (\\b \\t \\n \\f \\r \\\" \\' \\\\ \\x), found \\q"}},
    {"names near those of types, each a fault of its own; a type and REF in any case",
     "class A_X {\n  uint9 A;\n  Datetimes B;\n  strin C;\n  boolean_ D;\n  UINT8 Fine;\n  A_X ref Also;\n};\n",
     {"main.mof:3:3: error: expected a data type, found 'uint9'",
      "main.mof:4:3: error: expected a data type, found 'Datetimes'",
      "main.mof:5:3: error: expected a data type, found 'strin'",
      "main.mof:6:3: error: expected a data type, found 'boolean_'"}},
    {"invalid text after a type, after REF and after an unknown type",
     "class A_X {\n  strang $ Name;\n  A_X REF $;\n  string $;\n  string After;\n};\n",
     {"main.mof:3:3: error: expected a data type, found 'strang'",
      "main.mof:3:10: error: $ not followed by an alias name", "main.mof:4:11: error: $ not followed by an alias name",
      "main.mof:5:10: error: $ not followed by an alias name"}},
    {"a bad escape in a string array qualifier's joined element",
     "class A_X {\n  [ValueMap {\"a\", \"b\" \"c\\q\"}] string P;\n  [ValueMap {\"a\"}] string Q;\n};\n",
     {"main.mof:3:25: error: expected an escape (\\b \\t \\n \\f \\r \\\" \\' \\\\ \\x), found \\q"}},
    {"qualifier names of one size and alike but for a byte, one after the other, each its own declaration",
     "Qualifier AxBxC : uint8, Scope(any);\nQualifier AyBxC : string, Scope(any);\n"
     "Qualifier DescAiption : uint8, Scope(any);\nQualifier DescBiption : string, Scope(any);\n"
     "Qualifier ABCDEFGHIJKLMNOP : uint8, Scope(any);\nQualifier ABCDEFGXIJKLMNOP : string, Scope(any);\n"
     "Qualifier ABCDEFGHIJKLMNOPQRST : uint8, Scope(any);\nQualifier ABCxEFGHIJKLMNOPQRST : string, Scope(any);\n"
     "[AxBxC(1), AyBxC(\"s\"), DescAiption(1), DescBiption(\"s\"), ABCDEFGHIJKLMNOP(1), ABCDEFGXIJKLMNOP(\"s\"),\n"
     " ABCDEFGHIJKLMNOPQRST(1), ABCxEFGHIJKLMNOPQRST(\"s\")]\nclass A_X {\n};\n",
     {}},
    {"a malformed number", "class A_X {\n  uint8 N = 12ab;\n};\n", {"main.mof:3:13: error: malformed number"}},
    {"an octal number with an 8",
     "class A_X {\n  uint8 N = 018;\n};\n",
     {"main.mof:3:13: error: octal number with the digit 8"}},
    {"an undeclared qualifier, its case ignored elsewhere",
     "[description(\"fine\"), Colour(\"red\")]\nclass A_X {\n};\n",
     {"main.mof:2:23: error: qualifier Colour is not declared"}},
    {"a qualifier given twice, its case ignored",
     "[Description(\"a\"), DESCRIPTION(\"b\")]\nclass A_X {\n};\n",
     {"main.mof:2:20: error: qualifier Description is given twice on class A_X"}},
    {"a qualifier given a string for a number",
     "class A_X {\n  [MaxLen(\"long\")] string Name;\n};\n",
     {"main.mof:3:11: error: type mismatch: qualifier MaxLen of property A_X.Name is of type uint32, given a string"}},
    {"a default out of its type's range",
     "class A_X {\n  uint8 Small = 300;\n};\n",
     {"main.mof:3:17: error: type mismatch: the default of property A_X.Small: \"300\" does not fit uint8"}},
    {"an array for a scalar",
     "class A_X {\n  string Name = {\"a\"};\n};\n",
     {"main.mof:3:17: error: type mismatch: the default of property A_X.Name is of type string, given an array"}},
    {"a string array qualifier with an element of another kind",
     "class A_X {\n  [ValueMap {\"a\", \"b\", 3}] string P;\n};\n",
     {"main.mof:3:24: error: type mismatch: qualifier ValueMap of property A_X.P is of type string, given an integer"}},
    {"a string array qualifier with a null element",
     "class A_X {\n  [ValueMap {\"a\", NULL}] string P;\n};\n",
     {"main.mof:3:19: error: qualifier ValueMap of property A_X.P: NULL cannot be an element of an array"}},
    {"more values than a fixed array qualifier holds",
     "Qualifier Pair : string[2], Scope(any);\n[Pair {\"a\", \"b\", \"c\"}]\nclass A_X {\n};\n",
     {"main.mof:3:7: error: qualifier Pair of class A_X: 3 values for an array of 2"}},
    {"an array for a string qualifier",
     "[Description {\"a\"}]\nclass A_X {\n};\n",
     {"main.mof:2:14: error: type mismatch: qualifier Description of class A_X is of type string, given an array"}},
    {"a qualifier declared after its use, given a value that does not fit",
     "[Late (\"x\")]\nclass A_X {\n};\nQualifier Late : boolean, Scope(class);\n",
     {"main.mof:2:8: error: type mismatch: qualifier Late of class A_X is of type boolean, given a string"}},
    {"a default of a string for a boolean",
     "class A_X {\n  boolean B = \"true\";\n};\n",
     {"main.mof:3:15: error: type mismatch: the default of property A_X.B is of type boolean, given a string"}},
    {"a qualifier out of its scope",
     "class A_X {\n  [In] string Name;\n};\n",
     {"main.mof:3:4: error: qualifier In cannot qualify a property (property A_X.Name); its scope is parameter"}},
    {"a missing superclass",
     "class A_Y : A_Missing {\n};\n",
     {"main.mof:2:13: error: class A_Y: the superclass A_Missing is not declared"}},
    {"a class declared twice",
     "class A_X {\n};\nclass a_x {\n};\n",
     {"main.mof:4:7: error: class a_x is declared twice; first at main.mof:2:7"}},
    {"a superclass cycle",
     "class A_X : A_Y {\n};\nclass A_Y : A_X {\n};\n",
     {"main.mof:2:13: error: superclass cycle: A_X -> A_Y -> A_X"}},
    {"an Override of nothing",
     "class A_X {\n};\nclass A_Y : A_X {\n  [Override(\"Name\")] string Name;\n};\n",
     {"main.mof:5:4: error: Override(\"Name\") on property Name of class A_Y: no superclass has a property of that "
      "name"}},
    {"a DisableOverride qualifier overridden",
     "class A_X {\n  [Key] string Name;\n};\nclass A_Y : A_X {\n  [Override(\"Name\"), Key(false)] string Name;\n};\n",
     {"main.mof:6:22: error: qualifier Key of property A_Y.Name overrides an inherited value that is DisableOverride "
      "(true at main.mof:3:4)"}},
    {"a DisableOverride given where it is used, overridden two classes down; an equal value is no override",
     "class A_X {\n  [Description(\"d\") : DisableOverride] string Name;\n"
     "  [Description(\"k\") : DisableOverride] string Size;\n};\n"
     "class A_Y : A_X {\n};\n"
     "class A_Z : A_Y {\n  [Description(\"e\")] string Name;\n  [Description(\"k\")] string Size;\n};\n",
     {"main.mof:9:4: error: qualifier Description of property A_Z.Name overrides an inherited value that is "
      "DisableOverride (d at main.mof:3:4)"}},
    {"an override of another type",
     "class A_X {\n  string Name;\n};\nclass A_Y : A_X {\n  [Override(\"Name\")] uint32 Name;\n};\n",
     {"main.mof:6:22: error: type mismatch: property A_Y.Name overrides A_X.Name, which has another type"}},
    {"a property declared twice, its case ignored",
     "class A_X {\n  string Name;\n  uint8 Size;\n  string NAME;\n};\n",
     {"main.mof:5:10: error: property A_X.NAME is declared twice"}},
    {"a property of the same name as an inherited one, its case ignored, and of another type",
     "class A_X {\n  string Name;\n  uint8 Size;\n};\nclass A_Y : A_X {\n  uint8 Other;\n  uint32 nAME;\n};\n",
     {"main.mof:8:3: error: type mismatch: property A_Y.nAME overrides A_X.Name, which has another type"}},
    {"an instance of an unknown class",
     "instance of A_Nothing {\n  Name = \"x\";\n};\n",
     {"main.mof:2:1: error: instance of the unknown class A_Nothing"}},
    {"an unknown alias and an unknown path class",
     "class A_X {\n  [Key] string Name;\n};\n[Association] class A_R {\n  [Key] A_X REF One;\n  [Key] A_X REF "
     "Two;\n};\n"
     "instance of A_R {\n  One = $Nobody;\n  Two = \"A_Gone.Name=\\\"g\\\"\";\n};\n",
     {"main.mof:10:9: error: no instance has the alias $Nobody",
      "main.mof:11:9: error: reference to the unknown class A_Gone"}},
    {"an instance without its key",
     "class A_X {\n  [Key] string Name;\n  string Other;\n};\ninstance of A_X {\n  Other = \"o\";\n};\n",
     {"main.mof:6:1: error: instance of A_X has no value for its key Name"}},
    {"an instance value of no property",
     "class A_X {\n  [Key] string Name;\n};\ninstance of A_X {\n  Name = \"n\";\n  Colour = 1;\n};\n",
     {"main.mof:7:3: error: class A_X has no property Colour"}},
    {"every error of a run, not only the first",
     "class A_X {\n  string A\n  uint8 B = \"b\";\n  [Colour] string C;\n};\nclass A_Y : A_None {\n};\n",
     {"main.mof:4:3: error: expected ';', found 'uint8'", "main.mof:5:4: error: qualifier Colour is not declared",
      "main.mof:7:13: error: class A_Y: the superclass A_None is not declared"}},
    {"the namespace pragma: a warning, and the compile goes on",
     "#pragma namespace (\"root/other\")\nclass A_X {\n};\n",
     {"main.mof:2:1: warning: #pragma namespace is not supported: the declarations go to the one namespace of the "
      "output"}},
    {"a missing include",
     "#pragma include (\"gone.mof\")\n",
     {"main.mof:2:18: error: cannot read the included file gone.mof: No such file or directory"}},
};

// Runs the table and checks two things for a row: the messages, and whether the compile went
// through to output. The second expectation is worked out from the first, so a row needs no field
// of its own for success or failure.
TEST(TMofDiagnosticsTest, EachFaultIsReportedWhereItIsWritten)
{
    // The checks in the loop are EXPECTs, which let it go on, so one run of the test shows all the
    // rows that fail.
    for (const TCase& test : kCases) {
        // Without the trace a failure would name just the line of the EXPECT, which is the same
        // for all rows.
        SCOPED_TRACE(test.fWhat);
        // A new run per row matters because nearly all of them declare a class A_X; declarations
        // carried over from the row before would be reported as declared twice.
        const MofRun run = MofRun::WithQualifiers(test.fMof);
        EXPECT_EQ(run.fMessages, test.fMessages);
        const bool onlyWarnings = std::all_of(test.fMessages.begin(), test.fMessages.end(), [](const std::string& m) {
            // The colons and spaces around the word tie the match to the severity field, so an
            // error whose text happens to contain "warning" is not taken for one.
            return m.find(": warning: ") != std::string::npos;
        });
        // One error is enough to leave the run unresolved, while warnings leave it resolved.
        EXPECT_EQ(run.fResolved, onlyWarnings);
        // Output is all or nothing: a run with an error must give no files, even if other classes
        // in the text were fine, and a run without one must give some.
        EXPECT_EQ(run.fFiles.empty(), !onlyWarnings);
    }
}

// Covers relative lookup, reading once and cycles in a single set of files, so that the cycle
// error must not keep the rest of a.mof from being compiled.
TEST(TMofDiagnosticsTest, IncludesAreReadOnceRelativeToTheirFileAndCyclesReported)
{
    // The path b.mof in sub/a.mof must be found as sub/b.mof, next to the file that names it. The
    // second include in main.mof reaches a.mof by another spelling, sub/../sub/a.mof, so a check
    // on the raw path text would read it again.
    const MofRun run({{"main.mof", "#pragma include (\"sub/a.mof\")\n#pragma include (\"sub/../sub/a.mof\")\n"},
                      {"sub/a.mof", "#pragma include (\"b.mof\")\nQualifier Key : boolean = false, Scope(property);\n"},
                      {"sub/b.mof", "#pragma include (\"a.mof\")\n"}});
    // One message is expected although a.mof is named three times: b.mof's include closes the
    // cycle and is reported at its path string, column 18, while the repeat in main.mof is no
    // cycle and passes in silence.
    EXPECT_EQ(run.fMessages, std::vector<std::string>{"sub/b.mof:1:18: error: include cycle: a.mof -> b.mof -> a.mof"});
    // Read once: the second include of a.mof declared nothing twice.
    EXPECT_EQ(run.fCompiler.GetSchema().fQualifierDecls.size(), 1u);
}

// A type's place is kept apart from its name's, which gives it its file.
TEST(TMofDiagnosticsTest, ATypeIsReportedWhereItIsWrittenInAnIncludedFile)
{
    const MofRun run({{"main.mof", "\n#pragma include (\"sub/t.mof\")\n"},
                      {"sub/t.mof", "class A_X {\n  string Name;\n};\nclass A_Y : A_X {\n"
                                    "  uint32\n    Name;\n  uint8 M(\n      A_Gone\n        REF p);\n"
                                    "  A_Gone REF\n    R();\n};\n"}});
    // The three places are those of the types, not of Name, p or R. A parameter that refers to an
    // undeclared class gets a warning, whereas a reference as a return type is an error whatever
    // class it names, and no second message about A_Gone comes with it.
    EXPECT_EQ(run.fMessages,
              (std::vector<std::string>{
                  "sub/t.mof:5:3: error: type mismatch: property A_Y.Name overrides A_X.Name, which has another type",
                  "sub/t.mof:8:7: warning: reference to the class A_Gone, which is not declared here",
                  "sub/t.mof:10:3: error: a method cannot return a reference"}));
}

// A member is parsed in its place in the class's list: one that fails, in
// its value or in a parameter, or turns out a method, leaves no trace there
// and the members around it whole and in order.
TEST(TMofDiagnosticsTest, AFailedMemberLeavesTheOthersWholeAndInOrder)
{
    // Three members fail in different ways: Bad has no value after its equals sign, Made returns a
    // reference, and the second parameter of Op has no name. Good members stand between and after
    // them, so leftovers of a failed one would show up in a neighbour.
    const MofRun run =
        MofRun::WithQualifiers("class A_X {\n  [Key] string Id;\n  uint32 Bad = ;\n  string After;\n"
                               "  A_X REF Made();\n  uint32 Op([In] string P, uint32 = 3);\n"
                               "  string Later = \"x\";\n  uint32 Ok([In] string Q);\n  string Tail;\n};\n");
    // The count alone is checked, one message for a failed member; the texts are printed on
    // failure to show which was added or lost.
    EXPECT_EQ(run.fMessages.size(), 3u) << testing::PrintToString(run.fMessages);
    // The schema is read although the run had errors, as the class is kept with its good members.
    // The reference points into run, which has to outlive it; at() throws if no class was kept at
    // all.
    const TMofSchema::TClass& cimClass = run.fCompiler.GetSchema().fClasses.at(0);
    std::vector<std::string> properties;
    for (const TMofSchema::TProperty& property : cimClass.fProperties) {
        // The names are gathered into one list so that a single comparison checks both which
        // properties remain and their order.
        properties.emplace_back(property.fName);
    }
    // Bad is gone without a gap, and Tail still follows Later although the method Ok is written
    // between them.
    EXPECT_EQ(properties, (std::vector<std::string>{"Id", "After", "Later", "Tail"}));
    // An ASSERT, because the lines below index the first method; the same goes for the parameter
    // count.
    ASSERT_EQ(cimClass.fMethods.size(), 1u);
    EXPECT_EQ(cimClass.fMethods[0].fName, "Ok");
    ASSERT_EQ(cimClass.fMethods[0].fParameters.size(), 1u);
    EXPECT_EQ(cimClass.fMethods[0].fParameters[0].fName, "Q");
    // Index 2 is Later, the third property kept. Its value must be its own "x", not shifted by the
    // value that failed in Bad or the 3 given in Op.
    EXPECT_EQ(cimClass.fProperties[2].fValue.GetElement(0), "x");
}

// The word after a type is read before the type is looked up: at the
// limit, the type's fault is still the one kept.
TEST(TMofDiagnosticsTest, AnUnknownTypeIsReportedBeforeTheInvalidTextAfterIt)
{
    const MofRun run({{"main.mof", "class A_X {\n  strang $ Name;\n};\n"}}, 1);
    EXPECT_EQ(run.fMessages, (std::vector<std::string>{"main.mof:2:3: error: expected a data type, found 'strang'",
                                                       "error: 1 more errors not shown (limit 1)"}));
}

// The limit cuts what is shown, not what is counted: faults past it still go into the total, from
// which the closing line is made.
TEST(TMofDiagnosticsTest, StopsAtTheErrorLimitAndSaysHowManyMore)
{
    // Five classes with different names and the same missing superclass give one error apiece,
    // with no clash between the classes to add others.
    std::string mof;
    for (int i = 0; i < 5; ++i) {
        mof += "class A_" + std::to_string(i) + " : A_None {\n};\n";
    }
    const MofRun run({{"main.mof", mof}}, 3);
    // Three errors shown and the closing line make four. It is an ASSERT since back() on an empty
    // list would be undefined.
    ASSERT_EQ(run.fMessages.size(), 4u);
    EXPECT_EQ(run.fMessages.back(), "error: 2 more errors not shown (limit 3)");
    // The count covers the errors left out as well: 5 found less 3 shown gives the 2 in the
    // closing line, which is not itself counted.
    EXPECT_EQ(run.fCompiler.GetDiagnostics().GetErrorCount(), 5u);
}

} // namespace
} // namespace NQOVKSV20
