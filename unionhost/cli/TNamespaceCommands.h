#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;
class THost;

// providers, qualifiers, namespaces.
void RegisterNamespaceCommands(TCommandInterpreter& interpreter, const THost& host);

} // namespace NQOVKSV20
