// Hostile and broken schema files in a list between good ones: each is left
// out with one error line naming it, nothing of it stays, the files after it
// still load, and nothing hangs or grows without bound.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/ICIMClass.h"
#include "host/TCIMReference.h"
#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "tests/namespace/TemporaryDirectory.h"
#include "tests/support/RecordingLogger.h"
#include "tests/unionhost/ops/SchemaText.h"
#include "unionhost/host/TSchemaFileSkipper.h"
#include "unionhost/ops/TLoadHealth.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang tells of its sanitizers through __has_feature. The test is nested because a compiler
// without that macro could not parse the call in the outer condition.
#define UNION_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC's way of telling. If both branches apply, the second definition is the same as the first,
// which the preprocessor allows.
#define UNION_SANITIZED 1
#endif

namespace NQOVKSV20 {
namespace test {
namespace {

typedef std::vector<std::string> Names;

// A fault that grows memory fails the test instead of the machine. The
// sanitizers reserve more address space than any cap would allow.
class MemoryCap : public ::testing::Environment {
public:
    void SetUp() override
    {
#ifndef UNION_SANITIZED
        // 2 GiB. The cast comes before the shift because 2 << 30 does not fit a 32-bit int.
        const rlim_t cap = rlim_t(2) << 30;
        struct rlimit limit;
        // The limit is only ever lowered: one already stricter than the cap stays. The hard limit
        // is passed back unchanged, and lowering the soft one needs no privilege.
        if (::getrlimit(RLIMIT_AS, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > cap)) {
            limit.rlim_cur = cap;
            ::setrlimit(RLIMIT_AS, &limit);
        }
#endif
    }
};

// Initialized at namespace scope, so the environment is registered before the tests are run.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const ::testing::Environment* const kMemoryCap = ::testing::AddGlobalTestEnvironment(new MemoryCap);

const std::string kLink =
    "<VALUE.OBJECT><CLASS NAME=\"L\"><PROPERTY.REFERENCE NAME=\"Target\" REFERENCECLASS=\"L\"><QUALIFIER "
    "NAME=\"Key\" TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER></PROPERTY.REFERENCE></CLASS></VALUE.OBJECT>\n";

// An instance of L whose key nests levels references, one in another (line 3).
std::string NestedInstance(std::size_t levels)
{
    // The innermost reference names an A. Its key value holds quotes and a backslash, characters
    // that have to be escaped when a reference is written as an object path.
    std::string name = "<INSTANCENAME CLASSNAME=\"A\"><KEYBINDING NAME=\"Name\"><KEYVALUE>a \"b\" \\</KEYVALUE>"
                       "</KEYBINDING></INSTANCENAME>";
    // Each turn puts one more L around what is there: 0 levels give the bare A, 1 gives an L whose
    // Target is that A. By the table's messages the limit is 32, so 32 turns load and 33 do not.
    for (std::size_t i = 0; i < levels; ++i) {
        name = "<INSTANCENAME CLASSNAME=\"L\"><KEYBINDING NAME=\"Target\"><VALUE.REFERENCE>" + name +
               "</VALUE.REFERENCE></KEYBINDING></INSTANCENAME>";
    }
    return "<?xml version=\"1.0\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP.WITHNAME>\n"
           "<VALUE.NAMEDOBJECT>" +
           name + "<INSTANCE CLASSNAME=\"L\"/></VALUE.NAMEDOBJECT>\n</DECLGROUP.WITHNAME></DECLARATION></CIM>\n";
}

std::string WithSubset(const std::string& subset)
{
    return "<!DOCTYPE CIM " + subset + ">\n" + CimDocument(ClassDecl("C"));
}

const char kSubsetLine[] = "SCHEMA/hostile.xml, line 1: DOCTYPE CIM has an internal subset: a schema file declares "
                           "no entities (or anything else) of its own";

// Makes schema/hostile.xml; returns what must be closed afterwards, or -1.
typedef std::function<int(const TTemporaryDirectory&)> TMaker;

TMaker File(const std::string& text)
{
    // The text is captured by value: the makers are kept in kHostile and run long after the
    // argument of File is gone.
    return [text](const TTemporaryDirectory& directory) {
        directory.Write("schema/hostile.xml", text);
        return -1;
    };
}

std::string HostilePath(const TTemporaryDirectory& directory)
{
    return directory.Path() + "/schema/hostile.xml";
}

int MakeFifo(const TTemporaryDirectory& directory)
{
    // Nobody opens the writing end, so a reader that opened this path in the ordinary blocking way
    // would wait forever.
    if (::mkfifo(HostilePath(directory).c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
    return -1;
}

int MakeDirectory(const TTemporaryDirectory& directory)
{
    std::filesystem::create_directories(HostilePath(directory));
    return -1;
}

int MakeDevice(const TTemporaryDirectory& directory)
{
    // A link to an existing device, since making a device node needs privileges. The expected line
    // speaks of a character device, so the kind reported is that of the link's target.
    std::filesystem::create_symlink("/dev/null", HostilePath(directory));
    return -1;
}

// A socket that listens: one that a reader could connect to and wait on.
int MakeSocket(const TTemporaryDirectory& directory)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string path = HostilePath(directory);
    if (socket < 0 || path.size() >= sizeof address.sun_path) {
        throw std::runtime_error("no socket");
    }
    // copy() writes no terminating zero; the zero-filled address supplies it. That is why a path
    // of exactly the size of sun_path is refused above.
    path.copy(address.sun_path, path.size());
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 1) != 0) {
        ::close(socket);
        throw std::runtime_error("cannot bind " + path);
    }
    // Handed to the caller still open, because the socket has to be listening while the files are
    // loaded.
    return socket;
}

struct THostileCase {
    const char* fWhat;
    TMaker fMake;
    // The one error line about hostile.xml, SCHEMA standing for the folder;
    // empty when the file loads.
    std::string fLine;
    // Classes and instances of L the repository holds afterwards.
    Names fClasses;
    std::size_t fLinks;
};

// GoogleTest finds this by argument-dependent lookup and names the case in its messages; without
// it, it would print the bytes of the struct.
void PrintTo(const THostileCase& hostileCase, std::ostream* out)
{
    *out << hostileCase.fWhat;
}

// Has to stand above kHostile: these globals are constructed in the order of their definitions,
// and the table's rows read this string while they are built.
const std::string kKind = ", not a regular file";

const THostileCase kHostile[] = {
    {"a reference nested 10 levels", File(NestedInstance(10)), "", {"A", "B", "L"}, 1},
    {"a reference nested to the limit", File(NestedInstance(TCIMReference::kMaxNesting)), "", {"A", "B", "L"}, 1},
    {"a reference nested one level too deep",
     File(NestedInstance(TCIMReference::kMaxNesting + 1)),
     "SCHEMA/hostile.xml, line 3: references nest deeper than 32 levels",
     {"A", "B", "L"},
     0},
    {"a reference nested 1,000 levels",
     File(NestedInstance(1000)),
     "SCHEMA/hostile.xml, line 3: references nest deeper than 32 levels",
     {"A", "B", "L"},
     0},
    {"a FIFO", MakeFifo, "SCHEMA/hostile.xml: cannot read: a FIFO" + kKind, {"A", "B", "L"}, 0},
    {"a directory", MakeDirectory, "SCHEMA/hostile.xml: cannot read: a directory" + kKind, {"A", "B", "L"}, 0},
    {"a device", MakeDevice, "SCHEMA/hostile.xml: cannot read: a character device" + kKind, {"A", "B", "L"}, 0},
    {"a socket", MakeSocket, "SCHEMA/hostile.xml: cannot read: a socket" + kKind, {"A", "B", "L"}, 0},
    {"a class declared again, differently",
     File(CimDocument("<VALUE.OBJECT><CLASS NAME=\"A\"><PROPERTY NAME=\"Name\" TYPE=\"string\"/><PROPERTY "
                      "NAME=\"Extra\" TYPE=\"string\"/></CLASS></VALUE.OBJECT>\n")),
     "SCHEMA/hostile.xml, line 3: class A is declared again; SCHEMA/a.xml, line 3 declared it, and that "
     "declaration stays (in CLASS A)",
     {"A", "B", "L"},
     0},
    {"a class declared again, identically",
     File(CimDocument(ClassDecl("C") + ClassDecl("A"))),
     "SCHEMA/hostile.xml, line 4: class A is declared again; SCHEMA/a.xml, line 3 declared it, and that "
     "declaration stays (in CLASS A)",
     {"A", "B", "L"},
     0},
    {"a file failing after its first class",
     File("<?xml version=\"1.0\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP>\n" +
          QualifierDecl("Extra") + ClassDecl("C") + "<VALUE.OBJECT><CLASS NAME=\"D\" SUPERCLASS=\"C\">\n"),
     "SCHEMA/hostile.xml, line 6: no element found",
     {"A", "B", "L"},
     0},
    {"an instance file failing after its first instance",
     File(NestedInstance(1).substr(0, NestedInstance(1).rfind("</VALUE.NAMEDOBJECT>") + 21) +
          "<VALUE.NAMEDOBJECT><INSTANCE CLASSNAME=\"Nope\"/></VALUE.NAMEDOBJECT>"),
     "SCHEMA/hostile.xml, line 4: class Nope of the instance is not in the namespace (in INSTANCE Nope)",
     {"A", "B", "L"},
     0},
    {"an internal entity", File(WithSubset("[<!ENTITY e \"x\">]")), kSubsetLine, {"A", "B", "L"}, 0},
    {"an external entity", File(WithSubset("[<!ENTITY e SYSTEM \"/etc/passwd\">]")), kSubsetLine, {"A", "B", "L"}, 0},
    {"a parameter entity", File(WithSubset("SYSTEM \"cim.dtd\" [%p;]")), kSubsetLine, {"A", "B", "L"}, 0},
};

// The list: qualifiers.xml, a.xml (A and L), hostile.xml, b.xml (B, a subclass of A).
class HostileSchemaFileTest : public ::testing::TestWithParam<THostileCase> {
protected:
    // hostile.xml is in the list but is not written here; each test makes it before it calls
    // Populate. b.xml comes after it and needs A from before it, so B is there only if loading
    // went on and A survived.
    HostileSchemaFileTest()
        : fSchema(fDirectory.Path() + "/schema"),
          fRepository(TMemoryNamespace::Create(
              boost::shared_ptr<INamespaceProvider>(new TMemoryNamespaceProvider("repository"))))
    {
        fDirectory.Write("schema/qualifiers.xml", CimDocument(QualifierDecl("Description")));
        fDirectory.Write("schema/a.xml", CimDocument(ClassDecl("A") + kLink));
        fDirectory.Write("schema/b.xml", CimDocument(ClassDecl("B", "A")));
        fList =
            fDirectory.Write("list.xml", "<schema version=\"1\"><file name=\"qualifiers.xml\"/><file name=\"a.xml\"/>"
                                         "<file name=\"hostile.xml\"/><file name=\"b.xml\"/></schema>\n");
    }

    TLoadHealth Populate()
    {
        // Declared ahead of the loop so that it exists from the first file until the health has
        // been measured; nothing else here refers to it.
        TSchemaFileSkipper skipper;
        for (const std::string& name : TLoadHealth::ReadList(fList)) {
            TNamespacePopulator::PopulateFromXMLFile(fRepository, fSchema + "/" + name);
        }
        // Measured from four things together: the list, the folder, the error lines logged so far
        // and what the repository now holds. The log is not emptied between calls, so a second
        // Populate sees the first one's lines too.
        return TLoadHealth::Measure(fList, fSchema, fLog->LinesAt(0), fRepository);
    }

    std::string InSchema(std::string line) const
    {
        // A loop, because some lines name two files, as those about a class declared again do. The
        // search goes on behind the inserted path: if that path held the word SCHEMA itself,
        // searching it again would never end.
        for (std::string::size_type at = line.find("SCHEMA"); at != std::string::npos; at = line.find("SCHEMA", at)) {
            line.replace(at, 6, fSchema);
            at += fSchema.size();
        }
        return line;
    }

    // Sorted by name.
    Names Classes() const
    {
        Names names;
        // The roots alone would leave out B, which lies under A, so each root is asked for its
        // subclasses as well.
        fRepository->EnumerateRootClasses(
            [&names](boost::shared_ptr<ICIMClass> root) {
                names.push_back(root->GetName(TContextMap()));
                root->EnumerateSubClasses(
                    [&names](boost::shared_ptr<ICIMClass> sub) {
                        // push_back returns nothing, so the comma makes the whole expression true,
                        // the bool that the callback has to return.
                        return names.push_back(sub->GetName(TContextMap())), true;
                    },
                    true, TContextMap());
                return true;
            },
            TContextMap());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of the members matters: fSchema is built from fDirectory's path, so the directory
    // has to be constructed first. It is also destroyed last, after the log and the repository.
    TTemporaryDirectory fDirectory;
    std::string fSchema;
    std::string fList;
    boost::shared_ptr<TMemoryNamespace> fRepository;
    ScopedRecordingLogger fLog;
};

TEST_P(HostileSchemaFileTest, IsLeftOutWithOneLineAndTheRestLoads)
{
    const THostileCase& c = GetParam();
    // The file has to be made before the load. A maker that leaves a descriptor open returns it,
    // and it is closed only once the load is over.
    const int open = c.fMake(fDirectory);
    const TLoadHealth health = Populate();
    if (open >= 0) {
        ::close(open);
    }

    // An empty expected line means that the file is good, so nothing at all may be logged as an
    // error.
    if (c.fLine.empty()) {
        EXPECT_TRUE(health.IsHealthy());
        EXPECT_TRUE(fLog->LinesAt(0).empty());
    } else {
        // An ASSERT, because the lines below index the first failure and must not run on an empty
        // list.
        ASSERT_EQ(1u, health.GetFailures().size());
        EXPECT_EQ("hostile.xml", health.GetFailures()[0].fFile);
        EXPECT_EQ(Names{InSchema(c.fLine)}, health.GetFailures()[0].fReasons);
        // The whole list is compared, so a second error line fails the test even if the first is
        // right.
        EXPECT_EQ(Names{InSchema(c.fLine)}, fLog->LinesAt(0));
    }
    EXPECT_EQ(c.fClasses, Classes());
    // Only Description from qualifiers.xml. One row declares the qualifier Extra before its fault,
    // and a count of 2 would show that it had stayed.
    EXPECT_EQ(1u, fRepository->GetQualifierDeclCount());
    EXPECT_EQ(c.fLinks, fRepository->GetInstanceCount());
    // A as a.xml declared it, and B over it.
    ASSERT_TRUE(fRepository->GetClass("A", TContextMap()));
    // The row that declares A differently gives it a property Extra, so finding one would mean
    // that the later declaration had replaced or changed the first.
    EXPECT_FALSE(fRepository->GetClass("A", TContextMap())->GetPropertyDecl("Extra", TContextMap()));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSchemaFileTest, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<THostileCase>& info) {
                             // GoogleTest allows only letters, digits and underscores here, so "a
                             // FIFO" becomes a_FIFO. Names must also be unique, so two rows may
                             // not differ in punctuation alone.
                             std::string name;
                             for (const char* c = info.param.fWhat; *c != '\0'; ++c) {
                                 // The cast is needed because isalnum is undefined for a negative
                                 // char.
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// What every further union namespace does: the same files into the same
// repository change nothing and say nothing.
TEST_F(HostileSchemaFileTest, TheSameFilesLoadedAgainStaySilent)
{
    // Here hostile.xml is a good file, a C under A. This is a plain TEST_F on the same fixture, so
    // there is no parameter and GetParam must not be called.
    fDirectory.Write("schema/hostile.xml", CimDocument(ClassDecl("C", "A")));
    EXPECT_TRUE(Populate().IsHealthy());
    // Both pointers are held over the second load. That keeps the first objects alive, so a new
    // object cannot get the same address and pass the comparisons below by chance.
    const boost::shared_ptr<ICIMClass> a = fRepository->GetClass("A", TContextMap());
    const boost::shared_ptr<ICIMPropertyDecl> name = a->GetPropertyDecl("Name", TContextMap());

    EXPECT_TRUE(Populate().IsHealthy());
    // Lines of every level count here, and those of both loads, not only errors.
    EXPECT_TRUE(fLog->Lines().empty());
    EXPECT_EQ((Names{"A", "B", "C", "L"}), Classes());
    // Compares the pointers, not the contents: an equal class built anew would fail.
    EXPECT_EQ(a, fRepository->GetClass("A", TContextMap()));
    EXPECT_EQ(name, a->GetPropertyDecl("Name", TContextMap()));
}

} // namespace
} // namespace test
} // namespace NQOVKSV20
