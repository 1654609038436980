#pragma once

#include "keymap/CIgnition.h"
#include "keymap/CKeyMap.h"
#include "keymap/DeviceMode.h"
#include "keymap/FrameInput.h"

#include <array>
#include <string>
#include <vector>

namespace kivplus {

// The field a failed check puts the focus on.
enum class FocusField {
    None,
    Channel,
    MessageId,
    ParameterId,
    DataByte,
    PeriodicInterval,
    FrameDelay,
    RunTime,
    SleepTime,
    ProgressiveMin,
    ProgressiveMax,
    Step,
};

// The outcome of a dialog's OK checks: empty message when everything passed.
struct InputCheck {
    std::string message;
    FocusField field = FocusField::None;
    int byteIndex = 0; // for FocusField::DataByte

    bool ok() const { return message.empty(); }
};

// What the frame block of the four frame dialogs holds.
struct FrameBlockValues {
    std::string messageName;
    std::string messageId; // hexadecimal without "0x"
    std::string format;    // "Standard", "Extended" or "GMExtended"
    GmIdParts gm;
    std::string length;
    DataBytes bytes;
    bool bin = false;
    std::string channel; // "0" to "3"
    std::string periodicInterval;
    std::string frameDelay;
};

// The frame block at opening from the texts of a frame or a database message:
// the data split into bytes (Hex), "Standard" for an empty format, GM parts
// split for "GMExtended".
FrameBlockValues frameBlockFrom(const std::string& messageName, const std::string& messageId,
                                const std::string& format, const std::string& length, const std::string& data,
                                const std::string& channel);
// The identifier without its "0x".
std::string stripHexPrefix(const std::string& id);

// Message ID blank, then the range of its format.
InputCheck checkMessageId(const FrameBlockValues& frame);
// Blank when required, then above 60000.
InputCheck checkPeriodicInterval(const std::string& text, bool required);
InputCheck checkFrameDelay(const std::string& text);
InputCheck checkLifeCycle(bool checked, const std::string& runTime, const std::string& sleepTime);

// ---- "Input Key Map" -------------------------------------------------------

enum class BasicKeyChoice { NewSingle = 0, NewScenario = 1, AddFrame = 2, AddStop = 3 };

struct InputBasicKeyOpening {
    bool full = false; // "KeyMap List가 꽉 찼습니다": the dialog closes
    std::array<bool, 4> choiceEnabled{true, true, true, true};
    BasicKeyChoice choice = BasicKeyChoice::NewSingle;
};

InputBasicKeyOpening openInputBasicKey(const CKeyMap& keyMap, DeviceMode mode, const FrameBlockValues& given);

// What a key type choice lists and enables.
struct BasicChoiceLayout {
    std::vector<std::string> keyNumbers;
    bool periodicEnabled = false;
    bool frameDelayEnabled = false;
    bool frameNumberEnabled = false;
    bool lifeCycleEnabled = false;
    FocusField focus = FocusField::None;
};

BasicChoiceLayout layoutForChoice(const CKeyMap& keyMap, DeviceMode mode, BasicKeyChoice choice);

struct InputBasicKeyValues {
    BasicKeyChoice choice = BasicKeyChoice::NewSingle;
    std::string keyNumber;
    std::string stopFrameNumber;
    FrameBlockValues frame;
    bool lifeCycle = false; // checked and enabled
    std::string runTime;
    std::string sleepTime;
};

struct InputBasicKeyResult {
    BasicKeyChoice choice = BasicKeyChoice::NewSingle;
    int keyType = KEY_TYPE_SINGLE;
    std::string keyNumber;
    std::string stopFrameNumber;
    tKeyFrame frame; // identifier in "0x" form; empty for a stop frame
    std::string runTime;
    std::string sleepTime;
};

InputCheck checkInputBasicKey(const InputBasicKeyValues& values, const CKeyMap& keyMap, DeviceMode mode,
                              InputBasicKeyResult& result);
// Adds the key, frame or stop frame to the key map list.
bool applyInputBasicKey(CKeyMap& keyMap, const InputBasicKeyResult& result, DeviceMode mode);

// ---- "Input Ignition Key" --------------------------------------------------

inline constexpr std::array<const char*, 4> kIgnitionLabels = {"Off", "Acc", "Run", "Crank"};

struct InputIgnitionOpening {
    bool full = false; // "Ignition 리스트에 CanFrame의 개수가 꽉 찼습니다.": the dialog closes
    std::array<bool, 4> positionEnabled{true, true, true, true};
    int position = 0;
    bool frameDelayEnabled = true;
};

InputIgnitionOpening openInputIgnition(const CIgnition& ignition, DeviceMode mode);
// On success name is the ignition name ("0" to "3") and frame the new frame.
InputCheck checkInputIgnition(int position, const FrameBlockValues& values, const CIgnition& ignition,
                              DeviceMode mode, std::string& name, tKeyFrame& frame);
// A new entry for an empty position, otherwise one more frame.
bool applyInputIgnition(CIgnition& ignition, const std::string& name, const tKeyFrame& frame);

// ---- "Edit Basic KeyMap" ---------------------------------------------------

struct EditBasicKeyView {
    std::vector<std::string> keyNumbers;
    std::string keyNumber;
    bool keyNumberEnabled = true;
    std::string keyType; // "Single" or "Scenario"
    FrameBlockValues frame;
    bool frameEnabled = true; // message list, search, fields, bytes, Hex/Bin, format, channels
    bool periodicEnabled = true;
    bool frameDelayEnabled = true;
    bool lifeCycleEnabled = false;
    bool lifeCycleChecked = false;
    std::string runTime;
    std::string sleepTime;
};

// Empty keyType when the key or frame is not there.
EditBasicKeyView openEditBasicKey(const CKeyMap& keyMap, const std::string& name, int depth, int frameIndex,
                                  DeviceMode mode);

struct EditBasicKeyValues {
    std::string keyNumber;
    FrameBlockValues frame;
    bool lifeCycle = false;
    std::string runTime;
    std::string sleepTime;
};

InputCheck checkEditBasicKey(const CKeyMap& keyMap, const std::string& name, int depth, int frameIndex,
                             DeviceMode mode, const EditBasicKeyValues& values);
// Writes the checked values into the key or frame and marks the list changed.
bool applyEditBasicKey(CKeyMap& keyMap, const std::string& name, int depth, int frameIndex, DeviceMode mode,
                       const EditBasicKeyValues& values);

// ---- "Edit Ignition Key" ---------------------------------------------------

struct EditIgnitionView {
    bool found = false;
    FrameBlockValues frame;
    bool wasPeriodic = false;
    bool frameDelayEnabled = true;
};

EditIgnitionView openEditIgnition(CIgnition& ignition, const std::string& name, int frameIndex, DeviceMode mode);
InputCheck checkEditIgnition(const CIgnition& ignition, const std::string& name, DeviceMode mode, bool wasPeriodic,
                             const FrameBlockValues& values);
bool applyEditIgnition(CIgnition& ignition, const std::string& name, int frameIndex, const FrameBlockValues& values);

} // namespace kivplus
