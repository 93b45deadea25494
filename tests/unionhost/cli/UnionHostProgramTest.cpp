/*
 * Runs the unionhost program as a user would and compares its exit status, standard output and
 * standard error. Many of the tests are tables: a case names the arguments, a TEST_P body builds
 * the full command line around them, and fProgram runs it. RunExample puts the plug-in directory
 * and the example host description ahead of a command, while the tests of faults and of the
 * command line itself build their own arguments. The expected texts rest on the example host, its
 * two attached namespaces and the fixture descriptions, so a change to that data has to be
 * followed here.
 */
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/unionhost/support/ProgramRunner.h"
#include "tests/unionhost/support/XmlValidation.h"

namespace NQOVKSV20 {
namespace {

using test::ProgramRunner;
typedef std::vector<std::string> TWords;

// These locations come in as macros that the build has to define; without them the file does not
// compile.
const std::string kExamples = UNIONHOST_EXAMPLES;
const std::string kPlugins = UNIONHOST_PLUGINS;
const std::string kFixtures = UNIONHOST_FIXTURES;
const std::string kSample = std::string(UNION_SHARED_DIR) + "/cim-schema-sample";
// Holds no blank, so Words keeps it in one piece and it can be joined into a command string.
const char kAlpha[] = "EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"alpha\"";
const char kGamma[] = "EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"gamma\"";

size_t CountLines(const std::string& text)
{
    // Counts line ends, so a last line without one is left out; a result of 1 for a message means
    // one finished line and no second line end.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A command as a shell hands it over: one argument per blank-separated word.
TWords Words(const std::string& command)
{
    TWords words;
    std::istringstream in(command);
    // Extraction skips runs of blanks and yields no empty word, so an empty command gives no
    // arguments. Quotes have no meaning here: "a b" in quotes would come out as two words, unlike
    // in a shell.
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The example host, with the plug-in directory of this build.
class UnionHostProgramTest : public ::testing::Test {
protected:
    // Runs one command on the example host. The command follows the host description, where the
    // program expects it, and an empty command makes the program read its commands from the input
    // instead.
    ProgramRunner::TResult RunExample(const TWords& command, const std::string& input = std::string()) const
    {
        TWords arguments{"--plugins", kPlugins, kExamples + "/host.xml"};
        arguments.insert(arguments.end(), command.begin(), command.end());
        return fProgram.Run(arguments, input);
    }

    ProgramRunner fProgram{UNIONHOST_PROGRAM};
};

// One command line for the example host and the output it must give. Status 0 and a silent
// standard error are required of each case, so they are not fields.
struct TCommandCase {
    const char* fDescription;
    std::string fCommand;
    std::string fOutput; // the whole output, or a part of it when fWhole is false
    bool fWhole;
    // Names the case in test listings.
    friend void PrintTo(const TCommandCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

// Takes the parameter through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test beside the one UnionHostProgramTest already has.
class UnionHostCommandTest : public UnionHostProgramTest, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(UnionHostCommandTest, AnswersOnTheExample)
{
    const ProgramRunner::TResult result = RunExample(Words(GetParam().fCommand));
    EXPECT_EQ(result.fStatus, 0) << GetParam().fDescription << "\n" << result.fErr;
    // A warning fails the case too, even when the command itself succeeds.
    EXPECT_EQ(result.fErr, "") << GetParam().fDescription;
    // The whole comparison also catches extra or reordered lines, which the search lets pass.
    if (GetParam().fWhole) {
        EXPECT_EQ(result.fOut, GetParam().fOutput) << GetParam().fDescription;
    } else {
        EXPECT_NE(result.fOut.find(GetParam().fOutput), std::string::npos) << GetParam().fDescription << "\n"
                                                                           << result.fOut;
    }
}

// The order of the attached namespaces, plugin before inventory, decides several answers. Both
// know alpha, so instance prints the plugin's version of it; gamma is missing from the first and
// comes from inventory; and instances lists alpha under both providers. Without --nsp the class
// EX_ComputerSystem comes from the repository, with it from the named provider's namespace. The
// class lists are sorted by name, not by depth: subclasses --deep puts EX_ComputerSystem before
// its own superclass EX_System.
INSTANTIATE_TEST_SUITE_P(
    Commands, UnionHostCommandTest,
    ::testing::Values(
        TCommandCase{"the repository's root classes", "roots", "EX_Dependency\nEX_ManagedElement\n", true},
        TCommandCase{"the class tree", "tree",
                     "EX_Dependency\n  EX_HostedService\nEX_ManagedElement\n  EX_Service\n  EX_System\n"
                     "    EX_ComputerSystem\n",
                     true},
        TCommandCase{"the tree below a class", "tree EX_System", "EX_System\n  EX_ComputerSystem\n", true},
        TCommandCase{"a class comes from the repository", "class EX_ComputerSystem",
                     "// from repository\n[Description(\"A computer, as the schema defines it.\")]\n"
                     "class EX_ComputerSystem : EX_System {\n",
                     false},
        TCommandCase{"nspID routes the lookup to that provider's namespace", "class EX_ComputerSystem --nsp inventory",
                     "// from root/union/inventory (provider inventory)\n"
                     "[Description(\"A computer, as the inventory records it.\")]\n",
                     false},
        TCommandCase{"a class only an underlying namespace has", "class INV_Rack --nsp=inventory",
                     "    [Key] string Tag;\n", false},
        TCommandCase{"direct subclasses", "subclasses EX_ManagedElement", "EX_Service\nEX_System\n", true},
        TCommandCase{"all subclasses", "subclasses EX_ManagedElement --deep",
                     "EX_ComputerSystem\nEX_Service\nEX_System\n", true},
        TCommandCase{"association classes", "associations EX_Service", "EX_Dependency\nEX_HostedService\n", true},
        TCommandCase{"association classes by role", "associations EX_Service --role Antecedent", "EX_Dependency\n",
                     true},
        TCommandCase{"associated classes", "associated EX_Service", "EX_ManagedElement\nEX_System\n", true},
        TCommandCase{"associated classes with filters",
                     "associated EX_ComputerSystem --assoc-class EX_HostedService --result-role Dependent",
                     "EX_Service\n", true},
        TCommandCase{"the first namespace that knows the path answers", std::string("instance ") + kAlpha,
                     "// from root/union/plugin (provider plugin)\ninstance of EX_ComputerSystem {\n"
                     "    CreationClassName = \"EX_ComputerSystem\";\n    Name = \"alpha\";\n"
                     "    ElementName = \"alpha, as the plugin namespace serves it\";\n",
                     false},
        TCommandCase{"a later namespace answers for what the first lacks", std::string("instance ") + kGamma,
                     "// from root/union/inventory (provider inventory)\n", false},
        TCommandCase{"instances of each provider in order", "instances EX_ComputerSystem",
                     std::string("provider plugin:\n  ") + kAlpha +
                         "\n  EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"beta\"\n"
                         "provider inventory:\n  " +
                         kAlpha + "\n  " + kGamma + "\n",
                     true},
        TCommandCase{"instances of one provider", "instances EX_ManagedElement --nsp inventory --deep",
                     std::string(kAlpha) + "\n" + kGamma + "\nINV_Rack.Tag=\"r1\"\n", true},
        TCommandCase{"the providers of the attached namespaces", "providers",
                     "EX_ComputerSystemProvider\nEX_ServiceProvider\nINV_AssetProvider\n", true},
        TCommandCase{"one qualifier declaration", "qualifiers Key",
                     "Qualifier Key : boolean = false, Scope(reference, property), Flavor(DisableOverride);\n", true},
        TCommandCase{"the attached namespaces", "namespaces",
                     "  1. root/union/plugin (provider plugin)\n  2. root/union/inventory (provider inventory)\n",
                     false},
        TCommandCase{"help lists every command", "help",
                     "  associated CLASS [--assoc-class CLASS] [--result-class CLASS] [--role R] [--result-role R]",
                     false},
        TCommandCase{"help tells one command", "help drift", "0 otherwise (as diff)", false},
        TCommandCase{"a command's --help", "subclasses --help",
                     "usage: subclasses CLASS [--deep] [--nsp PROVIDER] [--xml]\n", false}));

TEST_F(UnionHostProgramTest, RefusesEveryChange)
{
    for (const std::string& command :
         {std::string("delete ") + kAlpha, std::string("modify ") + kAlpha + " ElementName=renamed"}) {
        const ProgramRunner::TResult result = RunExample(Words(command));
        // The host starts and the command then fails, which is status 1; the cases further down
        // expect 2 when the host or the command line is unusable.
        EXPECT_EQ(result.fStatus, 1) << command;
        EXPECT_EQ(CountLines(result.fErr), 1u) << result.fErr;
        // Cutting at the first blank gives "delete" or "modify", so the message has to name the
        // command that was refused.
        EXPECT_NE(result.fErr.find("error: " + command.substr(0, command.find(' ')) + ": operation refused"),
                  std::string::npos)
            << result.fErr;
    }
    // And the instance is still there, unchanged.
    EXPECT_NE(RunExample({"instance", kAlpha}).fOut.find("as the plugin namespace serves it"), std::string::npos);
}

// The parameter is a command without --xml, which the test adds.
class UnionHostXmlTest : public UnionHostProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnionHostXmlTest, WritesCimXmlTheDtdAccepts)
{
    // Validation needs the DTD and xmllint; where they are missing, the case is reported as
    // skipped and not as passed.
    if (!test::XmlValidation::IsAvailable()) {
        GTEST_SKIP() << "no DTD at " << test::XmlValidation::DtdPath() << " or no xmllint";
    }
    TWords command = Words(GetParam());
    command.push_back("--xml");
    const ProgramRunner::TResult result = RunExample(command);
    // Ends the case on a failure, since validating the output of a failed command would only add a
    // second, misleading message.
    ASSERT_EQ(result.fStatus, 0) << result.fErr;
    // An empty string means that the document was accepted.
    EXPECT_EQ(test::XmlValidation::Validate(result.fOut), "") << result.fOut;
}

// No argument in these commands may contain a blank, since Words would split it.
INSTANTIATE_TEST_SUITE_P(Commands, UnionHostXmlTest,
                         ::testing::Values("roots", "tree", "class EX_ComputerSystem",
                                           "class EX_HostedService --nsp plugin", "subclasses EX_ManagedElement --deep",
                                           "associated EX_ComputerSystem", "associations EX_Service",
                                           "instance EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\","
                                           "Name=\"alpha\"",
                                           "instances EX_ComputerSystem", "instances EX_HostedService --full",
                                           "providers", "qualifiers", "qualifiers Description"));

TEST_F(UnionHostProgramTest, RunsTheTourWithoutAFault)
{
    // The host description comes last and no command follows, because the commands come from the
    // tour file.
    const ProgramRunner::TResult result =
        fProgram.Run({"--plugins", kPlugins, "--echo", "--file", kExamples + "/tour.txt", kExamples + "/host.xml"});
    EXPECT_EQ(result.fStatus, 0) << result.fErr;
    // The three refusals counted below appear on standard output, so standard error stays empty
    // and the status is 0.
    EXPECT_EQ(result.fErr, "");
    EXPECT_NE(result.fOut.find("unionhost> roots\nEX_Dependency\n"), std::string::npos) << result.fOut;
    // The refusals it shows: a class the repository lacks, a delete, a modify.
    size_t shown = 0;
    // Searching again from at + 1 goes past the match just counted; from the same position it
    // would be found for ever.
    for (size_t at = result.fOut.find("(fails, as expected)"); at != std::string::npos;
         at = result.fOut.find("(fails, as expected)", at + 1)) {
        ++shown;
    }
    EXPECT_EQ(shown, 3u);
}

TEST_F(UnionHostProgramTest, ReadsStandardInputWithoutAPromptAndGoesOnAfterAFailure)
{
    // No command is given, so the five input lines are run in turn. The blank line and the one
    // starting with # give neither output nor error.
    const ProgramRunner::TResult result = RunExample({}, "roots\nclass EX_Nope\n\n# done\nproviders\n");
    // The last command, providers, succeeds, yet the status is 1: one failed line is enough.
    EXPECT_EQ(result.fStatus, 1);
    // The comparison is exact, so a prompt or an echoed command would show up here.
    EXPECT_EQ(result.fOut, "EX_Dependency\nEX_ManagedElement\n"
                           "EX_ComputerSystemProvider\nEX_ServiceProvider\nINV_AssetProvider\n");
    EXPECT_EQ(result.fErr, "error: class: not found: class \"EX_Nope\" in the union namespace\n");
}

TEST_F(UnionHostProgramTest, ShowsLogLinesByVerbosity)
{
    const ProgramRunner::TResult quiet = RunExample({"roots"});
    EXPECT_EQ(quiet.fErr, "");
    const ProgramRunner::TResult verbose =
        fProgram.Run({"-vvv", "--plugins", kPlugins, kExamples + "/host.xml", "roots"});
    EXPECT_EQ(verbose.fStatus, 0);
    // Three v's let through a line marked with level 3. Log lines go to standard error, which
    // leaves standard output to the answers.
    EXPECT_NE(verbose.fErr.find("[3 info] TUnionNamespace::Initialize - Parsing: qualifiers.xml\n"), std::string::npos)
        << verbose.fErr;
    // Not a terminal: no progress line.
    EXPECT_EQ(verbose.fErr.find("loading "), std::string::npos);
}

// One bad start or failing command, the status it must end with and a part of its single message
// line.
struct TFaultCase {
    const char* fDescription;
    TWords fArguments; // "@" stands for an empty scratch directory
    // In the cases below, 2 marks a bad program option, host description or plug-in directory, and
    // 1 a command that fails or a command file that cannot be read.
    int fStatus;
    std::string fMessage;
    // Names the case in test listings.
    friend void PrintTo(const TFaultCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

class UnionHostFaultTest : public UnionHostProgramTest, public ::testing::WithParamInterface<TFaultCase> {};

// Bad input gets one clear line and a non-zero status, never a crash.
TEST_P(UnionHostFaultTest, SaysWhatIsWrongInOneLine)
{
    const test::TTemporaryDirectory scratch;
    // A text file with the name ending of a plug-in: the case that passes "@" as its plug-in
    // directory makes the program try to load it. The other cases do not point at this directory.
    scratch.Write("broken.nsp.so", "not a library");
    TWords arguments;
    for (const std::string& word : GetParam().fArguments) {
        arguments.push_back(word == "@" ? scratch.Path() : word);
    }
    const ProgramRunner::TResult result = fProgram.Run(arguments);
    EXPECT_EQ(result.fStatus, GetParam().fStatus) << GetParam().fDescription << "\n" << result.fErr;
    // Exactly one line end: a usage text or a second message after the error would fail the case.
    EXPECT_EQ(CountLines(result.fErr), 1u) << GetParam().fDescription << "\n" << result.fErr;
    EXPECT_NE(result.fErr.find(GetParam().fMessage), std::string::npos) << GetParam().fDescription << "\n"
                                                                        << result.fErr;
}

// Has to stand below kExamples, because constants of one file are initialised in the order in
// which they are written.
const std::string kHost = kExamples + "/host.xml";

// Where a message gives a position, that is matched too. "EX_System.Name=" has 15 characters, so
// character 16 is the place just after the end, where the value is missing. The unknown provider's
// message lists the attached ones in their order, plugin before inventory. The two plug-in cases
// differ: a directory that does not exist is reported by its path, while one that holds an
// unloadable library fails at the library.
INSTANTIATE_TEST_SUITE_P(
    Faults, UnionHostFaultTest,
    ::testing::Values(
        TFaultCase{"no description", {"--plugins", kPlugins}, 2, "unionhost: no host description given"},
        TFaultCase{"an unknown option", {"--frobnicate", kHost}, 2, "unknown option --frobnicate"},
        TFaultCase{"a bad verbosity", {"--verbosity", "9", kHost}, 2, "--verbosity: Value 9 not in range 0 to 4"},
        TFaultCase{"a missing description",
                   {"--plugins", kPlugins, kFixtures + "/none.xml"},
                   2,
                   "cannot read host description"},
        TFaultCase{"a malformed description",
                   {"--plugins", kPlugins, kFixtures + "/malformed-host.xml"},
                   2,
                   "malformed-host.xml line 5: malformed XML: mismatched tag"},
        TFaultCase{"a description of another kind",
                   {"--plugins", kPlugins, kFixtures + "/../../format/fixtures/writer-schema.xml"},
                   2,
                   "not a host description"},
        TFaultCase{"a missing class file",
                   {"--plugins", kPlugins, kFixtures + "/missing-file-host.xml"},
                   2,
                   "cannot read class file"},
        TFaultCase{"a missing schema list",
                   {"--plugins", kPlugins, kFixtures + "/no-schema-list-host.xml"},
                   2,
                   "cannot read the schema list"},
        TFaultCase{"a missing plug-in directory",
                   {"--plugins", "/nonexistent/plugins", kHost},
                   2,
                   "plug-in directory /nonexistent/plugins does not exist"},
        TFaultCase{"a plug-in that does not load", {"--plugins", "@", kHost}, 2, "cannot load plug-in"},
        TFaultCase{"an unknown class",
                   {"--plugins", kPlugins, kHost, "subclasses", "EX_Nope"},
                   1,
                   "error: subclasses: not found: class \"EX_Nope\" in the union namespace"},
        TFaultCase{"an unknown provider",
                   {"--plugins", kPlugins, kHost, "class", "EX_System", "--nsp", "nope"},
                   1,
                   "error: class: not found: attached namespace of provider \"nope\" (attached: plugin, inventory)"},
        TFaultCase{"a malformed object path",
                   {"--plugins", kPlugins, kHost, "instance", "EX_System.Name="},
                   1,
                   "error: instance: malformed object path \"EX_System.Name=\" at character 16"},
        TFaultCase{"an instance nobody has",
                   {"--plugins", kPlugins, kHost, "instance", "EX_System.CreationClassName=\"x\",Name=\"y\""},
                   1,
                   "error: instance: not found: instance EX_System."},
        TFaultCase{"a missing command file",
                   {"--plugins", kPlugins, "--file", "/nonexistent/tour", kHost},
                   1,
                   "cannot read command file /nonexistent/tour"}));

// One command line, without the --plugins option that the test puts in front, and the status and
// parts of both output streams it must give.
struct TCommandLineCase {
    const char* fDescription;
    TWords fArguments; // "@host" is the example host, "@none" a description that does not exist
    // Goes to the program's standard input; it matters in the cases that name a host but no
    // command.
    std::string fInput;
    int fStatus;
    std::string fOut; // a part of the output ("" for none at all)
    std::string fErr; // a part of the messages ("" for none at all)
    // Names the case in test listings.
    friend void PrintTo(const TCommandLineCase& testCase, std::ostream* out) { *out << testCase.fDescription; }
};

class UnionHostCommandLineTest : public UnionHostProgramTest, public ::testing::WithParamInterface<TCommandLineCase> {};

// What the program makes of its whole command line: which words are its
// own, which the command's, and what it refuses before the host starts (a
// description that does not exist shows that nothing started).
TEST_P(UnionHostCommandLineTest, TakesOneCommandWithItsArguments)
{
    const TCommandLineCase& line = GetParam();
    TWords arguments{"--plugins", kPlugins};
    for (const std::string& word : line.fArguments) {
        // The two placeholders become paths; any other word goes through unchanged. Words is not
        // used here, so each element is one argument, whatever blanks or quotes it holds.
        arguments.push_back(word == "@host" ? kHost : word == "@none" ? kFixtures + "/none.xml" : word);
    }
    const ProgramRunner::TResult result = fProgram.Run(arguments, line.fInput);
    EXPECT_EQ(result.fStatus, line.fStatus) << line.fDescription << "\n" << result.fErr;
    // An empty part has to be handled apart: find succeeds for it in any text, so a case that
    // expects silence would pass whatever the program printed.
    const auto contains = [](const std::string& text, const std::string& part) {
        return part.empty() ? text.empty() : text.find(part) != std::string::npos;
    };
    EXPECT_TRUE(contains(result.fOut, line.fOut)) << line.fDescription << "\n" << result.fOut;
    EXPECT_TRUE(contains(result.fErr, line.fErr)) << line.fDescription << "\n" << result.fErr;
}

// "@none" with status 2 shows the order of the checks: had the description been read first, the
// message would be about that and not about the command. The place of an option decides whose it
// is: --echo before roots is the program's and prints the prompt line, after roots it is taken as
// an option of roots and refused. An unclosed quote fails its own line only: roots on the next
// line still answers, and the status is 1. schemalist writes version 1.0 unless --version gives
// another, such as 2.0.
INSTANTIATE_TEST_SUITE_P(
    Lines, UnionHostCommandLineTest,
    ::testing::Values(
        TCommandLineCase{"one command with its arguments",
                         {"@host", "class", "EX_ComputerSystem", "--nsp", "inventory"},
                         "",
                         0,
                         "// from root/union/inventory (provider inventory)\n",
                         ""},
        TCommandLineCase{"an option's value joined with =",
                         {"@host", "class", "INV_Rack", "--nsp=inventory"},
                         "",
                         0,
                         "[Key] string Tag;",
                         ""},
        TCommandLineCase{"the program's options before the host and before the command",
                         {"--echo", "@host", "--verbosity", "0", "roots"},
                         "",
                         0,
                         "unionhost> roots\nEX_Dependency\n",
                         ""},
        TCommandLineCase{"an option after the command is the command's",
                         {"@none", "roots", "--echo"},
                         "",
                         2,
                         "",
                         "error: roots: unknown option --echo (usage: roots [--xml])"},
        TCommandLineCase{"an unknown option of the program",
                         {"--ehco", "@none", "roots"},
                         "",
                         2,
                         "",
                         "unionhost: unknown option --ehco; did you mean --echo?"},
        TCommandLineCase{"a quoted object path is one argument",
                         {"@host", "instance", kGamma},
                         "",
                         0,
                         "    RackTag = \"r1\";\n",
                         ""},
        TCommandLineCase{"no command: the lines of standard input, quotes kept in a word",
                         {"@host"},
                         std::string("instance ") + kAlpha + "\nroots\n",
                         0,
                         "as the plugin namespace serves it\";\n    Architecture = \"x86_64\";\n    MemoryMiB = "
                         "16384;\n    Roles = {\"web\", \"ssh\"};\n};\nEX_Dependency\n",
                         ""},
        TCommandLineCase{"a quote left open on a line",
                         {"@host"},
                         "instance A.K=\"x\nroots\n",
                         1,
                         "EX_Dependency\n",
                         "error: a double quote is not closed\n"},
        TCommandLineCase{"an unknown word, before anything starts",
                         {"@none", "subclass", "EX_System"},
                         "",
                         2,
                         "",
                         "error: unknown command \"subclass\"; did you mean \"subclasses\"?"},
        TCommandLineCase{"a word too many, before anything starts",
                         {"@none", "roots", "EX_System"},
                         "",
                         2,
                         "",
                         "error: roots: unexpected argument EX_System (usage: roots [--xml])\n"},
        TCommandLineCase{"a missing argument, before anything starts",
                         {"@none", "class"},
                         "",
                         2,
                         "",
                         "error: class: CLASS is required (usage: class CLASS [--nsp PROVIDER] [--brief] [--xml])"},
        TCommandLineCase{"an unknown option of a command, with the nearest",
                         {"@none", "subclasses", "EX_System", "--dep"},
                         "",
                         2,
                         "",
                         "error: subclasses: unknown option --dep; did you mean --deep?"},
        TCommandLineCase{"a command's help needs no host",
                         {"@none", "class", "--help"},
                         "",
                         0,
                         "usage: class CLASS [--nsp PROVIDER] [--brief] [--xml]\n",
                         ""},
        TCommandLineCase{"help needs no host",
                         {"@none", "help", "serve"},
                         "",
                         0,
                         "usage: serve [ADDRESS] [PORT] [--workers N] [--io-threads N] [--request-timeout SECONDS]",
                         ""},
        TCommandLineCase{"without a host, the words after the command are its own",
                         {"--no-host", "schemalist", "--version", "2.0", kExamples + "/data/schema"},
                         "",
                         0,
                         "<schema version=\"2.0\">\n",
                         ""},
        TCommandLineCase{"without a host, a command's help",
                         {"--no-host", "schemalist", "--help"},
                         "",
                         0,
                         "usage: schemalist DIRECTORY [--output FILE] [--version VERSION]\n",
                         ""},
        TCommandLineCase{"a command that needs no host, its help without --no-host",
                         {"mof", "--help"},
                         "",
                         0,
                         "usage: mof MOF-FILE... --output DIR",
                         ""},
        TCommandLineCase{"a command that needs no host, with options after its name",
                         {"schemalist", "--verbosity", "0", kExamples + "/data/schema"},
                         "",
                         0,
                         "<schema version=\"1.0\">\n",
                         ""},
        TCommandLineCase{"a host command without a host",
                         {"--no-host", "roots"},
                         "",
                         2,
                         "",
                         "error: roots: needs a host, and --no-host starts none\n"},
        TCommandLineCase{
            "the program's own help", {"--help"}, "", 0, "usage: unionhost [options] HOST COMMAND [ARGS...]\n", ""}));

TEST_F(UnionHostProgramTest, SaysSoWhenThePluginDirectoryHasNoUnionProvider)
{
    // The directory exists and holds no library, so there is nothing that could fail to load, and
    // the missing "union" provider is what stops the program.
    const test::TTemporaryDirectory empty;
    const ProgramRunner::TResult result = fProgram.Run({"--plugins", empty.Path(), kHost, "roots"});
    EXPECT_EQ(result.fStatus, 2);
    EXPECT_EQ(result.fErr, "unionhost: no provider \"union\" in " + empty.Path() +
                               " (plug-ins loaded: none; providers registered: none)\n");
}

// The 37 real DMTF classes as the repository, through their schema list
// (examples/cim-sample), where the build deployed them beside the plug-in.
TEST_F(UnionHostProgramTest, LoadsTheSampleSchemaAndAnswersForIt)
{
    // One class file stands for the whole schema: when it is missing, the test is skipped and not
    // failed.
    if (!std::filesystem::exists(kPlugins + "/data/schema/CIM_ManagedElement.xml")) {
        GTEST_SKIP() << "the sample schema was not deployed to " << kPlugins;
    }
    // Does what RunExample does, with the sample's host description in place of the example's. The
    // command goes through Words, so no argument may hold a blank.
    const auto run = [this](const std::string& command) {
        TWords arguments{"--plugins", kPlugins, kExamples + "/cim-sample/host.xml"};
        const TWords words = Words(command);
        arguments.insert(arguments.end(), words.begin(), words.end());
        return fProgram.Run(arguments);
    };
    const ProgramRunner::TResult tree = run("tree");
    // The later checks need a host that starts, so a failure here ends the test.
    ASSERT_EQ(tree.fStatus, 0) << tree.fErr;
    EXPECT_EQ(tree.fErr, "");
    // One line for each class, with no heading or summary: 37 classes are 37 line ends.
    EXPECT_EQ(CountLines(tree.fOut), 37u) << tree.fOut;
    // The tree indents by two blanks a level. The ten blanks before CIM_ComputerSystem follow a
    // line break and are therefore exact: five levels below its root, one below CIM_System.
    EXPECT_NE(tree.fOut.find("        CIM_System\n          CIM_ComputerSystem\n"), std::string::npos) << tree.fOut;

    const ProgramRunner::TResult associations = run("associations CIM_ComputerSystem --role PartComponent");
    EXPECT_EQ(associations.fStatus, 0) << associations.fErr;
    EXPECT_NE(associations.fOut.find("CIM_SystemComponent\n"), std::string::npos) << associations.fOut;

    const ProgramRunner::TResult brief = run("class CIM_ComputerSystem --brief");
    // Name is inherited, and the brief form still shows its Key qualifier and the class it comes
    // from.
    EXPECT_NE(brief.fOut.find("\n    [Key] string Name;  // from CIM_System\n"), std::string::npos) << brief.fOut;
    // An empty output would pass this check; the one before it makes sure that there is a class to
    // look at.
    EXPECT_EQ(brief.fOut.find("Description("), std::string::npos) << brief.fOut;

    const ProgramRunner::TResult instance =
        run("instance CIM_ComputerSystem.CreationClassName=\"CIM_ComputerSystem\",Name=\"host1\"");
    EXPECT_EQ(instance.fStatus, 0) << instance.fErr;
    // ElementName is not part of the path asked for, so its value shows that the instance was
    // looked up and not just echoed.
    EXPECT_NE(instance.fOut.find("    ElementName = \"the first host\";\n"), std::string::npos) << instance.fOut;

    // A condition and not a skip: the checks above have already run, and GTEST_SKIP would report
    // the whole test as skipped.
    if (test::XmlValidation::IsAvailable()) {
        for (const char* command :
             {"class CIM_ComputerSystem --xml", "class CIM_AccountManagementService --xml",
              "associated CIM_ComputerSystem --xml", "instances CIM_System --deep --full --xml", "qualifiers --xml"}) {
            const ProgramRunner::TResult result = run(command);
            EXPECT_EQ(result.fStatus, 0) << command << "\n" << result.fErr;
            EXPECT_EQ(test::XmlValidation::Validate(result.fOut), "") << command;
        }
    }
}

} // namespace
} // namespace NQOVKSV20
