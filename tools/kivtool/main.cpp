// kivtool: the application core without windows.
#include "Command.h"

#include "platform/IniSettings.h"
#include "platform/Translation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void printUsage()
{
    std::fprintf(stderr, "usage: kivtool [--lang ko|en] COMMAND [ARGS...]\n\ncommands:\n");
    auto table = kivtool::commands();
    std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& command : table)
        std::fprintf(stderr, "  %s\n", command.usage.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // --lang LANGUAGE may stand anywhere; the commands see the rest.
    std::vector<char*> rest(argv + 1, argv + argc);
    std::string language;
    for (auto it = rest.begin(); it != rest.end(); ++it) {
        if (std::strcmp(*it, "--lang") != 0)
            continue;
        if (it + 1 == rest.end() || !kivplus::parseLanguage(*(it + 1))) {
            std::fprintf(stderr, "kivtool: --lang takes ko or en\n");
            return 2;
        }
        language = *(it + 1);
        rest.erase(it, it + 2);
        break;
    }
    if (rest.empty()) {
        printUsage();
        return 2;
    }
    kivplus::IniSettings ini(kivplus::IniSettings::defaultPath());
    kivplus::startLanguage(language, ini, "kivtool");

    // A command may be named by two words ("log decode"); that name wins over
    // the command of its first word.
    const std::string name = rest.front();
    if (rest.size() >= 2) {
        const std::string twoWords = name + " " + rest[1];
        for (const auto& command : kivtool::commands()) {
            if (command.name == twoWords)
                return command.run(kivtool::Args(rest.begin() + 2, rest.end()));
        }
    }
    for (const auto& command : kivtool::commands()) {
        if (command.name == name)
            return command.run(kivtool::Args(rest.begin() + 1, rest.end()));
    }
    std::fprintf(stderr, "kivtool: unknown command '%s'\n", name.c_str());
    printUsage();
    return 2;
}
