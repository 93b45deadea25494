#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "host/ICIMNamespace.h"
#include "host/INamespaceProvider.h"
#include "unionhost/host/THostDescription.h"

namespace NQOVKSV20 {

// A host as a deployment has one: it sets the root directory, loads every
// *.nsp.so of the plug-in directory (they register their providers while
// they load and stay loaded for the life of the process), makes the
// repository and the underlying namespaces in memory, fills the underlying
// ones from their files, allocates a namespace of the provider "union" with
// the repository in the context entry "repository", and attaches the
// underlying namespaces in the order of the description.
//
// The constructor does all of it or throws a TKSVException with a text that
// says what is wrong (a missing directory or file, a plug-in that does not
// load, no provider "union", a file that does not load).
class THost {
public:
    struct TOptions {
        // Overrides the description's PLUGINDIR when not empty.
        std::string fPluginPath;
        // Where progress goes while the files load; none when null.
        std::ostream* fProgress = nullptr;
    };
    typedef std::pair<std::string, boost::shared_ptr<ICIMNamespace>> TNamedNamespace;

    THost(const THostDescription& description, const TOptions& options);
    ~THost();
    THost(const THost&) = delete;
    THost& operator=(const THost&) = delete;

    const THostDescription& GetDescription() const { return fDescription; }
    const boost::shared_ptr<ICIMNamespace>& GetUnionNamespace() const { return fUnion; }
    const boost::shared_ptr<ICIMNamespace>& GetRepository() const { return fRepository; }
    // The attached namespaces, by name, in order of attachment.
    const std::vector<TNamedNamespace>& GetUnderlyingNamespaces() const { return fUnderlying; }
    // Empty when no underlying namespace has that name.
    boost::shared_ptr<ICIMNamespace> GetUnderlyingNamespace(const std::string& name) const;
    // The distinct namespace provider names of the attached namespaces, in order.
    std::vector<std::string> GetUnderlyingProviderNames() const;
    // "repository", an underlying namespace's name, or "" for another namespace.
    std::string GetNamespaceName(const boost::shared_ptr<ICIMNamespace>& cimNamespace) const;

    // Where the plug-in reads its schema list: <root>/data/schema/schema.xml.
    std::string GetSchemaListPath() const;
    const std::string& GetPluginPath() const { return fPluginPath; }
    // The plug-in files loaded, in load order.
    const std::vector<std::string>& GetPluginFiles() const { return fPluginFiles; }
    // The texts of the lines the host and the plug-ins logged at severity 0
    // while the union namespace was allocated and its namespaces attached.
    const std::vector<std::string>& GetLoadErrors() const { return fLoadErrors; }

private:
    void LoadPlugins();
    boost::shared_ptr<INamespaceProvider> FindUnionProvider() const;
    void MakeUnderlyingNamespaces();
    void AllocateUnion(const boost::shared_ptr<INamespaceProvider>& provider);

    THostDescription fDescription;
    TOptions fOptions;
    std::string fPluginPath;
    std::vector<std::string> fPluginFiles;
    std::vector<void*> fPluginHandles;
    boost::shared_ptr<ICIMNamespace> fRepository;
    std::vector<TNamedNamespace> fUnderlying;
    boost::shared_ptr<ICIMNamespace> fUnion;
    std::vector<std::string> fLoadErrors;
};

} // namespace NQOVKSV20
