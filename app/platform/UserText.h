#pragma once

#include <string>
#include <string_view>

namespace kivplus {

// The text under `source` in the language the program runs in (platform/Translation.h);
// the source itself when no translation was loaded or it has none.
const char* translatedText(const char* source);

// A text of a catalogue that the user reads in their own language. The source
// is the program's original (Korean) text; every use asks for the translation,
// so a catalogue text cannot reach the user untranslated.
class UserText {
public:
    explicit constexpr UserText(const char* source) : source_(source) {}

    const char* c_str() const { return translatedText(source_); }
    operator std::string() const { return c_str(); }
    operator std::string_view() const { return c_str(); }
    constexpr const char* source() const { return source_; }

private:
    const char* source_;
};

inline std::string operator+(const std::string& left, const UserText& right) { return left + right.c_str(); }
inline std::string operator+(std::string&& left, const UserText& right) { return std::move(left) + right.c_str(); }
inline std::string operator+(const UserText& left, const std::string& right) { return left.c_str() + right; }
inline bool operator==(const std::string& left, const UserText& right) { return left == right.c_str(); }

} // namespace kivplus
