// Fuzz target: an SLCAN line taking whatever a client writes, in every state,
// against a device that takes everything; each answer is CR or BELL, or a
// known text before CR.
#include "device/SlcanLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class AcceptingDevice : public kivplus::SlcanDevice {
public:
    bool send(int, const kivplus::SlcanFrame& frame) override
    {
        if (frame.dlc > 8 || frame.id > (frame.extended ? 0x1FFFFFFFu : 0x7FFu))
            std::abort();
        return true;
    }
    bool setBitRate(int, std::uint32_t) override { return true; }
    kivplus::SlcanVersions versions() override { return {true, 1, 30, 0, 1}; }
    bool takeLostFrames(int) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    AcceptingDevice device;
    kivplus::SlcanLine line(0, device);
    std::string out;
    // Fed in two pieces, so that a command may be cut anywhere.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    line.input(bytes.substr(0, size / 2), out);
    line.input(bytes.substr(size / 2), out);
    for (char c : out) {
        if (c != '\r' && c != '\a' && std::string_view("VvNKIF0123456789ABCDEF").find(c) == std::string_view::npos)
            std::abort();
    }
    return 0;
}
