/*
 * Keeps one process-wide catalogue, guarded by a mutex, holding the current language and, for
 * English, a loaded Qt translator. startLanguage chooses the language and loads its file through
 * useLanguage. translatedText then looks up each source text and caches its UTF-8 result.
 */
#include "platform/Translation.h"

#include "platform/IniSettings.h"
#include "platform/ProgramFolder.h"
#include "platform/UserText.h"

#include <QString>
#include <QTranslator>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kivplus {

namespace {

struct Catalogue {
    std::mutex lock;
    Language language = Language::Korean;
    std::unique_ptr<QTranslator> translator;
    // UTF-8 of each translation asked for so far, by source address; the
    // strings stay where they are, so callers may keep the pointer.
    std::unordered_map<const char*, std::string> texts;
};

Catalogue& catalogue()
{
    static Catalogue instance;
    return instance;
}

} // namespace

std::filesystem::path translationsFolder()
{
    const std::filesystem::path program = programFolder();
    const std::filesystem::path installed = program.parent_path() / "share" / "kivplus" / "translations";
    std::error_code ec;
    // The folder beside the program wins unless it is missing and the installed one exists, so a
    // build tree's translations are used even when an install is present.
    if (!std::filesystem::is_directory(program / "translations", ec) && std::filesystem::is_directory(installed, ec))
        return installed;
    return program / "translations";
}

bool useLanguage(Language language, const std::filesystem::path& folder)
{
    Catalogue& c = catalogue();
    std::unique_ptr<QTranslator> translator;
    if (language == Language::English) {
        translator = std::make_unique<QTranslator>();
        // The file is loaded before the lock is taken, so a failed load returns without touching
        // the current language or translator. Korean needs no translator and clears it.
        if (!translator->load(QString::fromStdString((folder / "kivplus_en.qm").string())))
            return false;
    }
    std::lock_guard guard(c.lock);
    c.language = language;
    c.translator = std::move(translator);
    return true;
}

Language startLanguage(std::string_view option, const IniSettings& ini, const char* program)
{
    const Language language =
        chooseLanguage(option, ini.value(kLanguageSection, kLanguageKey), [](const char* name) { return std::getenv(name); });
    const std::filesystem::path folder = translationsFolder();
    if (!useLanguage(language, folder))
        std::cerr << program << ": cannot read " << (folder / "kivplus_en.qm").string()
                  << "; messages are shown in Korean\n";
    // Reads the language back instead of returning the chosen one, so the caller learns the
    // language actually in effect after a failed load.
    return currentLanguage();
}

Language currentLanguage()
{
    Catalogue& c = catalogue();
    std::lock_guard guard(c.lock);
    return c.language;
}

const char* translatedText(const char* source)
{
    Catalogue& c = catalogue();
    std::lock_guard guard(c.lock);
    if (!c.translator)
        return source;
    auto found = c.texts.find(source);
    if (found == c.texts.end()) {
        const QString text = c.translator->translate(kTranslationContext, source);
        // An empty translation falls back to a copy of the source. Elements of the map never move,
        // so the returned pointer stays valid across later calls.
        found = c.texts.emplace(source, text.isEmpty() ? std::string(source) : text.toStdString()).first;
    }
    return found->second.c_str();
}

} // namespace kivplus
