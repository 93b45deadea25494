#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;
class THost;

// What an operator of union namespaces asks: schemalist, drift, health.
// schemalist alone, which needs no host: the first list of a deployment is made before any host can start.
void RegisterSchemaListCommand(TCommandInterpreter& interpreter);
void RegisterOperatorCommands(TCommandInterpreter& interpreter, const THost& host);

} // namespace NQOVKSV20
