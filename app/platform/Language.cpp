/*
 * Maps language names and the environment to a Language, with English as the answer whenever
 * nothing names Korean.
 */
#include "platform/Language.h"

namespace kivplus {

std::optional<Language> parseLanguage(std::string_view name)
{
    if (name == "ko")
        return Language::Korean;
    if (name == "en")
        return Language::English;
    return std::nullopt;
}

const char* languageName(Language language) { return language == Language::Korean ? "ko" : "en"; }

Language languageFromEnvironment(const std::function<const char*(const char*)>& getenv)
{
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(variable);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string_view locale(value);
        // Only the first set, non-empty variable decides. LANG=ko_KR.UTF-8 gives Korean, LANG=C
        // gives English, and no later variable is looked at.
        return locale.substr(0, 2) == "ko" ? Language::Korean : Language::English;
    }
    return Language::English;
}

Language chooseLanguage(std::string_view option, std::string_view setting,
                        const std::function<const char*(const char*)>& getenv)
{
    // An unknown --lang value falls through to the setting, and an unknown setting falls through
    // to the environment.
    if (const auto chosen = parseLanguage(option))
        return *chosen;
    if (const auto chosen = parseLanguage(setting))
        return *chosen;
    return languageFromEnvironment(getenv);
}

} // namespace kivplus
