#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    if (DIR* folder = opendir(UNION_CORPUS_DIR)) {
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] != '.') {
                files.push_back(std::string(UNION_CORPUS_DIR) + "/" + entry->d_name);
            }
        }
        closedir(folder);
    }
    return files;
}

// Every input the fuzzer was seeded with or has found a fault with, through
// the fuzz entry: it aborts on a fault, which fails this test.
TEST(CorpusReplayTest, RunsEveryCorpusFile)
{
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_FALSE(files.empty()) << "no corpus in " << UNION_CORPUS_DIR;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file.good());
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

} // namespace
