#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;
class THost;

// What an operator of union namespaces asks: schemalist, drift, health.
void RegisterOperatorCommands(TCommandInterpreter& interpreter, const THost& host);

} // namespace NQOVKSV20
