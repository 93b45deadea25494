#include "tools/unionhost/TCommandGroups.h"

#include "tools/unionhost/TClassCommands.h"
#include "tools/unionhost/TInstanceCommands.h"
#include "tools/unionhost/TNamespaceCommands.h"
#include "tools/unionhost/TOperatorCommands.h"
#include "tools/unionhost/TWbemCommands.h"

namespace NQOVKSV20 {

void RegisterCommandGroups(TCommandInterpreter& interpreter, THost& host)
{
    RegisterClassCommands(interpreter, host);
    RegisterInstanceCommands(interpreter, host);
    RegisterNamespaceCommands(interpreter, host);
    RegisterOperatorCommands(interpreter, host);
    RegisterWbemCommands(interpreter, host);
}

void RegisterHostFreeCommandGroups(TCommandInterpreter& interpreter)
{
    RegisterSchemaListCommand(interpreter);
}

} // namespace NQOVKSV20
