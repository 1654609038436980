#pragma once

#include "trace/HexDigits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kivplus {

// Splits a file into lines at LF, reading it in large chunks. Each line is
// handed out with its line end; a line longer than the line buffer is cut there
// and the rest of it is skipped.
class LogLineReader {
public:
    static constexpr std::size_t kLineSize = 4096;

    explicit LogLineReader(std::FILE* file) : file_(file) {}

    // False when the file has no more lines. The view stays valid until the next call.
    bool next(std::string_view& line);
    // Bytes of the file handed out so far (cut parts of long lines included).
    std::uint64_t consumed() const { return consumed_; }

private:
    bool fill();

    std::FILE* file_;
    std::uint64_t consumed_ = 0;
    std::size_t chunkPos_ = 0;
    std::size_t chunkLen_ = 0;
    char line_[kLineSize];
    char chunk_[65536];
};

// 1 + the number of LF bytes in the file; 0 when it cannot be opened.
long countLogFileLines(const char* path);

// Reads fields and tokens of one line without ever leaving it. Inline: the
// text log readers call it for every field of every line.
class LineCursor {
public:
    explicit LineCursor(std::string_view line) : line_(line) {}

    void skipSpaces()
    {
        while (pos_ < line_.size() && isSpace(line_[pos_]))
            ++pos_;
    }
    // The characters after any spaces up to the next space, tab, CR or LF.
    std::string_view token()
    {
        skipSpaces();
        const std::size_t start = pos_;
        while (pos_ < line_.size() && !isSpace(line_[pos_]) && !isLineEnd(line_[pos_]))
            ++pos_;
        return line_.substr(start, pos_ - start);
    }
    // Two hexadecimal digits standing as a token of their own, after any
    // spaces; false, with nothing consumed, for anything else.
    bool hexByte(std::uint8_t& value)
    {
        skipSpaces();
        if (line_.size() - pos_ < 2)
            return false;
        const int high = hexValue(line_[pos_]);
        const int low = hexValue(line_[pos_ + 1]);
        if ((high | low) < 0 || (pos_ + 2 < line_.size() && !isSpace(line_[pos_ + 2]) && !isLineEnd(line_[pos_ + 2])))
            return false;
        pos_ += 2;
        value = std::uint8_t(high << 4 | low);
        return true;
    }
    // The characters after any spaces up to the next comma, which is consumed;
    // without a comma, up to CR or LF.
    std::string_view field()
    {
        skipSpaces();
        const std::size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != ',' && !isLineEnd(line_[pos_]))
            ++pos_;
        const std::string_view value = line_.substr(start, pos_ - start);
        if (pos_ < line_.size() && line_[pos_] == ',')
            ++pos_;
        return value;
    }
    // The characters after any spaces up to CR or LF, at most maxLength of them.
    std::string_view rest(std::size_t maxLength)
    {
        skipSpaces();
        return restFromHere(maxLength);
    }
    // The characters from the current position up to CR or LF, at most maxLength of them.
    std::string_view restFromHere(std::size_t maxLength) const
    {
        if (pos_ >= line_.size())
            return {};
        std::size_t length = std::min(maxLength, line_.size() - pos_);
        const char* start = line_.data() + pos_;
        for (const char end : {'\n', '\r'}) {
            if (const void* at = std::memchr(start, end, length))
                length = std::size_t(static_cast<const char*>(at) - start);
        }
        return {start, length};
    }
    bool atEnd() const { return pos_ >= line_.size() || isLineEnd(line_[pos_]); }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t'; }
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

    std::string_view line_;
    std::size_t pos_ = 0;
};

// A decimal number "whole[.fraction]" scaled to fractionDigits decimals
// (further decimals are ignored): "1.5" with 3 digits gives 1500. False when
// the text is not such a number or its whole part grows past maxWhole.
// Inline: the text log readers call it for the time of every line.
inline bool parseScaledDecimal(std::string_view text, int fractionDigits, std::uint64_t maxWhole, std::uint64_t& value)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::uint64_t whole = 0;
    std::size_t at = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        if (whole > maxWhole)
            return false;
        whole = whole * 10 + std::uint64_t(text[at] - '0');
    }
    if (at == 0)
        return false;
    std::uint64_t fraction = 0;
    std::uint64_t scale = 1;
    int digits = 0;
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && isDigit(text[at]); ++at) {
            if (digits < fractionDigits) {
                fraction = fraction * 10 + std::uint64_t(text[at] - '0');
                ++digits;
            }
        }
    }
    if (at != text.size())
        return false;
    for (; digits < fractionDigits; ++digits)
        fraction *= 10;
    for (int i = 0; i < fractionDigits; ++i)
        scale *= 10;
    value = whole * scale + fraction;
    return true;
}

} // namespace kivplus
