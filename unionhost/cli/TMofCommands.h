#pragma once

namespace NQOVKSV20 {

class TCommandInterpreter;

// mof: compiles MOF files into the CIM-XML files and schema list of a
// repository. It needs no host: the schema is made before a host can load it.
void RegisterMofCommand(TCommandInterpreter& interpreter);

} // namespace NQOVKSV20
