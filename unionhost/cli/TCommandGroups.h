#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;
class THost;

// Registers every command group of the program: a new group adds one line
// to it.
void RegisterCommandGroups(TCommandInterpreter& interpreter, THost& host);
// The commands that need no host, for a run without a host description.
void RegisterHostFreeCommandGroups(TCommandInterpreter& interpreter);

} // namespace NQOVKSV20
