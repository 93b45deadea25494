#include "unionhost/cli/TInstanceCommands.h"

#include <vector>

#include "host/ICIMInstance.h"
#include "host/ICIMNamespace.h"
#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TUnionQuery.h"
#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/format/TTextWriter.h"
#include "unionhost/host/THost.h"

namespace NQOVKSV20 {

namespace {

typedef std::vector<boost::shared_ptr<ICIMInstance>> TInstances;

void Instance(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    const std::string text = arguments.TakePositional("an object path");
    arguments.Finish();
    const TCIMReference path = TCIMReference::Parse(text);
    const boost::shared_ptr<ICIMInstance> instance = host.GetUnionNamespace()->GetInstance(path, TContextMap());
    if (!instance) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound), "instance " + path.ToString());
    }
    if (xml) {
        TCimXmlWriter writer(out);
        writer.BeginResponse("GetInstance");
        writer.WriteInstance(*instance);
        writer.EndResponse();
        return;
    }
    out << "// from " << TUnionQuery(host).DescribeSource(instance->GetClass()) << "\n";
    TTextWriter(out).WriteInstance(*instance);
}

TInstances Collect(const boost::shared_ptr<ICIMClass>& cimClass, bool deep)
{
    TInstances instances;
    if (cimClass) {
        cimClass->EnumerateInstances(
            [&instances](boost::shared_ptr<ICIMInstance> instance) {
                if (instance) {
                    instances.push_back(instance);
                }
                return true;
            },
            deep, TContextMap());
    }
    return instances;
}

void WriteText(std::ostream& out, const TInstances& instances, bool full, const std::string& indent)
{
    for (const auto& instance : instances) {
        if (full) {
            out << "// path " << instance->GetPath().ToString() << "\n";
            TTextWriter(out).WriteInstance(*instance);
        } else {
            out << indent << instance->GetPath().ToString() << "\n";
        }
    }
}

void Instances(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    const bool deep = arguments.TakeFlag("--deep");
    const bool full = arguments.TakeFlag("--full");
    const std::string provider = arguments.TakeOption("--nsp");
    const std::string name = arguments.TakePositional("a class name");
    arguments.Finish();
    const TUnionQuery query(host);
    // Each provider's namespace answers for its own instances; without
    // --nsp every provider is asked, in order of attachment.
    const std::vector<std::string> providers =
        provider.empty() ? host.GetUnderlyingProviderNames() : std::vector<std::string>{provider};
    std::vector<std::pair<std::string, TInstances>> answers;
    bool anyClass = false;
    for (const std::string& each : providers) {
        const boost::shared_ptr<ICIMClass> cimClass = query.FindClass(name, each);
        anyClass = anyClass || cimClass;
        answers.emplace_back(each, Collect(cimClass, deep));
    }
    if (!anyClass) {
        query.RequireClass(name, provider);
    }
    if (xml) {
        TCimXmlWriter writer(out);
        writer.BeginResponse(full ? "EnumerateInstances" : "EnumerateInstanceNames");
        for (const auto& answer : answers) {
            for (const auto& instance : answer.second) {
                if (full) {
                    writer.WriteNamedInstance(*instance);
                } else {
                    writer.WriteInstanceName(instance->GetPath());
                }
            }
        }
        writer.EndResponse();
        return;
    }
    if (!provider.empty()) {
        WriteText(out, answers.front().second, full, "");
        return;
    }
    for (const auto& answer : answers) {
        out << "provider " << answer.first << ":\n";
        WriteText(out, answer.second, full, "  ");
    }
}

void Delete(const THost& host, TArguments& arguments, std::ostream& out)
{
    const TCIMReference path = TCIMReference::Parse(arguments.TakePositional("an object path"));
    arguments.Finish();
    host.GetUnionNamespace()->DeleteInstance(path, TContextMap());
    out << "deleted " << path.ToString() << "\n";
}

void Modify(const THost& host, TArguments& arguments, std::ostream& out)
{
    const TCIMReference path = TCIMReference::Parse(arguments.TakePositional("an object path"));
    TContextMap values;
    for (std::string word = arguments.TakePositional("PROPERTY=VALUE"); !word.empty();
         word = arguments.TakeOptionalPositional()) {
        const std::string::size_type equals = word.find('=');
        if (equals == std::string::npos || equals == 0) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                                "\"" + word + "\" is not PROPERTY=VALUE");
        }
        values[word.substr(0, equals)] = TCIMValue(word.substr(equals + 1));
    }
    arguments.Finish();
    host.GetUnionNamespace()->ModifyInstance(path, values, TContextMap());
    out << "modified " << path.ToString() << "\n";
}

} // namespace

void RegisterInstanceCommands(TCommandInterpreter& interpreter, const THost& host)
{
    interpreter.Register("instance", "instance PATH [--xml]",
                         "One instance by object path, in the untyped WBEM URI form, for instance\n"
                         "EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"alpha\".\n"
                         "The first attached namespace that knows it answers.",
                         [&host](TArguments& arguments, std::ostream& out) { Instance(host, arguments, out); });
    interpreter.Register("instances", "instances CLASS [--nsp PROVIDER] [--deep] [--full] [--xml]",
                         "The object paths of the instances of a class as the namespace of a provider holds them\n"
                         "(the class looked up with nspID=PROVIDER); without --nsp, of every provider in order of\n"
                         "attachment. --deep adds the subclasses' instances, --full writes whole instances.",
                         [&host](TArguments& arguments, std::ostream& out) { Instances(host, arguments, out); });
    interpreter.Register("delete", "delete PATH",
                         "Asks the union namespace to delete an instance; a union namespace refuses every change.",
                         [&host](TArguments& arguments, std::ostream& out) { Delete(host, arguments, out); });
    interpreter.Register("modify", "modify PATH PROPERTY=VALUE ...",
                         "Asks the union namespace to change property values (as strings); it refuses.",
                         [&host](TArguments& arguments, std::ostream& out) { Modify(host, arguments, out); });
}

} // namespace NQOVKSV20
