// kivtool: the application core without windows.
#include "Command.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        kivtool::printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h") {
        kivtool::printUsage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("kivtool %s (libkiv %s), built %s\n", KIVPLUS_VERSION, KIVPLUS_VERSION, __DATE__);
        return 0;
    }
    for (const auto& command : kivtool::commands()) {
        if (command.name == name)
            return kivtool::runCommand(command, kivtool::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "kivtool: unknown command '%s'\n", name.c_str());
    kivtool::printUsage(stderr);
    return 2;
}
