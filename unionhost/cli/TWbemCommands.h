#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;
class THost;

// "serve": the WBEM front end on loopback until SIGINT or SIGTERM.
void RegisterWbemCommands(TCommandInterpreter& interpreter, THost& host);

} // namespace NQOVKSV20
