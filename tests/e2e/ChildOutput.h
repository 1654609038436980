// Reading what a program started by a test writes on a pipe or terminal.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace e2etest {

// One line from fd (without its end), waiting at most timeout.
inline std::string readLine(int fd, std::chrono::milliseconds timeout)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char c;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

// What fd gives until the writer closes its end or the time is over.
inline std::string readUntilClosed(int fd, std::chrono::milliseconds timeout)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char bytes[4096];
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n <= 0)
            break;
        text.append(bytes, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace e2etest
