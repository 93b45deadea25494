#include "unionhost/cli/TClassCommands.h"

#include "host/ICIMNamespace.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TUnionQuery.h"
#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/format/TTextWriter.h"
#include "unionhost/host/THost.h"

namespace NQOVKSV20 {

namespace {

typedef std::vector<std::string> TNames;

const char kNspHelp[] = "--nsp PROVIDER looks the class up with the context entry nspID=PROVIDER: the first attached\n"
                        "namespace of that provider answers instead of the repository.";

void WriteNames(std::ostream& out, const TNames& names)
{
    for (const std::string& name : names) {
        out << name << "\n";
    }
}

void WriteClassNames(std::ostream& out, const std::string& method, const TNames& names)
{
    TCimXmlWriter writer(out);
    writer.BeginResponse(method);
    for (const std::string& name : names) {
        writer.WriteClassName(name);
    }
    writer.EndResponse();
}

void WriteClassPaths(std::ostream& out, const std::string& method, const TNames& names,
                     const TCimXmlWriter::TNamespacePath& where)
{
    TCimXmlWriter writer(out);
    writer.BeginResponse(method);
    for (const std::string& name : names) {
        writer.WriteObjectPath(name, where);
    }
    writer.EndResponse();
}

TNames RootNames(const THost& host)
{
    const boost::shared_ptr<ICIMNamespace> cimNamespace = host.GetUnionNamespace();
    return TUnionQuery::CollectNames([&](const ICIMClass::TClassCallback& callback) {
        cimNamespace->EnumerateRootClasses(callback, TContextMap());
    });
}

TNames SubclassNames(const boost::shared_ptr<ICIMClass>& cimClass, bool deep)
{
    return TUnionQuery::CollectNames([&](const ICIMClass::TClassCallback& callback) {
        cimClass->EnumerateSubClasses(callback, deep, TContextMap());
    });
}

void Roots(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    arguments.Finish();
    const TNames names = RootNames(host);
    if (xml) {
        WriteClassNames(out, "EnumerateClassNames", names);
    } else {
        WriteNames(out, names);
    }
}

// Depth first, each level sorted; the names with their depth.
void WalkTree(const TUnionQuery& query, const std::string& name, unsigned int depth,
              std::vector<std::pair<std::string, unsigned int>>& lines)
{
    lines.emplace_back(name, depth);
    const boost::shared_ptr<ICIMClass> cimClass = query.FindClass(name, "");
    if (!cimClass) {
        return;
    }
    for (const std::string& child : SubclassNames(cimClass, false)) {
        WalkTree(query, child, depth + 1, lines);
    }
}

void Tree(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    const std::string top = arguments.TakeOptionalPositional();
    arguments.Finish();
    const TUnionQuery query(host);
    std::vector<std::pair<std::string, unsigned int>> lines;
    if (top.empty()) {
        for (const std::string& root : RootNames(host)) {
            WalkTree(query, root, 0, lines);
        }
    } else {
        WalkTree(query, query.RequireClass(top, "")->GetName(TContextMap()), 0, lines);
    }
    if (xml) {
        TNames names;
        for (const auto& line : lines) {
            names.push_back(line.first);
        }
        WriteClassNames(out, "EnumerateClassNames", names);
        return;
    }
    for (const auto& line : lines) {
        out << std::string(2 * line.second, ' ') << line.first << "\n";
    }
}

void Class(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    const bool brief = arguments.TakeFlag("--brief");
    const std::string provider = arguments.TakeOption("--nsp");
    const std::string name = arguments.TakePositional("a class name");
    arguments.Finish();
    const TUnionQuery query(host);
    const boost::shared_ptr<ICIMClass> cimClass = query.RequireClass(name, provider);
    if (xml) {
        TCimXmlWriter writer(out);
        writer.BeginResponse("GetClass");
        writer.WriteClass(*cimClass);
        writer.EndResponse();
        return;
    }
    out << "// from " << query.DescribeSource(cimClass) << "\n";
    TTextWriter writer(out);
    writer.SetBrief(brief);
    writer.WriteClass(*cimClass);
}

void Subclasses(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    const bool deep = arguments.TakeFlag("--deep");
    const std::string provider = arguments.TakeOption("--nsp");
    const std::string name = arguments.TakePositional("a class name");
    arguments.Finish();
    const TNames names = SubclassNames(TUnionQuery(host).RequireClass(name, provider), deep);
    if (xml) {
        WriteClassNames(out, "EnumerateClassNames", names);
    } else {
        WriteNames(out, names);
    }
}

void Associated(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    const std::string provider = arguments.TakeOption("--nsp");
    const std::string assocClass = arguments.TakeOption("--assoc-class");
    const std::string resultClass = arguments.TakeOption("--result-class");
    const std::string role = arguments.TakeOption("--role");
    const std::string resultRole = arguments.TakeOption("--result-role");
    const std::string name = arguments.TakePositional("a class name");
    arguments.Finish();
    const TUnionQuery query(host);
    const boost::shared_ptr<ICIMClass> cimClass = query.RequireClass(name, provider);
    const TNames names = TUnionQuery::CollectNames([&](const ICIMClass::TClassCallback& callback) {
        cimClass->EnumerateAssociatedClasses(callback, assocClass, resultClass, role, resultRole, TContextMap());
    });
    if (xml) {
        WriteClassPaths(out, "AssociatorNames", names, query.GetNamespacePath());
    } else {
        WriteNames(out, names);
    }
}

void Associations(const THost& host, TArguments& arguments, std::ostream& out)
{
    const bool xml = arguments.TakeFlag("--xml");
    const std::string provider = arguments.TakeOption("--nsp");
    const std::string resultClass = arguments.TakeOption("--result-class");
    const std::string role = arguments.TakeOption("--role");
    const std::string name = arguments.TakePositional("a class name");
    arguments.Finish();
    const TUnionQuery query(host);
    const boost::shared_ptr<ICIMClass> cimClass = query.RequireClass(name, provider);
    const TNames names = TUnionQuery::CollectNames([&](const ICIMClass::TClassCallback& callback) {
        cimClass->EnumerateAssociationClasses(callback, resultClass, role, TContextMap());
    });
    if (xml) {
        WriteClassPaths(out, "ReferenceNames", names, query.GetNamespacePath());
    } else {
        WriteNames(out, names);
    }
}

} // namespace

void RegisterClassCommands(TCommandInterpreter& interpreter, const THost& host)
{
    interpreter.Register("roots", "roots [--xml]",
                         "The root classes of the union namespace (the repository's), sorted by name.",
                         [&host](TArguments& arguments, std::ostream& out) { Roots(host, arguments, out); });
    interpreter.Register("tree", "tree [CLASS] [--xml]",
                         "The class tree below CLASS, or the whole tree from the root classes, indented by depth.",
                         [&host](TArguments& arguments, std::ostream& out) { Tree(host, arguments, out); });
    interpreter.Register("class", "class NAME [--nsp PROVIDER] [--brief] [--xml]",
                         std::string("One class with its qualifiers, properties and methods; --brief leaves out\n"
                                     "every qualifier but the flags such as Key.\n") +
                             kNspHelp,
                         [&host](TArguments& arguments, std::ostream& out) { Class(host, arguments, out); });
    interpreter.Register("subclasses", "subclasses NAME [--deep] [--nsp PROVIDER] [--xml]",
                         "The direct subclasses of a class; with --deep all classes below it.",
                         [&host](TArguments& arguments, std::ostream& out) { Subclasses(host, arguments, out); });
    interpreter.Register(
        "associated",
        "associated NAME [--assoc-class C] [--result-class C] [--role R] [--result-role R] [--nsp PROVIDER] [--xml]",
        "The classes associated with a class through association classes. The filters keep the\n"
        "associations of class C, the other ends of class C, the associations where the class plays\n"
        "role R, and the ends that play role R.",
        [&host](TArguments& arguments, std::ostream& out) { Associated(host, arguments, out); });
    interpreter.Register("associations", "associations NAME [--result-class C] [--role R] [--nsp PROVIDER] [--xml]",
                         "The association classes that refer to a class; --result-class keeps the associations of\n"
                         "class C, --role those where the class plays role R.",
                         [&host](TArguments& arguments, std::ostream& out) { Associations(host, arguments, out); });
}

} // namespace NQOVKSV20
