// The ARXML import on arbitrary bytes.
#include "database/CMsgSignal.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kivplus::CMsgSignal database;
    // The string takes the size explicitly, so zero bytes in the input stay part of the text.
    database.importArxmlBytes(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
