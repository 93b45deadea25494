#include "unionhost/cli/TNamespaceCommands.h"

#include <vector>

#include "host/ICIMNamespace.h"
#include "host/INamespaceProvider.h"
#include "host/IProvider.h"
#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/format/TTextWriter.h"
#include "unionhost/host/THost.h"

namespace NQOVKSV20 {

namespace {

void Providers(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    arguments.Finish();
    std::vector<std::string> names;
    host.GetUnionNamespace()->EnumerateProviders(
        [&names](boost::shared_ptr<IProvider> provider) {
            names.push_back(provider ? provider->GetName() : std::string());
            return true;
        },
        TContextMap());
    if (!xml) {
        for (const std::string& name : names) {
            out << name << "\n";
        }
        return;
    }
    TCimXmlWriter writer(out);
    writer.BeginResponse("EnumerateProviders");
    for (const std::string& name : names) {
        writer.WriteValue(TCIMValue(name));
    }
    writer.EndResponse();
}

void Qualifiers(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    const std::string name = arguments.TakeOptionalPositional();
    arguments.Finish();
    std::vector<boost::shared_ptr<ICIMQualifierDecl>> decls;
    if (name.empty()) {
        host.GetUnionNamespace()->EnumerateQualifierDecls(
            [&decls](boost::shared_ptr<ICIMQualifierDecl> decl) {
                if (decl) {
                    decls.push_back(decl);
                }
                return true;
            },
            TContextMap());
    } else {
        const boost::shared_ptr<ICIMQualifierDecl> decl =
            host.GetUnionNamespace()->GetQualifierDecl(name, TContextMap());
        if (!decl) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound),
                                "qualifier declaration \"" + name + "\" in the union namespace");
        }
        decls.push_back(decl);
    }
    if (!xml) {
        for (const auto& decl : decls) {
            TTextWriter(out).WriteQualifierDecl(*decl);
        }
        return;
    }
    TCimXmlWriter writer(out);
    writer.BeginResponse(name.empty() ? "EnumerateQualifiers" : "GetQualifier");
    for (const auto& decl : decls) {
        writer.WriteQualifierDecl(*decl);
    }
    writer.EndResponse();
}

void Namespaces(const THost& host, TArguments& arguments, std::ostream& out)
{
    arguments.Finish();
    const THostDescription& description = host.GetDescription();
    out << "union " << description.fUnionName << " (provider union, repository filled from " << host.GetSchemaListPath()
        << ")\n";
    unsigned int position = 0;
    for (const THostDescription::TUnderlying& underlying : description.fUnderlying) {
        out << "  " << ++position << ". " << underlying.fName << " (provider " << underlying.fProvider << ")\n";
    }
}

} // namespace

void RegisterNamespaceCommands(TCommandInterpreter& interpreter, const THost& host)
{
    interpreter.Register("providers", "providers [--xml]",
                         "The providers the attached namespaces report, in order of attachment.",
                         [&host](TArguments& arguments, std::ostream& out) { Providers(host, arguments, out); });
    interpreter.Register("qualifiers", "qualifiers [NAME] [--xml]",
                         "The qualifier declarations of the union namespace (the repository's), or one of them.",
                         [&host](TArguments& arguments, std::ostream& out) { Qualifiers(host, arguments, out); });
    interpreter.Register("namespaces", "namespaces",
                         "The union namespace and its attached namespaces with their providers, in order.",
                         [&host](TArguments& arguments, std::ostream& out) { Namespaces(host, arguments, out); });
}

} // namespace NQOVKSV20
