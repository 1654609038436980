/*
 * Collects the data blocks of one answer through the caller's receive and acknowledge functions,
 * stopping at the last block, at a foreign record, or at the size limit.
 */
#include "device/BlockReceive.h"

#include "device/DeviceSession.h"

namespace kivplus {

BlockResult receiveBlocks(std::uint8_t answerType, const std::function<KIVCommon::tKIVNGMessageData()>& nextAnswer,
                          const std::function<void()>& acknowledge, std::vector<std::uint8_t>& data)
{
    for (;;) {
        const KIVCommon::tKIVNGMessageData record = nextAnswer();
        if (record.messageKind != KIVCommon::MESSAGE_KIND_DEVICE_FRAME || frameType(record) != answerType)
            return BlockResult::Failed;
        const auto [payload, length] = framePayload(record);
        // A zero-length block counts as the last one; a block of length 1 carries only the flag.
        const bool more = length > 0 && payload[0] != 0;
        if (length > 1) {
            // Checked before appending, so data never exceeds the limit. With 4190 bytes held, a
            // block of length 4 would make 4193, so TooLarge returns without an acknowledgement.
            if (data.size() + (length - 1) > kMaxCollectedBytes)
                return BlockResult::TooLarge;
            data.insert(data.end(), payload + 1, payload + length);
        }
        acknowledge();
        if (!more)
            return BlockResult::Complete;
    }
}

} // namespace kivplus
