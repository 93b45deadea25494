#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;
// What an operator of union namespaces asks: schemalist, drift, health.
// schemalist needs no host: the first list of a deployment is made before
// any host can start.
void RegisterOperatorCommands(TCommandInterpreter& interpreter);

} // namespace NQOVKSV20
