#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/namespace/TemporaryDirectory.h"
#include "tests/unionhost/ops/SchemaText.h"
#include "unionhost/ops/TSchemaDirectoryScanner.h"
#include "unionhost/ops/TSchemaListBuilder.h"

namespace NQOVKSV20 {
namespace test {
namespace {

typedef std::vector<std::string> Names;
typedef std::vector<std::pair<std::string, std::string>> Files;

struct DirectoryCase {
    const char* description;
    // File name and content, written to an empty folder for the case.
    Files files;
    Names order;    // checked when problems is empty
    Names problems; // exact, in report order
    Names skipped;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DirectoryCase. A failing case is then shown by its description instead of its bytes.
void PrintTo(const DirectoryCase& directoryCase, std::ostream* out)
{
    *out << directoryCase.description;
}

// In the first case z_qualifiers.xml leads despite its name. Then a.xml and d.xml are both free to
// go and a.xml wins by name; that frees c.xml (C needs A), which frees b.xml (B needs C), and both
// sort before d.xml. A case with problems leaves its order empty, and one folder may give several
// problems, as the one with the superclass Nowhere does by also declaring A twice.
const DirectoryCase kCases[] = {
    {"qualifier declarations first, then superclasses before subclasses, ties by name",
     {{"c.xml", CimDocument(ClassDecl("C", "A"))},
      {"a.xml", CimDocument(ClassDecl("A"))},
      {"b.xml", CimDocument(ClassDecl("B", "C"))},
      {"d.xml", CimDocument(ClassDecl("D"))},
      {"z_qualifiers.xml", CimDocument(QualifierDecl("Description"))}},
     {"z_qualifiers.xml", "a.xml", "c.xml", "b.xml", "d.xml"},
     {},
     {}},
    {"an instance file after its class and after the class files; a list in the folder is skipped",
     {{"a_instances.xml", CimDocument(InstanceDecl("Z"))},
      {"m.xml", CimDocument(ClassDecl("M"))},
      {"schema.xml", "<schema version=\"1\"><file name=\"m.xml\"/></schema>"},
      {"z.xml", CimDocument(ClassDecl("Z"))}},
     {"m.xml", "z.xml", "a_instances.xml"},
     {},
     {"schema.xml: not CIM-XML"}},
    {"several classes in one file, in order, count as one file",
     {{"base.xml", CimDocument(ClassDecl("A") + ClassDecl("A1", "A"))}, {"sub.xml", CimDocument(ClassDecl("B", "A1"))}},
     {"base.xml", "sub.xml"},
     {},
     {}},
    {"a superclass that no file declares",
     {{"a.xml", CimDocument(ClassDecl("A"))}, {"b.xml", CimDocument(ClassDecl("A") + ClassDecl("B", "Nowhere"))}},
     {},
     {"class A is declared more than once: a.xml line 3, b.xml line 3",
      "b.xml line 4: class B: superclass Nowhere is in no file"},
     {}},
    {"one class in two files",
     {{"a.xml", CimDocument(ClassDecl("A"))}, {"copy.xml", CimDocument(ClassDecl("X") + ClassDecl("A"))}},
     {},
     {"class A is declared more than once: a.xml line 3, copy.xml line 4"},
     {}},
    {"a superclass cycle across files, with a class outside it",
     {{"a.xml", CimDocument(ClassDecl("A", "C"))},
      {"b.xml", CimDocument(ClassDecl("B", "A"))},
      {"c.xml", CimDocument(ClassDecl("C", "B"))},
      {"d.xml", CimDocument(ClassDecl("D", "A"))}},
     {},
     {"superclass cycle: A (a.xml) -> C (c.xml) -> B (b.xml) -> A"},
     {}},
    {"a class that is its own superclass",
     {{"self.xml", CimDocument(ClassDecl("S", "S"))}},
     {},
     {"superclass cycle: S (self.xml) -> S"},
     {}},
    {"files that need each other though no class cycle exists",
     {{"one.xml", CimDocument(ClassDecl("A") + ClassDecl("D", "C"))},
      {"two.xml", CimDocument(ClassDecl("C") + ClassDecl("B", "A"))}},
     {},
     {"files need each other: one.xml (class D needs C) -> two.xml (class B needs A) -> one.xml"},
     {}},
    {"a subclass before its superclass within one file",
     {{"a.xml", CimDocument(ClassDecl("B", "A") + ClassDecl("A"))}},
     {},
     {"a.xml line 3: class B comes before its superclass A at line 4"},
     {}},
    {"an instance of a class that no file declares",
     {{"i.xml", CimDocument(InstanceDecl("Ghost"))}},
     {},
     {"i.xml line 3: instance of Ghost: class Ghost is in no file"},
     {}},
    {"a file that is not well-formed",
     {{"a.xml", CimDocument(ClassDecl("A"))}, {"broken.xml", "<CIM>\n<DECLARATION>\n</CIM>\n"}},
     {},
     {"broken.xml: line 3: mismatched tag"},
     {}},
};

class SchemaDirectoryTest : public ::testing::TestWithParam<DirectoryCase> {};

// Cycles are looked for between classes and also between files. In the case of one.xml and
// two.xml, D needs C and B needs A, which is no class cycle, yet each file would have to be loaded
// before the other. In the three-class cycle, D hangs below A without being part of the loop, so
// the message leaves it out.
TEST_P(SchemaDirectoryTest, OrdersOrReportsWithTheFilesInvolved)
{
    const DirectoryCase& directoryCase = GetParam();
    TTemporaryDirectory directory;
    for (const auto& file : directoryCase.files) {
        directory.Write(file.first, file.second);
    }
    TSchemaDirectoryScanner scanner;
    const TSchemaListBuilder::TResult result = TSchemaListBuilder::Build(scanner.ScanDirectory(directory.Path()));
    EXPECT_EQ(directoryCase.problems, result.fProblems);
    EXPECT_EQ(directoryCase.skipped, result.fSkipped);
    // With problems there is no order to rely on, so fFiles is left unchecked.
    if (directoryCase.problems.empty()) {
        EXPECT_EQ(directoryCase.order, result.fFiles);
    }
}

// Each row becomes a test of its own, so one failing case does not stop the others.
INSTANTIATE_TEST_SUITE_P(Cases, SchemaDirectoryTest, ::testing::ValuesIn(kCases));

TEST(SchemaDirectoryScannerTest, TakesOnlyXmlFilesAndRefusesAMissingDirectory)
{
    TTemporaryDirectory directory;
    directory.Write("b.xml", CimDocument(ClassDecl("B")));
    directory.Write("a.xml", CimDocument(QualifierDecl("Key") + QualifierDecl("Description")));
    directory.Write("notes.txt", "not a schema file");
    // Lies one folder down and must not turn up: the scan stays in the folder it is given.
    directory.Write("sub/c.xml", CimDocument(ClassDecl("C")));
    TSchemaDirectoryScanner scanner;
    const std::vector<TSchemaFileFacts> files = scanner.ScanDirectory(directory.Path());
    // An ASSERT, because the lines below index into the result. Of four files written two count,
    // and they come sorted by name although b.xml was written first.
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ("a.xml", files[0].fName);
    EXPECT_EQ(2u, files[0].fQualifierDeclCount);
    EXPECT_TRUE(files[0].fClasses.empty());
    EXPECT_EQ("b.xml", files[1].fName);
    ASSERT_EQ(1u, files[1].fClasses.size());
    EXPECT_EQ("B", files[1].fClasses[0].fName);

    // A missing folder must throw; an empty result would look like a folder without schema files.
    EXPECT_THROW(scanner.ScanDirectory(PathIn(directory, "missing")), std::exception);
}

TEST(SchemaDirectoryScannerTest, OneScannerServesManyFilesWithoutCarryingState)
{
    TSchemaDirectoryScanner scanner;
    // Ends with CIM and CLASS still open, so the scanner is left in the middle of class A.
    const std::string broken = "<CIM><CLASS NAME=\"A\">";
    const std::string good = CimDocument(ClassDecl("B", "A"));
    EXPECT_FALSE(scanner.ScanText(broken.data(), broken.size(), "broken.xml").fError.empty());
    const TSchemaFileFacts facts = scanner.ScanText(good.data(), good.size(), "good.xml");
    EXPECT_TRUE(facts.fError.empty());
    EXPECT_TRUE(facts.fIsCimXml);
    // A class A left over from the broken text would make this two.
    ASSERT_EQ(1u, facts.fClasses.size());
    EXPECT_EQ("A", facts.fClasses[0].fSuperClass);
    EXPECT_EQ(3u, facts.fClasses[0].fLine);
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
