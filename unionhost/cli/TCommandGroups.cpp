/*
 * Fills the interpreter's command table, one call for each group of commands. The table sorts by
 * name, so the order here matters only for a name registered twice, where the later one wins.
 */
#include "unionhost/cli/TCommandGroups.h"

#include "unionhost/cli/TClassCommands.h"
#include "unionhost/cli/TInstanceCommands.h"
#include "unionhost/cli/TMofCommands.h"
#include "unionhost/cli/TNamespaceCommands.h"
#include "unionhost/cli/TOperatorCommands.h"
#include "unionhost/cli/TWbemCommands.h"

namespace NQOVKSV20 {

void RegisterCommandGroups(TCommandInterpreter& interpreter)
{
    RegisterClassCommands(interpreter);
    RegisterInstanceCommands(interpreter);
    RegisterNamespaceCommands(interpreter);
    RegisterOperatorCommands(interpreter);
    RegisterMofCommand(interpreter);
    RegisterWbemCommands(interpreter);
}

} // namespace NQOVKSV20
