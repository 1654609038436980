/*
 * Lets the user pick a DBC or ARXML file for one channel slot, loads it into a fresh CMsgSignal,
 * and replaces the slot's database only when the load succeeds. The ini settings keep the last
 * folder and the full path of each loaded file name, which findNamedDatabase uses later to find a
 * database from a bare file name. current_ points into one slot's database, so it is cleared
 * whenever that database is replaced or released.
 */
#include "database/DatabaseChannels.h"

#include "database/DatabaseTexts.h"
#include "platform/IniSettings.h"
#include "platform/UserPrompt.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace kivplus {

namespace {

constexpr const char* kSection = "KivPlus";
constexpr const char* kPathKey = "KivDatabasePath";
// The full path each database file name was last loaded from, keyed by the name.
constexpr const char* kLoadedFilesSection = "KivDatabaseFiles";

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// With 12 skipped statements of which 3 are stored, the text lists those 3 and ends with "... 9".
// At most kWarningsShown are listed.
std::string skippedStatementsText(const std::string& fileName, const CMsgSignal& database)
{
    const std::size_t count = database.warningCount();
    std::string text = fileName + ": " + std::to_string(count) + dbtext::kSkippedStatements;
    const auto& warnings = database.warnings();
    const std::size_t shown = std::min(warnings.size(), DatabaseChannels::kWarningsShown);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + warnings[i];
    if (count > shown)
        text += "\n... " + std::to_string(count - shown) + dbtext::kMoreSkipped;
    return text;
}

} // namespace

bool DatabaseChannels::openDatabase(int channelIndex, UserPrompt& prompt, IniSettings& ini, const Hooks& hooks)
{
    namespace fs = std::filesystem;
    if (channelIndex < 0 || channelIndex >= kChannels)
        return false;
    std::string folder = ini.value(kSection, kPathKey);
    // If the current directory cannot be read, the error is ignored and the folder stays "".
    if (folder.empty()) {
        std::error_code ec;
        folder = fs::current_path(ec).string();
    }
    const std::string chosen = prompt.chooseOpenFileIn(dbtext::kOpenDatabaseTitle, dbtext::kOpenDatabaseFilter, folder);
    if (chosen.empty())
        return false;

    const fs::path chosenPath(chosen);
    std::string extension = chosenPath.extension().string();
    // The dot is dropped. The extension keeps its case, since loadDatabase compares it in lower
    // case.
    if (!extension.empty())
        extension.erase(0, 1);
    const std::string kind = lowerCase(extension);
    if (kind != "dbc" && kind != "arxml") {
        prompt.error(dbtext::kChooseDbcOrArxml);
        return false;
    }
    // Without the hook, the ARXML load goes ahead.
    if (kind == "arxml" && hooks.xmlParserAvailable && !hooks.xmlParserAvailable())
        return false;

    ChannelDatabase& slot = channel(channelIndex);
    const std::string fileName = chosenPath.filename().string();
    const bool hadDatabase = !slot.name.empty();
    const std::string oldPath = hadDatabase ? slot.path : std::string();
    const std::string oldName = hadDatabase ? slot.name : std::string();

    // The question comes only when the file name changes and the key map has elements. Answering
    // No cancels before anything is changed.
    if (!slot.nameInUse.empty() && slot.nameInUse != fileName && hooks.keyMapHasElements &&
        hooks.keyMapHasElements() && prompt.question(dbtext::kDatabaseNameDiffers) == UserPrompt::Answer::No)
        return false;

    // Set before loading and restored from oldPath and oldName when the load fails.
    slot.path = chosen;
    slot.name = fileName;
    auto loaded = std::make_unique<CMsgSignal>();
    const bool ok = loaded->loadDatabase(chosen, extension, &prompt);
    if (ok) {
        loaded->filePath = chosen;
        slot.nameInUse = fileName;
        // Moving into slot.database destroys the old database, so a current_ pointing at it is
        // cleared first.
        if (slot.database && current_ == slot.database.get())
            current_ = nullptr;
        slot.database = std::move(loaded);
    } else {
        loaded->freeMessages();
        slot.path = oldPath;
        slot.name = oldName;
        // This follows the error loadDatabase has already shown through the same prompt.
        prompt.error(dbtext::kInvalidDbc);
    }

    // The folder is remembered even after a failed load.
    ini.setValue(kSection, kPathKey, chosenPath.parent_path().string());

    if (ok) {
        ini.setValue(kLoadedFilesSection, fileName, chosen);
        // The newly loaded database becomes current, whichever channel it went to.
        current_ = slot.database.get();
        currentPath_ = chosen;
        if (hooks.databaseLoaded)
            hooks.databaseLoaded(channelIndex);
        if (current_->warningCount() != 0)
            prompt.information(skippedStatementsText(fileName, *current_));
    }
    return ok;
}

// Accepts only a bare file name ending in .dbc or .arxml, in any case. It tries the key map folder
// first, then the remembered path if its file name matches, then the last folder. The first
// regular file wins; a filesystem error counts as not found, and nothing found gives an empty
// path.
std::filesystem::path DatabaseChannels::findNamedDatabase(const std::string& name,
                                                          const std::filesystem::path& keyMapFolder,
                                                          const IniSettings& ini)
{
    namespace fs = std::filesystem;
    const fs::path plain(name);
    const std::string kind = lowerCase(plain.extension().string());
    if (name.empty() || plain.filename() != plain || name == "." || name == ".." || (kind != ".dbc" && kind != ".arxml"))
        return {};
    const std::string remembered = ini.value(kLoadedFilesSection, name);
    const std::string folder = ini.value(kSection, kPathKey);
    std::vector<fs::path> places{keyMapFolder / plain};
    if (!remembered.empty() && fs::path(remembered).filename() == plain)
        places.emplace_back(remembered);
    if (!folder.empty())
        places.push_back(fs::path(folder) / plain);
    for (const fs::path& place : places) {
        std::error_code ec;
        if (fs::is_regular_file(place, ec))
            return place;
    }
    return {};
}

// Frees every slot's messages and database, then clears the current database and its path.
void DatabaseChannels::releaseAll()
{
    for (auto& slot : channels_) {
        if (slot.database)
            slot.database->freeMessages();
        slot.database.reset();
    }
    current_ = nullptr;
    currentPath_.clear();
}

} // namespace kivplus
