#include "database/PhysicalValues.h"

#include "database/SignalCodec.h"

#include <bit>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace kivplus {

namespace {

std::uint64_t lowBits(int length)
{
    return length >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
}

// The first bit-text position of the signal (bits counted from the most
// significant bit of byte 0): a Motorola signal runs from it over consecutive
// positions; for an Intel signal it is the absolute start bit.
std::int64_t firstBit(const tDbSignal& signal)
{
    const std::int64_t byteStart = std::int64_t{signal.startByte} * 8;
    return signal.byteOrder == 1 ? byteStart + signal.startBit : byteStart + 7 - signal.startBit;
}

// The data of a frame of up to eight bytes as two words, byte 0 lowest
// (Intel) and byte 0 highest (Motorola): a signal is then a shift and a mask.
struct FrameWords {
    std::uint64_t intel = 0;
    std::uint64_t motorola = 0;
};

FrameWords wordsOf(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t bytes[8] = {};
    std::memcpy(bytes, data, size);
    FrameWords words;
    for (int i = 0; i < 8; ++i) {
        words.intel |= std::uint64_t{bytes[i]} << (8 * i);
        words.motorola |= std::uint64_t{bytes[i]} << (56 - 8 * i);
    }
    return words;
}

// The words of a frame of up to eight bytes, kept in storage; none for a
// longer one, whose signals are read byte by byte.
const FrameWords* wordsFor(const std::uint8_t* data, std::size_t size, FrameWords& storage)
{
    if (size > 8)
        return nullptr;
    storage = wordsOf(data, size);
    return &storage;
}

// The bits of a signal inside the data (checked by the caller), sign-extended
// when the raw value is two's complement.
std::uint64_t rawBits(const tDbSignal& signal, const std::uint8_t* data, std::size_t size, const FrameWords* words)
{
    std::uint64_t raw;
    if (words && signal.byteOrder == 1)
        raw = (words->intel >> firstBit(signal)) & lowBits(signal.length);
    else if (words)
        raw = (words->motorola >> (64 - firstBit(signal) - signal.length)) & lowBits(signal.length);
    else
        raw = extractRaw(data, size, signal.startByte, signal.startBit, signal.length, signal.byteOrder);
    if (signal.rawSigned && signal.valueType == SignalValueType::Integer)
        raw = signExtend(raw, signal.length);
    return raw;
}

bool selected(const tDbMessage& message, const tDbSignal& signal, const std::uint8_t* data, std::size_t size,
              const FrameWords* words, int depth)
{
    if (signal.multiplexor < 0)
        return true;
    // A loop of multiplexors selects nothing.
    if (depth > message.signalCount() || signal.multiplexor >= message.signalCount())
        return false;
    const tDbSignal& multiplexor = message.signalList[std::size_t(signal.multiplexor)];
    if (!signalInData(multiplexor, size) || !selected(message, multiplexor, data, size, words, depth + 1))
        return false;
    const auto value = static_cast<std::int64_t>(rawBits(multiplexor, data, size, words));
    for (const tDbMuxRange& range : signal.multiplexValues) {
        if (value >= range.low && value <= range.high)
            return true;
    }
    return false;
}

std::uint64_t key(std::uint32_t id, bool extended)
{
    return std::uint64_t{id} | (extended ? std::uint64_t{1} << 32 : 0);
}

// raw * factor + offset, the raw value read by the signal's value type.
double physicalOf(const tDbSignal& signal, std::uint64_t bits)
{
    double raw;
    switch (signal.valueType) {
    case SignalValueType::Float32:
        raw = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        break;
    case SignalValueType::Float64:
        raw = std::bit_cast<double>(bits);
        break;
    case SignalValueType::Integer:
    default:
        raw = signal.rawSigned ? double(static_cast<std::int64_t>(bits)) : double(bits);
        break;
    }
    return raw * signal.factor + signal.offset;
}

// The value description of an integer raw value; null when there is none.
const std::string* valueLabelOf(const tDbSignal& signal, std::uint64_t bits)
{
    if (signal.valueType != SignalValueType::Integer)
        return nullptr;
    for (const tDbValueEntry& entry : signal.valueTable) {
        if (static_cast<std::uint64_t>(entry.value) == bits)
            return &entry.text;
    }
    return nullptr;
}

} // namespace

bool signalInData(const tDbSignal& signal, std::size_t size)
{
    if (signal.length < 1 || signal.length > 64 || signal.startBit > 7 || signal.startByte < 0)
        return false;
    return firstBit(signal) + signal.length <= std::int64_t(size) * 8;
}

void decodeMessage(const tDbMessage& message, const std::uint8_t* data, std::size_t size,
                   std::vector<PhysicalValue>& out)
{
    FrameWords frameWords;
    const FrameWords* words = wordsFor(data, size, frameWords);
    for (const tDbSignal& signal : message.signalList) {
        if (!signalInData(signal, size) || (signal.multiplexor >= 0 && !selected(message, signal, data, size, words, 0)))
            continue;
        const std::uint64_t bits = rawBits(signal, data, size, words);
        out.push_back({&signal, bits, physicalOf(signal, bits), valueLabelOf(signal, bits)});
    }
}

std::optional<double> decodeSignalValue(const tDbMessage& message, const tDbSignal& signal, const std::uint8_t* data,
                                        std::size_t size)
{
    FrameWords frameWords;
    const FrameWords* words = wordsFor(data, size, frameWords);
    if (!signalInData(signal, size) || (signal.multiplexor >= 0 && !selected(message, signal, data, size, words, 0)))
        return std::nullopt;
    return physicalOf(signal, rawBits(signal, data, size, words));
}

std::string shortestDecimal(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string displayValue(const PhysicalValue& value)
{
    const tDbSignal& signal = *value.signal;
    char buffer[48];
    if (signal.valueType == SignalValueType::Integer && signal.factor == 1.0 && signal.offset == 0.0) {
        if (signal.rawSigned)
            std::snprintf(buffer, sizeof buffer, "%" PRId64, static_cast<std::int64_t>(value.rawBits));
        else
            std::snprintf(buffer, sizeof buffer, "%" PRIu64, value.rawBits);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*g", signal.valueType == SignalValueType::Float32 ? 7 : 15,
                      value.value);
    }
    return buffer;
}

std::string signalText(const PhysicalValue& value)
{
    const tDbSignal& signal = *value.signal;
    std::string text = signal.name + '=';
    if (value.label)
        return text + *value.label;
    text += displayValue(value);
    if (!signal.unit.empty())
        text += ' ' + signal.unit;
    return text;
}

MessageIndex::MessageIndex(const CMsgSignal& database) : gmParameterIds_(database.useGMParameterIds)
{
    messages_.reserve(database.messages.size());
    for (const tDbMessage& message : database.messages)
        messages_.emplace(key(message.id, message.extended == 1), &message);
}

const tDbMessage* MessageIndex::find(std::uint32_t id, bool extended) const
{
    if (extended)
        id &= gmParameterIds_ ? 0x3FFE000u : 0x1FFFFFFFu;
    const auto found = messages_.find(key(id, extended));
    return found == messages_.end() ? nullptr : found->second;
}

} // namespace kivplus
