#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;

// "serve": the WBEM front end on loopback until SIGINT or SIGTERM.
void RegisterWbemCommands(TCommandInterpreter& interpreter);

} // namespace NQOVKSV20
