#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;

// providers, qualifiers, namespaces.
void RegisterNamespaceCommands(TCommandInterpreter& interpreter);

} // namespace NQOVKSV20
