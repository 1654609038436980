/*
 * Keeps the table of subcommands, which static Registration objects fill, and runs them.
 * runCommand answers "--help" before the command sees its arguments, and printUsage lists the
 * usages in name order. takeOption and takeFlag remove what they match from the argument list, so
 * a command can then check that nothing unexpected is left. blockStopSignals blocks SIGINT and
 * SIGTERM for the calling thread and returns that set.
 */
#include "Command.h"

#include <pthread.h>

#include <algorithm>

namespace kivtool {

std::vector<Command>& commands()
{
    // A function-local static is built on its first call, so Registration objects in other files
    // can push into it during static initialization whatever order those files start in.
    static std::vector<Command> table;
    return table;
}

int runCommand(const Command& command, const Args& args)
{
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::printf("usage: kivtool %s\n", command.usage.c_str());
        return 0;
    }
    return command.run(args);
}

void printUsage(std::FILE* out)
{
    std::fprintf(out, "usage: kivtool [--lang ko|en] COMMAND [ARGS...]\n"
                      "       kivtool COMMAND --help\n"
                      "       kivtool --help | --version\n\ncommands:\n");
    // Sorts a copy, so the shared table keeps its registration order.
    auto table = commands();
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& command : table)
        std::fprintf(out, "  %s\n", command.usage.c_str());
}

bool takeOption(Args& args, const std::string& name, std::string& value)
{
    // Only the first match counts, and the next argument is the value even if it starts with "--":
    // {"--id", "7f", "x"} gives "7f" and leaves {"x"}. A trailing "--id" with no value returns
    // false and changes nothing.
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end() || it + 1 == args.end())
        return false;
    value = *(it + 1);
    args.erase(it, it + 2);
    return true;
}

bool takeFlag(Args& args, const std::string& name)
{
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end())
        return false;
    args.erase(it);
    return true;
}

sigset_t blockStopSignals()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

} // namespace kivtool
