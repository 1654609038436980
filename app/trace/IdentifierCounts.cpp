/*
 * Counts records per (identifier, channel) pair in an open-addressing table of kSlots slots with
 * linear probing, where a count of 0 marks a free slot. hashOf() gives the position, add() probes
 * from its low bits, and drainSorted() compacts and sorts the used slots in place, hands them out,
 * and clears the table.
 */
#include "trace/IdentifierCounts.h"

#include <algorithm>
#include <cstring>

namespace kivplus {

namespace {

// A power of two with room to spare, so that probes stay short when full.
constexpr std::size_t kSlots = std::size_t(1) << 20;
// 750000 × 4 = 3000000 ≤ 1048576 × 3, so the table is never more than three quarters full, and a
// probe for a new pair always finds a free slot.
static_assert(IdentifierCounts::kMaxPairs * 4 <= kSlots * 3);

} // namespace

// Value-initialised, so every slot starts free.
IdentifierCounts::IdentifierCounts()
    : slots_(new Slot[kSlots]())
{
}

IdentifierCounts::Key IdentifierCounts::keyOf(const CTraceData& record)
{
    // Zeroed, so bytes past the lengths match for equal pairs, as the whole-key hash and == need.
    Key key{};
    const std::string_view id = record.messageIdText();
    const std::string_view channel = record.channelText();
    // Text longer than the key fields is cut to their width.
    key.idLength = std::uint8_t(std::min(id.size(), sizeof key.id));
    key.channelLength = std::uint8_t(std::min(channel.size(), sizeof key.channel));
    std::memcpy(key.id, record.messageId, key.idLength);
    std::memcpy(key.channel, record.channel, key.channelLength);
    return key;
}

std::uint64_t IdentifierCounts::hashOf(const CTraceData& record)
{
    const Key key = keyOf(record);
    // FNV-1a over the key, then mixed so that high and low bits both vary.
    std::uint64_t h = 14695981039346656037ULL;
    for (const unsigned char c : std::string_view(reinterpret_cast<const char*>(&key), sizeof key))
        h = (h ^ c) * 1099511628211ULL;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

bool IdentifierCounts::add(const CTraceData& record, std::uint64_t hash)
{
    const Key key = keyOf(record);
    for (std::size_t i = hash & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
        Slot& slot = slots_[i];
        if (slot.count == 0) {
            // A full table still counts pairs it already holds; only new pairs are refused.
            if (size_ == kMaxPairs)
                return false;
            slot.key = key;
            slot.count = 1;
            ++size_;
            return true;
        }
        if (slot.key == key) {
            ++slot.count;
            return true;
        }
    }
}

void IdentifierCounts::clear()
{
    std::fill_n(slots_.get(), kSlots, Slot{});
    size_ = 0;
}

void IdentifierCounts::drainSorted(
    const std::function<void(std::string_view id, std::string_view channel, std::uint64_t count)>& visit)
{
    // Compacting moves slots away from their probe positions, so the table is only usable again
    // after the clear() below.
    Slot* const end = std::remove_if(slots_.get(), slots_.get() + kSlots, [](const Slot& s) { return s.count == 0; });
    std::sort(slots_.get(), end, [](const Slot& a, const Slot& b) {
        const int byId = a.key.idText().compare(b.key.idText());
        return byId != 0 ? byId < 0 : a.key.channelText() < b.key.channelText();
    });
    for (const Slot* s = slots_.get(); s != end; ++s)
        visit(s->key.idText(), s->key.channelText(), s->count);
    clear();
}

} // namespace kivplus
