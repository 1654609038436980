/*
 * Reads and writes each CAN channel's wire type and bit rate on the device. The free functions
 * keep a channel's wire type and rate within the allowed pairs. DeviceSettings packs both channels
 * into the 11-byte payload and unpacks them again. readDeviceSettings and writeDeviceSettings run
 * the exchange through DeviceSession, with the mode announce worker stopped around it. A read
 * acknowledges the block only after the answer has decoded, and a write waits for its status
 * before sending a device control command.
 */
#include "device/DeviceSettings.h"

#include "device/DeviceSession.h"
#include "device/ModeAnnouncer.h"
#include "device/SessionDelay.h"
#include "device/SessionTexts.h"

#include "platform/UserPrompt.h"

#include "kiv/KIVMessages.h"

#include <chrono>

using namespace KIVCommon;
using namespace std::chrono_literals;

namespace kivplus {

namespace {

constexpr std::uint32_t kSingleRate = 33300;
constexpr std::uint32_t kLowSpeedDefault = 100000;
constexpr std::uint32_t kHighSpeedDefault = 125000;

// Big-endian: the first byte is the most significant, so the bytes 00 07 A1 20 give 500000.
std::uint32_t readBe32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void putBe32(std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Messages 1027 and 1028 of the setting window: the main window suspends and
// resumes its mode announce worker, then the window waits 10 ms.
class DeviceWork {
public:
    // Only end() restarts the announcer, so both callers call it before their busy scope closes.
    explicit DeviceWork(ModeAnnouncer* announcer) : announcer_(announcer)
    {
        if (announcer_)
            announcer_->stop();
        pause(10ms);
    }
    void end()
    {
        if (announcer_)
            announcer_->start();
        pause(10ms);
    }

private:
    ModeAnnouncer* announcer_;
};

} // namespace

// Linear search; 250000 gives 3, while an unlisted 200000 gives 0, the same index as 33300.
int bitRateIndex(std::uint32_t bitRate)
{
    for (std::size_t i = 0; i < kBitRates.size(); ++i) {
        if (kBitRates[i] == bitRate)
            return static_cast<int>(i);
    }
    return 0;
}

// For Dual(High Speed), both tests are needed: an unlisted rate maps to index 0, which is 33300's
// index, so every listed rate except 33300 is accepted.
bool isBitRateSelectable(int wireType, std::uint32_t bitRate)
{
    switch (wireType) {
    case WIRE_SINGLE:
        return bitRate == kSingleRate;
    case WIRE_DUAL_LOW:
        return bitRate == 100000 || bitRate == 125000;
    case WIRE_DUAL_HIGH:
        return bitRate != kSingleRate && bitRateIndex(bitRate) != 0;
    default:
        return false;
    }
}

// The rate is snapped to the list before the wire rules run. For example, Dual(High Speed) with
// 200000 becomes 33300 and then 125000, and Dual(Low Speed) with 500000 becomes 100000.
void applyAllowedCombination(ChannelSetting& channel)
{
    channel.bitRate = kBitRates[static_cast<std::size_t>(bitRateIndex(channel.bitRate))];
    if (channel.wireType == WIRE_SINGLE)
        channel.bitRate = kSingleRate;
    else if (channel.wireType == WIRE_DUAL_LOW && !isBitRateSelectable(WIRE_DUAL_LOW, channel.bitRate))
        channel.bitRate = kLowSpeedDefault;
    else if (channel.wireType == WIRE_DUAL_HIGH && channel.bitRate == kSingleRate)
        channel.bitRate = kHighSpeedDefault;
}

// Byte 0 is kWriteHeader, followed by five bytes per channel: the wire type, then the big-endian
// rate. Channel 0 fills bytes 1-5 and channel 1 fills bytes 6-10.
std::array<std::uint8_t, DeviceSettings::kPayloadSize> DeviceSettings::encode() const
{
    std::array<std::uint8_t, kPayloadSize> payload{};
    payload[0] = kWriteHeader;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        payload[1 + 5 * i] = static_cast<std::uint8_t>(channels[i].wireType);
        putBe32(&payload[2 + 5 * i], channels[i].bitRate);
    }
    return payload;
}

// Byte 0 is not checked. A wire byte above 2 keeps the previous type, but the rate is always taken
// and then corrected.
bool DeviceSettings::decode(const std::uint8_t* payload, std::size_t size)
{
    if (size != kPayloadSize)
        return false;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const std::uint8_t wire = payload[1 + 5 * i];
        if (wire <= WIRE_DUAL_LOW)
            channels[i].wireType = wire;
        channels[i].bitRate = readBe32(&payload[2 + 5 * i]);
    }
    applyAllowedCombinations();
    return true;
}

void DeviceSettings::applyAllowedCombinations()
{
    for (ChannelSetting& channel : channels)
        applyAllowedCombination(channel);
}

bool readDeviceSettings(DeviceSession& session, ModeAnnouncer* announcer, DeviceSettings& settings)
{
    UserPrompt& prompt = session.prompt();
    if (!session.isConnected()) {
        prompt.information(sessiontext::kCheckConnection);
        return false;
    }
    bool read = false;
    {
        BusyScope busy(prompt);
        DeviceWork work(announcer);
        session.requestBlock(MSG_SETTING_READ);
        const tKIVNGMessageData answer = session.waitFrame(answerCode(MSG_SETTING_READ));
        if (frameType(answer) == answerCode(MSG_SETTING_READ)) {
            const auto [payload, length] = framePayload(answer);
            read = settings.decode(payload, length);
        }
        work.end();
    }
    // The acknowledgement is sent only after a successful decode, and after the announcer has
    // restarted. A wrong answer type or a payload that is not 11 bytes leaves settings untouched.
    if (read)
        session.acknowledgeBlock(MSG_SETTING_READ);
    else
        prompt.error(sessiontext::kSettingReadFailed);
    return read;
}

bool writeDeviceSettings(DeviceSession& session, ModeAnnouncer* announcer, const DeviceSettings& settings)
{
    UserPrompt& prompt = session.prompt();
    if (!session.isConnected()) {
        prompt.information(sessiontext::kCheckConnection);
        return false;
    }
    bool stored = false;
    {
        BusyScope busy(prompt);
        DeviceWork work(announcer);
        const auto payload = settings.encode();
        // Stale records are drained so that the status awaited belongs to this write; the status
        // is polled only after the 2 s pause.
        session.drainStore(MESSAGE_STORE_RESPONSE);
        session.sendCommand(MSG_SETTING_WRITE, payload.data(), static_cast<int>(payload.size()), true, 40);
        pause(2000ms);
        stored = session.waitStatus(answerCode(MSG_SETTING_WRITE));
        work.end();
    }
    if (!stored) {
        prompt.error(sessiontext::kSettingWriteFailed);
        return false;
    }
    // This is sent only after a confirmed write, and its result is not checked before the success
    // message is shown.
    const std::uint8_t control = 4;
    session.sendCommand(MSG_DEVICE_CONTROL, &control, 1, true, 40);
    prompt.information(sessiontext::kSettingWritten);
    return true;
}

} // namespace kivplus
