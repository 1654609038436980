/*
 * Simulates an ECU on the virtual device's CAN bus. Frames on the functional id carry single-frame
 * requests. Frames on the request id are also reassembled from first and consecutive frames, with
 * flow control sent back. Each request is answered by a small UDS state machine (seed and key,
 * request download, transfer data, exit) and sent as one padded single frame on the response id.
 * Requests, downloaded bytes, tester presents and faults are recorded under mLock for a test to
 * read back, and configure clears them.
 */
#include "EcuBehaviour.h"

#include "kiv/KIVMessages.h"
#include "uds/SeedKey.h"

#include <algorithm>

namespace kivsim {

namespace {

constexpr std::uint8_t kPad = 0xAA;
constexpr std::uint8_t kNegative = 0x7F;
constexpr std::uint8_t kServiceNotSupported = 0x11;
constexpr std::uint8_t kConditionsNotCorrect = 0x22;
constexpr std::uint8_t kRequestSequenceError = 0x24;
constexpr std::uint8_t kRequestOutOfRange = 0x31;
constexpr std::uint8_t kSecurityAccessDenied = 0x33;
constexpr std::uint8_t kInvalidKey = 0x35;
constexpr std::uint8_t kTransferSuspended = 0x71;
constexpr std::uint8_t kWrongBlockSequence = 0x73;
constexpr std::uint8_t kLengthFormatIdentifier = 0x20;
constexpr std::uint16_t kMaxBlockLength = 0x0082;
// The data bytes a transfer data request carries at most: the downloader's
// block size.
constexpr std::size_t kTransferBlock = 128;
// Widest offset field offsetWidth will infer from a first transfer block.
constexpr std::size_t kMaxOffsetBytes = 8;

// Reads up to count bytes from the given position as one big-endian number, stopping at the end of
// the vector. For example, {0x12, 0x34} from 0 with count 2 gives 0x1234, and a short request just
// yields fewer bytes.
std::uint64_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = from; i < from + count && i < bytes.size(); ++i)
        value = value << 8 | bytes[i];
    return value;
}

// A negative response: 0x7F, the service and the reason code.
std::vector<std::uint8_t> negative(std::uint8_t service, std::uint8_t code) { return {kNegative, service, code}; }

} // namespace

EcuBehaviour::EcuBehaviour(VirtualDevice&, CanBehaviour& can)
{
    // The CAN behaviour calls this listener for each frame the device sends; the device argument
    // of the constructor is not kept.
    can.setFrameListener([this](VirtualDevice& device, const CanFrame& frame) { onFrame(device, frame); });
}

// Restores the locked default state, so each test sees only its own requests, downloaded bytes and
// faults.
void EcuBehaviour::configure(const EcuConfig& config)
{
    std::lock_guard guard(mLock);
    mConfig = config;
    mIncoming.clear();
    mIncomingLength = 0;
    mSeedSent = mUnlocked = mDownloading = mExited = false;
    mDownloaded.clear();
    mRequests.clear();
    mTesterPresents = 0;
    mFaults.clear();
}

std::vector<std::vector<std::uint8_t>> EcuBehaviour::requests() const
{
    std::lock_guard guard(mLock);
    return mRequests;
}

std::vector<std::uint8_t> EcuBehaviour::downloaded() const
{
    std::lock_guard guard(mLock);
    return mDownloaded;
}

bool EcuBehaviour::transferExited() const
{
    std::lock_guard guard(mLock);
    return mExited;
}

std::size_t EcuBehaviour::testerPresents() const
{
    std::lock_guard guard(mLock);
    return mTesterPresents;
}

std::vector<std::string> EcuBehaviour::faults() const
{
    std::lock_guard guard(mLock);
    return mFaults;
}

void EcuBehaviour::onFrame(VirtualDevice& device, const CanFrame& frame)
{
    if (!mEnabled || frame.dlc == 0)
        return;   // an empty frame (a wake-up) needs no answer
    std::unique_lock lock(mLock);
    // The functional id takes only single frames; frames on any id other than these two are
    // ignored.
    if (frame.id == mConfig.functionalId) {
        // Low nibble of a single frame's first byte is the length, 1 to 7. For example, 02 3E 00
        // becomes the request {0x3E, 0x00}.
        const std::uint8_t length = frame.data[0] & 0x0F;
        if ((frame.data[0] >> 4) != 0 || length == 0 || length > 7)
            return;
        const Bytes request(frame.data + 1, frame.data + 1 + length);
        handleRequest(device, frame.channel, request);
    } else if (frame.id == mConfig.requestId) {
        receivePhysical(device, frame);
    }
}

void EcuBehaviour::receivePhysical(VirtualDevice& device, const CanFrame& frame)
{
    const std::uint8_t pci = frame.data[0];
    switch (pci >> 4) {
    case 0: {
        const std::size_t length = pci & 0x0F;
        if (length == 0 || length > 7)
            return;
        handleRequest(device, frame.channel, Bytes(frame.data + 1, frame.data + 1 + length));
        return;
    }
    case 1:
        // A first frame carries a 12-bit length across the low nibble and the next byte. For
        // example, 10 85 gives 133, and its first 6 data bytes are kept.
        mIncomingLength = std::size_t(pci & 0x0F) << 8 | frame.data[1];
        mIncoming.assign(frame.data + 2, frame.data + 8);
        mNextSequence = 1;
        mFramesInBlock = 0;
        sendFlowControl(device, frame.channel);
        return;
    case 2: {
        // Consecutive frames without a message in progress are ignored, which also drops the rest
        // of a message after a sequence fault.
        if (mIncomingLength == 0)
            return;
        if ((pci & 0x0F) != mNextSequence) {
            mFaults.push_back("consecutive frame " + std::to_string(pci & 0x0F) + " where "
                              + std::to_string(mNextSequence) + " was due");
            mIncomingLength = 0;
            return;
        }
        // The sequence number wraps from 15 to 0.
        mNextSequence = (mNextSequence + 1) & 0x0F;
        // Takes only the bytes still missing. For 133 bytes: 6 from the first frame plus 18 frames
        // of 7 make 132, so the 19th frame gives 1.
        const std::size_t take = std::min<std::size_t>(7, mIncomingLength - mIncoming.size());
        mIncoming.insert(mIncoming.end(), frame.data + 1, frame.data + 1 + take);
        if (mIncoming.size() >= mIncomingLength) {
            mIncomingLength = 0;
            handleRequest(device, frame.channel, mIncoming);
        } else if (mConfig.blockSize != 0 && ++mFramesInBlock == mConfig.blockSize) {
            mFramesInBlock = 0;
            sendFlowControl(device, frame.channel);
        }
        return;
    }
    default:
        return;
    }
}

void EcuBehaviour::sendFlowControl(VirtualDevice& device, std::uint8_t channel)
{
    // Flow control 0x30 tells the sender to continue, with the configured block size and
    // separation time.
    send(device, channel, {0x30, mConfig.blockSize, mConfig.separationTime});
}

void EcuBehaviour::handleRequest(VirtualDevice& device, std::uint8_t channel, const Bytes& request)
{
    // Every request is recorded, including those given no answer.
    mRequests.push_back(request);
    const Bytes response = answer(request);
    if (response.empty())
        return;
    // The answer goes out as a single frame: its length byte, then the response bytes.
    Bytes frame{static_cast<std::uint8_t>(response.size())};
    frame.insert(frame.end(), response.begin(), response.end());
    send(device, channel, frame);
}

EcuBehaviour::Bytes EcuBehaviour::answer(const Bytes& request)
{
    // Callers always pass at least one byte.
    const std::uint8_t service = request[0];
    const std::uint8_t sub = request.size() > 1 ? request[1] : 0;
    switch (service) {
    case 0x10:
        return {0x50, sub, 0x00, 0x32, 0x01, 0xF4};
    case 0x11:
        // ECU reset: the ECU starts again locked, in its default session.
        mSeedSent = mUnlocked = mDownloading = false;
        // Bit 7 of the sub-function asks for no positive answer.
        return sub & 0x80 ? Bytes{} : Bytes{0x51, sub};
    case 0x3E:
        // Counted even when the answer is suppressed.
        ++mTesterPresents;
        return sub & 0x80 ? Bytes{} : Bytes{0x7E, sub};
    case 0x27:
        return answerSecurity(request);
    case 0x34:
        return answerRequestDownload(request);
    case 0x36:
        return answerTransferData(request);
    case 0x37:
        if (!mDownloading)
            return negative(service, kRequestSequenceError);
        mDownloading = false;
        // mExited lets a test see that the transfer was closed.
        mExited = true;
        return {0x77};
    case 0x31:
        // Echoes the routine identifier; missing bytes read as 0.
        return {0x71, sub, request.size() > 2 ? request[2] : std::uint8_t(0), request.size() > 3 ? request[3] : std::uint8_t(0)};
    default:
        return negative(service, kServiceNotSupported);
    }
}

EcuBehaviour::Bytes EcuBehaviour::answerSecurity(const Bytes& request)
{
    const std::uint8_t sub = request.size() > 1 ? request[1] : 0;
    // An odd sub-function asks for the seed and an even one sends the key. The seed goes out
    // big-endian, so 0x11223344 gives 11 22 33 44.
    if (sub % 2 == 1) {
        mSeedSent = true;
        const std::uint32_t seed = mConfig.seed;
        return {0x67, sub, static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(seed >> 16),
                static_cast<std::uint8_t>(seed >> 8), static_cast<std::uint8_t>(seed)};
    }
    // A key is accepted only right after a seed. The seed is then used up, so each new key attempt
    // needs a new seed.
    if (!mSeedSent || request.size() < 6)
        return negative(0x27, kRequestSequenceError);
    mSeedSent = false;
    const auto expected = kiv::computeSeedKey(mConfig.seed);
    if (!expected)
        return negative(0x27, kConditionsNotCorrect);
    // The key is read big-endian from bytes 2 to 5 and compared with the one derived from the
    // configured seed.
    if (bigEndian(request, 2, 4) != *expected) {
        mFaults.push_back("security key did not match");
        return negative(0x27, kInvalidKey);
    }
    mUnlocked = true;
    return {0x67, sub};
}

EcuBehaviour::Bytes EcuBehaviour::answerRequestDownload(const Bytes& request)
{
    if (!mUnlocked)
        return negative(0x34, kSecurityAccessDenied);
    // For vendor 0, every byte after the first two is the size. For example, 34 00 00 10 00 gives
    // 3 size bytes and 4096. The offset width is left for the first transfer block to decide.
    if (mConfig.vendor == 0) {
        if (request.size() < 3)
            return negative(0x34, kRequestOutOfRange);
        mSizeBytes = request.size() - 2;
        mAnnouncedSize = bigEndian(request, 2, mSizeBytes);
        mOffsetBytes.reset();
    } else {
        // Other vendors must start with this fixed prefix, and the size is every byte after it.
        static const Bytes kPrefix{0x34, 0x00, 0x33, 0x7C, 0x00};
        if (request.size() <= kPrefix.size() || !std::equal(kPrefix.begin(), kPrefix.end(), request.begin()))
            return negative(0x34, kRequestOutOfRange);
        mAnnouncedSize = bigEndian(request, kPrefix.size(), request.size() - kPrefix.size());
    }
    // A new download restarts the block counter at 1 and discards bytes from any earlier one.
    mDownloading = true;
    mExited = false;
    mNextCounter = 1;
    mDownloaded.clear();
    return {0x74, kLengthFormatIdentifier, static_cast<std::uint8_t>(kMaxBlockLength >> 8),
            static_cast<std::uint8_t>(kMaxBlockLength)};
}

EcuBehaviour::Bytes EcuBehaviour::answerTransferData(const Bytes& request)
{
    if (!mDownloading || request.size() < 2)
        return negative(0x36, kRequestSequenceError);
    std::size_t dataAt = 2;
    if (mConfig.vendor == 0) {
        // The offset width is fixed by the first block and reused for the rest of the download.
        if (!mOffsetBytes)
            mOffsetBytes = offsetWidth(request);
        dataAt += *mOffsetBytes;
        // Each block must start at the offset of the bytes already received; after two 128-byte
        // blocks, the offset must be 256.
        if (request.size() < dataAt || bigEndian(request, 2, *mOffsetBytes) != mDownloaded.size()) {
            mFaults.push_back("transfer data at offset " + std::to_string(bigEndian(request, 2, *mOffsetBytes))
                              + " where " + std::to_string(mDownloaded.size()) + " was due");
            return negative(0x36, kWrongBlockSequence);
        }
    } else if (request[1] != mNextCounter) {
        mFaults.push_back("block counter " + std::to_string(request[1]) + " where " + std::to_string(mNextCounter)
                          + " was due");
        return negative(0x36, kWrongBlockSequence);
    }
    // The counter wraps from 255 to 0.
    mNextCounter = static_cast<std::uint8_t>(mNextCounter + 1);
    mDownloaded.insert(mDownloaded.end(), request.begin() + static_cast<std::ptrdiff_t>(dataAt), request.end());
    // Checked after appending, so the excess bytes stay in mDownloaded for the test to inspect.
    if (mDownloaded.size() > mAnnouncedSize) {
        mFaults.push_back("more bytes than the request download announced");
        return negative(0x36, kTransferSuspended);
    }
    return {0x76, request[1]};
}

// The first block of a download starts at offset 0 and carries a whole
// block, or the whole announced size when that is shorter: the width of the
// offset is what remains of the request. A request that fits no width is read
// with the width of the announced size.
std::size_t EcuBehaviour::offsetWidth(const Bytes& request) const
{
    // For example, an announced size of 300 and a 134-byte request leave a width of 4; an
    // announced size of 50 and a 54-byte request leave 2.
    const std::size_t data = std::min(kTransferBlock, mAnnouncedSize);
    if (request.size() >= 2 + data) {
        const std::size_t width = request.size() - 2 - data;
        if (width <= kMaxOffsetBytes && bigEndian(request, 2, width) == 0)
            return width;
    }
    return mSizeBytes;
}

void EcuBehaviour::send(VirtualDevice& device, std::uint8_t channel, const Bytes& bytes)
{
    CanFrame frame;
    frame.id = mConfig.responseId;
    // Ids above 0x7FF do not fit 11 bits and go out as extended.
    frame.extended = frame.id > 0x7FF;
    frame.dlc = 8;
    frame.channel = channel;
    // Unused bytes are padded with 0xAA; at most 8 response bytes are copied.
    std::fill(std::begin(frame.data), std::end(frame.data), kPad);
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 8), frame.data);
    std::vector<std::uint8_t> record;
    // The frame is wrapped as a CAN receive record stamped with the device clock and sent as
    // MSG_CAN_RX.
    appendCanRecord(record, frame, device.clock().now());
    device.sendFrame(KIVCommon::MSG_CAN_RX, record);
}

} // namespace kivsim
