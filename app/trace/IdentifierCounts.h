#pragma once

#include "trace/CTraceData.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace kivplus {

// Records counted per (identifier, channel) pair in a table of fixed size
// (about 24 MB), so that counting a log takes the same memory whatever it
// holds. Pairs beyond what the table holds are refused, not guessed: the
// caller then counts the pairs in groups (by hash), one group at a time.
class IdentifierCounts {
public:
    // Pairs the table holds.
    static constexpr std::size_t kMaxPairs = 750000;

    IdentifierCounts();

    // A hash of the record's pair; its low bits place the pair in the table,
    // so a caller splitting pairs into groups uses the high ones.
    static std::uint64_t hashOf(const CTraceData& record);
    // Counts the record; false when its pair is new and the table is full.
    bool add(const CTraceData& record, std::uint64_t hash);
    void clear();

    // Calls visit for each pair, ordered by identifier text and then channel
    // text; the table is empty afterwards.
    void drainSorted(const std::function<void(std::string_view id, std::string_view channel, std::uint64_t count)>& visit);

private:
    struct Key {
        char id[sizeof(CTraceData::messageId) - 1];
        char channel[sizeof(CTraceData::channel) - 1];
        std::uint8_t idLength;
        std::uint8_t channelLength;
        bool operator==(const Key&) const = default;
        std::string_view idText() const { return {id, idLength}; }
        std::string_view channelText() const { return {channel, channelLength}; }
    };
    struct Slot {
        Key key;
        std::uint64_t count;   // 0: free
    };

    static Key keyOf(const CTraceData& record);

    std::unique_ptr<Slot[]> slots_;
    std::size_t size_ = 0;
};

} // namespace kivplus
