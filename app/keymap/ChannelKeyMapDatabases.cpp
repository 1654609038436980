/*
 * Adapts DatabaseChannels to the KeyMapDatabases interface used by the key map. Channel numbers
 * are 1-based and map to 0-based database slots; a channel outside 1..kChannels, or a slot with no
 * database, reads as not loaded. Each lookup finds the message by identifier with the extended
 * flag passed as 1 or 0.
 */
#include "keymap/ChannelKeyMapDatabases.h"

#include "database/DatabaseChannels.h"

namespace kivplus {

namespace {

// Channel 2 reads slot 1; out-of-range channels give null without touching the channels.
const CMsgSignal* databaseOf(const DatabaseChannels& channels, int channel)
{
    if (channel < 1 || channel > DatabaseChannels::kChannels)
        return nullptr;
    return channels.database(channel - 1);
}

} // namespace

bool ChannelKeyMapDatabases::isLoaded(int channel) const
{
    return databaseOf(channels_, channel) != nullptr;
}

// None when the channel has no database or the database has no message with that identifier and
// format.
std::optional<std::string> ChannelKeyMapDatabases::findMessageName(int channel, std::uint32_t id, bool extended) const
{
    const CMsgSignal* database = databaseOf(channels_, channel);
    const tDbMessage* message = database ? database->findMessageById(id, extended ? 1 : 0) : nullptr;
    if (!message)
        return std::nullopt;
    return message->name;
}

// Returns the first signal of the message whose start byte and start bit both match exactly,
// keeping only its name, type and byte order.
std::optional<KeyMapDatabases::Signal> ChannelKeyMapDatabases::findSignal(int channel, std::uint32_t id,
                                                                          bool extended, int startByte,
                                                                          int startBit) const
{
    const CMsgSignal* database = databaseOf(channels_, channel);
    const tDbMessage* message = database ? database->findMessageById(id, extended ? 1 : 0) : nullptr;
    if (!message)
        return std::nullopt;
    for (const auto& signal : message->signalList) {
        if (signal.startByte == startByte && signal.startBit == startBit)
            return Signal{signal.name, signal.signalType, signal.byteOrder};
    }
    return std::nullopt;
}

} // namespace kivplus
