#pragma once

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "host/TNamespacePopulator.h"
#include "host/memory/TMemoryNamespace.h"
#include "host/memory/TMemoryNamespaceProvider.h"
#include "namespace/TUnionNamespace.h"
#include "tests/support/RecordingLogger.h"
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
    static std::string Reference(const std::string& name, const std::string& target)
    {
        return "<PROPERTY.REFERENCE NAME=\"" + name + "\" REFERENCECLASS=\"" + target +
               "\"><QUALIFIER NAME=\"Key\" TYPE=\"boolean\"><VALUE>true</VALUE></QUALIFIER></PROPERTY.REFERENCE>";
    }
    static std::string Instance(const std::string& className, const std::string& properties)
    {
        return Object("<INSTANCE CLASSNAME=\"" + className + "\">" + properties + "</INSTANCE>");
    }
    static std::string Property(const std::string& name, const std::string& value)
    {
        return "<PROPERTY NAME=\"" + name + "\" TYPE=\"string\"><VALUE>" + value + "</VALUE></PROPERTY>";
    }

    static std::string Schema()
    {
        return Decl("Key", "boolean") + Decl("Association", "boolean") + Decl("Description", "string") +
               Object("<CLASS NAME=\"T_Element\">" + Key("Name") + "</CLASS>") +
               Object("<CLASS NAME=\"T_System\" SUPERCLASS=\"T_Element\"><PROPERTY NAME=\"Arch\" "
                      "TYPE=\"string\"/></CLASS>") +
               Object("<CLASS NAME=\"T_Computer\" SUPERCLASS=\"T_System\"/>") +
               Object("<CLASS NAME=\"T_Service\">" + Key("SystemName") + Key("Name") + "</CLASS>") +
               Object("<CLASS NAME=\"T_Hosts\"><QUALIFIER NAME=\"Association\" TYPE=\"boolean\"><VALUE>true</VALUE>"
                      "</QUALIFIER>" +
                      Reference("Antecedent", "T_System") + Reference("Dependent", "T_Service") + "</CLASS>");
    }

    WbemUnionFixture() : fRepository(Create("repository")), fPlugin(Create("plugin")), fInventory(Create("inventory"))
    {
        Load(fRepository, Schema());
        Load(fPlugin, Schema() + Instance("T_System", Property("Name", "alpha") + Property("Arch", "x86_64")) +
                          Instance("T_Computer", Property("Name", "gamma")) +
                          Instance("T_Service", Property("SystemName", "alpha") + Property("Name", "sshd")));
        Load(fInventory, Decl("Key", "boolean") + Object("<CLASS NAME=\"T_Element\">" + Key("Name") + "</CLASS>") +
                             Object("<CLASS NAME=\"T_System\" SUPERCLASS=\"T_Element\"><PROPERTY NAME=\"Rack\" "
                                    "TYPE=\"string\"/></CLASS>") +
                             Object("<CLASS NAME=\"T_Rack\" SUPERCLASS=\"T_Element\"/>") +
                             Instance("T_System", Property("Name", "beta") + Property("Rack", "r1")) +
                             Instance("T_Rack", Property("Name", "r1")));
        TContextMap context;
        context["repository"] =
            TCIMValue(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&fRepository)));
        fUnion.reset(new TUnionNamespace(context));
        fUnion->AddUnderlyingNamespace(fPlugin, TContextMap());
        fUnion->AddUnderlyingNamespace(fInventory, TContextMap());
        fDispatcher.reset(new TWbemOperationDispatcher(
            fUnion, "root/union", {{"root/union/plugin", "plugin"}, {"root/union/inventory", "inventory"}}));
        fHandler.reset(new TWbemRequestHandler(*fDispatcher));
    }

    static boost::shared_ptr<ICIMNamespace> Create(const std::string& provider)
    {
        return TMemoryNamespace::Create(boost::shared_ptr<INamespaceProvider>(new TMemoryNamespaceProvider(provider)));
    }

    static void Load(const boost::shared_ptr<ICIMNamespace>& target, const std::string& objects)
    {
        TNamespacePopulator::PopulateFromXMLText(target,
                                                 "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.4\"><DECLARATION><DECLGROUP>" +
                                                     objects + "</DECLGROUP></DECLARATION></CIM>",
                                                 "fixture.xml");
    }

    // Lookups of names the repository lacks log a line; keep them off stderr.
    ScopedRecordingLogger fLogger;
    boost::shared_ptr<ICIMNamespace> fRepository;
    boost::shared_ptr<ICIMNamespace> fPlugin;
    boost::shared_ptr<ICIMNamespace> fInventory;
    boost::shared_ptr<TUnionNamespace> fUnion;
    boost::shared_ptr<TWbemOperationDispatcher> fDispatcher;
    boost::shared_ptr<TWbemRequestHandler> fHandler;
};

} // namespace test
} // namespace NQOVKSV20
