#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace kivplus {

// What the key map editor's key tree hands to a drop target when a key is
// dragged: the category of the dragged item (0 key map list, 1 ignition list,
// 2 progressive list, 3 scenario group, -1 anything else) and the key's number
// (0 to 3 for ignition positions). On the wire it is 8 bytes: two native-order
// 32-bit integers, category first, under the clipboard format below.
struct KeyDragPayload {
    static constexpr const char* kMimeType = "application/x-kivui-keymap-data";
    static constexpr std::size_t kSize = 8;

    std::int32_t itemCategory = -1;
    std::int32_t keyNumber = 0;

    std::array<std::uint8_t, kSize> toBytes() const;
    // Empty when the block is not exactly 8 bytes long.
    static std::optional<KeyDragPayload> fromBytes(const std::uint8_t* bytes, std::size_t size);
};

} // namespace kivplus
