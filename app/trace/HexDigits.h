#pragma once

#include <array>
#include <cstdint>

namespace kivplus {

// The value of each character as a hexadecimal digit, -1 for a non-digit. A
// look-up, without branches: log data are random digits, which would defeat
// the branch prediction of comparisons.
inline constexpr std::array<std::int8_t, 256> kHexDigitValues = [] {
    std::array<std::int8_t, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[std::size_t(c)] = c >= '0' && c <= '9'   ? std::int8_t(c - '0')
                                 : c >= 'A' && c <= 'F' ? std::int8_t(c - 'A' + 10)
                                 : c >= 'a' && c <= 'f' ? std::int8_t(c - 'a' + 10)
                                                        : std::int8_t(-1);
    return values;
}();

// Value of a hexadecimal digit, -1 for any other character.
inline int hexValue(char c)
{
    return kHexDigitValues[static_cast<unsigned char>(c)];
}

} // namespace kivplus
