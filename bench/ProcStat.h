#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace benchsupport {

// CPU seconds (user and system) in a /proc stat file of a process or thread;
// none when it cannot be read (the thread has ended).
inline std::optional<double> statCpuSeconds(const std::filesystem::path& statFile)
{
    std::ifstream stat(statFile);
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // Fields after the parenthesised name: state is the 3rd, utime the 14th, stime the 15th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::atof(field.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

} // namespace benchsupport
