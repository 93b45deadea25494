#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;

// Registers every command group of the program: a new group adds one line
// to it. The commands that need a host run only once one is set.
void RegisterCommandGroups(TCommandInterpreter& interpreter);

} // namespace NQOVKSV20
