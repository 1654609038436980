#pragma once

#include "platform/Language.h"

#include <filesystem>
#include <string_view>

namespace kivplus {

class IniSettings;

// The context the catalogue texts stand under in the translation files.
inline constexpr const char* kTranslationContext = "KivPlus";

// The folder of the compiled translations: "translations" beside the program
// (the build), else share/kivplus/translations beside its bin/ (an install).
std::filesystem::path translationsFolder();

// Makes every catalogue text (UserText) come in `language` from now on. The
// Korean originals need no file; English reads kivplus_en.qm from folder.
// Returns false, and leaves the texts as they were, when that file cannot be
// read. Called once at start, before any other thread runs.
bool useLanguage(Language language, const std::filesystem::path& folder);

// At a program's start: the language of the --lang option (empty when not
// given), else of the INI setting, else of the environment, made current.
// When its catalogue cannot be read, says so on stderr (as `program`) and the
// texts stay Korean. Returns the language the texts come in.
Language startLanguage(std::string_view option, const IniSettings& ini, const char* program);

// The language the texts come in (Korean until useLanguage says otherwise).
Language currentLanguage();

} // namespace kivplus
