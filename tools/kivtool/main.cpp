// kivtool: the application core without windows.
#include "Command.h"

#include <algorithm>
#include <cstdio>

namespace {

void printUsage()
{
    std::fprintf(stderr, "usage: kivtool COMMAND [ARGS...]\n\ncommands:\n");
    auto table = kivtool::commands();
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& command : table)
        std::fprintf(stderr, "  %s\n", command.usage.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        printUsage();
        return 2;
    }
    // A command may be named by two words ("log decode"); that name wins over
    // the command of its first word.
    const std::string name = argv[1];
    if (argc >= 3) {
        const std::string twoWords = name + " " + argv[2];
        for (const auto& command : kivtool::commands()) {
            if (command.name == twoWords)
                return command.run(kivtool::Args(argv + 3, argv + argc));
        }
    }
    for (const auto& command : kivtool::commands()) {
        if (command.name == name)
            return command.run(kivtool::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "kivtool: unknown command '%s'\n", name.c_str());
    printUsage();
    return 2;
}
