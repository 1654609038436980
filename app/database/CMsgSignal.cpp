/*
 * Dispatches a database load by file extension, then answers lookups and edits against the
 * messages vector that the DBC and ARXML importers fill. Failures go through fail(), which stores
 * the reason in lastError_ for lastError() to return. loadDatabase resets the warning list and
 * count before importing. findMessageById, findMessageByName and messageHasSignalLike scan the
 * messages in import order, and updateSignal edits the first matching signal in place.
 * formatMessageId builds the identifier text and format name that the windows show.
 */
#include "database/CMsgSignal.h"

#include "database/DatabaseTexts.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace kivplus {

namespace {

// Characters pass through unsigned char, because std::tolower on a negative char value is
// undefined.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string hexText(std::uint64_t value)
{
    char buffer[24];
    // Upper-case hex without a prefix: 255 gives "FF". The buffer holds the 16 digits of any
    // 64-bit value.
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
    return buffer;
}

} // namespace

// Always returns false, so callers can write return fail(...).
bool CMsgSignal::fail(std::string reason)
{
    lastError_ = std::move(reason);
    return false;
}

bool CMsgSignal::loadDatabase(const std::string& path, const std::string& extension, UserPrompt* prompt)
{
    const std::string kind = lowerCase(extension);
    warnings_.clear();
    warningCount_ = 0;
    bool loaded = true;
    // Any other extension leaves loaded true and the messages unchanged.
    if (kind == "dbc")
        loaded = importDbc(path);
    else if (kind == "arxml")
        loaded = importArxml(path);
    if (!loaded && prompt)
        prompt->error(path + dbtext::kInvalidDatabaseSuffix);
    return loaded;
}

bool CMsgSignal::freeMessages()
{
    messages.clear();
    // Also releases the vector's capacity.
    messages.shrink_to_fit();
    return true;
}

const tDbMessage* CMsgSignal::findMessageById(std::uint32_t id, int extended) const
{
    if (extended == 1)
        id &= useGMParameterIds ? 0x3FFE000u : 0x1FFFFFFFu;
    for (const auto& message : messages) {
        if (message.id == id && message.extended == extended)
            return &message;
    }
    return nullptr;
}

const tDbMessage* CMsgSignal::findMessageByName(const std::string& name) const
{
    for (const auto& message : messages) {
        if (message.name == name)
            return &message;
    }
    return nullptr;
}

bool CMsgSignal::messageHasSignalLike(const std::string& messageName, const std::string& text) const
{
    // Every message with that name is searched. An empty text matches as soon as such a message
    // has a signal.
    const std::string wanted = upperCase(text);
    for (const auto& message : messages) {
        if (message.name != messageName)
            continue;
        for (const auto& signal : message.signalList) {
            if (upperCase(signal.name).find(wanted) != std::string::npos)
                return true;
        }
    }
    return false;
}

void CMsgSignal::updateSignal(const std::string& messageName, const std::string& signalName, const tDbSignal& signal)
{
    // Only when both names are empty does nothing happen.
    if (messageName.empty() && signalName.empty())
        return;
    auto message = std::find_if(messages.begin(), messages.end(),
                                [&](const tDbMessage& m) { return m.name == messageName; });
    if (message == messages.end())
        return;
    for (auto& target : message->signalList) {
        // Takes the first signal in list order whose name matches or is empty, then stops.
        if (target.name == signalName || target.name.empty()) {
            tDbSignal updated = signal;
            // The target's value table and decoding fields survive the copy of signal.
            updated.valueTable = std::move(target.valueTable);
            updated.rawSigned = target.rawSigned;
            updated.valueType = target.valueType;
            updated.isMultiplexor = target.isMultiplexor;
            updated.multiplexor = target.multiplexor;
            updated.multiplexValues = std::move(target.multiplexValues);
            target = std::move(updated);
            return;
        }
    }
}

MessageIdText formatMessageId(bool useGMParameterIds, const tDbMessage& message)
{
    if (useGMParameterIds) {
        // The priority is added above bit 26 and the sum cut to 32 bits: priority 3 with id
        // 0x242000 gives "C242000".
        const std::uint64_t composed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(message.priority)) << 26) +
                                       message.id;
        return {hexText(composed & 0xFFFFFFFFu), message.extended ? "GMExtended" : "Standard"};
    }
    return {hexText(message.id), message.extended ? "Extended" : "Standard"};
}

} // namespace kivplus
