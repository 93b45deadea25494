// Ordering a schema directory the size of the full DMTF schema (1,438 files,
// about 31 MB), against a bare expat pass over the same files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <expat.h>

#include "bench/TPairedTiming.h"
#include "unionhost/ops/TSchemaDirectoryScanner.h"
#include "unionhost/ops/TSchemaListBuilder.h"
#include "unionhost/ops/TSchemaListWriter.h"

namespace {

using namespace NQOVKSV20;

// Includes the qualifier file, so there are 1,437 class files.
const int kFileCount = 1438;
const int kRootCount = 102;
const int kMaxDepth = 9;
const int kPropertiesPerClass = 20;

std::string Qualifier(const std::string& name, const std::string& type, const std::string& value)
{
    return "<QUALIFIER NAME=\"" + name + "\" TYPE=\"" + type + "\"><VALUE>" + value + "</VALUE></QUALIFIER>";
}

std::string ClassText(const std::string& name, const std::string& superClass, bool association, std::mt19937& random)
{
    // One text of 540 to 699 characters serves the class and its 20 properties alike. These 21
    // copies make up much of the file's size.
    const std::string description(540 + random() % 160, 'd');
    // Without a superclass the attribute is left out altogether, not written empty.
    std::string text = "<?xml version=\"1.0\"?>\n<CIM CIMVERSION=\"2.3\" DTDVERSION=\"2.2\"><DECLARATION><DECLGROUP>"
                       "<VALUE.OBJECT>\n<CLASS NAME=\"" +
                       name + "\"" + (superClass.empty() ? std::string() : " SUPERCLASS=\"" + superClass + "\"") + ">";
    text += Qualifier("Version", "string", "2.42.0") + Qualifier("Description", "string", description) +
            Qualifier("UMLPackagePath", "string", "CIM::Synthetic");
    if (association) {
        text += Qualifier("Association", "boolean", "true");
        // The references point back at the class itself, so the superclass is the only other class
        // that a file names.
        for (const char* role : {"Antecedent", "Dependent"}) {
            text += std::string("<PROPERTY.REFERENCE NAME=\"") + role + "\" REFERENCECLASS=\"" + name + "\">" +
                    Qualifier("Key", "boolean", "true") + "</PROPERTY.REFERENCE>";
        }
    }
    for (int property = 0; property < kPropertiesPerClass; ++property) {
        text += "<PROPERTY NAME=\"P" + std::to_string(property) + "\" TYPE=\"uint16\" CLASSORIGIN=\"" + name +
                "\" PROPAGATED=\"false\">" + Qualifier("Description", "string", description) +
                Qualifier("MaxLen", "uint32", "64") +
                "<QUALIFIER NAME=\"ValueMap\" TYPE=\"string\"><VALUE.ARRAY><VALUE>0</VALUE><VALUE>1</VALUE>"
                "<VALUE>2</VALUE><VALUE>3</VALUE><VALUE>..</VALUE></VALUE.ARRAY></QUALIFIER></PROPERTY>\n";
    }
    text += "<METHOD NAME=\"RequestStateChange\" TYPE=\"uint32\">" + Qualifier("Description", "string", "m") +
            "<PARAMETER NAME=\"RequestedState\" TYPE=\"uint16\">" + Qualifier("In", "boolean", "true") +
            "</PARAMETER></METHOD>";
    return text + "</CLASS>\n</VALUE.OBJECT></DECLGROUP></DECLARATION></CIM>\n";
}

// Written once per process; the names are shuffled against the hierarchy so
// that file-name order is far from a loadable order.
class SyntheticSchema {
public:
    static const SyntheticSchema& Get()
    {
        // The first call writes the files and the destructor removes them at normal process exit.
        // The benchmarks call this ahead of their loops, which keeps the writing out of the
        // measured time.
        static const SyntheticSchema schema;
        return schema;
    }
    ~SyntheticSchema()
    {
        std::error_code ignored;
        // The overload with an error code reports a failed removal there and does not throw, as a
        // destructor must not.
        std::filesystem::remove_all(fDirectory, ignored);
    }

    std::string fDirectory;
    // Sum of the text sizes written, the source of the size_MB counter.
    std::size_t fBytes = 0;

private:
    SyntheticSchema()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ops-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real path afterwards.
        fDirectory = ::mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
        std::mt19937 random(42);
        std::vector<std::string> names;
        std::vector<int> depth;
        for (int index = 0; index < kFileCount - 1; ++index) {
            // The random number decides where the name sorts; the index keeps names unique when
            // two classes draw the same number.
            names.push_back("SYN_" + std::to_string(random() % 100000) + "_" + std::to_string(index));
            std::string superClass;
            int level = 0;
            if (index >= kRootCount) {
                // Any earlier class may be the parent, whatever its kind. The index is at least
                // 102 here, so the remainder is never taken by zero, and the loop below ends
                // because roots are always shallow enough.
                int parent = random() % index;
                while (depth[parent] + 1 >= kMaxDepth) {
                    parent = random() % index;
                }
                superClass = names[parent];
                level = depth[parent] + 1;
            }
            depth.push_back(level);
            // Each class is an association with a chance of 593 in 1438, about 41 percent, so
            // their number is near 593 but not fixed.
            Write(names.back() + ".xml", ClassText(names.back(), superClass, random() % 1438 < 593, random));
        }
        std::string qualifiers = "<?xml version=\"1.0\"?>\n<CIM CIMVERSION=\"2.3\" DTDVERSION=\"2.2\"><DECLARATION>"
                                 "<DECLGROUP>\n";
        for (const char* name : {"Association", "Description", "Key", "MaxLen", "ValueMap", "Version"}) {
            qualifiers += std::string("<QUALIFIER.DECLARATION NAME=\"") + name +
                          "\" TYPE=\"string\"><SCOPE CLASS=\"true\"/></QUALIFIER.DECLARATION>\n";
        }
        Write("qualifiers.xml", qualifiers + "</DECLGROUP></DECLARATION></CIM>\n");
    }

    void Write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next one starts. Binary mode keeps its size equal to the count added below.
        std::ofstream(fDirectory + "/" + name, std::ios::binary) << text;
        fBytes += text.size();
    }
};

// One full pass: scan the directory, order what was found, format the list. A reported problem
// throws, so a run that failed to order the files cannot pass for a fast one. The length returned
// gives the caller a result to keep alive.
std::size_t OrderOnce(const std::string& directory)
{
    TSchemaDirectoryScanner scanner;
    const TSchemaListBuilder::TResult result = TSchemaListBuilder::Build(scanner.ScanDirectory(directory));
    if (!result.fProblems.empty()) {
        throw std::runtime_error(result.fProblems.front());
    }
    return TSchemaListWriter::Format(result.fFiles, "2.42.0").size();
}

void IgnoreStart(void*, const char*, const char**) {}

// Reads each file as the scanner does and lets expat parse it with an empty
// start handler: the least any expat-based scan can cost.
std::size_t ParseOnce(const std::string& directory)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    std::string buffer;
    std::size_t parsed = 0;
    for (const std::string& name : TSchemaDirectoryScanner::ListFiles(directory)) {
        // Opened at the end so that tellg gives the file's size; the seek to 0 must come before
        // the read.
        std::ifstream stream(directory + "/" + name, std::ios::binary | std::ios::ate);
        // The buffer is shared by all files and keeps its capacity, so it reallocates only for a
        // file larger than those before.
        buffer.resize(static_cast<std::size_t>(stream.tellg()));
        stream.seekg(0);
        stream.read(&buffer[0], static_cast<std::streamsize>(buffer.size()));
        // One parser serves all files. The reset also clears its handlers, which is why the start
        // handler is set again for each file.
        XML_ParserReset(parser, nullptr);
        XML_SetStartElementHandler(parser, &IgnoreStart);
        // Adds 1 for each file that parses. XML_TRUE marks the buffer as the whole document, so an
        // unfinished one counts as an error.
        parsed += XML_Parse(parser, buffer.data(), static_cast<int>(buffer.size()), XML_TRUE) == XML_STATUS_OK;
    }
    XML_ParserFree(parser);
    return parsed;
}

double Seconds(std::size_t (*pass)(const std::string&), const std::string& directory)
{
    // Both passes share one signature so that they are timed through the same call. DoNotOptimize
    // keeps the compiler from dropping a pass whose result is unused.
    return TPairedTiming::Seconds([&]() { benchmark::DoNotOptimize(pass(directory)); });
}

void BM_Ops_SchemaList_Reference(benchmark::State& state)
{
    const SyntheticSchema& schema = SyntheticSchema::Get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseOnce(schema.fDirectory));
    }
}

// ratio: the ordering's time over the reference's, both taken in this run,
// alternately, so a change of machine load touches both.
void BM_Ops_SchemaList(benchmark::State& state)
{
    const SyntheticSchema& schema = SyntheticSchema::Get();
    double ordering = 0;
    double reference = 0;
    for (auto _ : state) {
        ordering += Seconds(&OrderOnce, schema.fDirectory);
        // The library's own timer stops here, so the time it reports covers the ordering alone,
        // while the reference is still measured by its own clock.
        state.PauseTiming();
        reference += Seconds(&ParseOnce, schema.fDirectory);
        state.ResumeTiming();
    }
    // A ratio of sums over all iterations, not a mean of ratios: orderings of 0.2 and 0.4 s
    // against references of 0.2 s each give 0.6 / 0.4 = 1.5.
    state.counters["ratio"] = ordering / reference;
    // Well under a second where a bare parse takes about 0.2 s.
    state.counters["target"] = 1.5;
    state.counters["files"] = kFileCount;
    state.counters["size_MB"] = static_cast<double>(schema.fBytes) / 1e6;
}

// Either benchmark can run alone under a filter, since whichever comes first creates the files.
BENCHMARK(BM_Ops_SchemaList_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ops_SchemaList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
