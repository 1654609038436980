#pragma once

#include "database/DatabaseChannels.h"
#include "database/MessageBrowser.h"
#include "keymap/CProgressive.h"
#include "keymap/DeviceMode.h"
#include "keymap/KeyInputRules.h"

#include <string>
#include <vector>

namespace kivplus {

// What "Input Progressive Key" is opened with.
struct ProgressiveDialogInput {
    std::string signalName;
    std::string signalType;
    std::string signalMin;  // hexadecimal, as the signal list shows it
    std::string signalMax;
    int signalLength = 0;
    std::string initValue;  // decimal
    std::string channel;
    int periodicInterval = 0;
    // For an edit: the key and its present sweep settings (hexadecimal).
    bool edit = false;
    std::string keyNumber;
    std::string keyPeriodic;
    std::string keyMin;
    std::string keyMax;
    std::string keyStep;
};

// The dialog's fields at opening.
struct ProgressiveDialogView {
    bool full = false; // "Progressive Key가 가득 찼습니다.": the dialog closes
    std::string signalMin; // decimal
    std::string signalMax;
    std::string progressiveMin;
    std::string progressiveMax;
    std::string step;
    std::string periodic;
    std::vector<std::string> keyNumbers;
};

ProgressiveDialogView openInputProgressive(const ProgressiveDialogInput& input, const CProgressive& progressive,
                                           DeviceMode mode);

struct ProgressiveValues {
    std::string keyNumber;
    std::string progressiveMin;
    std::string progressiveMax;
    std::string periodic;
    std::string step;
};

struct ProgressiveResult {
    std::string keyNumber;
    std::string periodic;
    std::string progressiveMin; // "%X", masked to the signal length when negative
    std::string progressiveMax;
    std::string step;
};

InputCheck checkInputProgressive(const ProgressiveDialogInput& input, const ProgressiveDialogView& view,
                                 const ProgressiveValues& values, ProgressiveResult& result);

// Opening "Input Progressive Key" for a new key: the selected message's
// prefill and the selected signal row; the initial value is the signal's raw
// value in the prefilled data.
ProgressiveDialogInput progressiveInputForNewKey(const MessagePrefill& prefill, const SignalRow& row,
                                                 const std::string& channel);
// The new key: the prefilled message with its identifier in "0x" form, the
// signal fields of the row and the sweep settings of the dialog.
tKeyEntry makeProgressiveEntry(const ProgressiveResult& result, const MessagePrefill& prefill, const SignalRow& row,
                               const std::string& channel);

// The database message and signal of a progressive key: its channel's
// database, the message by identifier and format, the signal by start byte
// and start bit. Both null when any of them is missing.
struct ProgressiveSignal {
    const tDbMessage* message = nullptr;
    const tDbSignal* signal = nullptr;
};

ProgressiveSignal findProgressiveSignal(const DatabaseChannels& channels, const tKeyFrame& frame);
// Opening "Input Progressive Key" to edit a key.
ProgressiveDialogInput progressiveInputForEdit(const tKeyEntry& entry, const tDbSignal& signal);
// The key with the dialog's sweep settings (through the list's updateKey).
bool applyProgressiveEdit(CProgressive& progressive, const tKeyEntry& entry, const ProgressiveResult& result);

} // namespace kivplus
