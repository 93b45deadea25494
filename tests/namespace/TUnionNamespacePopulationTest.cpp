// Repository population: the list below the host's root directory, the
// listed files below the library's directory, one progress line before each
// load, and what happens when the list or a file cannot be had.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/TNamespacePopulator.h"
#include "host/TOSSpecific.h"
#include "provider/TUnionNamespaceProvider.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/namespace/UnionNamespaceFixture.h"
#include "tests/support/RecordingLogger.h"

namespace NQOVKSV20 {
namespace test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const char kListFile[] = "data/schema/schema.xml";
const char kParsing[] = "TUnionNamespace::Initialize - Parsing: ";

// One call of the populator: what it was given and the log as it stood.
struct TLoad {
    const ICIMNamespace* target;
    std::string path;
    std::vector<RecordingLogger::TLine> logSoFar;
};

// Points the host's root directory at a temporary directory and the
// library's directory at /m, and replaces the populator by a recorder.
class PopulationTest : public testing::Test {
protected:
    PopulationTest()
        : fOldRoot(TOSSpecific::GetKSVRootPath()), fOldModulePath(TUnionNamespaceProvider::GetfgModulePathName()),
          fRepository(new TNiceNamespace())
    {
        TOSSpecific::SetKSVRootPath(fRoot.Path());
        TUnionNamespaceProvider::GetfgModulePathName() = "/m";
        fOldPopulate = TNamespacePopulator::SetPopulateFunction(
            [this](boost::shared_ptr<ICIMNamespace> target, std::string path) { return Populate(target, path); });
    }
    ~PopulationTest() override
    {
        TNamespacePopulator::SetPopulateFunction(fOldPopulate);
        TUnionNamespaceProvider::GetfgModulePathName() = fOldModulePath;
        TOSSpecific::SetKSVRootPath(fOldRoot);
    }

    void WriteList(const std::string& text) { fRoot.Write(kListFile, text); }

    TNamespacePopulator::TElementList Populate(const boost::shared_ptr<ICIMNamespace>& target, const std::string& path)
    {
        fLoads.push_back(TLoad{target.get(), path, fLogger->Lines()});
        if (fOnLoad) {
            fOnLoad(fLoads.size());
        }
        return TNamespacePopulator::TElementList();
    }

    std::vector<std::string> LoadedPaths() const
    {
        std::vector<std::string> paths;
        for (const TLoad& load : fLoads) {
            paths.push_back(load.path);
        }
        return paths;
    }

    TTemporaryDirectory fRoot;
    std::string fOldRoot;
    std::string fOldModulePath;
    TNamespacePopulator::TPopulateFunction fOldPopulate;
    ScopedRecordingLogger fLogger;
    boost::shared_ptr<ICIMNamespace> fRepository;
    std::vector<TLoad> fLoads;
    // Called after each load is recorded, with the number of loads so far.
    std::function<void(std::size_t)> fOnLoad;
};

TEST_F(PopulationTest, EachListedFileIsLoggedThenLoadedFromTheLibraryDirectoryInListOrder)
{
    WriteList("<schema version=\"1\">\n"
              "  <file name=\"a.xml\"/>\n"
              "  <file name=\"sub/y.xml\"/>\n"
              "  <file name=\"a.xml\"/>\n"
              "  <file name=\"\"/>\n"
              "</schema>\n");
    MakeUnionNamespace(fRepository)->Initialize();

    EXPECT_THAT(LoadedPaths(), ElementsAre("/m/data/schema/a.xml", "/m/data/schema/sub/y.xml", "/m/data/schema/a.xml",
                                           "/m/data/schema/"));
    const std::vector<std::string> names = {"a.xml", "sub/y.xml", "a.xml", ""};
    ASSERT_EQ(fLoads.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fLoads[i].target, fRepository.get());
        // The progress line of this file is the last one written before its load.
        ASSERT_GE(fLoads[i].logSoFar.size(), i + 1);
        EXPECT_EQ(fLoads[i].logSoFar.back(), RecordingLogger::TLine(ILogger::kInfo, kParsing + names[i]));
    }
    std::vector<std::string> progress;
    for (const std::string& name : names) {
        progress.push_back(kParsing + name);
    }
    EXPECT_EQ(fLogger->LinesAt(ILogger::kInfo), progress);
    // The empty name's end tag is the list reader's one complaint.
    EXPECT_THAT(fLogger->LinesAt(ILogger::kError), ElementsAre(HasSubstr("File Identifier Ended Unexpectedly.")));
}

TEST_F(PopulationTest, ListWithoutFilesLoadsNothingAndLogsNothing)
{
    WriteList("<schema version=\"1\"></schema>");
    MakeUnionNamespace(fRepository)->Initialize();
    EXPECT_THAT(fLoads, IsEmpty());
    EXPECT_THAT(fLogger->Lines(), IsEmpty());
}

TEST_F(PopulationTest, NamesBeforeASyntaxErrorInTheListAreStillLoaded)
{
    WriteList("<schema version=\"1\">\n<file name=\"a.xml\"/>\n<file name=\"b.xml\"\n");
    MakeUnionNamespace(fRepository)->Initialize();
    EXPECT_THAT(LoadedPaths(), ElementsAre("/m/data/schema/a.xml"));
    EXPECT_THAT(fLogger->LinesAt(ILogger::kError), ElementsAre(HasSubstr("SCHEMA Parser line ")));
}

// A list that cannot be had: one error line naming the path and the
// system's reason, then the namespace is made as over an empty list.
TEST_F(PopulationTest, MissingOrUnreadableListIsLoggedOnceAndTakenAsEmpty)
{
    struct TCase {
        const char* description;
        std::function<void(const TTemporaryDirectory&)> prepare;
        int error;
    };
    const TCase cases[] = {
        {"no list file", [](const TTemporaryDirectory&) {}, ENOENT},
        {"a directory where the list should be",
         [](const TTemporaryDirectory& root) { root.Write(std::string(kListFile) + "/inner.xml", "x"); }, EISDIR},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.description);
        TTemporaryDirectory root;
        TOSSpecific::SetKSVRootPath(root.Path());
        row.prepare(root);
        fLogger->Clear();

        EXPECT_NO_THROW(MakeUnionNamespace(fRepository)->Initialize());

        EXPECT_THAT(fLoads, IsEmpty());
        const std::vector<RecordingLogger::TLine> lines = fLogger->Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, ILogger::kError);
        EXPECT_THAT(lines[0].second, HasSubstr(root.Path() + "/data/schema/schema.xml"));
        EXPECT_THAT(lines[0].second, HasSubstr(std::strerror(row.error)));
    }
}

// A list too large for memory: a sparse file of 8 TiB.
TEST_F(PopulationTest, NoBufferForTheListIsStatus4BeforeAnythingIsOpened)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator reports an allocation this large instead of failing it";
#endif
    const std::string list = fRoot.Write(kListFile, "");
    std::error_code error;
    std::filesystem::resize_file(list, 8ULL << 40, error);
    if (error) {
        GTEST_SKIP() << "no sparse file of 8 TiB here: " << error.message();
    }
    try {
        MakeUnionNamespace(fRepository)->Initialize();
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& thrown) {
        EXPECT_EQ(thrown.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kNoBuffer));
    }
    EXPECT_THAT(fLoads, IsEmpty());
    EXPECT_THAT(fLogger->Lines(), IsEmpty());
}

TEST_F(PopulationTest, FailingLoadEndsPopulationAndReachesTheCaller)
{
    WriteList("<schema version=\"1\"><file name=\"1.xml\"/><file name=\"2.xml\"/><file name=\"3.xml\"/></schema>");
    fOnLoad = [](std::size_t loads) {
        if (loads == 2) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kParseError), "2.xml");
        }
    };
    const boost::shared_ptr<TUnionNamespace> unionNamespace = MakeUnionNamespace(fRepository);
    try {
        unionNamespace->Initialize();
        ADD_FAILURE() << "no exception";
    } catch (const TKSVException& error) {
        EXPECT_EQ(error.GetCode(), static_cast<unsigned int>(TKSVStatusCode::kParseError));
    }
    EXPECT_THAT(LoadedPaths(), ElementsAre("/m/data/schema/1.xml", "/m/data/schema/2.xml"));
    EXPECT_THAT(fLogger->LinesAt(ILogger::kInfo),
                ElementsAre(std::string(kParsing) + "1.xml", std::string(kParsing) + "2.xml"));
}

TEST_F(PopulationTest, FailingLoadMeansTheProviderReturnsNoNamespace)
{
    WriteList("<schema version=\"1\"><file name=\"1.xml\"/></schema>");
    fOnLoad = [](std::size_t) { throw std::runtime_error("cannot load"); };
    boost::shared_ptr<ICIMNamespace> allocated;
    EXPECT_THROW(allocated = TUnionNamespaceProvider::GetInstance()->AllocateNamespace(RepositoryContext(fRepository),
                                                                                       false, std::string()),
                 std::runtime_error);
    EXPECT_FALSE(allocated);
    EXPECT_EQ(fLoads.size(), 1u);
}

// Each file takes the repository anew: once the host drops it, the later
// files get an empty pointer, which is the populator's business.
TEST_F(PopulationTest, RepositoryIsTakenAnewForEachFile)
{
    WriteList("<schema version=\"1\"><file name=\"1.xml\"/><file name=\"2.xml\"/></schema>");
    const boost::shared_ptr<TUnionNamespace> unionNamespace = MakeUnionNamespace(fRepository);
    const ICIMNamespace* repository = fRepository.get();
    fOnLoad = [this](std::size_t) { fRepository.reset(); };

    unionNamespace->Initialize();

    ASSERT_EQ(fLoads.size(), 2u);
    EXPECT_EQ(fLoads[0].target, repository);
    EXPECT_EQ(fLoads[1].target, nullptr);
}

TEST_F(PopulationTest, EveryNamespaceReadsTheListAndPopulatesAgain)
{
    WriteList("<schema version=\"1\"><file name=\"a.xml\"/></schema>");
    MakeUnionNamespace(fRepository)->Initialize();
    MakeUnionNamespace(fRepository)->Initialize();
    EXPECT_THAT(LoadedPaths(), ElementsAre("/m/data/schema/a.xml", "/m/data/schema/a.xml"));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
