#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;

// instance, instances, delete, modify.
void RegisterInstanceCommands(TCommandInterpreter& interpreter);

} // namespace NQOVKSV20
