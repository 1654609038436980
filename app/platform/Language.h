#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kivplus {

// The languages the program's messages come in: the original Korean texts and
// their English translation.
enum class Language { Korean, English };

// "ko" or "en" (as --lang and the INI file spell them); nothing for anything else.
std::optional<Language> parseLanguage(std::string_view name);
const char* languageName(Language language);

// The user's language from the environment, looked up as Qt does on Linux: the
// first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set
// and not empty; Korean for "ko…", English for anything else or nothing.
Language languageFromEnvironment(const std::function<const char*(const char*)>& getenv);

// The language to run in: the --lang option, else the INI setting, else the
// environment. An unknown name in either is passed over.
Language chooseLanguage(std::string_view option, std::string_view setting,
                        const std::function<const char*(const char*)>& getenv);

// The INI section and key of the language setting; the value is "ko" or "en",
// empty for the system's language.
inline constexpr const char* kLanguageSection = "Setting";
inline constexpr const char* kLanguageKey = "Language";

} // namespace kivplus
