/*
 * Cuts the device byte stream from a CByteRing into frames of a type byte, a two-byte big-endian
 * length and that many payload bytes, and files each as a kind 0 record through one CStoreBurst
 * per call. A partial frame goes back into the ring for the next call. The stall count and the
 * last stalled length persist across calls, so a frame start whose bytes never arrive is dropped
 * after kStallLimit waits. dropStalledFrame drops it at once.
 */
#include "link/FrameSplitter.h"

#include <cstring>

namespace kiv {

using namespace KIVCommon;

std::size_t CFrameSplitter::extract(CByteRing& ring, CMessageStores& stores)
{
    // The burst keeps each store locked from its first record until it is destroyed on return,
    // then wakes its consumers once.
    CStoreBurst burst(stores);
    return extractInto(ring, burst);
}

std::size_t CFrameSplitter::extractInto(CByteRing& ring, CStoreBurst& burst)
{
    std::size_t filed = 0;
    for (;;) {
        // Only the frame bytes are ever written; the rest of the record stays 0.
        std::uint8_t* frame = mRecord.frameBytes;
        // Clears only the bytes the previous frame wrote. mDirtyBytes starts at the full frame
        // size, so the first pass clears everything and the record past the frame stays zero.
        std::memset(frame, 0, mDirtyBytes);
        mDirtyBytes = kFrameHeaderSize;

        std::uint8_t type = 0;
        do {
            if (!ring.bTake(type))
                return filed;
        } while (!isAcceptedFrameType(type));
        frame[0] = type;

        // Both length bytes are needed; until then the type byte goes back, so the next call
        // starts from it.
        if (ring.size() < 2) {
            ring.vPutBack(frame, 1);
            return filed;
        }
        ring.bTake(frame[1]);
        ring.bTake(frame[2]);
        // For example, length bytes 0x01 0x02 give 258.
        const int length = frame[1] * 256 + frame[2];

        if (length > kMaxReceivePayload) {
            // No device frame is this long: the type byte was noise. Drop it
            // and look for a frame start in the length bytes onwards.
            ring.vPutBack(frame + 1, 2);
            continue;
        }

        if (ring.size() < static_cast<std::size_t>(length)) {
            // Each stall puts the whole header back. With the same length stalling again and
            // mStallCount already at 100, the type byte is dropped instead. A different length
            // keeps waiting but does not reset the count.
            if (length != mLastStallLength || mStallCount < kStallLimit) {
                ++mStallCount;
                mLastStallLength = length;
                ring.vPutBack(frame, 3);
            } else {
                mStallCount = 0;
                ring.vPutBack(frame + 1, 2);
            }
            return filed;
        }

        mDirtyBytes = kFrameHeaderSize + length;
        for (int i = 0; i < length; ++i)
            ring.bTake(frame[kFrameHeaderSize + i]);

        mRecord.messageKind = MESSAGE_KIND_DEVICE_FRAME;
        burst.vAppend(isEventFrameType(type) ? MESSAGE_STORE_EVENT : MESSAGE_STORE_RESPONSE, mRecord);
        mStallCount = 0;
        ++filed;
    }
}

std::size_t CFrameSplitter::dropStalledFrame(CByteRing& ring, CMessageStores& stores)
{
    std::uint8_t type = 0;
    // This is the type byte of the stalled frame; it is discarded.
    if (!ring.bTake(type))
        return 0;
    mStallCount = 0;
    return extract(ring, stores);
}

} // namespace kiv
