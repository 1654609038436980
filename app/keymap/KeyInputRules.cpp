/*
 * Holds the rules behind four key map editor dialogs: Input Key Map, Input Ignition Key, Edit
 * Basic KeyMap and Edit Ignition Key. Each dialog has an open step that decides what the form
 * shows and enables. A check step validates the entered values in a fixed order and returns the
 * first failure with the field to focus. An apply step then writes to CKeyMap or CIgnition and is
 * meant to run only after the check passes. Frame blocks are read with frameBlockFrom and written
 * back with frameFromBlock, which restores the "0x" prefix.
 */
#include "keymap/KeyInputRules.h"

#include "keymap/KeyEditTexts.h"
#include "keymap/KeyFields.h"

#include <algorithm>
#include <cstdio>

namespace kivplus {

namespace {

// Periodic and frame-delay values are rejected only above this, so 60000 itself passes.
constexpr int kTimeLimit = 60000;
// With this many keys or more no new key may be started; only frames can be added to existing
// scenario keys.
constexpr int kFullKeyMap = 90;
// In Configuration mode a position stays selectable while it has at most this many frames, so the
// added frame can bring it to ten.
constexpr int kDeviceIgnitionFrames = 9;
// Adding a periodic frame is refused once a position already has more than three, i.e. four or
// more.
constexpr int kDevicePeriodicFrames = 3;

// byteIndex matters only for FocusField::DataByte, where it names the byte box that gets the
// focus.
InputCheck fail(std::string_view message, FocusField field, int byteIndex = 0)
{
    return {std::string(message), field, byteIndex};
}

// Only the block's own fields are copied; callers set periodicInterval and canFrameDelay
// themselves because each dialog treats them differently. An empty enabled Hex byte turns into
// "00" through joinDataBytes.
tKeyFrame frameFromBlock(const FrameBlockValues& values)
{
    tKeyFrame frame;
    frame.messageName = values.messageName;
    frame.messageId = "0x" + values.messageId;
    frame.messageFormat = values.format;
    frame.messageLength = values.length;
    frame.messageData = joinDataBytes(values.bytes, values.length, values.bin);
    frame.canCh = values.channel;
    return frame;
}

// Every enabled data byte must hold something.
InputCheck checkDataBytes(const FrameBlockValues& values)
{
    // Bytes past the length are disabled and may stay empty; the first empty enabled byte is
    // reported with its index.
    for (int i = 0; i < 8; ++i) {
        if (dataByteEnabled(i, values.length) && values.bytes[static_cast<std::size_t>(i)].empty())
            return fail(edittext::kSignalDataBlank, FocusField::DataByte, i);
    }
    return {};
}

InputCheck checkPeriodicRange(const std::string& text)
{
    if (parseDecimal(text) > kTimeLimit)
        return fail(edittext::kPeriodicTooLarge, FocusField::PeriodicInterval);
    return {};
}

InputCheck checkFrameDelayRange(const std::string& text)
{
    if (parseDecimal(text) > kTimeLimit)
        return fail(edittext::kFrameDelayTooLarge, FocusField::FrameDelay);
    return {};
}

// Orders key numbers by their decimal value, so "5" sorts before "10".
bool numericLess(const std::string& a, const std::string& b) { return parseDecimal(a) < parseDecimal(b); }

} // namespace

std::string stripHexPrefix(const std::string& id)
{
    // Only a leading "0x" or "0X" is removed: "0x1A" gives "1A", and a text shorter than two
    // characters is returned unchanged.
    if (id.size() >= 2 && id[0] == '0' && (id[1] == 'x' || id[1] == 'X'))
        return id.substr(2);
    return id;
}

FrameBlockValues frameBlockFrom(const std::string& messageName, const std::string& messageId,
                                const std::string& format, const std::string& length, const std::string& data,
                                const std::string& channel)
{
    FrameBlockValues values;
    values.messageName = messageName;
    values.messageId = stripHexPrefix(messageId);
    // An empty format is shown as Standard.
    values.format = format.empty() ? "Standard" : format;
    values.length = length;
    // May rewrite values.length: an empty data text sets it to "8".
    values.bytes = splitDataText(data, values.length);
    values.channel = channel;
    // A GM identifier is split for its three boxes and rebuilt from them, so the Message ID shown
    // loses bits 8-12 and leading zeros: "0C0341F1" becomes "C0340F1".
    if (values.format == "GMExtended") {
        values.gm = splitGmId(values.messageId);
        values.messageId = composeGmId(values.gm);
    }
    return values;
}

InputCheck checkMessageId(const FrameBlockValues& frame)
{
    if (frame.messageId.empty())
        return fail(edittext::kMessageIdBlank, FocusField::MessageId);
    // For GM identifiers only the parameter ID box is range-checked, against 0x2000, and a failure
    // focuses that box.
    if (frame.format == "GMExtended") {
        if (parseHex(frame.gm.parameterId) >= 0x2000)
            return fail(edittext::kGmIdTooLarge, FocusField::ParameterId);
    } else if (frame.format == "Extended") {
        if (parseHex(frame.messageId) >= 0x20000000u)
            return fail(edittext::kExtendedIdTooLarge, FocusField::MessageId);
    } else if (parseHex(frame.messageId) >= 0x800u) {
        return fail(edittext::kStandardIdTooLarge, FocusField::MessageId);
    }
    return {};
}

InputCheck checkPeriodicInterval(const std::string& text, bool required)
{
    // When not required, an empty text goes straight to the range check.
    if (required && text.empty())
        return fail(edittext::kPeriodicBlank, FocusField::PeriodicInterval);
    return checkPeriodicRange(text);
}

InputCheck checkFrameDelay(const std::string& text)
{
    if (text.empty())
        return fail(edittext::kFrameDelayBlank, FocusField::FrameDelay);
    return checkFrameDelayRange(text);
}

InputCheck checkLifeCycle(bool checked, const std::string& runTime, const std::string& sleepTime)
{
    // An unchecked life cycle passes whatever the run and sleep times hold; run time is tested
    // before sleep time.
    if (!checked)
        return {};
    if (parseDecimal(runTime) == 0)
        return fail(edittext::kRunTimeZero, FocusField::RunTime);
    if (parseDecimal(sleepTime) == 0)
        return fail(edittext::kSleepTimeZero, FocusField::SleepTime);
    return {};
}

// ---- "Input Key Map" -------------------------------------------------------

InputBasicKeyOpening openInputBasicKey(const CKeyMap& keyMap, DeviceMode mode, const FrameBlockValues& given)
{
    InputBasicKeyOpening opening;
    bool duplicate = false;
    // A duplicate is looked for only when the given block names an ID, a format and a length, and
    // its joined data is not empty.
    if (!given.messageId.empty() && !given.format.empty() && !given.length.empty()) {
        tKeyFrame frame = frameFromBlock(given);
        duplicate = !frame.messageData.empty() && keyMap.findDuplicateSingleFrame(frame, {}, keyMap.count());
    }
    const bool freeNumber = !keyMap.listFreeKeyNumbers(mode).empty();
    const bool scenarioKeys = !keyMap.listScenarioKeys(mode).empty();
    // With neither a free key number nor a scenario key to add to, the dialog has nothing to offer
    // and reports itself full.
    if (!freeNumber && !scenarioKeys) {
        opening.full = true;
        return opening;
    }
    if (keyMap.count() < kFullKeyMap) {
        // A frame that already matches a single key is preselected as a new scenario key, since
        // checkInputBasicKey refuses it as a single key.
        opening.choice = duplicate ? BasicKeyChoice::NewScenario : BasicKeyChoice::NewSingle;
    } else {
        // At 90 keys or more the first two choices are switched off and AddFrame is preselected.
        opening.choiceEnabled[0] = false;
        opening.choiceEnabled[1] = false;
        opening.choice = BasicKeyChoice::AddFrame;
    }
    // Adding a frame needs an existing scenario key, and adding a stop period needs a periodic
    // scenario key.
    opening.choiceEnabled[2] = scenarioKeys;
    opening.choiceEnabled[3] = !keyMap.listPeriodicScenarioKeys(mode).empty();
    return opening;
}

BasicChoiceLayout layoutForChoice(const CKeyMap& keyMap, DeviceMode mode, BasicKeyChoice choice)
{
    BasicChoiceLayout layout;
    const bool interfaceMode = mode == DeviceMode::Interface;
    switch (choice) {
    // New keys offer the free numbers, while AddFrame and AddStop offer the existing keys they can
    // extend.
    case BasicKeyChoice::NewSingle:
        layout.keyNumbers = keyMap.listFreeKeyNumbers(mode);
        layout.periodicEnabled = true;
        layout.focus = FocusField::PeriodicInterval;
        break;
    case BasicKeyChoice::NewScenario:
        layout.keyNumbers = keyMap.listFreeKeyNumbers(mode);
        // Scenario frames get a periodic interval only outside Configuration mode.
        layout.periodicEnabled = mode != DeviceMode::Configuration;
        layout.frameDelayEnabled = true;
        layout.focus = FocusField::FrameDelay;
        break;
    case BasicKeyChoice::AddFrame:
        layout.keyNumbers = keyMap.listScenarioKeys(mode);
        layout.periodicEnabled = mode != DeviceMode::Configuration;
        layout.frameDelayEnabled = true;
        layout.focus = FocusField::FrameDelay;
        break;
    case BasicKeyChoice::AddStop:
        layout.keyNumbers = keyMap.listPeriodicScenarioKeys(mode);
        // A stop period is entered as a frame number instead of a message.
        layout.frameNumberEnabled = true;
        break;
    }
    // Run and sleep times exist only in Interface mode and only for new keys.
    layout.lifeCycleEnabled =
        interfaceMode && (choice == BasicKeyChoice::NewSingle || choice == BasicKeyChoice::NewScenario);
    return layout;
}

InputCheck checkInputBasicKey(const InputBasicKeyValues& values, const CKeyMap& keyMap, DeviceMode mode,
                              InputBasicKeyResult& result)
{
    const FrameBlockValues& block = values.frame;
    // Tested before result is reset, so a channel failure leaves result untouched. Later failures
    // leave it partly filled, so it should be used only on success.
    if (block.channel == "0" || block.channel.empty())
        return fail(edittext::kSelectChannel, FocusField::Channel);
    result = {};
    result.choice = values.choice;
    // Only NewSingle makes a single key; NewScenario, AddFrame and AddStop all concern scenario
    // keys.
    result.keyType = values.choice == BasicKeyChoice::NewSingle ? KEY_TYPE_SINGLE : KEY_TYPE_SCENARIO;
    result.keyNumber = values.keyNumber;
    // A stop period skips every other check and becomes a stop frame for the given frame number on
    // the chosen channel.
    if (values.choice == BasicKeyChoice::AddStop) {
        result.stopFrameNumber = values.stopFrameNumber;
        result.frame = makeStopFrame(parseDecimal(values.stopFrameNumber), block.channel);
        return {};
    }
    if (InputCheck check = checkMessageId(block); !check.ok())
        return check;
    const bool single = values.choice == BasicKeyChoice::NewSingle;
    const bool interfaceMode = mode == DeviceMode::Interface;
    // Single keys always need a periodic interval; scenario frames need one only in Interface
    // mode.
    if (single || interfaceMode) {
        if (InputCheck check = checkPeriodicInterval(block.periodicInterval, true); !check.ok())
            return check;
    }
    // Every choice but NewSingle needs a frame delay.
    if (!single) {
        if (InputCheck check = checkFrameDelay(block.frameDelay); !check.ok())
            return check;
    }
    if (InputCheck check = checkLifeCycle(values.lifeCycle, values.runTime, values.sleepTime); !check.ok())
        return check;
    tKeyFrame frame = frameFromBlock(block);
    // Only single keys are compared against existing frames; scenario frames may repeat one.
    if (single && keyMap.findDuplicateSingleFrame(frame, {}, keyMap.count()))
        return fail(edittext::kDuplicateKeyNum, FocusField::PeriodicInterval);
    // The same conditions as the checks above decide which timing fields the frame carries.
    if (single || interfaceMode)
        frame.periodicInterval = block.periodicInterval;
    if (!single)
        frame.canFrameDelay = block.frameDelay;
    result.frame = std::move(frame);
    // Run and sleep times are kept only with a checked life cycle and stay empty otherwise.
    if (values.lifeCycle) {
        result.runTime = values.runTime;
        result.sleepTime = values.sleepTime;
    }
    return {};
}

bool applyInputBasicKey(CKeyMap& keyMap, const InputBasicKeyResult& result, DeviceMode)
{
    // Consumes the result of a passed checkInputBasicKey; the return value is that of addKey or
    // addFrame.
    switch (result.choice) {
    case BasicKeyChoice::NewSingle:
    case BasicKeyChoice::NewScenario: {
        tKeyEntry entry;
        entry.type = result.keyType;
        entry.name = result.keyNumber;
        entry.runTime = result.runTime;
        entry.sleepTime = result.sleepTime;
        // New entries are added expanded, with the checked frame as their only frame.
        entry.runnerStatus.expanded = 1;
        entry.frames.push_back(result.frame);
        // A single key carries no frame delay.
        if (result.keyType == KEY_TYPE_SINGLE)
            entry.frames.front().canFrameDelay.clear();
        return keyMap.addKey(entry);
    }
    case BasicKeyChoice::AddFrame:
    case BasicKeyChoice::AddStop:
        // Here keyNumber names an existing key, the one the frame or stop period is appended to.
        return keyMap.addFrame(result.keyNumber, result.frame);
    }
    return false;
}

// ---- "Input Ignition Key" --------------------------------------------------

InputIgnitionOpening openInputIgnition(const CIgnition& ignition, DeviceMode mode)
{
    InputIgnitionOpening opening;
    const bool configuration = mode == DeviceMode::Configuration;
    // Positions 0 to 3 are named "0" to "3"; outside Configuration mode all four are enabled.
    for (int position = 0; position < 4; ++position) {
        opening.positionEnabled[static_cast<std::size_t>(position)] =
            !configuration || ignition.getFrameCount(std::to_string(position)) <= kDeviceIgnitionFrames;
    }
    // The first enabled position is preselected. With none, e.g. all four at ten frames in
    // Configuration mode, the dialog is full.
    const auto first = std::find(opening.positionEnabled.begin(), opening.positionEnabled.end(), true);
    if (first == opening.positionEnabled.end()) {
        opening.full = true;
        return opening;
    }
    opening.position = static_cast<int>(first - opening.positionEnabled.begin());
    opening.frameDelayEnabled = !configuration;
    return opening;
}

InputCheck checkInputIgnition(int position, const FrameBlockValues& values, const CIgnition& ignition,
                              DeviceMode mode, std::string& name, tKeyFrame& frame)
{
    if (values.channel == "0" || values.channel.empty())
        return fail(edittext::kSelectChannel, FocusField::Channel);
    // name is set before the message checks, so it holds the position text even when a check
    // fails.
    name = std::to_string(position);
    if (InputCheck check = checkMessageId(values); !check.ok())
        return check;
    if (values.periodicInterval.empty())
        return fail(edittext::kPeriodicBlank, FocusField::PeriodicInterval);
    // The periodic limit applies only in Configuration mode and only to a frame whose interval is
    // above 0.
    if (parseDecimal(values.periodicInterval) > 0 && mode == DeviceMode::Configuration
        && ignition.countPeriodicFrames(name) > kDevicePeriodicFrames)
        return fail(edittext::kPeriodicLimit, FocusField::PeriodicInterval);
    if (InputCheck check = checkPeriodicRange(values.periodicInterval); !check.ok())
        return check;
    frame = frameFromBlock(values);
    frame.periodicInterval = values.periodicInterval;
    // In Interface mode the frame delay is stored as "0" whatever the form holds.
    frame.canFrameDelay = mode == DeviceMode::Interface ? "0" : values.frameDelay;
    return {};
}

bool applyInputIgnition(CIgnition& ignition, const std::string& name, const tKeyFrame& frame)
{
    // The first frame of a position creates its scenario entry; later frames are appended to it.
    if (ignition.getFrameCount(name) < 1) {
        tKeyEntry entry;
        entry.type = KEY_TYPE_SCENARIO;
        entry.name = name;
        entry.runnerStatus.expanded = 1;
        entry.frames.push_back(frame);
        return ignition.addKey(entry);
    }
    return ignition.addFrame(name, frame);
}

// ---- "Edit Basic KeyMap" ---------------------------------------------------

EditBasicKeyView openEditBasicKey(const CKeyMap& keyMap, const std::string& name, int depth, int frameIndex,
                                  DeviceMode mode)
{
    EditBasicKeyView view;
    // A missing key gives a default view.
    const tKeyEntry* key = keyMap.findKey(name);
    if (!key)
        return view;
    const bool interfaceMode = mode == DeviceMode::Interface;
    // Depth 1 edits the key itself; any other depth edits the frame whose num equals frameIndex.
    if (depth == 1) {
        view.keyNumbers = keyMap.listFreeKeyNumbers(mode);
        // The key's own number joins the free numbers in numeric order so it can be kept: free
        // "3", "10", "12" with name "5" give "3", "5", "10", "12". upper_bound needs the list
        // already in that order.
        view.keyNumbers.insert(std::upper_bound(view.keyNumbers.begin(), view.keyNumbers.end(), name, numericLess),
                               name);
        view.keyNumber = name;
        view.lifeCycleEnabled = interfaceMode;
        // The life cycle box is shown checked only when both times parse above 0.
        view.lifeCycleChecked = parseDecimal(key->runTime) > 0 && parseDecimal(key->sleepTime) > 0;
        if (view.lifeCycleChecked) {
            view.runTime = key->runTime;
            view.sleepTime = key->sleepTime;
        }
        if (key->type == KEY_TYPE_SCENARIO) {
            view.keyType = "Scenario";
            // A scenario key row shows an empty, disabled frame block; the length becomes "8" from
            // the empty data and is then cleared.
            view.frame = frameBlockFrom({}, {}, {}, {}, {}, {});
            view.frame.length.clear();
            view.frameEnabled = false;
            view.periodicEnabled = false;
            view.frameDelayEnabled = false;
            return view;
        }
        // A single key without frames returns a default view, dropping the number list built
        // above.
        if (key->frames.empty())
            return {};
        const tKeyFrame& frame = key->frames.front();
        view.keyType = "Single";
        view.frame = frameBlockFrom(frame.messageName, frame.messageId, frame.messageFormat, frame.messageLength,
                                    frame.messageData, frame.canCh);
        view.frame.periodicInterval = frame.periodicInterval;
        view.frameDelayEnabled = false;
        return view;
    }
    const auto it = std::find_if(key->frames.begin(), key->frames.end(),
                                 [&](const tKeyFrame& f) { return f.num == frameIndex; });
    if (it == key->frames.end())
        return view;
    // A frame row cannot move to another key, so the number list holds only the owning key.
    view.keyNumbers = {name};
    view.keyNumber = name;
    view.keyNumberEnabled = false;
    view.keyType = "Scenario";
    view.frame = frameBlockFrom(it->messageName, it->messageId, it->messageFormat, it->messageLength,
                                it->messageData, it->canCh);
    view.frame.frameDelay = it->canFrameDelay;
    if (interfaceMode)
        view.frame.periodicInterval = it->periodicInterval;
    view.periodicEnabled = interfaceMode;
    return view;
}

InputCheck checkEditBasicKey(const CKeyMap& keyMap, const std::string& name, int depth, int /*frameIndex*/,
                             DeviceMode, const EditBasicKeyValues& values)
{
    const tKeyEntry* key = keyMap.findKey(name);
    // A missing key passes here; applyEditBasicKey then returns false for it.
    if (!key)
        return {};
    // A scenario key row has no frame to check, only its life cycle.
    const bool scenarioKey = depth == 1 && key->type == KEY_TYPE_SCENARIO;
    if (!scenarioKey) {
        const FrameBlockValues& block = values.frame;
        if (block.channel == "0" || block.channel.empty())
            return fail(edittext::kSelectChannel, FocusField::Channel);
        // Data bytes are tested before the ID, so an empty byte is reported first.
        if (InputCheck check = checkDataBytes(block); !check.ok())
            return check;
        if (InputCheck check = checkMessageId(block); !check.ok())
            return check;
        if (InputCheck check = checkPeriodicRange(block.periodicInterval); !check.ok())
            return check;
        if (InputCheck check = checkFrameDelayRange(block.frameDelay); !check.ok())
            return check;
        if (depth == 1) {
            if (block.periodicInterval.empty())
                return fail(edittext::kPeriodicBlank, FocusField::PeriodicInterval);
            const tKeyFrame frame = frameFromBlock(block);
            // The key's own name is passed so its current frame is not counted as a duplicate. The
            // message shows the frame's name and joined data and is cut to 511 characters.
            if (keyMap.findDuplicateSingleFrame(frame, name, keyMap.count())) {
                char text[512];
                std::snprintf(text, sizeof text, edittext::kDuplicateMessage.c_str(), frame.messageName.c_str(),
                              frame.messageData.c_str());
                return {text, FocusField::DataByte, 0};
            }
        } else if (block.frameDelay.empty()) {
            // Scenario frame rows need a frame delay.
            return fail(edittext::kFrameDelayBlank, FocusField::FrameDelay);
        }
    }
    // Run and sleep times are checked only on the key row.
    return checkLifeCycle(depth == 1 && values.lifeCycle, values.runTime, values.sleepTime);
}

bool applyEditBasicKey(CKeyMap& keyMap, const std::string& name, int depth, int frameIndex, DeviceMode mode,
                       const EditBasicKeyValues& values)
{
    tKeyEntry* key = keyMap.findKey(name);
    if (!key)
        return false;
    const tKeyFrame block = frameFromBlock(values.frame);
    if (depth == 1) {
        // A rename onto the number of another existing key is refused before anything changes.
        if (values.keyNumber != name && keyMap.findKey(values.keyNumber))
            return false;
        key->name = values.keyNumber;
        // An unchecked life cycle clears both times.
        key->runTime = values.lifeCycle ? values.runTime : std::string();
        key->sleepTime = values.lifeCycle ? values.sleepTime : std::string();
        // Only a single key's first frame is rewritten from the block; a scenario key row changes
        // just its number and times.
        if (key->type != KEY_TYPE_SCENARIO && !key->frames.empty()) {
            tKeyFrame& frame = key->frames.front();
            frame.messageName = block.messageName;
            // block.messageId carries the "0x" prefix added by frameFromBlock.
            frame.messageId = block.messageId;
            frame.canCh = block.canCh;
            frame.messageFormat = block.messageFormat;
            frame.messageLength = block.messageLength;
            frame.messageData = block.messageData;
            frame.periodicInterval = values.frame.periodicInterval;
        }
    } else {
        tKeyFrame* frame = keyMap.findFrame(name, frameIndex);
        if (!frame)
            return false;
        frame->messageName = block.messageName;
        frame->messageId = block.messageId;
        frame->canCh = block.canCh;
        frame->messageFormat = block.messageFormat;
        frame->messageLength = block.messageLength;
        frame->messageData = block.messageData;
        // The frame delay is always written; the periodic interval only in Interface mode.
        frame->canFrameDelay = values.frame.frameDelay;
        if (mode == DeviceMode::Interface)
            frame->periodicInterval = values.frame.periodicInterval;
    }
    // The map is marked modified only when an edit is actually written.
    keyMap.setModified(true);
    return true;
}

// ---- "Edit Ignition Key" ---------------------------------------------------

EditIgnitionView openEditIgnition(CIgnition& ignition, const std::string& name, int frameIndex, DeviceMode mode)
{
    EditIgnitionView view;
    const tKeyFrame* frame = ignition.findFrame(name, frameIndex);
    if (!frame)
        return view;
    view.found = true;
    view.frame = frameBlockFrom(frame->messageName, frame->messageId, frame->messageFormat, frame->messageLength,
                                frame->messageData, frame->canCh);
    view.frame.periodicInterval = frame->periodicInterval;
    view.frame.frameDelay = frame->canFrameDelay;
    // Records whether the frame was periodic when opened, so checkEditIgnition can exempt it from
    // the periodic limit.
    view.wasPeriodic = parseDecimal(frame->periodicInterval) > 0;
    view.frameDelayEnabled = mode != DeviceMode::Configuration;
    return view;
}

InputCheck checkEditIgnition(const CIgnition& ignition, const std::string& name, DeviceMode mode, bool wasPeriodic,
                             const FrameBlockValues& values)
{
    if (values.channel == "0" || values.channel.empty())
        return fail(edittext::kSelectChannel, FocusField::Channel);
    if (InputCheck check = checkDataBytes(values); !check.ok())
        return check;
    if (InputCheck check = checkMessageId(values); !check.ok())
        return check;
    if (values.periodicInterval.empty())
        return fail(edittext::kPeriodicBlank, FocusField::PeriodicInterval);
    // The limit counts only when a non-periodic frame becomes periodic in Configuration mode; an
    // already periodic frame may change its interval freely.
    if (!wasPeriodic && mode == DeviceMode::Configuration && parseDecimal(values.periodicInterval) > 0
        && ignition.countPeriodicFrames(name) > kDevicePeriodicFrames)
        return fail(edittext::kPeriodicLimit, FocusField::PeriodicInterval);
    return checkPeriodicRange(values.periodicInterval);
}

bool applyEditIgnition(CIgnition& ignition, const std::string& name, int frameIndex, const FrameBlockValues& values)
{
    tKeyFrame* frame = ignition.findFrame(name, frameIndex);
    if (!frame)
        return false;
    const tKeyFrame block = frameFromBlock(values);
    frame->messageName = block.messageName;
    frame->messageId = block.messageId;
    frame->canCh = block.canCh;
    frame->messageFormat = block.messageFormat;
    frame->messageLength = block.messageLength;
    frame->messageData = block.messageData;
    // The frame delay is always stored as "0", and values.frameDelay is not read.
    frame->periodicInterval = values.periodicInterval;
    frame->canFrameDelay = "0";
    ignition.setModified(true);
    return true;
}

} // namespace kivplus
