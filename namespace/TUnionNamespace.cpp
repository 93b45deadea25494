/*
 * Presents a repository namespace and a list of attached namespaces as one namespace. The
 * repository answers for classes and qualifier declarations; it is held weakly and locked afresh
 * for each call, so some other owner must keep it alive. AddUnderlyingNamespace has an attached
 * namespace's classes recorded in the map that GetInstance searches and appends it to the list
 * that GetClass and EnumerateProviders walk; ClearInstances empties both. Initialize fills the
 * repository from the files named in the schema list. Requests to change, query or subscribe to
 * instances are refused with an exception.
 */
#include "namespace/TUnionNamespace.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <boost/scoped_ptr.hpp>

#include "class/TUnionClass.h"
#include "host/ICIMClass.h"
#include "host/ILogger.h"
#include "host/INamespaceProvider.h"
#include "host/IProvider.h"
#include "host/TKSVException.h"
#include "host/TNamespacePopulator.h"
#include "host/TOSSpecific.h"
#include "host/TRootObject.h"
#include "namespace/TCallbackUpdateUnionClassMap.h"
#include "namespace/TEnumerateProvidersCallbackProxy.h"
#include "namespace/TUnionEnumerateClassesCallbackProxy.h"
#include "provider/TUnionNamespaceProvider.h"
#include "schema/TSchemaParser.h"

namespace NQOVKSV20 {

namespace {

// Constant data: usable while the library's static initialisers still run.
const char kFileSeparator[] = "/";
const char kSchemaListPath[] = "/data/schema/schema.xml";
const char kParsingLine[] = "TUnionNamespace::Initialize - Parsing: ";
const char kPluginProvider[] = "plugin";

void Log(ILogger::EKSVLogSeverity severity, const std::string& text)
{
    TRootObject::GetCoreLogger()->Log(severity, text);
}

// Leaves only by throwing, so the void methods that call it do nothing else; operation tells the
// exception which call was refused.
void Refuse(const char* operation)
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kRefused), operation);
}

// Reads the list file into buffer (room for size bytes and the terminator)
// and sets length to the bytes read. A file that cannot be opened or read is
// logged and answers false.
bool ReadSchemaList(const std::string& path, char* buffer, std::size_t size, std::size_t& length)
{
    length = 0;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        Log(ILogger::kError, "TUnionNamespace::Initialize - cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    length = std::fread(buffer, 1, size, file);
    // A directory reports size 0; looking one byte further meets its read error.
    const bool failed = std::ferror(file) != 0 || (std::fgetc(file) == EOF && std::ferror(file) != 0);
    // Saved before fclose, which may itself change errno.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        Log(ILogger::kError, "TUnionNamespace::Initialize - cannot read " + path + ": " + std::strerror(error));
        length = 0;
        return false;
    }
    return true;
}

// No length is passed, so text must end in a zero byte. The names can be fetched only once Parse
// has run the element callbacks.
std::vector<std::string> ParseSchemaList(char* text)
{
    boost::scoped_ptr<TSchemaParser> parser(new TSchemaParser());
    parser->Parse(text);
    return parser->GetRequestedData();
}

} // namespace

TUnionNamespace::TUnionNamespace(TContextMap context)
{
    const TContextMap::const_iterator entry = context.find("repository");
    // The absent entry is tested first because end() must not be dereferenced, and the type before
    // the value is read as a number.
    if (entry == context.end() ||
        static_cast<TCIMValue::ECIMType>(entry->second.GetType()) != TCIMValue::TCIMType::kUint64) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidRepository));
    }
    const unsigned long long address = entry->second;
    // Address 0 cannot be the caller's pointer; refuse it rather than read through it.
    if (address == 0) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidRepository), "address 0");
    }
    // Assigning to the weak pointer takes no ownership. The caller's pointer object is read only
    // here, but the repository itself must stay owned elsewhere for as long as this namespace is
    // used.
    fUnionRepositoryNamespace =
        *reinterpret_cast<const boost::shared_ptr<ICIMNamespace>*>(static_cast<std::uintptr_t>(address));
}

TUnionNamespace::~TUnionNamespace() {}

TUnionNamespace& TUnionNamespace::operator=(const TUnionNamespace&)
{
    return *this;
}

boost::shared_ptr<INamespaceProvider> TUnionNamespace::GetNamespaceProvider(TContextMap) const
{
    return TUnionNamespaceProvider::GetInstance();
}

void TUnionNamespace::SetUpcallNamespace(boost::shared_ptr<ICIMNamespace>, TContextMap)
{
    Refuse("SetUpcallNamespace");
}

// Must run on an object already owned by a boost::shared_ptr, or shared_from_this throws. The
// classes are recorded before the namespace joins the list, so an enumeration that throws leaves
// the list unchanged.
void TUnionNamespace::AddUnderlyingNamespace(boost::shared_ptr<ICIMNamespace> underlying, TContextMap context)
{
    const boost::shared_ptr<TUnionNamespace> self = shared_from_this();
    const TClassCallback recordClass = TCallbackUpdateUnionClassMap(self, context);
    underlying->EnumerateRootClasses(recordClass, context);
    fUnderlyingNamespaces.push_back(underlying);

    const boost::shared_ptr<ICIMClass> rootClass = underlying->GetClass("<root>", TContextMap());
    // The first attached namespace creates the union root class and each later one adds its root
    // to it: after three calls there is one object, built from the first root and given two more.
    if (!fUnionRootClass) {
        fUnionRootClass = boost::shared_ptr<TUnionClass>(new TUnionClass(self, rootClass));
    } else {
        fUnionRootClass->AddUnderlyingClass(rootClass);
    }
    underlying->SetUpcallNamespace(self, TContextMap());
}

boost::shared_ptr<ICIMClass>
TUnionNamespace::AllocateClass(const std::string& name, boost::shared_ptr<ICIMClass> superClass, TContextMap context)
{
    const boost::shared_ptr<ICIMNamespace> repository = fUnionRepositoryNamespace.lock();
    return repository->AllocateClass(name, superClass, context);
}

// Asks the repository first, whatever the context says, and keeps its answer as the fallback. A
// context entry "nspID" names the provider wanted: the first attached namespace whose provider has
// that name answers instead, and later ones are not tried. With no match the repository's class is
// returned, which is empty if the lookup there threw.
boost::shared_ptr<ICIMClass> TUnionNamespace::GetClass(const std::string& name, TContextMap context)
{
    boost::shared_ptr<ICIMClass> repositoryClass;
    try {
        const boost::shared_ptr<ICIMNamespace> repository = fUnionRepositoryNamespace.lock();
        // The repository gets its copy of the context here, inside the guard.
        repositoryClass = repository->GetClass(name, context);
    } catch (const std::exception&) {
        Log(ILogger::kInfo, "TUnionNamespace::GetClass() " + name + " can not be found in fUnionRepositoryNamespace");
    }

    // Most lookups come with an empty context: nothing to search.
    if (context.empty()) {
        return repositoryClass;
    }
    static const std::string kProviderEntry("nspID");
    const TContextMap::const_iterator entry = context.find(kProviderEntry);
    if (entry == context.end()) {
        return repositoryClass;
    }
    // For "plugin" a collected repository class ends the search at once; one not collected sends
    // it on to the attached namespaces, as another provider name does.
    const std::string requested = entry->second;
    // An empty repository class counts as not collected.
    if (requested == kPluginProvider && repositoryClass && repositoryClass->hasCollected()) {
        return repositoryClass;
    }
    // By index, holding each namespace: the walk calls out to the host.
    for (std::size_t i = 0; i < fUnderlyingNamespaces.size(); ++i) {
        const boost::shared_ptr<ICIMNamespace> underlying = fUnderlyingNamespaces[i];
        const boost::shared_ptr<INamespaceProvider> provider = underlying->GetNamespaceProvider(TContextMap());
        if (provider->GetName(TContextMap()) == requested) {
            return underlying->GetClass(name, TContextMap());
        }
    }
    return repositoryClass;
}

// The proxy points at the caller's callback and at two locals, so the repository must be done with
// its copies when the call returns. The name set starts empty, so each enumeration filters
// duplicates on its own.
void TUnionNamespace::EnumerateRootClasses(const TClassCallback& callback, TContextMap context)
{
    bool result = true;
    TUnionEnumerateClassesCallbackProxy::TReportedNames reportedNames;
    // The proxy holds the namespace weakly, so the enumeration does not keep it alive.
    const TUnionEnumerateClassesCallbackProxy proxy(shared_from_this(), &callback, &result, &reportedNames);
    // The repository is the one source, so the flag has nothing to stop.
    const boost::shared_ptr<ICIMNamespace> repository = fUnionRepositoryNamespace.lock();
    repository->EnumerateRootClasses(TClassCallback(proxy), context);
}

void TUnionNamespace::EnumerateProviders(const boost::function<bool(boost::shared_ptr<IProvider>)>& callback,
                                         TContextMap context)
{
    // Starts true so that the first namespace is asked; the proxy then keeps the callback's latest
    // answer here. With three namespaces and a false from the second, the third is not asked.
    bool result = true;
    const TEnumerateProvidersCallbackProxy proxy(&callback, &result);
    for (std::size_t i = 0; i < fUnderlyingNamespaces.size() && result; ++i) {
        const boost::shared_ptr<ICIMNamespace> underlying = fUnderlyingNamespaces[i];
        try {
            underlying->EnumerateProviders(boost::function<bool(boost::shared_ptr<IProvider>)>(proxy), context);
        } catch (const TKSVException&) {
            // One namespace's failure does not hide the providers of the others.
        }
    }
}

boost::shared_ptr<ICIMQualifierDecl>
TUnionNamespace::AllocateQualifierDecl(const std::string& name, const TCIMValue& value, ICIMQualifierDecl::EScope scope,
                                       ICIMQualifierDecl::EFlavor flavor, TContextMap context)
{
    const boost::shared_ptr<ICIMNamespace> repository = fUnionRepositoryNamespace.lock();
    return repository->AllocateQualifierDecl(name, value, scope, flavor, context);
}

boost::shared_ptr<ICIMQualifierDecl> TUnionNamespace::GetQualifierDecl(const std::string& name,
                                                                       TContextMap context) const
{
    const boost::shared_ptr<ICIMNamespace> repository = fUnionRepositoryNamespace.lock();
    return repository->GetQualifierDecl(name, context);
}

void TUnionNamespace::EnumerateQualifierDecls(
    const boost::function<bool(boost::shared_ptr<ICIMQualifierDecl>)>& callback, TContextMap context) const
{
    const boost::shared_ptr<ICIMNamespace> repository = fUnionRepositoryNamespace.lock();
    repository->EnumerateQualifierDecls(callback, context);
}

void TUnionNamespace::Subscribe(boost::shared_ptr<ICIMIndicationFilter>, const TInstanceCallback&, TContextMap)
{
    Refuse("Subscribe");
}

// A class name with no map entry gives an empty pointer, not an exception; otherwise the union
// class does the search.
boost::shared_ptr<ICIMInstance> TUnionNamespace::GetInstance(const TCIMReference& path, TContextMap context) const
{
    const TUnionClassMap::const_iterator entry = fUnionClassMap.find(path.GetClassName());
    if (entry == fUnionClassMap.end()) {
        return boost::shared_ptr<ICIMInstance>();
    }
    // Held for the search: the host may clear the map meanwhile.
    const boost::shared_ptr<TUnionClass> unionClass = entry->second;
    return unionClass->GetInstance(path, context);
}

void TUnionNamespace::DeleteInstance(const TCIMReference&, TContextMap)
{
    Refuse("DeleteInstance");
}

void TUnionNamespace::ModifyInstance(const TCIMReference&, TContextMap, TContextMap)
{
    Refuse("ModifyInstance");
}

void TUnionNamespace::ExecuteQuery(const TInstanceCallback&, std::string&, std::string&, TContextMap)
{
    Refuse("ExecuteQuery");
}

// The repository is untouched, so class and qualifier calls still go to it. A walk in progress
// ends at its next size check, since the list is then empty.
void TUnionNamespace::ClearInstances()
{
    fUnderlyingNamespaces.clear();
    fUnionClassMap.clear();
}

ICIMNamespace& TUnionNamespace::operator=(ICIMNamespace&)
{
    return *this;
}

// Throws when no buffer can be had, but a list that cannot be read is only logged and populates
// nothing. Files are loaded in list order; nothing here catches a failure, so one that throws
// keeps the rest from loading.
void TUnionNamespace::Initialize()
{
    const std::string listPath = TOSSpecific::GetKSVRootPath() + kSchemaListPath;
    // The comparison below keeps size + 1 from wrapping to 0; a size of 0 still gets one byte, for
    // the terminator.
    const unsigned long long size = TOSSpecific::GetFileSize(listPath);
    // Not std::bad_alloc: a list too large for memory is this system's status 4.
    const std::unique_ptr<char[]> buffer(size < SIZE_MAX ? new (std::nothrow) char[size + 1] : nullptr);
    if (!buffer) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNoBuffer), listPath);
    }
    std::size_t length = 0;
    const bool read = ReadSchemaList(listPath, buffer.get(), size, length);
    // length never exceeds size, so this stays within the size + 1 bytes; after a failed read it
    // is 0 and the text is empty.
    buffer[length] = '\0';
    // A list that could not be read names no file.
    const std::vector<std::string> names = read ? ParseSchemaList(buffer.get()) : std::vector<std::string>();

    for (const std::string& name : names) {
        Log(ILogger::kInfo, kParsingLine + name);
        // The list lies under the KSV root path, but the files it names lie below this library's
        // directory: module path "/opt/u" and name "a.xml" give "/opt/u/data/schema/a.xml".
        const std::string path = TUnionNamespaceProvider::GetfgModulePathName() + kFileSeparator + "data" +
                                 kFileSeparator + "schema" + kFileSeparator + name;
        const boost::shared_ptr<ICIMNamespace> repository = fUnionRepositoryNamespace.lock();
        TNamespacePopulator::PopulateFromXMLFile(repository, path);
    }
}

} // namespace NQOVKSV20
