/*
 * Answers the commands that look at the classes of the union namespace rather than at instances. A
 * command is made of an options struct, a function that binds its fields to CLI11 options and a
 * function that answers; the registration at the end ties the three together. An answer resolves
 * the class where one is named, lets TUnionQuery::CollectNames gather names from an enumeration
 * and writes them as plain lines or, with --xml, as a CIM-XML response. Nothing is kept between
 * commands: options arrive filled in, and results live in locals.
 */
#include "unionhost/cli/TClassCommands.h"

#include "host/ICIMNamespace.h"
#include "unionhost/cli/TCommandInterpreter.h"
#include "unionhost/cli/TCommonOptions.h"
#include "unionhost/cli/TUnionQuery.h"
#include "unionhost/format/TCimXmlWriter.h"
#include "unionhost/format/TTextWriter.h"
#include "unionhost/host/THost.h"

namespace NQOVKSV20 {

namespace {

typedef std::vector<std::string> TNames;

void WriteNames(std::ostream& out, const TNames& names)
{
    for (const std::string& name : names) {
        out << name << "\n";
    }
}

// method names the operation that the response answers, so the caller must pick the one that fits
// the names. The response is begun and ended even for an empty list, so no names still gives a
// whole answer.
void WriteClassNames(std::ostream& out, const std::string& method, const TNames& names)
{
    TCimXmlWriter writer(out);
    writer.BeginResponse(method);
    for (const std::string& name : names) {
        writer.WriteClassName(name);
    }
    writer.EndResponse();
}

// Differs from WriteClassNames in that each name goes out as an object path, which needs the
// namespace it lies in; the association commands answer in this form.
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

// CollectNames supplies the callback and the lambda hands it to the enumeration. The lambda holds
// cimNamespace by reference, so it must run before this function returns.
TNames RootNames(const THost& host)
{
    const boost::shared_ptr<ICIMNamespace> cimNamespace = host.GetUnionNamespace();
    return TUnionQuery::CollectNames([&](const ICIMClass::TClassCallback& callback) {
        cimNamespace->EnumerateRootClasses(callback, TContextMap());
    });
}

// cimClass is used without a check, so the caller must rule out null first, as WalkTree does. deep
// chooses between the direct subclasses and every class below.
TNames SubclassNames(const boost::shared_ptr<ICIMClass>& cimClass, bool deep)
{
    return TUnionQuery::CollectNames([&](const ICIMClass::TClassCallback& callback) {
        cimClass->EnumerateSubClasses(callback, deep, TContextMap());
    });
}

struct TRootsOptions {
    bool fXml = false;
};

void DefineRoots(CLI::App& command, TRootsOptions& options)
{
    TCommonOptions::AddXml(command, options.fXml);
}

void Roots(const THost& host, const TRootsOptions& options, std::ostream& out)
{
    const TNames names = RootNames(host);
    if (options.fXml) {
        WriteClassNames(out, "EnumerateClassNames", names);
    } else {
        WriteNames(out, names);
    }
}

// Depth first, each level sorted; the names with their depth.
void WalkTree(const TUnionQuery& query, const std::string& name, unsigned int depth,
              std::vector<std::pair<std::string, unsigned int>>& lines)
{
    // The name is recorded before the class is looked up, so a name that FindClass cannot resolve
    // still shows, as a leaf. It also puts a parent ahead of its children, which the indented
    // output relies on.
    lines.emplace_back(name, depth);
    const boost::shared_ptr<ICIMClass> cimClass = query.FindClass(name, "");
    if (!cimClass) {
        return;
    }
    // Only direct subclasses are asked for, because the recursion brings in the deeper ones. For A
    // with child B and grandchild C the lines are A 0, B 1, C 2; a deep enumeration here would add
    // C a second time at depth 1.
    for (const std::string& child : SubclassNames(cimClass, false)) {
        WalkTree(query, child, depth + 1, lines);
    }
}

struct TTreeOptions {
    std::string fTop;
    bool fXml = false;
};

void DefineTree(CLI::App& command, TTreeOptions& options)
{
    // A name without dashes makes this a positional, and it is not marked as required. Left out,
    // fTop stays empty, which Tree takes as a wish for every root class.
    command.add_option("CLASS", options.fTop, "the top of the tree (default: every root class)")->type_name("CLASS");
    TCommonOptions::AddXml(command, options.fXml);
}

void Tree(const THost& host, const TTreeOptions& options, std::ostream& out)
{
    const TUnionQuery query(host);
    std::vector<std::pair<std::string, unsigned int>> lines;
    // Every root starts at depth 0 and adds to the same list, so several trees come out one below
    // the other.
    if (options.fTop.empty()) {
        for (const std::string& root : RootNames(host)) {
            WalkTree(query, root, 0, lines);
        }
    } else {
        // The tree is headed by the name that the class itself gives, not by the word typed on the
        // command line.
        WalkTree(query, query.RequireClass(options.fTop, "")->GetName(TContextMap()), 0, lines);
    }
    if (options.fXml) {
        // The depth is dropped here: the XML answer is a flat list of names, still in the order of
        // the walk, parents before children.
        TNames names;
        for (const auto& line : lines) {
            names.push_back(line.first);
        }
        WriteClassNames(out, "EnumerateClassNames", names);
        return;
    }
    for (const auto& line : lines) {
        // Two blanks a level: a class at depth 3 is indented by six.
        out << std::string(2 * line.second, ' ') << line.first << "\n";
    }
}

struct TClassOptions {
    std::string fName;
    std::string fProvider;
    bool fBrief = false;
    bool fXml = false;
};

void DefineClass(CLI::App& command, TClassOptions& options)
{
    TCommonOptions::AddClass(command, options.fName);
    TCommonOptions::AddProvider(command, options.fProvider);
    command.add_flag("--brief", options.fBrief, "leaves out every qualifier but the flags such as Key");
    TCommonOptions::AddXml(command, options.fXml);
}

void Class(const THost& host, const TClassOptions& options, std::ostream& out)
{
    const TUnionQuery query(host);
    const boost::shared_ptr<ICIMClass> cimClass = query.RequireClass(options.fName, options.fProvider);
    // The XML answer returns before the text writer is made, so --brief has no effect on it and
    // the line that tells the source is left out.
    if (options.fXml) {
        TCimXmlWriter writer(out);
        writer.BeginResponse("GetClass");
        writer.WriteClass(*cimClass);
        writer.EndResponse();
        return;
    }
    out << "// from " << query.DescribeSource(cimClass) << "\n";
    TTextWriter writer(out);
    // Has to come before WriteClass, which writes the class at once.
    writer.SetBrief(options.fBrief);
    writer.WriteClass(*cimClass);
}

struct TSubclassesOptions {
    std::string fName;
    std::string fProvider;
    bool fDeep = false;
    bool fXml = false;
};

void DefineSubclasses(CLI::App& command, TSubclassesOptions& options)
{
    TCommonOptions::AddClass(command, options.fName);
    command.add_flag("--deep", options.fDeep, "every class below it, not only the direct subclasses");
    TCommonOptions::AddProvider(command, options.fProvider);
    TCommonOptions::AddXml(command, options.fXml);
}

void Subclasses(const THost& host, const TSubclassesOptions& options, std::ostream& out)
{
    // The temporary TUnionQuery lives until the end of this whole statement, so it still exists
    // while SubclassNames enumerates.
    const TNames names = SubclassNames(TUnionQuery(host).RequireClass(options.fName, options.fProvider), options.fDeep);
    if (options.fXml) {
        WriteClassNames(out, "EnumerateClassNames", names);
    } else {
        WriteNames(out, names);
    }
}

// A filter that is not given stays an empty string and is handed to the enumeration like that; no
// code here treats it as a case of its own.
struct TAssociatedOptions {
    std::string fName;
    std::string fAssocClass;
    std::string fResultClass;
    std::string fRole;
    std::string fResultRole;
    std::string fProvider;
    bool fXml = false;
};

void DefineAssociated(CLI::App& command, TAssociatedOptions& options)
{
    TCommonOptions::AddClass(command, options.fName);
    TCommonOptions::AddClassFilter(command, "--assoc-class", options.fAssocClass,
                                   "keeps the associations of this class");
    TCommonOptions::AddClassFilter(command, "--result-class", options.fResultClass,
                                   "keeps the other ends of this class");
    // "R" is only a placeholder for the usage line. It is none of the type names that the
    // completion goes by, unlike those of the class filters.
    command.add_option("--role", options.fRole, "keeps the associations where the class plays this role")
        ->type_name("R");
    command.add_option("--result-role", options.fResultRole, "keeps the ends that play this role")->type_name("R");
    TCommonOptions::AddProvider(command, options.fProvider);
    TCommonOptions::AddXml(command, options.fXml);
}

void Associated(const THost& host, const TAssociatedOptions& options, std::ostream& out)
{
    const TUnionQuery query(host);
    const boost::shared_ptr<ICIMClass> cimClass = query.RequireClass(options.fName, options.fProvider);
    const TNames names = TUnionQuery::CollectNames([&](const ICIMClass::TClassCallback& callback) {
        // The four filters are all strings, so two of them swapped would still compile but narrow
        // the answer by the wrong thing. The order is association class, result class, role,
        // result role.
        cimClass->EnumerateAssociatedClasses(callback, options.fAssocClass, options.fResultClass, options.fRole,
                                             options.fResultRole, TContextMap());
    });
    if (options.fXml) {
        WriteClassPaths(out, "AssociatorNames", names, query.GetNamespacePath());
    } else {
        WriteNames(out, names);
    }
}

struct TAssociationsOptions {
    std::string fName;
    // Narrows the association classes themselves, whereas the field of the same name in
    // TAssociatedOptions narrows the classes at the other end.
    std::string fResultClass;
    std::string fRole;
    std::string fProvider;
    bool fXml = false;
};

void DefineAssociations(CLI::App& command, TAssociationsOptions& options)
{
    TCommonOptions::AddClass(command, options.fName);
    TCommonOptions::AddClassFilter(command, "--result-class", options.fResultClass,
                                   "keeps the associations of this class");
    command.add_option("--role", options.fRole, "keeps the associations where the class plays this role")
        ->type_name("R");
    TCommonOptions::AddProvider(command, options.fProvider);
    TCommonOptions::AddXml(command, options.fXml);
}

void Associations(const THost& host, const TAssociationsOptions& options, std::ostream& out)
{
    const TUnionQuery query(host);
    const boost::shared_ptr<ICIMClass> cimClass = query.RequireClass(options.fName, options.fProvider);
    // Collects the association classes, not the classes they lead to; that is what sets this
    // command apart from Associated, along with its shorter list of filters.
    const TNames names = TUnionQuery::CollectNames([&](const ICIMClass::TClassCallback& callback) {
        cimClass->EnumerateAssociationClasses(callback, options.fResultClass, options.fRole, TContextMap());
    });
    if (options.fXml) {
        WriteClassPaths(out, "ReferenceNames", names, query.GetNamespacePath());
    } else {
        WriteNames(out, names);
    }
}

} // namespace

// The options struct is named as the template argument because each parsed line gets a new one,
// which the define function fills and the answering function reads. AddHostCommand also marks the
// command as needing a host. "help" cuts a summary after its first sentence, so that sentence must
// make sense alone.
void RegisterClassCommands(TCommandInterpreter& interpreter)
{
    interpreter.AddHostCommand<TRootsOptions>(
        "roots", "The root classes of the union namespace (the repository's), sorted by name.", DefineRoots, Roots);
    interpreter.AddHostCommand<TTreeOptions>(
        "tree", "The class tree below CLASS, or the whole tree from the root classes, indented by depth.", DefineTree,
        Tree);
    interpreter.AddHostCommand<TClassOptions>(
        "class",
        "One class with its qualifiers, properties and methods, from the repository or with --nsp from "
        "the first attached namespace of a provider.",
        DefineClass, Class);
    interpreter.AddHostCommand<TSubclassesOptions>(
        "subclasses", "The direct subclasses of a class; with --deep all classes below it.", DefineSubclasses,
        Subclasses);
    interpreter.AddHostCommand<TAssociatedOptions>(
        "associated", "The classes associated with a class through association classes, which the filters narrow.",
        DefineAssociated, Associated);
    interpreter.AddHostCommand<TAssociationsOptions>(
        "associations", "The association classes that refer to a class, which the filters narrow.", DefineAssociations,
        Associations);
}

} // namespace NQOVKSV20
