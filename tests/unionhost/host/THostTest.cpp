#include "unionhost/host/THost.h"

#include <sstream>

#include <gtest/gtest.h>

#include "tests/namespace/TemporaryDirectory.h"
#include "tests/support/RecordingLogger.h"
#include "unionhost/host/THostDescriptionReader.h"

namespace NQOVKSV20 {
namespace {

// The host in process, over the plug-in of this build.
class THostTest : public ::testing::Test {
protected:
    static THost::TOptions Options(std::ostream* progress = nullptr)
    {
        THost::TOptions options;
        options.fPluginPath = UNIONHOST_PLUGINS;
        options.fProgress = progress;
        return options;
    }

    test::ScopedRecordingLogger fLog;
};

TEST_F(THostTest, MakesTheExampleHostAndNamesItsNamespaces)
{
    std::ostringstream progress;
    const THost host(THostDescriptionReader::Read(UNIONHOST_EXAMPLES "/host.xml"), Options(&progress));

    EXPECT_EQ(host.GetUnderlyingProviderNames(), (std::vector<std::string>{"plugin", "inventory"}));
    ASSERT_EQ(host.GetUnderlyingNamespaces().size(), 2u);
    EXPECT_EQ(host.GetNamespaceName(host.GetRepository()), "repository");
    EXPECT_EQ(host.GetNamespaceName(host.GetUnderlyingNamespace("root/union/inventory")), "root/union/inventory");
    EXPECT_FALSE(host.GetUnderlyingNamespace("root/union/other"));
    EXPECT_EQ(host.GetSchemaListPath(), UNIONHOST_EXAMPLES "/data/schema/schema.xml");
    EXPECT_EQ(host.GetPluginFiles(), (std::vector<std::string>{UNIONHOST_PLUGINS "/libunion.nsp.so"}));
    EXPECT_TRUE(host.GetLoadErrors().empty());
    EXPECT_TRUE(host.GetUnionNamespace()->GetClass("EX_HostedService", TContextMap()));

    // 13 files of the underlying namespaces, then the 7 of the schema list,
    // which the plug-in loads; the line is cleared at the end.
    const std::string shown = progress.str();
    EXPECT_NE(shown.find("loading 1/20: qualifiers.xml"), std::string::npos) << shown;
    EXPECT_NE(shown.find("loading 20/20: EX_HostedService.xml\r\033[K"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("loading 21"), std::string::npos) << shown;
}

TEST_F(THostTest, KeepsTheErrorLinesLoggedWhileTheUnionNamespaceIsAllocated)
{
    const test::TTemporaryDirectory root;
    root.Write("data/schema/schema.xml", "<schema version=\"1.0\">\n<file name=\"qualifiers.xml\"/>\n<oops>\n");
    const THost host(THostDescriptionReader::ReadText("<HOSTDESCRIPTION/>", root.Path() + "/host.xml", root.Path()),
                     Options());

    // The list reader's messages: the stray element, the unclosed document.
    ASSERT_EQ(host.GetLoadErrors().size(), 2u);
    EXPECT_EQ(host.GetLoadErrors(), fLog->LinesAt(0));
    // What the list named before the fault is loaded.
    EXPECT_TRUE(host.GetRepository()->GetQualifierDecl("Key", TContextMap()));
}

} // namespace
} // namespace NQOVKSV20
