#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;
class THost;

// instance, instances, delete, modify.
void RegisterInstanceCommands(TCommandInterpreter& interpreter, const THost& host);

} // namespace NQOVKSV20
