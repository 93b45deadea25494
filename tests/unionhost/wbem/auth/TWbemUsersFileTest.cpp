// The users file: its lines, their faults, and its writing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/TKSVException.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/unionhost/wbem/auth/PasswordHashes.h"
#include "unionhost/wbem/auth/TWbemPasswordHash.h"
#include "unionhost/wbem/auth/TWbemUsersFile.h"

namespace NQOVKSV20 {
namespace {

using test::HashIn;
using ::testing::HasSubstr;
using ::testing::Not;

// Returns the detail of the parse error, or an empty string when the text is accepted. A caller
// that looks for a message in the result therefore fails if the parser took a bad line.
std::string ParseFault(const std::string& text)
{
    try {
        TWbemUsersFile::Parse(text, "users");
    } catch (const TKSVException& error) {
        EXPECT_EQ(TKSVStatusCode::kParseError, error.GetStatus().GetCode());
        return error.GetDetail();
    }
    return std::string();
}

TEST(TWbemUsersFileTest, ReadsEveryAcceptedForm)
{
    const std::string yescrypt = HashIn(nullptr, "one");
    const std::string sha512 = HashIn("$6$", "two");
    const std::string bcrypt = HashIn("$2b$", "three");
    // The text ends in a newline and still gives three entries, so the last newline ends a line
    // and does not start an empty one, which would be a fault.
    const TWbemUsersFile users =
        TWbemUsersFile::Parse("ann:" + yescrypt + "\nbob:" + sha512 + "\ncid:" + bcrypt + "\n", "users");
    ASSERT_EQ(3u, users.GetEntries().size());
    // FindHash gives a pointer, null for an unknown user, so this must be an ASSERT: the next line
    // dereferences it.
    ASSERT_NE(nullptr, users.FindHash("bob"));
    EXPECT_EQ(sha512, *users.FindHash("bob"));
    EXPECT_EQ(nullptr, users.FindHash("dan"));
    EXPECT_TRUE(TWbemPasswordHash::Matches("one", yescrypt));
    EXPECT_TRUE(TWbemPasswordHash::Matches("two", sha512));
    EXPECT_TRUE(TWbemPasswordHash::Matches("three", bcrypt));
    EXPECT_FALSE(TWbemPasswordHash::Matches("Three", bcrypt));
}

TEST(TWbemUsersFileTest, NamesEachBadLineWithoutItsHash)
{
    const std::string good = HashIn(nullptr, "secret");
    const std::string sha512 = HashIn("$6$", "secret");
    struct TCase {
        const char* fDescription;
        std::string fLine;
        const char* fFault;
    };
    const TCase cases[] = {
        {"an empty line", "", "an empty line"},
        {"no colon", "ann" + good, "no ':' between user and hash"},
        {"an empty user", ":" + good, "an empty user name"},
        {"an empty hash", "ann:", "no hash"},
        {"a hash of an old form", "ann:$1$abcdefgh$0123456789abcdefghijkl", "not accepted"},
        {"a DES hash", "ann:abJnggxhB/yWI", "not accepted"},
        {"a plain password", "ann:secret", "not accepted"},
        {"a truncated hash", "ann:" + good.substr(0, good.size() - 5), "malformed hash"},
        {"a hash with bytes added", "ann:" + sha512 + "xx", "malformed hash"},
        {"bad yescrypt parameters", "ann:$y$!!!$abc$def", "malformed hash"},
        {"a user twice", "zed:" + good, "user \"zed\" a second time"},
    };
    for (const TCase& c : cases) {
        const std::string fault = ParseFault("zed:" + good + "\n" + c.fLine + "\n");
        EXPECT_THAT(fault, HasSubstr(c.fFault)) << c.fDescription;
        EXPECT_THAT(fault, HasSubstr("users:2: ")) << c.fDescription;
        // Skips the four characters of "ann:" and checks that the rest, the hash or the password,
        // is not repeated in the message. Shorter lines are left out because substr(4) throws on
        // the empty one and gives an empty string for "ann:", which is found in any text.
        if (c.fLine.size() > 4) {
            EXPECT_THAT(fault, Not(HasSubstr(c.fLine.substr(4)))) << c.fDescription;
        }
    }
}

TEST(TWbemUsersFileTest, NamesAllBadLinesInOneError)
{
    const std::string fault = ParseFault("ann\n\nbob:x\n");
    EXPECT_THAT(fault, HasSubstr("users:1: no ':'"));
    EXPECT_THAT(fault, HasSubstr("users:2: an empty line"));
    EXPECT_THAT(fault, HasSubstr("users:3: a hash of a form not accepted"));
}

TEST(TWbemUsersFileTest, ReadRefusesAMissingFile)
{
    try {
        TWbemUsersFile::Read("/nonexistent/users");
        FAIL() << "read a missing file";
    } catch (const TKSVException& error) {
        EXPECT_EQ(TKSVStatusCode::kIOError, error.GetStatus().GetCode());
        EXPECT_THAT(error.GetDetail(), HasSubstr("/nonexistent/users"));
    }
}

TEST(TWbemUsersFileTest, SetReplacesInPlaceAndRefusesBadNames)
{
    TWbemUsersFile users =
        TWbemUsersFile::Parse("ann:" + HashIn(nullptr, "a") + "\nbob:" + HashIn(nullptr, "b") + "\n", "users");
    // Set replaces the hash of a known user without moving the entry, and puts a new user at the
    // end. It takes the hash as given: "$6$new" is no complete hash.
    users.Set("ann", "$6$new");
    users.Set("cid", "$6$added");
    ASSERT_EQ(3u, users.GetEntries().size());
    EXPECT_EQ("ann", users.GetEntries()[0].fUser);
    EXPECT_EQ("$6$new", users.GetEntries()[0].fHash);
    EXPECT_EQ("cid", users.GetEntries()[2].fUser);
    // A line has the form user:hash, so an empty name, or one with a colon or a newline, could not
    // be read back as the same entry.
    for (const char* bad : {"", "a:b", "a\nb"}) {
        EXPECT_THROW(users.Set(bad, "$6$x"), TKSVException) << bad;
    }
}

class TWbemUsersFileWriteTest : public ::testing::Test {
protected:
    test::TTemporaryDirectory fDirectory;
    // The initializer uses fDirectory, which must therefore stay declared before it.
    std::string fPath = fDirectory.Path() + "/users";
};

TEST_F(TWbemUsersFileWriteTest, WritesMode0600ByRenameAndReadsBack)
{
    // The file exists beforehand with a wider mode, so the test shows that Write gives 0600 even
    // then and does not keep the mode it finds.
    fDirectory.Write("users", "old contents\n");
    ::chmod(fPath.c_str(), 0644);
    struct stat before = {};
    ASSERT_EQ(0, ::stat(fPath.c_str(), &before));

    TWbemUsersFile users;
    users.Set("ann", HashIn(nullptr, "pw"));
    users.Write(fPath);

    struct stat after = {};
    ASSERT_EQ(0, ::stat(fPath.c_str(), &after));
    // The mask keeps the permission, set-ID and sticky bits and drops the file type, which st_mode
    // also holds.
    EXPECT_EQ(0600u, after.st_mode & 07777);
    // The old file keeps its inode until the rename replaces it, so the new file, which exists
    // beside it until then, has to have another one.
    EXPECT_NE(before.st_ino, after.st_ino) << "written in place, not renamed";
    EXPECT_EQ(users.Text(), TWbemUsersFile::Read(fPath).Text());
    // The -A option also lists names that start with a dot, so a hidden temporary file would be
    // counted. Just the users file may be left.
    std::string command = "test $(ls -A '" + fDirectory.Path() + "' | wc -l) -eq 1";
    EXPECT_EQ(0, std::system(command.c_str())) << "a temporary file left behind";
}

TEST_F(TWbemUsersFileWriteTest, AFileThatCannotBeMadeIsAnError)
{
    TWbemUsersFile users;
    users.Set("ann", "$6$x");
    // The parent directory does not exist, so no file can be created there, and Write has to
    // report this by throwing.
    EXPECT_THROW(users.Write(fDirectory.Path() + "/missing/users"), TKSVException);
}

} // namespace
} // namespace NQOVKSV20
