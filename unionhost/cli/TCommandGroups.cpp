#include "unionhost/cli/TCommandGroups.h"

#include "unionhost/cli/TClassCommands.h"
#include "unionhost/cli/TInstanceCommands.h"
#include "unionhost/cli/TNamespaceCommands.h"
#include "unionhost/cli/TOperatorCommands.h"
#include "unionhost/cli/TWbemCommands.h"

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
