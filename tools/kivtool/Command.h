#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace kivtool {

using Args = std::vector<std::string>;

// A kivtool subcommand: "kivtool NAME ARGS...", where NAME is one word or two
// ("log decode"). Each command file registers itself with a static
// Registration object.
struct Command {
    std::string name;
    std::string usage;
    int (*run)(const Args& args);
};

std::vector<Command>& commands();

// Runs the command; "--help" among its arguments prints its usage on
// standard output and ends with 0 before the command sees them, so every
// registered command answers it.
int runCommand(const Command& command, const Args& args);
// "usage: kivtool COMMAND ..." with every command's usage, sorted by name.
void printUsage(std::FILE* out);

struct Registration {
    explicit Registration(Command command) { commands().push_back(std::move(command)); }
};

// Small helpers shared by the command files.
bool takeOption(Args& args, const std::string& name, std::string& value);
bool takeFlag(Args& args, const std::string& name);
// Blocks SIGINT and SIGTERM for this thread and every thread started from it
// on, so that the command takes them with sigwait or sigtimedwait; returns
// the set to wait on.
sigset_t blockStopSignals();

} // namespace kivtool
