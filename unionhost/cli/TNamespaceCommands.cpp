/*
 * Implements the commands that describe the union namespace: its providers, its qualifier
 * declarations and the namespaces attached to it. The first two gather their answer from the union
 * namespace into a vector and then write it as text or CIM-XML, so both forms show the same data.
 * The third reads the host's description instead of asking a namespace. RegisterNamespaceCommands
 * pairs each options type with its definer and runner.
 */
#include "unionhost/cli/TNamespaceCommands.h"

#include <vector>

#include "host/ICIMNamespace.h"
#include "host/INamespaceProvider.h"
#include "host/IProvider.h"
#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TCommonOptions.h"
#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/format/TTextWriter.h"
#include "unionhost/host/THost.h"

namespace NQOVKSV20 {

namespace {

struct TXmlOptions {
    bool fXml = false;
};

void DefineXml(CLI::App& command, TXmlOptions& options)
{
    TCommonOptions::AddXml(command, options.fXml);
}

void Providers(const THost& host, const TXmlOptions& options, std::ostream& out)
{
    std::vector<std::string> names;
    host.GetUnionNamespace()->EnumerateProviders(
        [&names](boost::shared_ptr<IProvider> provider) {
            // A null provider is kept as an empty name, so the later names hold their positions in
            // the list.
            names.push_back(provider ? provider->GetName() : std::string());
            return true;
        },
        TContextMap());
    // The names are complete by now, and an exception during the enumeration has left nothing on
    // the stream.
    if (!options.fXml) {
        for (const std::string& name : names) {
            out << name << "\n";
        }
        return;
    }
    TCimXmlWriter writer(out);
    writer.BeginResponse("EnumerateProviders");
    for (const std::string& name : names) {
        // Provider names have no CIM-XML element of their own here; each is written as a plain
        // string value.
        writer.WriteValue(TCIMValue(name));
    }
    writer.EndResponse();
}

struct TQualifiersOptions {
    std::string fName;
    bool fXml = false;
};

void DefineQualifiers(CLI::App& command, TQualifiersOptions& options)
{
    // Not required, unlike the positionals of most other commands: a missing NAME leaves the
    // string empty, which Qualifiers reads as a request for all declarations.
    command.add_option("NAME", options.fName, "the qualifier (default: every one)");
    TCommonOptions::AddXml(command, options.fXml);
}

void Qualifiers(const THost& host, const TQualifiersOptions& options, std::ostream& out)
{
    const std::string& name = options.fName;
    std::vector<boost::shared_ptr<ICIMQualifierDecl>> decls;
    if (name.empty()) {
        host.GetUnionNamespace()->EnumerateQualifierDecls(
            [&decls](boost::shared_ptr<ICIMQualifierDecl> decl) {
                // Null declarations are dropped, since both writers below dereference each entry.
                if (decl) {
                    decls.push_back(decl);
                }
                return true;
            },
            TContextMap());
    } else {
        const boost::shared_ptr<ICIMQualifierDecl> decl =
            host.GetUnionNamespace()->GetQualifierDecl(name, TContextMap());
        // A name that is not found is an error, while an enumeration that finds nothing gives an
        // empty answer.
        if (!decl) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound),
                                "qualifier declaration \"" + name + "\" in the union namespace");
        }
        // A single declaration goes into the same vector, so the output code below serves both
        // cases.
        decls.push_back(decl);
    }
    if (!options.fXml) {
        for (const auto& decl : decls) {
            TTextWriter(out).WriteQualifierDecl(*decl);
        }
        return;
    }
    TCimXmlWriter writer(out);
    // The response is named after the operation that was carried out, chosen by the same test on
    // the name as above.
    writer.BeginResponse(name.empty() ? "EnumerateQualifiers" : "GetQualifier");
    for (const auto& decl : decls) {
        writer.WriteQualifierDecl(*decl);
    }
    writer.EndResponse();
}

void Namespaces(const THost& host, const TNoOptions&, std::ostream& out)
{
    // What is listed is the description the host holds, in its stored order; no provider is
    // called.
    const THostDescription& description = host.GetDescription();
    out << "union " << description.fUnionName << " (provider union, repository filled from " << host.GetSchemaListPath()
        << ")\n";
    unsigned int position = 0;
    for (const THostDescription::TUnderlying& underlying : description.fUnderlying) {
        // The position is raised before it is written, so the list counts from 1: "  1. NAME
        // (provider PROVIDER)".
        out << "  " << ++position << ". " << underlying.fName << " (provider " << underlying.fProvider << ")\n";
    }
}

} // namespace

void RegisterNamespaceCommands(TCommandInterpreter& interpreter)
{
    interpreter.AddHostCommand<TXmlOptions>(
        "providers", "The providers the attached namespaces report, in order of attachment.", DefineXml, Providers);
    interpreter.AddHostCommand<TQualifiersOptions>(
        "qualifiers", "The qualifier declarations of the union namespace (the repository's), or one of them.",
        DefineQualifiers, Qualifiers);
    // TNoOptions and AddNothing fill the places that AddHostCommand has for an options type and a
    // definer, as this command has no options, not even --xml.
    interpreter.AddHostCommand<TNoOptions>(
        "namespaces", "The union namespace and its attached namespaces with their providers, in order.",
        TCommonOptions::AddNothing, Namespaces);
}

} // namespace NQOVKSV20
