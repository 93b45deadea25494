/*
 * Turns the XML text of a host description into a THostDescription, or throws at the first
 * deviation. Read loads the file and passes it to ReadText, which runs the parser over a private
 * reader; the parser's callbacks then fill fDescription. StartElement does most of the work: it
 * checks each element against a rule table, using the stack of open elements for nesting, and then
 * stores its values. Failures found while parsing go through Fail, which adds the path and the
 * current line.
 */
#include "unionhost/host/THostDescriptionReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/TKSVException.h"

namespace NQOVKSV20 {

namespace {

// Where each element may stand and what it carries.
struct TElementRule {
    const char* fName;
    // Compared with the innermost open element, so one name per rule is enough to describe the
    // whole nesting.
    const char* fParent; // "" for the document element
    std::vector<std::string> fRequired;
    std::vector<std::string> fOptional;
};

const std::vector<TElementRule>& Rules()
{
    static const std::vector<TElementRule> rules = {
        {"HOSTDESCRIPTION", "", {}, {"VERSION"}},
        {"ROOT", "HOSTDESCRIPTION", {"PATH"}, {}},
        {"PLUGINDIR", "HOSTDESCRIPTION", {"PATH"}, {}},
        {"UNIONNAMESPACE", "HOSTDESCRIPTION", {}, {"NAME"}},
        {"UNDERLYINGNAMESPACE", "UNIONNAMESPACE", {"PROVIDER"}, {"NAME"}},
        {"CLASSFILE", "UNDERLYINGNAMESPACE", {"PATH"}, {}},
        {"INSTANCEFILE", "UNDERLYINGNAMESPACE", {"PATH"}, {}},
        {"INSTANCEPROVIDER", "UNDERLYINGNAMESPACE", {"NAME"}, {}},
    };
    return rules;
}

const TElementRule* FindRule(const std::string& name)
{
    for (const TElementRule& rule : Rules()) {
        if (name == rule.fName) {
            return &rule;
        }
    }
    return nullptr;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// The base directory doubles as the root path until a ROOT element replaces it.
THostDescriptionReader::THostDescriptionReader(const std::string& path, const std::string& baseDirectory)
    : fBaseDirectory(baseDirectory)
{
    fDescription.fPath = path;
    fDescription.fRootPath = baseDirectory;
}

THostDescription THostDescriptionReader::Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            "cannot read host description " + path + ": " + std::strerror(errno));
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Opening may succeed while reading fails, so the stream is tested again after the copy.
    if (file.bad()) {
        throw TKSVException(TKSVStatusCode(TKSVStatusCode::kIOError),
                            "cannot read host description " + path + ": " + std::strerror(errno));
    }
    // Relative paths in the description start from its own folder, not from the working directory.
    // Reading "conf/host.xml" in /srv gives the path /srv/conf/host.xml and the base /srv/conf.
    const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
    return ReadText(text.str(), absolute.string(), absolute.parent_path().string());
}

THostDescription THostDescriptionReader::ReadText(const std::string& text, const std::string& path,
                                                  const std::string& baseDirectory)
{
    THostDescriptionReader reader(path, baseDirectory);
    // Parse needs a writable, null-terminated buffer, so the constant text is copied.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    reader.Parse(buffer.data());
    return reader.fDescription;
}

void THostDescriptionReader::Fail(const std::string& message) const
{
    throw TKSVException(TKSVStatusCode(TKSVStatusCode::kParseError),
                        fDescription.fPath + " line " + std::to_string(GetCurLine()) + ": " + message);
}

// Unknown attributes are refused first, so a misspelt name is reported as such and not as a
// missing one. Required attributes must then be present and not empty.
void THostDescriptionReader::CheckAttributes(const std::string& element,
                                             const std::map<std::string, std::string>& attributes,
                                             const std::vector<std::string>& required,
                                             const std::vector<std::string>& optional) const
{
    for (const auto& attribute : attributes) {
        if (!Contains(required, attribute.first) && !Contains(optional, attribute.first)) {
            Fail("unknown attribute " + attribute.first + " of " + element);
        }
    }
    for (const std::string& name : required) {
        auto found = attributes.find(name);
        if (found == attributes.end()) {
            Fail(element + " without " + name);
        }
        if (found->second.empty()) {
            Fail(element + " with an empty " + name);
        }
    }
}

// Guards the elements that hold a single value, where a second one would silently replace the
// first. The check covers the whole document.
void THostDescriptionReader::TakeOnce(const std::string& element)
{
    if (Contains(fSeen, element)) {
        Fail("a second " + element);
    }
    fSeen.push_back(element);
}

// With the base /srv/conf, "../build/plugins" becomes /srv/build/plugins and "." becomes
// /srv/conf. A ROOT element does not change the base, so later paths still start from the
// description's folder. The target need not exist, as the normalising is purely textual.
std::string THostDescriptionReader::Resolve(const std::string& path) const
{
    std::filesystem::path resolved(path);
    if (resolved.is_relative()) {
        resolved = std::filesystem::path(fBaseDirectory) / resolved;
    }
    std::string text = resolved.lexically_normal().string();
    // "dir/." normalises to "dir/"; keep directories without the trailing separator.
    if (text.size() > 1 && text.back() == '/') {
        // The size test above keeps the root directory "/" from becoming an empty path.
        text.pop_back();
    }
    return text;
}

// Needs at least one entry. The rule table ensures it: the callers' elements are accepted only
// directly inside UNDERLYINGNAMESPACE, whose start has already added one.
THostDescription::TUnderlying& THostDescriptionReader::CurrentUnderlying()
{
    return fDescription.fUnderlying.back();
}

void THostDescriptionReader::StartElement(const char* name, std::map<std::string, std::string>& attributes)
{
    const std::string element(name);
    const std::string parent = fOpen.empty() ? std::string() : fOpen.back();
    const TElementRule* rule = FindRule(element);
    // Tested before the rule lookup, so some other kind of XML file is reported as not being a
    // host description and not as having an unknown element.
    if (fOpen.empty() && element != "HOSTDESCRIPTION") {
        Fail("not a host description: the document element is " + element + ", not HOSTDESCRIPTION");
    }
    if (rule == nullptr) {
        Fail("unknown element " + element);
    }
    if (parent != rule->fParent) {
        Fail(element + " inside " + parent + "; it belongs in " + rule->fParent);
    }
    CheckAttributes(element, attributes, rule->fRequired, rule->fOptional);
    // Pushed after the checks, which need the parent on top; EndElement pops it again.
    fOpen.push_back(element);

    if (element == "HOSTDESCRIPTION") {
        auto version = attributes.find("VERSION");
        // The first two characters must be "1.", so "1.0" and "1.7" pass while "2.0" and "10.0"
        // are refused. A missing VERSION is accepted.
        if (version != attributes.end() && version->second.compare(0, 2, "1.") != 0) {
            Fail("HOSTDESCRIPTION VERSION " + version->second + " is not supported (1.x is)");
        }
    } else if (element == "ROOT") {
        TakeOnce(element);
        fDescription.fRootPath = Resolve(attributes["PATH"]);
    } else if (element == "PLUGINDIR") {
        TakeOnce(element);
        fDescription.fPluginPath = Resolve(attributes["PATH"]);
    } else if (element == "UNIONNAMESPACE") {
        TakeOnce(element);
        if (attributes.count("NAME") != 0) {
            fDescription.fUnionName = attributes["NAME"];
        }
    } else if (element == "UNDERLYINGNAMESPACE") {
        THostDescription::TUnderlying underlying;
        underlying.fProvider = attributes["PROVIDER"];
        // The union's name is settled by now, since its element encloses this one. With
        // "root/union" and the provider "plugin" the default is "root/union/plugin".
        underlying.fName =
            attributes.count("NAME") != 0 ? attributes["NAME"] : fDescription.fUnionName + "/" + underlying.fProvider;
        underlying.fLine = GetCurLine();
        fDescription.fUnderlying.push_back(underlying);
    } else if (element == "CLASSFILE") {
        CurrentUnderlying().fClassFiles.push_back(Resolve(attributes["PATH"]));
    } else if (element == "INSTANCEFILE") {
        CurrentUnderlying().fInstanceFiles.push_back(Resolve(attributes["PATH"]));
    } else if (element == "INSTANCEPROVIDER") {
        CurrentUnderlying().fInstanceProviders.push_back(attributes["NAME"]);
    }
}

void THostDescriptionReader::EndElement(const char* /*name*/)
{
    // expat has matched the tags already.
    fOpen.pop_back();
}

// Whitespace between elements passes; any other character is refused. The cast matters because
// isspace is undefined for negative values, which bytes above 7F may have as plain char.
void THostDescriptionReader::characters(const char* text, unsigned int length)
{
    for (unsigned int i = 0; i < length; ++i) {
        if (!std::isspace(static_cast<unsigned char>(text[i]))) {
            Fail("unexpected text \"" + std::string(text, length) + "\"");
        }
    }
}

// Gives XML syntax errors the same form, with path and line, as the reader's own.
void THostDescriptionReader::FatalError(const char* message)
{
    Fail(std::string("malformed XML: ") + message);
}

} // namespace NQOVKSV20
