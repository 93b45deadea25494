#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;

// Registers every command group of the program: a new group adds one line
// to it. The commands that need a host run only once one is set.
//
// A new command is one place in its group's source: a struct of its
// options, a function that binds them to the CLI11 app (add_option,
// add_flag; type_name "CLASS", "PROVIDER" or "COMMAND" for completion), the
// function that answers, and one AddHostCommand (or AddCommand, for one
// that needs no host) line in the group's Register function. A new option
// is one line in the struct and one in the binding function.
void RegisterCommandGroups(TCommandInterpreter& interpreter);

} // namespace NQOVKSV20
