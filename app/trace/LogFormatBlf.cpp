// Vector's binary log (".blf"): a file header, then objects ("LOBJ"); log
// containers hold further objects, stored as they are or as zlib streams,
// and an object may continue in the next container. CAN messages, CAN message
// 2, CAN error frames and the classic frames of CAN FD message objects become
// records; CAN FD frames and other objects are skipped and counted by kind.
#include "trace/LogFormats.h"
#include "trace/LogFrame.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace kivplus {

namespace {

// The writer reserves and later fills this many bytes; the reader only needs the first 72 and
// skips the rest by the size field the header states.
constexpr std::size_t kFileHeaderSize = 144;
constexpr std::size_t kFileHeaderMinimum = 72;
// Every object starts with these 16 bytes: "LOBJ", header size (2), header version at +6 (2),
// object size at +8 (4) and type at +12 (4).
constexpr std::size_t kObjectHeaderBase = 16;
// Objects and containers beyond this size are refused, so that a bad size
// field cannot make the reader hold a large part of the file.
constexpr std::uint32_t kObjectLimit = 16u << 20;
// The writer compresses its pending objects into a container once they reach this many bytes, so a
// container may hold one object more than 128 KiB.
constexpr std::size_t kContainerData = 128 * 1024;

// Values of the object type field at +12; only these seven become records, every other type is
// skipped and counted through objectKind.
constexpr std::uint32_t kCanMessage = 1;
constexpr std::uint32_t kCanError = 2;
constexpr std::uint32_t kLogContainer = 10;
constexpr std::uint32_t kCanErrorExt = 73;
constexpr std::uint32_t kCanMessage2 = 86;
constexpr std::uint32_t kCanFdMessage = 100;
constexpr std::uint32_t kCanFdMessage64 = 101;
constexpr std::uint32_t kCanFdError64 = 104;

// FD flags of a CAN FD message (one byte) and of a CAN FD message 64 (four).
constexpr std::uint8_t kFdEdl = 0x01;
// Tested on the four-byte flags at body+12 of a CAN FD message 64, while kFdEdl is tested on the
// single byte body[13] of a CAN FD message.
constexpr std::uint32_t kFd64Edl = 0x1000;
constexpr std::uint32_t kFd64Remote = 0x0010;

// The top bit of the 32-bit identifier marks an extended frame; the reader masks it off with
// 0x1FFFFFFF and the writer sets it back.
constexpr std::uint32_t kExtendedFlag = 0x80000000;
constexpr std::uint8_t kTxFlag = 0x01;
constexpr std::uint8_t kRemoteFlag = 0x80;
// Object flags equal to 1 mean the time stamp counts tens of microseconds; the reader takes any
// other value as nanoseconds, and the writer writes 2.
constexpr std::uint32_t kTimeTenMicros = 1;
// The compression method is the first 16-bit field of a container's body.
constexpr std::uint16_t kNoCompression = 0;
constexpr std::uint16_t kDeflate = 2;

// Little-endian readers built from one another: bytes 01 02 03 04 give get32 = 0x04030201.
std::uint16_t get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t get32(const std::uint8_t* p) { return std::uint32_t(get16(p)) | std::uint32_t(get16(p + 2)) << 16; }
std::uint64_t get64(const std::uint8_t* p) { return std::uint64_t(get32(p)) | std::uint64_t(get32(p + 4)) << 32; }

// The kind of an object that is no record, as the read reports it.
std::string objectKind(std::uint32_t type)
{
    // The label under which report_.skip counts skipped objects; an unlisted type gets its own
    // label with its number, so each such type is counted apart.
    switch (type) {
    case 3: return "CAN overload frames";
    case 4: return "CAN statistics objects";
    case 5: return "application triggers";
    case 31: case 74: return "CAN driver errors";
    case 65: return "application texts";
    case 96: return "global markers";
    case 103: return "CAN FD statistics objects";
    default: return "objects of type " + std::to_string(type);
    }
}

void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    // Appends the low `bytes` bytes of value, least significant first, and drops the rest:
    // put(out, 0x12345, 2) appends 45 23.
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// Reads whole file objects into body_, appends the objects they hold to inner_, and parses records
// from inner_ at innerPos_; next pulls more file objects whenever inner_ holds no complete object.
class BlfReader : public LogReader {
public:
    explicit BlfReader(std::FILE* file) : file_(file) {}

    // Result 2 (a skipped object) loops on; once error_ is set every later call returns false at
    // once.
    bool next(CTraceData& record, sLogExtraInfo& extra) override
    {
        if (!error_.empty())
            return false;
        if (!started_) {
            started_ = true;
            if (!readFileHeader())
                return false;
        }
        for (;;) {
            LogFrame frame;
            const int result = nextInner(frame);
            if (result < 0)
                return false;
            if (result == 1) {
                recordFromFrame(frame, record, extra);
                return true;
            }
            // At the end of the file, 16 or more unparsed bytes are taken as a cut object, fewer
            // as trailing padding.
            if (result == 0 && !readOuterObject()) {
                if (error_.empty() && inner_.size() - innerPos_ >= kObjectHeaderBase)
                    fail(position_, "the file ends inside an object");
                return false;
            }
        }
    }
    // Counts bytes taken from the file, not from the inner stream, so it advances a whole
    // container at a time.
    std::uint64_t position() const override { return position_; }

private:
    // Returns false so that callers can end with return fail(...).
    bool fail(std::uint64_t offset, const std::string& what)
    {
        error_ = "offset " + std::to_string(offset) + ": " + what;
        return false;
    }
    // Offsets inside decompressed data are no file offsets, so such errors name the file offset of
    // the container they came from.
    int failInner(const std::string& what)
    {
        fail(containerOffset_, "in the objects of the container at this offset: " + what);
        return -1;
    }

    // position_ grows by what was actually read, so a short read still moves it.
    std::size_t read(void* buffer, std::size_t size)
    {
        const std::size_t got = std::fread(buffer, 1, size, file_);
        position_ += got;
        return got;
    }

    // Reads the 72-byte minimum, checks the signature, then skips size minus 72 bytes in chunks of
    // up to 256: a size of 144 skips 72 bytes.
    bool readFileHeader()
    {
        std::uint8_t header[kFileHeaderMinimum];
        if (read(header, sizeof header) != sizeof header)
            return fail(position_, "the file is shorter than a BLF file header");
        if (std::memcmp(header, "LOGG", 4) != 0)
            return fail(0, "not a BLF file (no LOGG signature)");
        const std::uint32_t size = get32(header + 4);
        if (size < kFileHeaderMinimum || size > kObjectLimit)
            return fail(4, "file header size " + std::to_string(size) + " is out of range");
        std::uint8_t skip[256];
        for (std::size_t left = size - kFileHeaderMinimum; left > 0;) {
            const std::size_t n = left < sizeof skip ? left : sizeof skip;
            if (read(skip, n) != n)
                return fail(position_, "the file ends inside its header");
            left -= n;
        }
        return true;
    }

    // Reads the next object of the file; its objects join the inner stream.
    // False at the end of the file or on an error.
    bool readOuterObject()
    {
        const std::uint64_t offset = position_;
        std::uint8_t base[kObjectHeaderBase];
        const std::size_t got = read(base, sizeof base);
        // Nothing read at all is the regular end of the file, not an error.
        if (got == 0)
            return false;
        if (got != sizeof base)
            return fail(offset, "the file ends inside an object header");
        if (std::memcmp(base, "LOBJ", 4) != 0)
            return fail(offset, "expected an object (LOBJ)");
        const std::uint32_t size = get32(base + 8);
        const std::uint32_t type = get32(base + 12);
        if (size < kObjectHeaderBase || size > kObjectLimit)
            return fail(offset, "object size " + std::to_string(size) + " is out of range");
        // body_ is reused for each file object and holds its bytes after the 16-byte header.
        body_.resize(size - kObjectHeaderBase);
        if (read(body_.data(), body_.size()) != body_.size())
            return fail(offset, "the file ends inside an object of " + std::to_string(size) + " bytes");
        std::uint8_t padding[4];
        // An object is followed by size % 4 padding bytes: a 50-byte object by 2.
        read(padding, size % 4);

        // Keep only what is not yet parsed before adding more.
        inner_.erase(inner_.begin(), inner_.begin() + std::ptrdiff_t(innerPos_));
        innerPos_ = 0;
        // Keeping the header lets nextInner parse this object the same way as one taken from a
        // container.
        if (type != kLogContainer) {
            // An object outside any container is read like one inside.
            inner_.insert(inner_.end(), base, base + sizeof base);
            inner_.insert(inner_.end(), body_.begin(), body_.end());
            return true;
        }
        containerOffset_ = offset;
        // A container body starts with its own 16-byte header: method at 0, uncompressed size at
        // 8, data from 16.
        if (body_.size() < 16)
            return fail(offset, "the container is shorter than its header");
        const std::uint16_t method = get16(body_.data());
        const std::uint32_t expected = get32(body_.data() + 8);
        const std::uint8_t* data = body_.data() + 16;
        const std::size_t dataSize = body_.size() - 16;
        if (method == kNoCompression) {
            inner_.insert(inner_.end(), data, data + dataSize);
            return true;
        }
        if (method != kDeflate)
            return fail(offset, "unknown compression method " + std::to_string(method));
        // Bounding the stated size bounds the resize below, whatever the compressed data hold.
        if (expected > kObjectLimit)
            return fail(offset, "uncompressed size " + std::to_string(expected) + " is out of range");
        // The decompressor is allocated once with the reader and may be null; only a compressed
        // container needs it.
        if (!decompressor_)
            return fail(offset, "no memory to inflate the compressed data");
        const std::size_t start = inner_.size();
        // Room for the stated size is made first; on success inner_ is cut to the length actually
        // produced, on failure back to start so bytes from earlier containers stay.
        inner_.resize(start + expected);
        // The decompressor bounds its reads and checks the stream's Adler-32 sum.
        std::size_t length = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress(decompressor_.get(), data, dataSize, inner_.data() + start, expected, &length);
        if (result != LIBDEFLATE_SUCCESS) {
            inner_.resize(start);
            return fail(offset, result == LIBDEFLATE_INSUFFICIENT_SPACE
                                    ? "the compressed data are longer than the container says"
                                    : "the compressed data are damaged");
        }
        inner_.resize(start + length);
        return true;
    }

    // 1 a frame, 0 more data needed, 2 an object skipped, -1 an error.
    int nextInner(LogFrame& frame)
    {
        // Returns 0 whenever the header or the body of the next object is not yet whole; innerPos_
        // then stays put, so the same bytes are scanned again once more data are appended.
        std::size_t available = inner_.size() - innerPos_;
        // Objects are padded; the next one starts within a few bytes.
        std::size_t pad = 0;
        while (pad < 8 && pad + 4 <= available && std::memcmp(inner_.data() + innerPos_ + pad, "LOBJ", 4) != 0)
            ++pad;
        // Four bytes past the padding are needed to compare a signature; with fewer the next
        // object may still be arriving.
        if (pad + 4 > available)
            return 0;
        // Eight positions were tried without finding a signature.
        if (pad == 8)
            return failInner("expected an object (LOBJ)");
        innerPos_ += pad;
        available -= pad;
        if (available < kObjectHeaderBase)
            return 0;
        const std::uint8_t* object = inner_.data() + innerPos_;
        const std::uint16_t headerVersion = get16(object + 6);
        const std::uint32_t size = get32(object + 8);
        const std::uint32_t type = get32(object + 12);
        if (size < kObjectHeaderBase || size > kObjectLimit)
            return failInner("object size " + std::to_string(size) + " is out of range");
        // The object continues in the next container.
        if (available < size)
            return 0;
        // The whole object is consumed before its type is checked, so a skipped object is passed
        // over by its size.
        innerPos_ += size;
        // Header version 1 means 32 header bytes, 2 means 40; any other version is skipped because
        // its body cannot be found.
        const std::size_t headerSize = headerVersion == 1 ? 32 : headerVersion == 2 ? 40 : 0;
        const bool known = type == kCanMessage || type == kCanMessage2 || type == kCanErrorExt || type == kCanError ||
                           type == kCanFdMessage || type == kCanFdMessage64 || type == kCanFdError64;
        if (headerSize == 0 || !known) {
            report_.skip(headerSize == 0 ? "objects with an unknown header version" : objectKind(type));
            return 2;
        }
        // The least body each type must have: a CAN message with a version 1 header needs 32 + 16
        // = 48 bytes, the size the writer uses.
        const std::size_t bodySize = type == kCanErrorExt    ? 32
                                     : type == kCanError     ? 4
                                     : type == kCanFdMessage ? 20
                                     : type == kCanFdMessage64 || type == kCanFdError64 ? 40
                                                                                        : 16;
        if (size < headerSize + bodySize)
            return failInner("object of type " + std::to_string(type) + " is too short");
        const std::uint32_t flags = get32(object + 16);
        const std::uint64_t stamp = get64(object + 24);
        // Nanoseconds are rounded to the record's microseconds.
        frame.timeMicros = flags == kTimeTenMicros ? (stamp > UINT64_MAX / 10 ? UINT64_MAX : stamp * 10)
                                                   : stamp / 1000 + (stamp % 1000 >= 500 ? 1 : 0);
        if (!times_.place(frame.timeMicros, report_))
            return failInner("an object's time lies more than 9999 hours after the first object's");
        const std::uint8_t* body = object + headerSize;
        const std::size_t bodyRoom = size - headerSize;
        // Only channels 1 to 9 are kept; any other number becomes 0.
        const std::uint16_t channel = type == kCanFdMessage64 || type == kCanFdError64 ? body[0] : get16(body);
        frame.channel = channel >= 1 && channel <= 9 ? channel : 0;
        // These error objects give only their kind, channel and time.
        if (type == kCanError || type == kCanFdError64) {
            frame.kind = LogFrame::Kind::Error;
            return 1;
        }
        std::uint32_t id = 0;
        std::uint8_t dlc = 0;
        std::uint8_t size8 = 0;
        const std::uint8_t* data = nullptr;
        // Layout written by the writer too: channel, length, flags and error code fill 10 bytes,
        // then DLC at 10, identifier at 16 and data at 24.
        if (type == kCanErrorExt) {
            frame.kind = LogFrame::Kind::Error;
            dlc = body[10];
            id = get32(body + 16);
            data = body + 24;
        } else if (type == kCanFdMessage || type == kCanFdMessage64) {
            // Classic frames of an FD bus are read as classic; FD frames are counted.
            const bool fd64 = type == kCanFdMessage64;
            const std::uint32_t fdFlags = fd64 ? get32(body + 12) : body[13];
            const std::uint8_t valid = fd64 ? body[2] : body[14];
            const std::size_t dataAt = fd64 ? 40 : 20;
            // An FD frame, set by its EDL flag or shown by more than 8 valid bytes, is counted and
            // skipped.
            if ((fd64 ? fdFlags & kFd64Edl : fdFlags & kFdEdl) || valid > 8) {
                ++report_.fdFrames;
                return 2;
            }
            // The valid data bytes must lie inside the object.
            if (bodyRoom < dataAt + valid)
                return failInner("object of type " + std::to_string(type) + " is too short");
            const bool tx = fd64 ? body[34] != 0 : (body[2] & kTxFlag);
            frame.kind = tx ? LogFrame::Kind::Tx : LogFrame::Kind::Rx;
            frame.remote = fd64 ? (fdFlags & kFd64Remote) : (body[2] & kRemoteFlag);
            dlc = fd64 ? body[1] : body[3];
            id = get32(body + 4);
            data = body + dataAt;
            size8 = valid;
        } else {
            // CAN message and CAN message 2: channel (2), flags (1), DLC (1), identifier (4), then
            // 8 data bytes, the layout the writer produces.
            const std::uint8_t messageFlags = body[2];
            frame.kind = messageFlags & kTxFlag ? LogFrame::Kind::Tx : LogFrame::Kind::Rx;
            frame.remote = messageFlags & kRemoteFlag;
            dlc = body[3];
            id = get32(body + 4);
            data = body + 8;
        }
        frame.extended = id & kExtendedFlag;
        frame.id = id & 0x1FFFFFFF;
        // A DLC code of 9 to 15 means 8 bytes; the code is kept.
        frame.dlc = dlc > 15 ? 8 : dlc;
        if (!frame.remote) {
            frame.size = type == kCanFdMessage || type == kCanFdMessage64 ? size8 : std::uint8_t(dlc > 8 ? 8 : dlc);
            std::memcpy(frame.data, data, frame.size);
            if (frame.dlc <= 8 || frame.size != 8)
                frame.dlc = frame.size;
        }
        return 1;
    }

    struct DecompressorFree {
        void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
    };

    std::FILE* file_;
    // Allocated once with the reader; null is checked only when a compressed container arrives.
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor_{libdeflate_alloc_decompressor()};
    bool started_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t containerOffset_ = 0;
    std::vector<std::uint8_t> body_;
    std::vector<std::uint8_t> inner_;
    // Bytes of inner_ already parsed; it never exceeds inner_.size().
    std::size_t innerPos_ = 0;
    RecordTimes times_;
};

// Writes CAN messages (error frames as CAN error frames) into deflated
// containers of up to 128 KiB; the file header is written last.
class BlfWriter : public LogWriter {
public:
    // The extra 128 bytes leave room for the object that crosses the flush threshold, at most 64
    // bytes, without reallocating.
    explicit BlfWriter(std::FILE* file) : file_(file) { pending_.reserve(kContainerData + 128); }

    // Writes 144 zero bytes that finish overwrites with the real file header, and keeps the start
    // time for it; the given header is not used.
    bool begin(const std::string&, CTraceLog::HeaderFormat) override
    {
        start_ = std::time(nullptr);
        const std::uint8_t zeros[kFileHeaderSize] = {};
        ok_ = std::fwrite(zeros, 1, sizeof zeros, file_) == sizeof zeros;
        return ok_;
    }

    // A record with no frame is counted as skipped and returns true, so the save goes on.
    bool write(const CTraceData& record, const sLogExtraInfo* extra) override
    {
        LogFrame frame;
        if (!frameFromRecord(record, extra, frame)) {
            skip("event lines without a frame");
            return true;
        }
        const bool error = frame.kind == LogFrame::Kind::Error;
        // A 32-byte header plus 16 body bytes for a message, or plus 32 for an error frame, each
        // including the 8 data bytes appended at the end.
        const std::uint32_t size = error ? 64 : 48;
        pending_.insert(pending_.end(), {'L', 'O', 'B', 'J'});
        put(pending_, 32, 2);                          // header size
        put(pending_, 1, 2);                           // header version
        put(pending_, size, 4);
        put(pending_, error ? kCanErrorExt : kCanMessage, 4);
        put(pending_, 2, 4);                           // time stamps in nanoseconds
        put(pending_, 0, 4);                           // client index, object version
        // Microseconds to nanoseconds: 1500000 µs are written as 1500000000.
        put(pending_, frame.timeMicros * 1000, 8);
        const std::uint32_t id = frame.id | (frame.extended ? kExtendedFlag : 0);
        // Channel 0 is written as channel 1.
        const std::uint16_t channel = std::uint16_t(frame.channel > 0 ? frame.channel : 1);
        const std::uint8_t dlc = frame.dlc;
        // Always 8 data bytes are stored; those past frame.size stay zero.
        std::uint8_t data[8] = {};
        std::memcpy(data, frame.data, frame.size);
        if (error) {
            put(pending_, channel, 2);
            put(pending_, 0, 2);                       // length
            put(pending_, 0, 4);                       // flags
            put(pending_, 0, 2);                       // error code, position
            put(pending_, dlc, 1);
            put(pending_, 0, 1);
            put(pending_, 0, 4);                       // frame length
            put(pending_, id, 4);
            put(pending_, 0, 4);                       // extended flags
        } else {
            put(pending_, channel, 2);
            put(pending_, (frame.kind == LogFrame::Kind::Tx ? kTxFlag : 0) | (frame.remote ? kRemoteFlag : 0), 1);
            put(pending_, dlc, 1);
            put(pending_, id, 4);
        }
        pending_.insert(pending_.end(), data, data + 8);
        ++objects_;
        // The latest record time gives the end time in the file header.
        if (frame.timeMicros > lastMicros_)
            lastMicros_ = frame.timeMicros;
        if (pending_.size() >= kContainerData)
            flushContainer();
        // Returning ok_ lets a failed container write show on the write that flushed it.
        return ok_;
    }

    // Flushes what is pending, then seeks to the start to replace the zero placeholder with the
    // real header, and back to the end.
    bool finish() override
    {
        flushContainer();
        const long fileSize = std::ftell(file_);
        std::vector<std::uint8_t> header;
        header.insert(header.end(), {'L', 'O', 'G', 'G'});
        put(header, kFileHeaderSize, 4);
        header.insert(header.end(), {0, 0, 0, 0, 2, 6, 8, 1});   // application, format version
        // The fields up to the second system time fill 72 bytes; the rest of the 144 stays zero.
        put(header, std::uint64_t(fileSize > 0 ? fileSize : 0), 8);
        put(header, uncompressed_, 8);
        put(header, objects_, 4);
        put(header, 0, 4);
        putSystemTime(header, start_);
        // The end time is the start time plus the latest record time in whole seconds.
        putSystemTime(header, start_ + std::time_t(lastMicros_ / 1000000));
        header.resize(kFileHeaderSize, 0);
        ok_ = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
              std::fseek(file_, 0, SEEK_END) == 0 && ok_;
        return ok_;
    }

private:
    static void putSystemTime(std::vector<std::uint8_t>& out, std::time_t when)
    {
        std::tm local{};
        localtime_r(&when, &local);
        // Eight 16-bit fields: year, month, weekday, day, hour, minute, second, and milliseconds
        // always 0.
        for (int value : {local.tm_year + 1900, local.tm_mon + 1, local.tm_wday, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec, 0})
            put(out, std::uint16_t(value), 2);
    }

    // If there is no compressor or compression yields nothing, ok_ turns false and the pending
    // objects are dropped, so later writes still run but the save reports failure.
    void flushContainer()
    {
        if (pending_.empty())
            return;
        std::size_t length = 0;
        if (compressor_) {
            compressed_.resize(libdeflate_zlib_compress_bound(compressor_.get(), pending_.size()));
            length = libdeflate_zlib_compress(compressor_.get(), pending_.data(), pending_.size(), compressed_.data(),
                                              compressed_.size());
        }
        if (length == 0) {
            ok_ = false;
            pending_.clear();
            return;
        }
        std::vector<std::uint8_t> header;
        // 16 object header bytes plus 16 container header bytes before the compressed data.
        const std::uint32_t size = std::uint32_t(32 + length);
        header.insert(header.end(), {'L', 'O', 'B', 'J'});
        put(header, 16, 2);
        put(header, 1, 2);
        put(header, size, 4);
        put(header, kLogContainer, 4);
        // Method, then uncompressed size at offset 8 of the container body, where the reader looks
        // for it.
        put(header, kDeflate, 2);
        put(header, 0, 6);
        put(header, pending_.size(), 4);
        put(header, 0, 4);
        const std::uint8_t padding[4] = {};
        ok_ = std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
              std::fwrite(compressed_.data(), 1, length, file_) == length &&
              std::fwrite(padding, 1, size % 4, file_) == size % 4 && ok_;
        uncompressed_ += 32 + pending_.size();
        pending_.clear();
    }

    struct CompressorFree {
        void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
    };

    std::FILE* file_;
    // The fastest level: a log may be written while it is traced.
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor_{libdeflate_alloc_compressor(1)};
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> compressed_;
    std::time_t start_ = 0;
    std::uint64_t lastMicros_ = 0;
    // Starts with the file header, then adds each container's 32 header bytes and uncompressed
    // data.
    std::uint64_t uncompressed_ = kFileHeaderSize;
    // Counts record objects only, not containers.
    std::uint32_t objects_ = 0;
    bool ok_ = true;
};

} // namespace

std::unique_ptr<LogReader> makeBlfReader(std::FILE* file)
{
    // The reader keeps the file pointer; nothing in it closes the file.
    return std::make_unique<BlfReader>(file);
}

std::unique_ptr<LogWriter> makeBlfWriter(std::FILE* file)
{
    return std::make_unique<BlfWriter>(file);
}

} // namespace kivplus
