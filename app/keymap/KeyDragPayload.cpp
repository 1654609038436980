/*
 * Packs a KeyDragPayload into its fixed eight-byte drag block and reads it back, copying each
 * 32-bit field as raw memory, so both ends must share byte order.
 */
#include "keymap/KeyDragPayload.h"

#include <cstring>

namespace kivplus {

std::array<std::uint8_t, KeyDragPayload::kSize> KeyDragPayload::toBytes() const
{
    std::array<std::uint8_t, kSize> bytes{};
    std::memcpy(bytes.data(), &itemCategory, sizeof itemCategory);
    std::memcpy(bytes.data() + sizeof itemCategory, &keyNumber, sizeof keyNumber);
    return bytes;
}

std::optional<KeyDragPayload> KeyDragPayload::fromBytes(const std::uint8_t* bytes, std::size_t size)
{
    // A missing block or one of any other size yields no payload rather than a partial read.
    if (bytes == nullptr || size != kSize)
        return std::nullopt;
    KeyDragPayload payload;
    std::memcpy(&payload.itemCategory, bytes, sizeof payload.itemCategory);
    std::memcpy(&payload.keyNumber, bytes + sizeof payload.itemCategory, sizeof payload.keyNumber);
    return payload;
}

} // namespace kivplus
