#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "unionhost/cli/TProgram.h"

int main(int argc, char** argv)
{
    NQOVKSV20::TProgram::TTerminals terminals;
    terminals.fInput = ::isatty(STDIN_FILENO) != 0;
    terminals.fOutput = ::isatty(STDOUT_FILENO) != 0;
    terminals.fError = ::isatty(STDERR_FILENO) != 0;
    NQOVKSV20::TProgram program(std::cin, std::cout, std::cerr, terminals);
    return program.Run(std::vector<std::string>(argv + 1, argv + argc));
}
