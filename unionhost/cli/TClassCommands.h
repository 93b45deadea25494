#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;

// roots, tree, class, subclasses, associated, associations.
void RegisterClassCommands(TCommandInterpreter& interpreter);

} // namespace NQOVKSV20
