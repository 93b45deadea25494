// The mof command in the built program, as an operator runs it, and a host
// serving what it wrote.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/namespace/TemporaryDirectory.h"
#include "tests/unionhost/support/ProgramRunner.h"

namespace NQOVKSV20 {
namespace {

using test::ProgramRunner;

const std::string kExamples = UNIONHOST_EXAMPLES;

class MofCommandProgramTest : public ::testing::Test {
protected:
    ProgramRunner::TResult Mof(const std::string& arguments) const
    {
        return fProgram.Run({"--no-host", "mof " + arguments});
    }

    ProgramRunner fProgram{UNIONHOST_PROGRAM};
    test::TTemporaryDirectory fScratch;
};

TEST_F(MofCommandProgramTest, CompilesAVendorsMofIntoASchemaDirectory)
{
    const std::string output = fScratch.Path() + "/schema";
    const ProgramRunner::TResult result = Mof(kExamples + "/mof/vendor.mof --output " + output + " --version 2.0");
    EXPECT_EQ(result.fStatus, 0) << result.fErr;
    EXPECT_EQ(result.fOut,
              "wrote " + output + ": 8 classes, 10 qualifier declarations, 3 instances in 10 files and schema.xml\n");
    EXPECT_TRUE(std::filesystem::exists(output + "/VND_StorageArray.xml"));
    EXPECT_TRUE(std::filesystem::exists(output + "/vendor-instances.xml"));
    std::ifstream list(output + "/schema.xml");
    const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<schema version=\"2.0\">\n  <file name=\"qualifiers.xml\"/>"), std::string::npos) << text;
}

TEST_F(MofCommandProgramTest, ReportsEveryErrorAndLeavesTheDirectoryAsItWas)
{
    fScratch.Write("schema/kept.xml", "<kept/>");
    const std::string broken = fScratch.Write("broken.mof", "class A_X : A_Gone {\n  string Name\n};\n"
                                                            "[Colour(1)] class A_Y {\n};\n");
    const ProgramRunner::TResult result = Mof(broken + " --output " + fScratch.Path() + "/schema");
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
    const ProgramRunner::TResult result = Mof(mof + " --output " + fScratch.Path() + "/out");
    EXPECT_EQ(result.fStatus, 0) << result.fErr;
    EXPECT_NE(result.fOut.find(mof + ":1:1: warning: #pragma namespace is not supported"), std::string::npos)
        << result.fOut;
    EXPECT_TRUE(std::filesystem::exists(fScratch.Path() + "/out/qualifiers.xml"));
}

TEST_F(MofCommandProgramTest, RefusesMisuseBeforeReadingAnything)
{
    struct TCase {
        const char* fArguments;
        const char* fError;
    };
    const TCase cases[] = {
        {"a.mof", "error: mof: --output DIR is needed (usage: mof MOF-FILE..."},
        {"--output x", "error: mof: missing a MOF file (usage: "},
        {"a.mof --output x --max-errors none", "error: mof: --max-errors needs a count above 0, not \"none\""},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.fArguments);
        const ProgramRunner::TResult result = Mof(test.fArguments);
        EXPECT_EQ(result.fStatus, 1);
        EXPECT_EQ(result.fErr.rfind(test.fError, 0), 0u) << result.fErr;
    }
}

TEST_F(MofCommandProgramTest, AHostServesWhatTheBuildCompiled)
{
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

} // namespace
} // namespace NQOVKSV20
