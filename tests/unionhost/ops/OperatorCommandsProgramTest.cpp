/*
 * Runs the built host program with real arguments and checks its exit status, output text and
 * error text, mostly for the health, drift and schemalist commands. Some tests use the example
 * host as it stands; the others lay out a private host in a scratch folder, where the schema files
 * and the list that names them can be changed. Such a test first puts schema files under the
 * plug-in folder, then copies or generates a list, and only then runs commands. Statuses follow
 * one pattern here: 0 for success, 1 for a finding or a refused input, 2 for wrong usage.
 */
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/namespace/TemporaryDirectory.h"
#include "tests/unionhost/ops/SchemaText.h"
#include "tests/unionhost/support/ProgramRunner.h"

namespace NQOVKSV20 {
namespace test {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = OPS_FIXTURES;
const std::string kExampleHost = std::string(UNIONHOST_EXAMPLES) + "/host.xml";
const std::string kSample = std::string(UNION_SHARED_DIR) + "/cim-schema-sample";

// The plug-in option goes before the host file and the command after it, so RunOnExample({"drift",
// "--json"}) ends in the host path, drift, --json. The option is needed here but not in
// Deployment::Run, whose host.xml names its own plug-in folder.
ProgramRunner::TResult RunOnExample(const std::vector<std::string>& command)
{
    std::vector<std::string> arguments{"--plugins", UNIONHOST_PLUGINS, kExampleHost};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return ProgramRunner(UNIONHOST_PROGRAM).Run(arguments);
}

// A host of its own: the built plug-in copied into plugins/ with the schema
// files it is to load below it, and the list below root/.
class Deployment {
public:
    Deployment()
    {
        // The folders have to exist before copy_file, which creates no parents and throws when the
        // target folder is missing. plugins/data is left out on purpose: UseSchemaFiles or
        // CopySchemaFiles makes it, so a test calls one of the two, once.
        fs::create_directories(PathIn(fScratch, "plugins"));
        fs::create_directories(PathIn(fScratch, "root/data/schema"));
        fs::copy_file(std::string(UNIONHOST_PLUGINS) + "/libunion.nsp.so", PathIn(fScratch, "plugins/libunion.nsp.so"));
        // Both paths are relative; the health tests expect the list below the scratch folder, next
        // to this file.
        fScratch.Write("host.xml", "<HOSTDESCRIPTION VERSION=\"1.0\"><ROOT PATH=\"root\"/><PLUGINDIR PATH=\"plugins\"/>"
                                   "<UNIONNAMESPACE/></HOSTDESCRIPTION>\n");
    }

    // The folder the plug-in loads the listed files from.
    void UseSchemaFiles(const std::string& directory) const
    {
        fs::create_directories(PathIn(fScratch, "plugins/data"));
        // A link is enough for tests that only read the schema files. A test that removes or
        // changes one must use CopySchemaFiles, since a change made through the link would hit the
        // fixture itself.
        fs::create_directory_symlink(directory, PathIn(fScratch, "plugins/data/schema"));
    }
    // Gives the deployment its own files, so that fs::remove on one leaves the fixture folder
    // intact. Without copy options fs::copy takes the files directly in the folder and does not
    // descend into subfolders.
    void CopySchemaFiles(const std::string& directory) const
    {
        fs::create_directories(PathIn(fScratch, "plugins/data"));
        fs::copy(directory, PathIn(fScratch, "plugins/data/schema"));
    }
    std::string ListPath() const { return PathIn(fScratch, "root/data/schema/schema.xml"); }
    std::string SchemaPath() const { return PathIn(fScratch, "plugins/data/schema"); }

    // The program's arguments after the host: one command, or --file FILE.
    ProgramRunner::TResult Run(const std::vector<std::string>& words) const
    {
        // The two forms place the host differently: a single command follows host.xml, while
        // --file and its file name come before it. The empty check protects front(), and an empty
        // list of words runs the program with the host alone.
        std::vector<std::string> arguments;
        if (!words.empty() && words.front() == "--file") {
            arguments = words;
            arguments.push_back(PathIn(fScratch, "host.xml"));
        } else {
            arguments.push_back(PathIn(fScratch, "host.xml"));
            arguments.insert(arguments.end(), words.begin(), words.end());
        }
        return ProgramRunner(UNIONHOST_PROGRAM).Run(arguments);
    }
    // A command file in the scratch folder.
    std::string WriteCommands(const std::string& lines) const { return fScratch.Write("commands.txt", lines); }

private:
    // The paths handed out by the methods lie in this folder, so the Deployment has to stay in
    // scope for as long as a test uses them.
    TTemporaryDirectory fScratch;
};

TEST(OperatorCommandsProgramTest, HealthOnTheExampleShowsAFullLoad)
{
    const ProgramRunner::TResult result = RunOnExample({"health"});
    EXPECT_EQ(0, result.fStatus) << result.fErr;
    // The whole output is compared, so one extra line fails the test. The folder is put through
    // weakly_canonical because the program prints a resolved path, while the macro may hold links
    // or dot segments.
    EXPECT_EQ("Schema list " + fs::weakly_canonical(std::string(UNIONHOST_EXAMPLES)).string() +
                  "/data/schema/schema.xml: 7 files listed, 7 loaded, 0 failed.\n"
                  "Repository: 6 classes, 7 qualifier declarations.\n"
                  "No error lines were logged.\n",
              result.fOut);
}

TEST(OperatorCommandsProgramTest, DriftOnTheExampleAsTextAndJson)
{
    const ProgramRunner::TResult text = RunOnExample({"drift"});
    // Status 1 reports that drift was found; the command itself worked, and its report is on
    // standard output.
    EXPECT_EQ(1, text.fStatus) << text.fErr;
    // A find result of 0 means that the output starts with this text; what follows is left open.
    EXPECT_EQ(0u, text.fOut.find("3 class names defined by more than one of 2 namespaces; 1 differs.\n"
                                 "EX_ComputerSystem, answered from root/union/plugin:\n"
                                 "  root/union/plugin | root/union/inventory\n"))
        << text.fOut;
    // The left side is root/union/plugin, which lacks the property; the right side is
    // root/union/inventory, which declares it as a string.
    EXPECT_NE(std::string::npos, text.fOut.find("    property RackTag: (none) | string\n")) << text.fOut;

    const ProgramRunner::TResult json = RunOnExample({"drift", "--json"});
    EXPECT_EQ(1, json.fStatus) << json.fErr;
    const nlohmann::json root = nlohmann::json::parse(json.fOut);
    // The count covers the shared names, whether they differ or not, while the entry read from
    // classes below is the one class that the text form reports as different.
    EXPECT_EQ(3u, root.at("sharedClasses").get<unsigned>());
    EXPECT_EQ("EX_ComputerSystem", root.at("classes").at(0).at("name").get<std::string>());

    // An unknown option must give 2, so that a caller can tell wrong usage from the 1 that stands
    // for drift.
    const ProgramRunner::TResult wrong = RunOnExample({"drift", "--xml"});
    EXPECT_EQ(2, wrong.fStatus);
    EXPECT_NE(std::string::npos, wrong.fErr.find("error: drift: ")) << wrong.fErr;
}

TEST(OperatorCommandsProgramTest, HealthNamesTheMissingAndTheMalformedFile)
{
    Deployment deployment;
    deployment.UseSchemaFiles(kFixtures + "/schema");
    fs::copy_file(kFixtures + "/health-list.xml", deployment.ListPath());
    // Both commands run in one host process from a command file, so the class command sees the
    // repository that was left by the load health has just reported on.
    const ProgramRunner::TResult result =
        deployment.Run({"--file", deployment.WriteCommands("health\nclass OPS_Thing\n")});
    // The load is not healthy: no command failed, yet the status says so.
    EXPECT_EQ(1, result.fStatus) << result.fErr;
    // The failed files show up in the health report and in the log lines, but not with the prefix
    // that marks a failed command.
    EXPECT_EQ(std::string::npos, result.fErr.find("error: ")) << result.fErr;
    const std::string schema = deployment.SchemaPath();
    EXPECT_EQ(0u, result.fOut.find("Schema list " + deployment.ListPath() +
                                   ": 5 files listed, 3 loaded, 2 failed.\n"
                                   "Repository: 2 classes, 2 qualifier declarations.\n"
                                   "Failed: missing.xml\n"
                                   "  " +
                                   schema +
                                   "/missing.xml: cannot open: No such file or directory\n"
                                   "Failed: broken.xml\n"
                                   "  " +
                                   schema + "/broken.xml, line 5: mismatched tag\n"))
        << result.fOut;
    // The host went on past both files: the last one loaded.
    EXPECT_NE(std::string::npos, result.fOut.find("OPS_Thing")) << result.fOut;
    // The reason is also written to the error stream at load time, apart from the copy in the
    // health report.
    EXPECT_NE(std::string::npos, result.fErr.find(schema + "/missing.xml: cannot open")) << result.fErr;
}

TEST(OperatorCommandsProgramTest, SchemaListRefusesACycleAndKeepsTheGoodList)
{
    Deployment deployment;
    deployment.UseSchemaFiles(kFixtures + "/schema");
    fs::copy_file(kFixtures + "/health-list.xml", deployment.ListPath());
    // Read before the run, because the command is given this same file as its output.
    const std::string before = ReadFile(deployment.ListPath());

    const ProgramRunner::TResult result =
        deployment.Run({"schemalist", kFixtures + "/cycle", "--output", deployment.ListPath()});
    // The input is refused with 1, not the 2 of wrong usage, and nothing goes to standard output.
    EXPECT_EQ(1, result.fStatus);
    EXPECT_EQ("", result.fOut);
    // The three problems come from one run, so the check does not stop at the first: OPS_C is
    // declared in two files, OPS_A and OPS_B are each other's superclass, and OPS_C names a
    // superclass that no file holds.
    EXPECT_NE(std::string::npos,
              result.fErr.find("error: schemalist: malformed input: no list written: 3 problems in " + kFixtures +
                               "/cycle\n"
                               "  class OPS_C is declared more than once: OPS_A.xml line 4, OPS_B.xml line 4\n"
                               "  superclass cycle: OPS_A (OPS_A.xml) -> OPS_B (OPS_B.xml) -> OPS_A\n"
                               "  OPS_B.xml line 4: class OPS_C: superclass OPS_Missing is in no file\n"))
        << result.fErr;
    // A refused list must leave the old one as it was, byte for byte.
    EXPECT_EQ(before, ReadFile(deployment.ListPath()));
}

TEST(OperatorCommandsProgramTest, AWrittenListLoadsInOnePass)
{
    Deployment deployment;
    deployment.CopySchemaFiles(kFixtures + "/schema");
    // With the malformed file still there the folder would not give the three-file list expected
    // below. The removal touches the copy only.
    fs::remove(deployment.SchemaPath() + "/broken.xml");
    fs::copy_file(kFixtures + "/health-list.xml", deployment.ListPath());

    // The host for this run still starts on the old list, which names missing.xml and the file
    // just removed. The command must succeed all the same and replace that list.
    const ProgramRunner::TResult written =
        deployment.Run({"schemalist", deployment.SchemaPath(), "--output", deployment.ListPath()});
    EXPECT_EQ(0, written.fStatus) << written.fErr;
    EXPECT_EQ("wrote " + deployment.ListPath() + ": 3 files\n", written.fOut);
    // The order is part of the check. Sorted by name it would be OPS_Thing, OPS_Unit, qualifiers;
    // the list has the qualifiers first and OPS_Unit before OPS_Thing.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<schema version=\"1.0\">\n"
              "  <file name=\"qualifiers.xml\"/>\n  <file name=\"OPS_Unit.xml\"/>\n  <file name=\"OPS_Thing.xml\"/>\n"
              "</schema>\n",
              ReadFile(deployment.ListPath()));

    // A second run is needed to see the new list, since the first had loaded its files before the
    // list was replaced.
    const ProgramRunner::TResult loaded = deployment.Run({"health"});
    EXPECT_EQ(0, loaded.fStatus) << loaded.fErr;
    EXPECT_NE(std::string::npos, loaded.fOut.find(": 3 files listed, 3 loaded, 0 failed.\n")) << loaded.fOut;
    EXPECT_EQ(std::string::npos, loaded.fErr.find("[0 ")) << loaded.fErr;
}

// A new deployment has no list yet, so no host can start to write it.
TEST(OperatorCommandsProgramTest, TheFirstListIsWrittenWithoutAHost)
{
    Deployment deployment;
    deployment.CopySchemaFiles(kFixtures + "/schema");
    fs::remove(deployment.SchemaPath() + "/broken.xml");
    // Proves the starting point: without a list even health fails. If this passed, the rest of the
    // test would show nothing, hence the assert.
    ASSERT_NE(0, deployment.Run({"health"}).fStatus);

    // The --no-host option stands where the host file would be, so host.xml is not read and the
    // missing list does not matter.
    const ProgramRunner::TResult written =
        ProgramRunner(UNIONHOST_PROGRAM)
            .Run({"--no-host", "schemalist", deployment.SchemaPath(), "--output", deployment.ListPath()});
    EXPECT_EQ(0, written.fStatus) << written.fErr;
    EXPECT_EQ("wrote " + deployment.ListPath() + ": 3 files\n", written.fOut);
    const ProgramRunner::TResult loaded = deployment.Run({"health"});
    EXPECT_NE(std::string::npos, loaded.fOut.find(": 3 files listed, 3 loaded, 0 failed.\n")) << loaded.fOut;

    // The option suits only commands that work without a host; others are refused as wrong usage
    // with status 2.
    const ProgramRunner::TResult hostCommand = ProgramRunner(UNIONHOST_PROGRAM).Run({"--no-host", "roots"});
    EXPECT_EQ(2, hostCommand.fStatus);
    EXPECT_NE(std::string::npos, hostCommand.fErr.find("roots: needs a host")) << hostCommand.fErr;
}

TEST(OperatorCommandsProgramTest, TheSampleSchemaLoadsThroughItsGeneratedList)
{
    // The sample lies outside the test fixtures, so its absence skips the test instead of failing
    // it.
    struct stat status;
    if (::stat(kSample.c_str(), &status) != 0) {
        GTEST_SKIP() << kSample << " is not present";
    }
    Deployment deployment;
    deployment.UseSchemaFiles(kSample);
    // The example host runs the command because this deployment has no list yet and could not
    // start. The output path still points into the deployment, so the next run loads what was
    // written here.
    const ProgramRunner::TResult written =
        RunOnExample({"schemalist", kSample, "--version", "2.42.0", "--output", deployment.ListPath()});
    EXPECT_EQ(0, written.fStatus) << written.fErr;

    const ProgramRunner::TResult loaded =
        deployment.Run({"--file", deployment.WriteCommands("health\nclass CIM_ComputerSystem\n")});
    EXPECT_EQ(0, loaded.fStatus) << loaded.fErr;
    // The output is checked only at its start, as the class command prints after the health
    // report.
    EXPECT_EQ(0u, loaded.fOut.find("Schema list " + deployment.ListPath() +
                                   ": 38 files listed, 38 loaded, 0 failed.\n"
                                   "Repository: 37 classes, 0 qualifier declarations.\n"
                                   "No error lines were logged.\n"))
        << loaded.fOut;
    EXPECT_EQ(std::string::npos, loaded.fErr.find("[0 ")) << loaded.fErr;
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
