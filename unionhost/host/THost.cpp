/*
 * Builds a complete host inside the constructor and afterwards answers read-only questions about
 * it. Control runs in a fixed order: root path, plug-ins, lookup of the union provider,
 * repository, underlying namespaces with their files, and last the union namespace, which needs
 * all of them. Two scoped helpers stand during that work and share one progress line: one wraps
 * the populator to count loaded files, the other records logged errors. Both put back the
 * process-wide setting they replaced when the constructor ends, also when it throws.
 */
#include "unionhost/host/THost.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <dlfcn.h>

#include "host/ILogger.h"
#include "host/INamespaceProviderManager.h"
#include "host/TKSVException.h"
#include "host/TNamespacePopulator.h"
#include "host/TOSSpecific.h"
#include "host/TRootObject.h"
#include "host/TXmlParser.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "host/memory/TMemoryProvider.h"
#include "unionhost/host/TLoadProgress.h"
#include "unionhost/host/TLogRecorder.h"
#include "unionhost/host/TSchemaFileSkipper.h"

namespace NQOVKSV20 {

namespace {

const char kUnionProviderName[] = "union";
const char kPluginSuffix[] = ".nsp.so";

[[noreturn]] void Fail(TKSVStatusCode::EStatus status, const std::string& text)
{
    throw TKSVException(TKSVStatusCode(status), text);
}

// Opens the file just to test it; the stream closes on return. Callers use this to fail with a
// text that names the file and its role before a loader touches it.
void RequireFile(const std::string& path, const std::string& what)
{
    std::ifstream file(path);
    if (!file) {
        Fail(TKSVStatusCode::kIOError, "cannot read " + what + " " + path);
    }
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first, because the subtraction is unsigned and would wrap for a text
    // shorter than the suffix. For "union.nsp.so" and ".nsp.so" the comparison starts at 12 - 7 =
    // 5.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "none" : text;
}

// Counts the files a schema list names, for the progress line only: the
// plug-in reads the list itself and reports its faults.
class TSchemaListCounter : public TXmlParser {
public:
    static std::size_t Count(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        // The parser takes a mutable character pointer, so the text goes into a local string that
        // it may write to and that ends in a null character.
        std::string buffer = text.str();
        TSchemaListCounter counter;
        counter.Parse(&buffer[0]);
        return counter.fCount;
    }

    void StartElement(const char* name, std::map<std::string, std::string>&) override
    {
        if (std::string(name) == "file") {
            ++fCount;
        }
    }
    bool ParseCharData() override { return false; }

private:
    std::size_t fCount = 0;
};

// While it stands, every file the populator loads (the plug-in's too) makes
// the progress line advance. The real loader does the loading.
class TProgressHook {
public:
    explicit TProgressHook(TLoadProgress& progress)
    {
        // The installed function keeps this pointer, so the progress object must outlive the hook.
        TLoadProgress* shown = &progress;
        fPrevious = TNamespacePopulator::SetPopulateFunction(
            [shown](boost::shared_ptr<ICIMNamespace> target, std::string path) { return Load(*shown, target, path); });
    }
    ~TProgressHook() { TNamespacePopulator::SetPopulateFunction(fPrevious); }
    TProgressHook(const TProgressHook&) = delete;
    TProgressHook& operator=(const TProgressHook&) = delete;

private:
    // Takes itself out for the one call so that the loader runs, then goes
    // back in, whichever way the call ends.
    static TNamespacePopulator::TElementList Load(TLoadProgress& progress, boost::shared_ptr<ICIMNamespace> target,
                                                  const std::string& path)
    {
        // Installing an empty function hands back the hook itself, which fSelf keeps for the
        // destructor to reinstall. Without this swap PopulateFromXMLFile would call Load again
        // without end.
        struct TReinstall {
            TNamespacePopulator::TPopulateFunction fSelf;
            ~TReinstall() { TNamespacePopulator::SetPopulateFunction(fSelf); }
        } reinstall{TNamespacePopulator::SetPopulateFunction(TNamespacePopulator::TPopulateFunction())};
        TNamespacePopulator::TElementList loaded = TNamespacePopulator::PopulateFromXMLFile(target, path);
        // Reached when the loader has returned normally; a file whose load throws is not counted.
        progress.Step(path);
        return loaded;
    }

    TNamespacePopulator::TPopulateFunction fPrevious;
};

// Installs a recorder in front of the core logger for one scope.
class TScopedRecorder {
public:
    explicit TScopedRecorder(TLoadProgress& progress)
        : fRecorder(new TLogRecorder(TRootObject::GetCoreLogger(), &progress)),
          fPrevious(TRootObject::SetCoreLogger(fRecorder))
    {
    }
    ~TScopedRecorder() { TRootObject::SetCoreLogger(fPrevious); }
    TScopedRecorder(const TScopedRecorder&) = delete;
    TScopedRecorder& operator=(const TScopedRecorder&) = delete;

    const std::vector<std::string>& GetErrors() const { return fRecorder->GetErrors(); }

private:
    // The declaration order matters: fRecorder is initialised first and wraps the logger then in
    // force, and fPrevious is initialised by the call that swaps the recorder in. The other way
    // round, an empty fRecorder would be installed.
    boost::shared_ptr<TLogRecorder> fRecorder;
    boost::shared_ptr<ILogger> fPrevious;
};

} // namespace

THost::THost(const THostDescription& description, const TOptions& options)
    : fDescription(description), fOptions(options)
{
    fPluginPath = !options.fPluginPath.empty() ? options.fPluginPath : description.fPluginPath;
    // A stream without a buffer discards what is written, which gives TLoadProgress a valid
    // reference when no progress stream was given.
    std::ostream nowhere(nullptr);
    // Declared before the hook and the recorder, which both point to it. Locals are destroyed in
    // reverse order, so both are gone before it is.
    TLoadProgress progress(options.fProgress != nullptr ? *options.fProgress : nowhere, options.fProgress != nullptr);
    std::unique_ptr<TProgressHook> hook;
    if (progress.IsEnabled()) {
        hook.reset(new TProgressHook(progress));
    }

    TScopedRecorder recorder(progress);
    // Set before the plug-ins load, so code of theirs that runs during dlopen already sees this
    // root.
    TOSSpecific::SetKSVRootPath(fDescription.fRootPath);
    // TSchemaListCounter::Count does not check that the file opened, so a missing list has to be
    // refused here.
    RequireFile(GetSchemaListPath(), "the schema list");
    LoadPlugins();
    // Looked up before any namespace is filled, so a missing provider is reported without waiting
    // for the files to load.
    const boost::shared_ptr<INamespaceProvider> unionProvider = FindUnionProvider();

    // The total covers the listed schema files and the files of the underlying namespaces. A list
    // of 30 files and one namespace with 2 class files and 1 instance file give 33.
    std::size_t total = TSchemaListCounter::Count(GetSchemaListPath());
    for (const THostDescription::TUnderlying& underlying : fDescription.fUnderlying) {
        total += underlying.fClassFiles.size() + underlying.fInstanceFiles.size();
    }
    progress.SetTotal(total);

    const boost::shared_ptr<INamespaceProvider> repositoryProvider(new TMemoryNamespaceProvider("repository"));
    fRepository = repositoryProvider->AllocateNamespace(TContextMap(), true, "repository");
    MakeUnderlyingNamespaces();

    // Marks where the union's own errors begin. With 2 errors recorded so far and 5 after
    // AllocateUnion, fLoadErrors receives the last 3.
    const std::size_t before = recorder.GetErrors().size();
    // A listed schema file that fails is left out, so the host starts and the load health names each one.
    const TSchemaFileSkipper skipper;
    AllocateUnion(unionProvider);
    fLoadErrors.assign(recorder.GetErrors().begin() + before, recorder.GetErrors().end());
}

// The plug-ins stay loaded: the provider manager holds objects whose code
// lives in them.
THost::~THost() = default;

void THost::LoadPlugins()
{
    namespace fs = std::filesystem;
    if (fPluginPath.empty()) {
        Fail(TKSVStatusCode::kInvalidParameter,
             "no plug-in directory: give PLUGINDIR in the host description or --plugins DIR");
    }
    std::error_code error;
    // The error_code form returns false instead of throwing, so a path that cannot be examined
    // ends in the same message as one that is missing.
    if (!fs::is_directory(fPluginPath, error)) {
        Fail(TKSVStatusCode::kNotFound, "plug-in directory " + fPluginPath + " does not exist");
    }
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fPluginPath, error)) {
        const std::string name = entry.path().filename().string();
        if (EndsWith(name, kPluginSuffix) && !entry.is_directory()) {
            files.push_back(entry.path().string());
        }
    }
    // Directory iteration has no defined order; sorting makes the load order, and with it the
    // order in which providers register, the same on each run.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        // RTLD_NOW resolves all undefined symbols at once, so an incomplete plug-in fails here
        // with a reason and not later in the middle of a call.
        void* handle = ::dlopen(file.c_str(), RTLD_NOW);
        if (handle == nullptr) {
            const char* reason = ::dlerror();
            Fail(TKSVStatusCode::kIOError, "cannot load plug-in " + file + ": " + (reason ? reason : "unknown error"));
        }
        fPluginHandles.push_back(handle);
        fPluginFiles.push_back(file);
    }
}

// Failure is the likeliest sign of a wrong plug-in directory, so the message lists the files
// loaded and the providers registered. A missing manager is treated like a missing provider.
boost::shared_ptr<INamespaceProvider> THost::FindUnionProvider() const
{
    const boost::shared_ptr<INamespaceProviderManager> manager = TRootObject::GetNamespaceProviderManager();
    const boost::shared_ptr<INamespaceProvider> provider =
        manager ? manager->GetProvider(kUnionProviderName) : boost::shared_ptr<INamespaceProvider>();
    if (!provider) {
        Fail(TKSVStatusCode::kNotFound, std::string("no provider \"") + kUnionProviderName + "\" in " + fPluginPath +
                                            " (plug-ins loaded: " + Join(fPluginFiles) + "; providers registered: " +
                                            Join(manager ? manager->GetProviderNames() : std::vector<std::string>()) +
                                            ")");
    }
    return provider;
}

void THost::MakeUnderlyingNamespaces()
{
    std::vector<boost::shared_ptr<INamespaceProvider>> providers;
    for (const THostDescription::TUnderlying& underlying : fDescription.fUnderlying) {
        // One provider object per name, as a host keeps them.
        boost::shared_ptr<INamespaceProvider> provider;
        // Two entries with the same PROVIDER therefore get their namespaces from one object, while
        // a new name adds an object to the list.
        for (const auto& known : providers) {
            if (known->GetName(TContextMap()) == underlying.fProvider) {
                provider = known;
            }
        }
        if (!provider) {
            provider.reset(new TMemoryNamespaceProvider(underlying.fProvider));
            providers.push_back(provider);
        }
        const boost::shared_ptr<ICIMNamespace> cimNamespace =
            provider->AllocateNamespace(TContextMap(), true, underlying.fName);
        // All files of this namespace are checked before the first one is loaded, so an unreadable
        // instance file is reported before time goes into the class files.
        for (const std::string& file : underlying.fClassFiles) {
            RequireFile(file, "class file");
        }
        for (const std::string& file : underlying.fInstanceFiles) {
            RequireFile(file, "instance file");
        }
        // Classes go in before instances, so the classes an instance refers to are already in the
        // namespace.
        for (const std::string& file : underlying.fClassFiles) {
            TNamespacePopulator::PopulateFromXMLFile(cimNamespace, file);
        }
        for (const std::string& file : underlying.fInstanceFiles) {
            TNamespacePopulator::PopulateFromXMLFile(cimNamespace, file);
        }
        const boost::shared_ptr<TMemoryNamespace> memory = boost::dynamic_pointer_cast<TMemoryNamespace>(cimNamespace);
        for (const std::string& name : underlying.fInstanceProviders) {
            memory->AddProvider(boost::shared_ptr<IProvider>(new TMemoryProvider(name)));
        }
        // Entries are added in description order, and AllocateUnion attaches them in this same
        // order.
        fUnderlying.emplace_back(underlying.fName, cimNamespace);
    }
}

void THost::AllocateUnion(const boost::shared_ptr<INamespaceProvider>& provider)
{
    // The entry holds the address of our own shared pointer to the
    // repository; the union namespace keeps only a weak reference to it.
    TContextMap context;
    // The address stays valid because fRepository is a member and THost cannot be copied. As
    // fUnion is declared after fRepository, the host also releases the union first.
    context["repository"] = TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&fRepository)));
    fUnion = provider->AllocateNamespace(context, true, fDescription.fUnionName);
    if (!fUnion) {
        Fail(TKSVStatusCode::kEmptyPointer, "the provider \"union\" allocated no namespace");
    }
    for (const TNamedNamespace& underlying : fUnderlying) {
        fUnion->AddUnderlyingNamespace(underlying.second, TContextMap());
    }
}

// If two entries share a name, the first one attached is returned.
boost::shared_ptr<ICIMNamespace> THost::GetUnderlyingNamespace(const std::string& name) const
{
    for (const TNamedNamespace& underlying : fUnderlying) {
        if (underlying.first == name) {
            return underlying.second;
        }
    }
    return boost::shared_ptr<ICIMNamespace>();
}

// Keeps the first occurrence of each name: providers "a", "b", "a" give "a", "b".
std::vector<std::string> THost::GetUnderlyingProviderNames() const
{
    std::vector<std::string> names;
    for (const THostDescription::TUnderlying& underlying : fDescription.fUnderlying) {
        if (std::find(names.begin(), names.end(), underlying.fProvider) == names.end()) {
            names.push_back(underlying.fProvider);
        }
    }
    return names;
}

std::string THost::GetNamespaceName(const boost::shared_ptr<ICIMNamespace>& cimNamespace) const
{
    // The null test keeps an empty argument from matching an empty pointer; it ends up with the
    // empty name.
    if (cimNamespace && cimNamespace == fRepository) {
        return "repository";
    }
    for (const TNamedNamespace& underlying : fUnderlying) {
        if (cimNamespace && underlying.second == cimNamespace) {
            return underlying.first;
        }
    }
    return std::string();
}

std::string THost::GetSchemaListPath() const
{
    return fDescription.fRootPath + "/data/schema/schema.xml";
}

} // namespace NQOVKSV20
