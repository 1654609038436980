/*
 * Keeps an ordered vector of key entries, each holding a vector of frames, and edits them by key
 * name, with a linear exact-match search and modified_ set by the editing calls. Frame numbers
 * (num) follow vector position: renumber restores this after deleteFrame and in appendEntry,
 * addFrame extends it, and moveFrame swaps the numbers back after a swap. Loaders call
 * createStaging, fill the returned empty list, then either commitStaging moves its entries into
 * this list or discardStaging drops them. Mode-aware queries filter Scenario keys by frame count
 * through scenarioFitsMode.
 */
#include "keymap/CKeyMap.h"

#include "keymap/KeyFields.h"
#include "keymap/KeyMapDatabases.h"

#include <algorithm>
#include <new>

namespace kivplus {

namespace {

// Only names parsing to a number in 10..99 take part in listFreeKeyNumbers.
constexpr int kFirstKeyNumber = 10;
constexpr int kLastKeyNumber = 99;
// Configuration mode accepts a scenario only below this count, so 49 frames fit and 50 do not.
constexpr int kDeviceScenarioFrameLimit = 50;

// Interface mode takes every scenario, Configuration mode only those with numberOfCanFrame under
// 50, and any other mode none.
bool scenarioFitsMode(const tKeyEntry& entry, DeviceMode mode)
{
    if (mode == DeviceMode::Interface)
        return true;
    if (mode == DeviceMode::Configuration)
        return entry.numberOfCanFrame < kDeviceScenarioFrameLimit;
    return false;
}

// Numbers frames 0..n-1 in vector order and sets numberOfCanFrame to n; erasing the middle of
// frames 0,1,2 leaves 0,1 with count 2.
void renumber(tKeyEntry& entry)
{
    for (std::size_t i = 0; i < entry.frames.size(); ++i)
        entry.frames[i].num = static_cast<std::int32_t>(i);
    entry.numberOfCanFrame = static_cast<std::int32_t>(entry.frames.size());
}

} // namespace

CKeyMap::~CKeyMap() = default;

// Builds a fresh entry instead of copying entry, so the new key gets exactly one frame whatever
// entry held; numberOfCanFrame is 1 but num is taken from the source frame unchanged. The name is
// not checked against existing keys. Returns false for an entry without frames or when allocation
// fails.
bool CKeyMap::addKey(const tKeyEntry& entry)
{
    if (entry.frames.empty())
        return false;
    const tKeyFrame& from = entry.frames.front();
    tKeyEntry key;
    key.type = entry.type;
    key.runnerStatus.expanded = entry.runnerStatus.expanded.load();
    key.name = entry.name;
    key.runTime = entry.runTime;
    key.sleepTime = entry.sleepTime;
    key.numberOfCanFrame = 1;
    tKeyFrame frame;
    frame.num = from.num;
    frame.canCh = from.canCh;
    frame.messageName = from.messageName;
    frame.periodicInterval = from.periodicInterval;
    frame.messageId = from.messageId;
    frame.messageFormat = from.messageFormat;
    frame.messageData = from.messageData;
    frame.messageLength = from.messageLength;
    // Only Scenario keys take the delay; other types keep tKeyFrame's default canFrameDelay.
    if (entry.type == KEY_TYPE_SCENARIO)
        frame.canFrameDelay = from.canFrameDelay;
    try {
        key.frames.push_back(std::move(frame));
        entries_.push_back(std::move(key));
    } catch (const std::bad_alloc&) {
        return false;
    }
    modified_ = true;
    return true;
}

// Finds the key by its current name and may rename it to entry.name without checking that name is
// free. For non-Scenario keys the message fields of entry's first frame overwrite the key's first
// frame, leaving canCh, num and the delay as they were; Scenario keys only get name and times,
// their frames being edited through the frame calls.
bool CKeyMap::updateKey(const std::string& name, const tKeyEntry& entry)
{
    tKeyEntry* key = findKey(name);
    if (!key)
        return false;
    const bool copyFrame = key->type != KEY_TYPE_SCENARIO;
    // Checked before any field is written, so a false return leaves the key untouched.
    if (copyFrame && (entry.frames.empty() || key->frames.empty()))
        return false;
    key->name = entry.name;
    key->runTime = entry.runTime;
    key->sleepTime = entry.sleepTime;
    if (copyFrame) {
        const tKeyFrame& from = entry.frames.front();
        tKeyFrame& to = key->frames.front();
        to.messageName = from.messageName;
        to.periodicInterval = from.periodicInterval;
        to.messageId = from.messageId;
        to.messageFormat = from.messageFormat;
        to.messageLength = from.messageLength;
        to.messageData = from.messageData;
    }
    modified_ = true;
    return true;
}

// The mode is ignored. Keys named "10" and "12" make the list start "11", "13", "14".
std::vector<std::string> CKeyMap::listFreeKeyNumbers(DeviceMode) const
{
    std::vector<bool> used(kLastKeyNumber + 1, false);
    for (const auto& entry : entries_) {
        const int number = parseDecimal(entry.name);
        if (number >= kFirstKeyNumber && number <= kLastKeyNumber)
            used[static_cast<std::size_t>(number)] = true;
    }
    std::vector<std::string> free;
    for (int number = kFirstKeyNumber; number <= kLastKeyNumber; ++number) {
        if (!used[static_cast<std::size_t>(number)])
            free.push_back(std::to_string(number));
    }
    return free;
}

// Names come out in list order.
std::vector<std::string> CKeyMap::listScenarioKeys(DeviceMode mode) const
{
    std::vector<std::string> names;
    for (const auto& entry : entries_) {
        if (entry.type == KEY_TYPE_SCENARIO && scenarioFitsMode(entry, mode))
            names.push_back(entry.name);
    }
    return names;
}

// Replaces the whole list with the staging list's entries and drops the staging list; the modified
// flag comes from the argument, not from the staging list's own flag. Without a staging list it
// does nothing.
void CKeyMap::commitStaging(bool modified)
{
    if (!staging_)
        return;
    entries_ = std::move(staging_->entries_);
    staging_.reset();
    modified_ = modified;
}

void CKeyMap::discardStaging() { staging_.reset(); }

// Replaces any earlier staging list; the returned reference is valid until the next createStaging,
// commitStaging or discardStaging.
CKeyMap& CKeyMap::createStaging()
{
    staging_ = makeEmptyList();
    return *staging_;
}

// createStaging goes through this virtual call, so an override decides the type of the staging
// list.
std::unique_ptr<CKeyMap> CKeyMap::makeEmptyList() const { return std::make_unique<CKeyMap>(); }

// Returns the first key with that exact name; the pointer is invalidated by any later insertion
// into or erasure from entries_.
tKeyEntry* CKeyMap::findKey(const std::string& name)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const tKeyEntry& e) { return e.name == name; });
    return it == entries_.end() ? nullptr : &*it;
}

const tKeyEntry* CKeyMap::findKey(const std::string& name) const
{
    // Reuses the non-const lookup, which changes nothing.
    return const_cast<CKeyMap*>(this)->findKey(name);
}

// Matches the frame's num field, not its position.
tKeyFrame* CKeyMap::findFrame(const std::string& name, int num)
{
    tKeyEntry* key = findKey(name);
    if (!key)
        return nullptr;
    auto it = std::find_if(key->frames.begin(), key->frames.end(), [&](const tKeyFrame& f) { return f.num == num; });
    return it == key->frames.end() ? nullptr : &*it;
}

// Reports the stored numberOfCanFrame, not frames.size(); 0 for an unknown name.
int CKeyMap::getFrameCount(const std::string& name) const
{
    const tKeyEntry* key = findKey(name);
    return key ? key->numberOfCanFrame : 0;
}

// A frame is periodic when its periodicInterval parses to a positive decimal.
int CKeyMap::countPeriodicFrames(const std::string& name) const
{
    const tKeyEntry* key = findKey(name);
    if (!key)
        return 0;
    return static_cast<int>(std::count_if(key->frames.begin(), key->frames.end(),
                                          [](const tKeyFrame& f) { return parseDecimal(f.periodicInterval) > 0; }));
}

std::vector<std::string> CKeyMap::listPeriodicFrameNumbers(const std::string& name) const
{
    std::vector<std::string> numbers;
    if (const tKeyEntry* key = findKey(name)) {
        for (const auto& frame : key->frames) {
            if (parseDecimal(frame.periodicInterval) > 0)
                numbers.push_back(std::to_string(frame.num));
        }
    }
    return numbers;
}

// Keys without frames are skipped, and a name appears once, at its first periodic occurrence.
std::vector<std::string> CKeyMap::listPeriodicScenarioKeys(DeviceMode mode) const
{
    std::vector<std::string> names;
    for (const auto& entry : entries_) {
        if (entry.type != KEY_TYPE_SCENARIO || entry.frames.empty() || !scenarioFitsMode(entry, mode))
            continue;
        const bool periodic = std::any_of(entry.frames.begin(), entry.frames.end(),
                                          [](const tKeyFrame& f) { return parseDecimal(f.periodicInterval) > 0; });
        if (periodic && std::find(names.begin(), names.end(), entry.name) == names.end())
            names.push_back(entry.name);
    }
    return names;
}

// Only Scenario keys take frames. The new frame's num is the current numberOfCanFrame, so with
// frames 0..2 it becomes 3; the count is raised only after the push succeeded.
bool CKeyMap::addFrame(const std::string& name, const tKeyFrame& frame)
{
    tKeyEntry* key = findKey(name);
    if (!key || key->type != KEY_TYPE_SCENARIO)
        return false;
    tKeyFrame copy;
    copy.num = key->numberOfCanFrame;
    copy.canCh = frame.canCh;
    copy.messageName = frame.messageName;
    copy.periodicInterval = frame.periodicInterval;
    copy.messageId = frame.messageId;
    copy.messageFormat = frame.messageFormat;
    copy.messageData = frame.messageData;
    copy.messageLength = frame.messageLength;
    copy.canFrameDelay = frame.canFrameDelay;
    try {
        key->frames.push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++key->numberOfCanFrame;
    modified_ = true;
    return true;
}

// Deleting from a key that has one frame removes the whole key, whatever num was given. Otherwise
// the matching frame is erased and the rest renumbered, so deleting 1 from 0,1,2 leaves 0,1.
bool CKeyMap::deleteFrame(const std::string& name, int num)
{
    tKeyEntry* key = findKey(name);
    if (!key)
        return false;
    if (key->frames.size() <= 1)
        return deleteKey(name);
    auto it = std::find_if(key->frames.begin(), key->frames.end(), [&](const tKeyFrame& f) { return f.num == num; });
    if (it == key->frames.end())
        return false;
    key->frames.erase(it);
    renumber(*key);
    modified_ = true;
    return true;
}

// index is a vector position. Swapping whole frames and then their num values keeps numbers tied
// to positions: moving position 2 up swaps positions 1 and 2, and the moved frame gets num 1.
// Moving the first frame up or the last down returns false.
bool CKeyMap::moveFrame(const std::string& name, int index, bool up)
{
    tKeyEntry* key = findKey(name);
    if (!key)
        return false;
    const int count = static_cast<int>(key->frames.size());
    const int other = up ? index - 1 : index + 1;
    if (index < 0 || index >= count || other < 0 || other >= count)
        return false;
    auto& a = key->frames[static_cast<std::size_t>(index)];
    auto& b = key->frames[static_cast<std::size_t>(other)];
    std::swap(a, b);
    std::swap(a.num, b.num);
    modified_ = true;
    return true;
}

bool CKeyMap::deleteKey(const std::string& name)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const tKeyEntry& e) { return e.name == name; });
    if (it == entries_.end())
        return false;
    entries_.erase(it);
    modified_ = true;
    return true;
}

// Does not set modified_.
void CKeyMap::clearKeys() { entries_.clear(); }

// Three modified lists that are all empty give false.
bool keyMapCountsAsChanged(const CKeyMap& keyMap, const CKeyMap& ignition, const CKeyMap& progressive)
{
    const bool changed = keyMap.modified() || ignition.modified() || progressive.modified();
    return changed && (keyMap.count() > 0 || ignition.count() > 0 || progressive.count() > 0);
}

// Checks only the first min(n, count()) entries, none when n is 0 or less. The key with the given
// name is skipped so a key being edited is not compared with itself; periodicInterval and delay
// are not compared.
bool CKeyMap::findDuplicateSingleFrame(const tKeyFrame& frame, const std::string& name, int n) const
{
    const int limit = std::min(n, count());
    for (int i = 0; i < limit; ++i) {
        const tKeyEntry& entry = entries_[static_cast<std::size_t>(i)];
        if (entry.type != KEY_TYPE_SINGLE || entry.name == name || entry.frames.empty())
            continue;
        const tKeyFrame& first = entry.frames.front();
        if (equalsIgnoreCase(first.messageId, frame.messageId)
            && equalsIgnoreCase(first.messageFormat, frame.messageFormat)
            && equalsIgnoreCase(first.messageLength, frame.messageLength)
            && equalsIgnoreCase(first.messageData, frame.messageData) && equalsIgnoreCase(first.canCh, frame.canCh))
            return true;
    }
    return false;
}

// Does nothing unless channel 1 or 2 has a database. Frames on another channel or on an unloaded
// one keep their name; a frame whose identifier is not found gets an empty name. Any format text
// other than "Standard" is looked up as extended.
void CKeyMap::resolveMessageNames(const KeyMapDatabases& databases)
{
    if (!databases.isLoaded(1) && !databases.isLoaded(2))
        return;
    for (auto& entry : entries_) {
        for (auto& frame : entry.frames) {
            if (isStopFrame(frame))
                continue;
            const int channel = parseDecimal(frame.canCh);
            if ((channel != 1 && channel != 2) || !databases.isLoaded(channel))
                continue;
            const auto name = databases.findMessageName(channel, parseHex(frame.messageId),
                                                        frame.messageFormat != "Standard");
            frame.messageName = name.value_or(std::string());
        }
    }
}

// Taken by value so a loader can move its entry in.
void CKeyMap::appendEntry(tKeyEntry entry)
{
    renumber(entry);
    entries_.push_back(std::move(entry));
}

} // namespace kivplus
