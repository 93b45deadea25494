/*
 * Implements the commands that read, list, delete and modify CIM instances. Each command has an
 * options struct, a Define function that binds it to the command line, and a function that runs it
 * against the host; RegisterInstanceCommands ties the three together. Single instances go through
 * the union namespace by object path, while the listing asks each provider in turn through
 * TUnionQuery. Answers go to the given stream as text or CIM-XML, and failures found here are
 * thrown as TKSVException.
 */
#include "unionhost/cli/TInstanceCommands.h"

#include <vector>

#include "host/ICIMInstance.h"
#include "host/ICIMNamespace.h"
#include "host/TKSVException.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TCommonOptions.h"
#include "unionhost/cli/TUnionQuery.h"
#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/format/TTextWriter.h"
#include "unionhost/host/THost.h"

namespace NQOVKSV20 {

namespace {

typedef std::vector<boost::shared_ptr<ICIMInstance>> TInstances;

struct TInstanceOptions {
    std::string fPath;
    bool fXml = false;
};

void DefineInstance(CLI::App& command, TInstanceOptions& options)
{
    command.add_option("PATH", options.fPath, "the object path")->required()->type_name("PATH");
    TCommonOptions::AddXml(command, options.fXml);
}

void Instance(const THost& host, const TInstanceOptions& options, std::ostream& out)
{
    const TCIMReference path = TCIMReference::Parse(options.fPath);
    const boost::shared_ptr<ICIMInstance> instance = host.GetUnionNamespace()->GetInstance(path, TContextMap());
    // A null answer means that the instance was not found. The throw comes before any output, so
    // no half-begun XML response is left behind.
    if (!instance) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kNotFound), "instance " + path.ToString());
    }
    if (options.fXml) {
        TCimXmlWriter writer(out);
        writer.BeginResponse("GetInstance");
        writer.WriteInstance(*instance);
        writer.EndResponse();
        return;
    }
    // The source goes on a line of its own beginning with //, the comment mark of MOF. The XML
    // branch has returned by now and does not name the source.
    out << "// from " << TUnionQuery(host).DescribeSource(instance->GetClass()) << "\n";
    TTextWriter(out).WriteInstance(*instance);
}

TInstances Collect(const boost::shared_ptr<ICIMClass>& cimClass, bool deep)
{
    // A null class gives an empty list, so the caller can ask each provider without checking first
    // whether it has the class.
    TInstances instances;
    if (cimClass) {
        cimClass->EnumerateInstances(
            [&instances](boost::shared_ptr<ICIMInstance> instance) {
                // Null instances are dropped here, which lets the writers dereference each entry
                // unchecked.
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
    // In full form the path goes on a // line before the instance, and the indent is not used; it
    // applies to bare paths.
    for (const auto& instance : instances) {
        if (full) {
            out << "// path " << instance->GetPath().ToString() << "\n";
            TTextWriter(out).WriteInstance(*instance);
        } else {
            out << indent << instance->GetPath().ToString() << "\n";
        }
    }
}

struct TInstancesOptions {
    std::string fName;
    std::string fProvider;
    bool fDeep = false;
    bool fFull = false;
    bool fXml = false;
};

void DefineInstances(CLI::App& command, TInstancesOptions& options)
{
    TCommonOptions::AddClass(command, options.fName);
    command.add_flag("--deep", options.fDeep, "adds the instances of the subclasses");
    command.add_flag("--full", options.fFull, "writes whole instances, not only their paths");
    // Defined apart from TCommonOptions::AddProvider because the help differs: here the option
    // narrows the listing to one namespace. The type name PROVIDER is the same, so Tab completion
    // treats both alike.
    command.add_option("--nsp", options.fProvider, "the instances of this provider's namespace only")
        ->type_name("PROVIDER");
    TCommonOptions::AddXml(command, options.fXml);
}

void Instances(const THost& host, const TInstancesOptions& options, std::ostream& out)
{
    const std::string& name = options.fName;
    const std::string& provider = options.fProvider;
    const bool deep = options.fDeep;
    const bool full = options.fFull;
    const TUnionQuery query(host);
    // Each provider's namespace answers for its own instances; without
    // --nsp every provider is asked, in order of attachment.
    const std::vector<std::string> providers =
        provider.empty() ? host.GetUnderlyingProviderNames() : std::vector<std::string>{provider};
    // Everything is collected before the first byte is written, so an exception from a later
    // provider leaves no partial listing. The vector keeps the order in which the providers were
    // asked.
    std::vector<std::pair<std::string, TInstances>> answers;
    bool anyClass = false;
    for (const std::string& each : providers) {
        const boost::shared_ptr<ICIMClass> cimClass = query.FindClass(name, each);
        // Tells a class that nobody knows from one that is known but has no instances; the
        // instance lists alone would be empty in both cases.
        anyClass = anyClass || cimClass;
        // A provider without the class still gets an entry, with an empty list, and so keeps its
        // heading in the text output.
        answers.emplace_back(each, Collect(cimClass, deep));
    }
    // Reached when none of the providers asked has the class, or when there are no providers at
    // all. A known class without instances passes by and gives an empty answer.
    if (!anyClass) {
        query.RequireClass(name, provider);
    }
    if (options.fXml) {
        TCimXmlWriter writer(out);
        // The response name has to agree with the elements below: named instances with --full,
        // instance names without it.
        writer.BeginResponse(full ? "EnumerateInstances" : "EnumerateInstanceNames");
        // The XML answer is one flat list in provider order, without saying which provider an
        // instance came from.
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
    // With --nsp the provider list held exactly one name, so answers has exactly one entry and
    // front() exists. Its paths are written without heading or indent.
    if (!provider.empty()) {
        WriteText(out, answers.front().second, full, "");
        return;
    }
    // For two providers A and B of which only A has instances, the text is "provider A:", its
    // indented paths, then "provider B:" with nothing below it.
    for (const auto& answer : answers) {
        out << "provider " << answer.first << ":\n";
        WriteText(out, answer.second, full, "  ");
    }
}

struct TDeleteOptions {
    std::string fPath;
};

void DefineDelete(CLI::App& command, TDeleteOptions& options)
{
    command.add_option("PATH", options.fPath, "the object path")->required()->type_name("PATH");
}

void Delete(const THost& host, const TDeleteOptions& options, std::ostream& out)
{
    const TCIMReference path = TCIMReference::Parse(options.fPath);
    host.GetUnionNamespace()->DeleteInstance(path, TContextMap());
    // Written only when DeleteInstance returns; a refusal thrown as an exception skips this line.
    out << "deleted " << path.ToString() << "\n";
}

struct TModifyOptions {
    std::string fPath;
    std::vector<std::string> fValues;
};

void DefineModify(CLI::App& command, TModifyOptions& options)
{
    command.add_option("PATH", options.fPath, "the object path")->required()->type_name("PATH");
    // Bound to a vector, this positional takes all words after the path, and being required it
    // needs at least one.
    command.add_option("PROPERTY=VALUE", options.fValues, "a property and its new value (as a string)")->required();
}

void Modify(const THost& host, const TModifyOptions& options, std::ostream& out)
{
    const TCIMReference path = TCIMReference::Parse(options.fPath);
    // The new values travel in a TContextMap too, keyed by property name; the separate empty map
    // passed to ModifyInstance below is the call's context.
    TContextMap values;
    for (const std::string& word : options.fValues) {
        const std::string::size_type equals = word.find('=');
        // The first '=' splits the word: "Name=a=b" sets Name to "a=b" and "Name=" sets it to an
        // empty string, while "Name" and "=a" are rejected. All words are checked before
        // ModifyInstance is called, so one bad word means that nothing is asked of the namespace.
        if (equals == std::string::npos || equals == 0) {
            throw TKSVException(TKSVStatusCode(TKSVStatusCode::kInvalidParameter),
                                "\"" + word + "\" is not PROPERTY=VALUE");
        }
        values[word.substr(0, equals)] = TCIMValue(word.substr(equals + 1));
    }
    host.GetUnionNamespace()->ModifyInstance(path, values, TContextMap());
    out << "modified " << path.ToString() << "\n";
}

} // namespace

void RegisterInstanceCommands(TCommandInterpreter& interpreter)
{
    // The template argument is the options type that both functions take, so the definer and the
    // runner of a command must change together with it.
    interpreter.AddHostCommand<TInstanceOptions>(
        "instance",
        "One instance by object path, in the untyped WBEM URI form, for instance "
        "EX_ComputerSystem.CreationClassName=\"EX_ComputerSystem\",Name=\"alpha\". The first attached namespace "
        "that knows it answers.",
        DefineInstance, Instance);
    interpreter.AddHostCommand<TInstancesOptions>(
        "instances",
        "The object paths of the instances of a class as the namespace of a provider holds them (the class looked "
        "up with nspID=PROVIDER); without --nsp, of every provider in order of attachment.",
        DefineInstances, Instances);
    interpreter.AddHostCommand<TDeleteOptions>(
        "delete", "Asks the union namespace to delete an instance; a union namespace refuses every change.",
        DefineDelete, Delete);
    interpreter.AddHostCommand<TModifyOptions>(
        "modify", "Asks the union namespace to change property values (as strings); it refuses.", DefineModify, Modify);
}

} // namespace NQOVKSV20
