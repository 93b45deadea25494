#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;
class THost;

// roots, tree, class, subclasses, associated, associations.
void RegisterClassCommands(TCommandInterpreter& interpreter, const THost& host);

} // namespace NQOVKSV20
