// kivtool: the application core without windows.
#include "Command.h"

#include "platform/IniSettings.h"
#include "platform/Translation.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
        kivtool::printUsage(stderr);
        return 2;
    }
    const std::string name = rest.front();
    if (name == "--help" || name == "-h") {
        kivtool::printUsage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("kivtool %s (libkiv %s), built %s\n", KIVPLUS_VERSION, KIVPLUS_VERSION, __DATE__);
        return 0;
    }
    kivplus::IniSettings ini(kivplus::IniSettings::defaultPath());
    kivplus::startLanguage(language, ini, "kivtool");

    // A command may be named by two words ("log decode"); that name wins over
    // the command of its first word.
    if (rest.size() >= 2) {
        const std::string twoWords = name + " " + rest[1];
        for (const auto& command : kivtool::commands()) {
            if (command.name == twoWords)
                return kivtool::runCommand(command, kivtool::Args(rest.begin() + 2, rest.end()));
        }
    }
    for (const auto& command : kivtool::commands()) {
        if (command.name == name)
            return kivtool::runCommand(command, kivtool::Args(rest.begin() + 1, rest.end()));
    }
    std::fprintf(stderr, "kivtool: unknown command '%s'\n", name.c_str());
    kivtool::printUsage(stderr);
    return 2;
}
