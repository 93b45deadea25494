// The mof command in the built program, as an operator runs it, and a host
// serving what it wrote.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/namespace/TemporaryDirectory.h"
#include "tests/unionhost/support/ProgramRunner.h"
#include "tests/unionhost/wbem/ServeProcess.h"
#include "tests/unionhost/wbem/WbemClientSupport.h"

namespace NQOVKSV20 {
namespace {

using test::ProgramRunner;

const std::string kExamples = UNIONHOST_EXAMPLES;

// Runs the built program as a child process and looks at its exit status, its two output streams
// and the files it leaves. GoogleTest makes a new fixture object for each test, so no test sees
// the scratch directory of another.
class MofCommandProgramTest : public ::testing::Test {
protected:
    // Takes the arguments by value because it puts the two fixed ones in front: a caller passes
    // only what follows "mof" on the command line.
    ProgramRunner::TResult Mof(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--no-host", "mof"});
        return fProgram.Run(arguments);
    }

    ProgramRunner fProgram{UNIONHOST_PROGRAM};
    test::TTemporaryDirectory fScratch;
};

TEST_F(MofCommandProgramTest, CompilesAVendorsMofIntoASchemaDirectory)
{
    const std::string output = fScratch.Path() + "/schema";
    const ProgramRunner::TResult result = Mof({kExamples + "/mof/vendor.mof", "--output", output, "--version", "2.0"});
    EXPECT_EQ(result.fStatus, 0) << result.fErr;
    // The ten files are one for each of the 8 classes, qualifiers.xml and vendor-instances.xml;
    // schema.xml, the list that names them, is counted apart.
    EXPECT_EQ(result.fOut,
              "wrote " + output + ": 8 classes, 10 qualifier declarations, 3 instances in 10 files and schema.xml\n");
    EXPECT_TRUE(std::filesystem::exists(output + "/VND_StorageArray.xml"));
    EXPECT_TRUE(std::filesystem::exists(output + "/vendor-instances.xml"));
    std::ifstream list(output + "/schema.xml");
    const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    // The qualifier declarations must head the list, since the classes loaded after them use them.
    // The version is the one given with --version.
    EXPECT_NE(text.find("<schema version=\"2.0\">\n  <file name=\"qualifiers.xml\"/>"), std::string::npos) << text;
}

TEST_F(MofCommandProgramTest, ReportsEveryErrorAndLeavesTheDirectoryAsItWas)
{
    // A file that was there before the run shows whether a failed compile touches the output
    // directory.
    fScratch.Write("schema/kept.xml", "<kept/>");
    const std::string broken = fScratch.Write("broken.mof", "class A_X : A_Gone {\n  string Name\n};\n"
                                                            "[Colour(1)] class A_Y {\n};\n");
    const ProgramRunner::TResult result = Mof({broken, "--output", fScratch.Path() + "/schema"});
    EXPECT_EQ(result.fStatus, 1);
    EXPECT_EQ(result.fOut, broken + ":1:13: error: class A_X: the superclass A_Gone is not declared\n" + broken +
                               ":3:1: error: expected ';', found '}'\n" + broken +
                               ":4:2: error: qualifier Colour is not declared\n");
    EXPECT_EQ(result.fErr,
              "error: mof: malformed input: 3 errors, 0 warnings; " + fScratch.Path() + "/schema is left as it was\n");
    EXPECT_TRUE(std::filesystem::exists(fScratch.Path() + "/schema/kept.xml"));
    EXPECT_FALSE(std::filesystem::exists(fScratch.Path() + "/schema/schema.xml"));
}

TEST_F(MofCommandProgramTest, AWarningAloneStillWritesTheOutput)
{
    const std::string mof = fScratch.Write("ns.mof", "#pragma namespace (\"root/other\")\n"
                                                     "Qualifier Key : boolean = false, Scope(property);\n");
    const ProgramRunner::TResult result = Mof({mof, "--output", fScratch.Path() + "/out"});
    EXPECT_EQ(result.fStatus, 0) << result.fErr;
    EXPECT_NE(result.fOut.find(mof + ":1:1: warning: #pragma namespace is not supported"), std::string::npos)
        << result.fOut;
    EXPECT_TRUE(std::filesystem::exists(fScratch.Path() + "/out/qualifiers.xml"));
}

TEST_F(MofCommandProgramTest, RefusesMisuseAndWhatIsNotAFile)
{
    // Status 2 stands for a command line that cannot be used, status 1 for a well-formed command
    // whose input cannot be read. /dev/zero has no end, so it has to be refused before reading
    // starts.
    struct TCase {
        std::vector<std::string> fArguments;
        int fStatus;
        const char* fError; // in standard error
    };
    const TCase cases[] = {
        {{"a.mof"}, 2, "--output is required"},
        {{"--output", "x"}, 2, "MOF-FILE is required"},
        {{"a.mof", "--output", "x", "--max-errors", "0"}, 2, "--max-errors"},
        {{"/dev/zero", "--output", "x"}, 1, "/dev/zero: cannot be read: it is not a regular file"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.fArguments));
        const ProgramRunner::TResult result = Mof(test.fArguments);
        EXPECT_EQ(result.fStatus, test.fStatus);
        EXPECT_NE((result.fOut + result.fErr).find(test.fError), std::string::npos) << result.fOut << result.fErr;
    }
    // The output name is relative, so this looks in the working directory of the test: no refused
    // command may have created it.
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(MofCommandProgramTest, AHostServesWhatTheBuildCompiled)
{
    // Calls the runner directly, because Mof() would add --no-host and this test needs the host
    // that host.xml describes.
    const ProgramRunner::TResult result = fProgram.Run({"--plugins", UNIONHOST_MOF_PLUGINS, "--echo", "--file",
                                                        kExamples + "/mof/tour.txt", kExamples + "/mof/host.xml"});
    EXPECT_EQ(result.fStatus, 0) << result.fErr;
    EXPECT_EQ(result.fErr, "");
    EXPECT_NE(result.fOut.find("10 files listed, 10 loaded, 0 failed."), std::string::npos) << result.fOut;
    EXPECT_NE(result.fOut.find("    [Key] string Name;  // from EX_System\n"), std::string::npos) << result.fOut;
    EXPECT_NE(result.fOut.find("Dependent = VND_RebuildService.Name=\"rebuild\",SystemName=\"array-1\";"),
              std::string::npos)
        << result.fOut;
}

// A WBEM client of the compiled classes and the instances the MOF declared.
TEST_F(MofCommandProgramTest, AWbemClientReadsWhatTheMofDeclared)
{
    if (!test::IsInstalled("wbemcli")) {
        GTEST_SKIP() << "wbemcli is not installed";
    }
    test::ServeProcess serve(
        {UNIONHOST_PROGRAM, "--plugins", UNIONHOST_MOF_PLUGINS, kExamples + "/mof/host.xml", "serve"});
    const std::string shown = serve.ReadUntil("stop with", std::chrono::seconds(20));
    const std::string::size_type start = shown.find("http://127.0.0.1:");
    ASSERT_NE(start, std::string::npos) << shown;
    const std::string url = shown.substr(start, shown.find('/', start + 7) - start);
    int status = 0;
    const std::string classes = test::RunCommand("wbemcli ecn '" + url + "/root/vendor'", status);
    EXPECT_EQ(status, 0) << classes;
    EXPECT_NE(classes.find("/root/vendor:VND_ArrayHostsRebuild"), std::string::npos) << classes;
    const std::string instance = test::RunCommand(
        "wbemcli gi '" + url + "/root/vendor:VND_StorageArray.CreationClassName=\"VND_StorageArray\",Name=\"array-1\"'",
        status);
    EXPECT_EQ(status, 0) << instance;
    // The capacity is 2 to the power of 44, too large for 32 bits, so a value cut short on the way
    // to the client would show here. The array property is printed as a comma-separated list.
    EXPECT_NE(instance.find("CapacityBytes=17592186044416,BayStates=1,1,2"), std::string::npos) << instance;
    // SIGTERM has to end the server in an orderly way: it must exit with status 0, not die of the
    // signal.
    serve.Signal(SIGTERM);
    EXPECT_EQ(serve.Wait(), 0);
}

} // namespace
} // namespace NQOVKSV20
