/*
 * Builds a fresh set of in-memory namespaces for each test and lets the test talk to them through
 * the WBEM request handler. Static helpers produce CIM-XML fragments, which the constructor joins
 * and loads into the repository, plugin and inventory namespaces before the union is put over
 * them. The dispatcher is then made over the union and the handler over the dispatcher, so the
 * order of construction follows that chain. A test's call goes through Send and SendTo as headers
 * plus an XML body, and comes back as a ResponseReader over the answer. The dispatcher's clock
 * reads fNow, which a test can move without waiting.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "namespace/TUnionNamespace.h"
#include "tests/support/RecordingLogger.h"
#include "tests/unionhost/wbem/WbemXml.h"
#include "unionhost/wbem/TWbemOperationDispatcher.h"
#include "unionhost/wbem/TWbemRequestHandler.h"

namespace NQOVKSV20 {
namespace test {

// A union namespace over in-memory namespaces, as a host makes it: a
// repository with the schema, a "plugin" namespace with instances and a
// class variant of its own, and an "inventory" namespace with a class the
// repository lacks. The dispatcher serves it as root/union.
class WbemUnionFixture : public testing::Test {
protected:
    static std::string Decl(const std::string& name, const std::string& type)
    {
        return "<QUALIFIER.DECLARATION NAME=\"" + name + "\" TYPE=\"" + type +
               "\"><SCOPE CLASS=\"true\" ASSOCIATION=\"true\" PROPERTY=\"true\" REFERENCE=\"true\"/>"
               "</QUALIFIER.DECLARATION>";
    }
    static std::string Object(const std::string& body) { return "<VALUE.OBJECT>" + body + "</VALUE.OBJECT>"; }
    static std::string Key(const std::string& name)
    {
        return "<PROPERTY NAME=\"" + name +
               "\" TYPE=\"string\"><QUALIFIER NAME=\"Key\" TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER>"
               "</PROPERTY>";
    }
    // Like Key, but for a reference: the Key qualifier makes the reference part of the instance's
    // identity. T_Hosts has two of these, so an association is identified by the pair of ends it
    // joins.
    static std::string Reference(const std::string& name, const std::string& target)
    {
        return "<PROPERTY.REFERENCE NAME=\"" + name + "\" REFERENCECLASS=\"" + target +
               "\"><QUALIFIER NAME=\"Key\" TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER></PROPERTY.REFERENCE>";
    }
    static std::string Instance(const std::string& className, const std::string& properties)
    {
        return Object("<INSTANCE CLASSNAME=\"" + className + "\">" + properties + "</INSTANCE>");
    }
    // The value goes into the XML as it is, without escaping, so it must not hold characters such
    // as < or &. The same holds for the other builders here.
    static std::string Property(const std::string& name, const std::string& value)
    {
        return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\"><VALUE>" + value + "</VALUE></PROPERTY>";
    }
    // A reference property of an instance: to className with its key values.
    static std::string ReferenceValue(const std::string& name, const std::string& className,
                                      const std::vector<std::pair<std::string, std::string>>& keys)
    {
        std::string bindings;
        // The bindings keep the order of the vector. {{"SystemName", "alpha"}, {"Name", "sshd"}}
        // gives a KEYBINDING for SystemName and then one for Name; an empty vector gives an
        // INSTANCENAME without keys.
        for (const auto& key : keys) {
            bindings += "<KEYBINDING NAME=\"" + key.first + "\"><KEYVALUE VALUETYPE=\"string\">" + key.second +
                        "</KEYVALUE></KEYBINDING>";
        }
        return "<PROPERTY.REFERENCE NAME=\"" + name + "\"><VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"" + className +
               "\">" + bindings + "</INSTANCENAME></VALUE.REFERENCE></PROPERTY.REFERENCE>";
    }
    // References name the instance's own class, as its path does.
    static std::string Hosts(const std::string& systemClass, const std::string& system, const std::string& service)
    {
        // The system's name is used twice, because T_Service has both SystemName and Name as keys.
        // Hosts("T_Computer", "gamma", "ntpd") joins the T_Computer with Name gamma to the
        // T_Service with SystemName gamma and Name ntpd. The class has to be passed in, since
        // gamma is a T_Computer while alpha is a plain T_System.
        return Instance("T_Hosts",
                        ReferenceValue("Antecedent", systemClass, {{"Name", system}}) +
                            ReferenceValue("Dependent", "T_Service", {{"SystemName", system}, {"Name", service}}));
    }
    static std::string Service(const std::string& system, const std::string& name)
    {
        return Instance("T_Service", Property("SystemName", system) + Property("Name", name));
    }

    static std::string Describe(const std::string& text)
    {
        return "<QUALIFIER NAME=\"Description\" TYPE=\"string\"><VALUE>" + text + "</VALUE></QUALIFIER>";
    }

    // T_Element (key Name) > T_System (Arch, method Restart) > T_Computer
    // (Cores, and Arch overridden); qualifiers on the classes and members.
    static std::string Schema()
    {
        // The order matters to a loader that works from top to bottom: qualifier declarations come
        // before the classes that use them, a superclass before its subclasses, and T_System and
        // T_Service before T_Hosts, which refers to both. Keep to it when adding a class.
        return Decl("Key", "boolean") + Decl("Association", "boolean") + Decl("Description", "string") +
               Object("<CLASS NAME=\"T_Element\">" + Describe("an element") + Key("Name") + "</CLASS>") +
               Object("<CLASS NAME=\"T_System\" SUPERCLASS=\"T_Element\">" + Describe("a system") +
                      "<PROPERTY NAME=\"Arch\" TYPE=\"string\">" + Describe("the architecture") +
                      "</PROPERTY><METHOD NAME=\"Restart\" TYPE=\"uint32\">" + Describe("restarts it") +
                      "</METHOD></CLASS>") +
               Object("<CLASS NAME=\"T_Computer\" SUPERCLASS=\"T_System\"><PROPERTY NAME=\"Cores\" "
                      "TYPE=\"string\"/><PROPERTY NAME=\"Arch\" TYPE=\"string\">" +
                      Describe("the computer's architecture") + "</PROPERTY></CLASS>") +
               Object("<CLASS NAME=\"T_Service\">" + Key("SystemName") + Key("Name") + "</CLASS>") +
               Object("<CLASS NAME=\"T_Hosts\"><QUALIFIER NAME=\"Association\" TYPE=\"boolean\"><VALUE>true</VALUE>"
                      "</QUALIFIER>" +
                      Reference("Antecedent", "T_System") + Reference("Dependent", "T_Service") + "</CLASS>");
    }

    WbemUnionFixture() : fRepository(Create("repository")), fPlugin(Create("plugin")), fInventory(Create("inventory"))
    {
        Load(fRepository, Schema());
        // The plugin repeats the whole schema, then adds two systems, three services and the three
        // associations between them. The T_Computer gamma is given no Arch, while alpha has one,
        // so the data holds both a set and an unset property.
        Load(fPlugin, Schema() + Instance("T_System", Property("Name", "alpha") + Property("Arch", "x86_64")) +
                          Instance("T_Computer", Property("Name", "gamma") + Property("Cores", "8")) +
                          Service("alpha", "sshd") + Service("alpha", "httpd") + Service("gamma", "ntpd") +
                          Hosts("T_System", "alpha", "sshd") + Hosts("T_System", "alpha", "httpd") +
                          Hosts("T_Computer", "gamma", "ntpd"));
        // This T_System differs from the repository's: it has Rack, but neither Arch nor Restart.
        // The instance alpha has the same class and key as one in the plugin, so the union meets a
        // duplicate, with Arch on one side and Rack on the other. The instance beta and the class
        // T_Rack exist in this namespace alone.
        Load(fInventory, Decl("Key", "boolean") + Object("<CLASS NAME=\"T_Element\">" + Key("Name") + "</CLASS>") +
                             Object("<CLASS NAME=\"T_System\" SUPERCLASS=\"T_Element\"><PROPERTY NAME=\"Rack\" "
                                    "TYPE=\"string\"/></CLASS>") +
                             Object("<CLASS NAME=\"T_Rack\" SUPERCLASS=\"T_Element\"/>") +
                             Instance("T_System", Property("Name", "beta") + Property("Rack", "r1")) +
                             Instance("T_System", Property("Name", "alpha") + Property("Rack", "r2")) +
                             Instance("T_Rack", Property("Name", "r1")));
        TContextMap context;
        // The context carries the address of the shared pointer member itself, as an integer, and
        // not the address of the namespace it points to. It has to be fRepository and not a local
        // copy, so that the address stays good for as long as the fixture lives.
        context["repository"] =
            TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&fRepository)));
        fUnion.reset(new TUnionNamespace(context));
        // The plugin is added before the inventory. Tests that depend on which namespace comes
        // first, as for the duplicate alpha, depend on this order.
        fUnion->AddUnderlyingNamespace(fPlugin, TContextMap());
        fUnion->AddUnderlyingNamespace(fInventory, TContextMap());
        // Served() copies fUnion, so the union must exist by now. The lambda captures this and
        // reads fNow at the time of the call, not its value here, so a later change to fNow is
        // seen by the dispatcher. The initializer of fNow has already run when this body starts.
        fDispatcher.reset(
            new TWbemOperationDispatcher(Served(), TWbemEnumerationContexts::TLimits(), [this]() { return fNow; }));
        // The handler is given the dispatcher object and not the shared pointer. As fHandler is
        // declared after fDispatcher, it is destroyed first.
        fHandler.reset(new TWbemRequestHandler(*fDispatcher));
    }

    // Besides the union, the two underlying namespaces are listed under paths of their own, so a
    // test can address root/union/plugin directly. A test can also use this to make a second
    // dispatcher over the same data, with other limits for example.
    TWbemServedNamespaces Served() const
    {
        TWbemServedNamespaces served;
        served.fUnion = fUnion;
        served.fRepository = fRepository;
        served.fUnderlying = {{"root/union/plugin", "plugin", fPlugin},
                              {"root/union/inventory", "inventory", fInventory}};
        return served;
    }

    // Sends one call as a client does and reads the answer back.
    ResponseReader Send(const std::string& method, const std::string& parameters,
                        const std::string& namespacePath = "root/union")
    {
        return SendTo(*fHandler, method, parameters, namespacePath);
    }

    // Takes the handler as a parameter so that a test can use one of its own in place of fHandler.
    ResponseReader SendTo(TWbemRequestHandler& handler, const std::string& method, const std::string& parameters,
                          const std::string& namespacePath)
    {
        // The header carries the path with its slashes percent-encoded, so root/union becomes
        // root%2Funion, while the body spells it out as NAMESPACE elements. Both come from the
        // same argument and therefore agree.
        std::string escaped;
        for (char c : namespacePath) {
            escaped += c == '/' ? std::string("%2F") : std::string(1, c);
        }
        const TWbemRequestHandler::THeaders headers = {
            {"CIMOperation", "MethodCall"}, {"CIMMethod", method}, {"CIMObject", escaped}};
        const TWbemResponse response =
            handler.Handle(headers, Call(method, parameters, namespacePath), "127.0.0.1:5988");
        // CIM errors are expected inside a 200 response, where ErrorCode() finds them; another
        // status fails the test. This is an EXPECT because the ASSERT macros return without a
        // value and cannot be used in a function that returns one.
        EXPECT_EQ(200, response.fHttpStatus) << response.fBody;
        fLastBody = response.fBody;
        return ResponseReader(response.fBody);
    }

    static boost::shared_ptr<ICIMNamespace> Create(const std::string& provider)
    {
        return TMemoryNamespace::Create(boost::shared_ptr<INamespaceProvider>(new TMemoryNamespaceProvider(provider)));
    }

    // Wraps the fragments in one declaration group, so callers pass bare QUALIFIER.DECLARATION and
    // VALUE.OBJECT elements, joined in the order they are to appear.
    static void Load(const boost::shared_ptr<ICIMNamespace>& target, const std::string& objects)
    {
        TNamespacePopulator::PopulateFromXMLText(target,
                                                 "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP>" +
                                                     objects + "</DECLGROUP></DECLARATION></CIM>",
                                                 "fixture.xml");
    }

    // Lookups of names the repository lacks log a line; keep them off stderr.
    ScopedRecordingLogger fLogger;
    // The logger above comes before the namespaces so that it is in place while they are filled
    // and is removed after they are gone. The members below follow the order in which they depend
    // on each other, and are destroyed in reverse.
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<ICIMNamespace> fPlugin;
    boost::shared_ptr<ICIMNamespace> fInventory;
    boost::shared_ptr<TUnionNamespace> fUnion;
    boost::shared_ptr<TWbemOperationDispatcher> fDispatcher;
    boost::shared_ptr<TWbemRequestHandler> fHandler;
    // The raw text of the latest answer, for checks that ResponseReader cannot make, such as on
    // element text. Each SendTo overwrites it.
    std::string fLastBody;
    // The enumeration contexts' clock, moved by the tests.
    TWbemEnumerationContexts::TClock::time_point fNow = TWbemEnumerationContexts::TClock::now();
};

} // namespace test
} // namespace NQOVKSV20
