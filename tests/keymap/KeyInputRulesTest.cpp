/*
 * Checks the key-editing rules without any dialog. open* functions work out what a dialog shows or
 * enables from a list and the device mode. check* functions validate the typed FrameBlockValues,
 * returning a message and a focus field, and on success fill a result. apply* functions write that
 * result into the list. Each test runs this open, check, apply sequence against small lists built
 * with the keymaptest fixtures, in Interface or Configuration Mode.
 */
#include "KeyListFixtures.h"
#include "keymap/KeyEditTexts.h"
#include "keymap/KeyInputRules.h"
#include "keymap/ProgressiveInput.h"

#include <gtest/gtest.h>

using namespace kivplus;
using keymaptest::key;

namespace {

// Frame values named ENGINE_1 with three data bytes on channel 1. The periodic interval of 100 and
// delay of 50 mean both time fields pass unless a test changes them.
FrameBlockValues block(const std::string& id, const std::string& format = "Standard",
                       const std::string& data = "01 A0 FF", const std::string& channel = "1")
{
    FrameBlockValues values = frameBlockFrom("ENGINE_1", id, format, "3", data, channel);
    values.periodicInterval = "100";
    values.frameDelay = "50";
    return values;
}

// A key map list with the keys 10 .. 10 + count - 1; key 10 is a Scenario key
// with a periodic frame when scenario is set.
void fill(CKeyMap& list, int count, bool scenario)
{
    // Keys are named 10, 11, and so on, each with its index as data, so their frames differ.
    // fill(list, 90, ...) makes keys 10 to 99.
    for (int i = 0; i < count; ++i) {
        tKeyEntry entry = key(std::to_string(10 + i), KEY_TYPE_SINGLE, 1);
        entry.frames[0].messageData = std::to_string(i);
        if (scenario && i == 0) {
            entry.type = KEY_TYPE_SCENARIO;
            entry.frames[0].periodicInterval = "100";
        }
        list.appendEntry(entry);
    }
}

TEST(KeyInputRules, IdentifierLimitsAreInclusive)
{
    struct Case {
        const char* id;
        const char* format;
        const char* parameterId; // GM only
        const char* message;     // nullptr when accepted
    };
    const Case cases[] = {
        {"7FF", "Standard", "", nullptr},
        {"800", "Standard", "", edittext::kStandardIdTooLarge.c_str()},
        {"1FFFFFFF", "Extended", "", nullptr},
        {"20000000", "Extended", "", edittext::kExtendedIdTooLarge.c_str()},
        {"100C8041", "GMExtended", "1FFF", nullptr},
        {"100C8041", "GMExtended", "2000", edittext::kGmIdTooLarge.c_str()},
        {"", "Standard", "", edittext::kMessageIdBlank.c_str()},
    };
    for (const Case& c : cases) {
        FrameBlockValues values = block(c.id, c.format);
        // The GM parameter ID is overridden only when the case gives one.
        if (*c.parameterId)
            values.gm.parameterId = c.parameterId;
        const InputCheck check = checkMessageId(values);
        EXPECT_EQ(check.message, c.message ? c.message : "") << c.id << " " << c.format;
    }
    // A blank identifier puts focus on the message ID field, while an accepted one focuses
    // nothing.
    EXPECT_EQ(checkMessageId(block("")).field, FocusField::MessageId);
    EXPECT_EQ(checkMessageId(block("7FF", "Standard")).field, FocusField::None);
}

TEST(KeyInputRules, TimesAtTheirLimits)
{
    // 60000 is the largest accepted periodic interval and delay. A blank interval is refused only
    // when the second argument requires one.
    EXPECT_TRUE(checkPeriodicInterval("60000", true).ok());
    EXPECT_EQ(checkPeriodicInterval("60001", true).message, edittext::kPeriodicTooLarge);
    EXPECT_EQ(checkPeriodicInterval("", true).message, edittext::kPeriodicBlank);
    EXPECT_TRUE(checkPeriodicInterval("", false).ok());
    EXPECT_TRUE(checkFrameDelay("60000").ok());
    EXPECT_EQ(checkFrameDelay("60001").message, edittext::kFrameDelayTooLarge);
    EXPECT_EQ(checkFrameDelay("").message, edittext::kFrameDelayBlank);
    // Life-cycle times are checked only when the first argument is true. A blank sleep time is
    // refused just like a zero.
    EXPECT_EQ(checkLifeCycle(true, "0", "5").message, edittext::kRunTimeZero);
    EXPECT_EQ(checkLifeCycle(true, "5", "").message, edittext::kSleepTimeZero);
    EXPECT_TRUE(checkLifeCycle(false, "", "").ok());
}

TEST(KeyInputRules, InputKeyMapOpeningFollowsTheList)
{
    CKeyMap list;
    // With an empty list there is no Scenario key, so the two choices that add to one (indices 2
    // and 3) are disabled.
    InputBasicKeyOpening opening = openInputBasicKey(list, DeviceMode::Interface, block("100"));
    EXPECT_EQ(opening.choice, BasicKeyChoice::NewSingle);
    EXPECT_FALSE(opening.choiceEnabled[2]);
    EXPECT_FALSE(opening.choiceEnabled[3]);

    fill(list, 90, true);
    // Ninety keys leave no room for a new key, so choices 0 and 1 are off. The Scenario key 10 can
    // still take a frame, so the list is not full and AddFrame is chosen.
    opening = openInputBasicKey(list, DeviceMode::Interface, block("100"));
    EXPECT_FALSE(opening.full);
    EXPECT_EQ(opening.choice, BasicKeyChoice::AddFrame);
    EXPECT_FALSE(opening.choiceEnabled[0]);
    EXPECT_FALSE(opening.choiceEnabled[1]);
    EXPECT_TRUE(opening.choiceEnabled[3]);

    CKeyMap singles;
    fill(singles, 90, false);
    // Ninety Single keys offer nothing to add to, so this list is full.
    EXPECT_TRUE(openInputBasicKey(singles, DeviceMode::Interface, block("100")).full);

    // A message that a Single key already sends suggests a Scenario key.
    CKeyMap one;
    tKeyEntry entry = key("10", KEY_TYPE_SINGLE, 1);
    entry.frames[0] = keymaptest::frame("0x100", "01 A0 FF");
    one.appendEntry(entry);
    EXPECT_EQ(openInputBasicKey(one, DeviceMode::Interface, block("100")).choice, BasicKeyChoice::NewScenario);
}

TEST(KeyInputRules, InputKeyMapChecksAndResults)
{
    CKeyMap list;
    tKeyEntry single = key("10", KEY_TYPE_SINGLE, 1);
    single.frames[0] = keymaptest::frame("0x100", "01 A0 FF");
    list.appendEntry(single);

    InputBasicKeyValues values;
    values.choice = BasicKeyChoice::NewSingle;
    values.keyNumber = "11";
    values.frame = block("100");
    InputBasicKeyResult result;

    values.frame.channel = "0";
    EXPECT_EQ(checkInputBasicKey(values, list, DeviceMode::Interface, result).message, edittext::kSelectChannel);
    values.frame.channel = "1";
    // Key 10 already sends 0x100 with the same data, so the new key is a duplicate. Focus goes to
    // the periodic interval.
    const InputCheck duplicate = checkInputBasicKey(values, list, DeviceMode::Interface, result);
    EXPECT_EQ(duplicate.message, edittext::kDuplicateKeyNum);
    EXPECT_EQ(duplicate.field, FocusField::PeriodicInterval);

    values.frame = block("101");
    values.lifeCycle = true;
    values.runTime = "0";
    EXPECT_EQ(checkInputBasicKey(values, list, DeviceMode::Interface, result).message, edittext::kRunTimeZero);
    values.runTime = "3";
    values.sleepTime = "2";
    ASSERT_TRUE(checkInputBasicKey(values, list, DeviceMode::Interface, result).ok());
    // The result adds "0x" to the typed identifier and keeps the data text as typed.
    EXPECT_EQ(result.frame.messageId, "0x101");
    EXPECT_EQ(result.frame.messageData, "01 A0 FF");
    EXPECT_EQ(result.runTime, "3");
    ASSERT_TRUE(applyInputBasicKey(list, result, DeviceMode::Interface));
    EXPECT_EQ(list.findKey("11")->frames[0].periodicInterval, "100");
    // The new key keeps the interval it was given and is stored expanded.
    EXPECT_EQ(list.findKey("11")->runnerStatus.expanded.load(), 1);

    // In Configuration Mode a Scenario key's frame has no periodic interval,
    // and an empty interval is no reason to refuse it.
    values = {};
    values.choice = BasicKeyChoice::NewScenario;
    values.keyNumber = "20";
    values.frame = block("200");
    values.frame.periodicInterval.clear();
    ASSERT_TRUE(checkInputBasicKey(values, list, DeviceMode::Configuration, result).ok());
    ASSERT_TRUE(applyInputBasicKey(list, result, DeviceMode::Configuration));
    EXPECT_EQ(list.findKey("20")->frames[0].periodicInterval, "");
    EXPECT_EQ(list.findKey("20")->frames[0].canFrameDelay, "50");

    // In Configuration Mode the delay is still required even though the interval is not.
    values.frame.frameDelay.clear();
    EXPECT_EQ(checkInputBasicKey(values, list, DeviceMode::Configuration, result).message, edittext::kFrameDelayBlank);
    // values.keyNumber is still "20", so AddFrame goes to the Scenario key just made. An interval
    // just over the limit is refused before 500 is accepted.
    values.choice = BasicKeyChoice::AddFrame;
    values.frame = block("201");
    values.frame.periodicInterval = "60001";
    EXPECT_EQ(checkInputBasicKey(values, list, DeviceMode::Interface, result).message, edittext::kPeriodicTooLarge);
    values.frame.periodicInterval = "500";
    ASSERT_TRUE(checkInputBasicKey(values, list, DeviceMode::Interface, result).ok());
    ASSERT_TRUE(applyInputBasicKey(list, result, DeviceMode::Interface));
    EXPECT_EQ(list.getFrameCount("20"), 2);

    // A stop frame needs only a channel.
    values.choice = BasicKeyChoice::AddStop;
    // The stop frame number becomes the data of a 0x0 Standard frame. It is appended as frame 2,
    // after the key's two frames.
    values.stopFrameNumber = "1";
    values.frame = FrameBlockValues{};
    values.frame.channel = "2";
    ASSERT_TRUE(checkInputBasicKey(values, list, DeviceMode::Interface, result).ok());
    ASSERT_TRUE(applyInputBasicKey(list, result, DeviceMode::Interface));
    const tKeyFrame* stop = list.findFrame("20", 2);
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(isStopFrame(*stop));
    EXPECT_EQ(stop->messageId, "0x0");
    EXPECT_EQ(stop->messageFormat, "Standard");
    EXPECT_EQ(stop->messageData, "1");
    EXPECT_EQ(stop->canCh, "2");
}

TEST(KeyInputRules, IgnitionPositionsAndPeriodicLimit)
{
    CIgnition ignition;
    for (int position = 0; position < 4; ++position) {
        // Positions 0, 2 and 3 hold ten frames with interval 100, and position 1 holds two.
        tKeyEntry entry = key(std::to_string(position), KEY_TYPE_SCENARIO, position == 1 ? 2 : 10, "100");
        ignition.appendEntry(entry);
    }
    // In Configuration Mode position 0 is disabled and position 1 is offered first. In Interface
    // Mode position 0 is offered.
    InputIgnitionOpening opening = openInputIgnition(ignition, DeviceMode::Configuration);
    EXPECT_FALSE(opening.full);
    EXPECT_EQ(opening.position, 1);
    EXPECT_FALSE(opening.positionEnabled[0]);
    EXPECT_FALSE(opening.frameDelayEnabled);
    EXPECT_EQ(openInputIgnition(ignition, DeviceMode::Interface).position, 0);

    std::string name;
    tKeyFrame frame;
    // "Off" already has ten periodic frames: a further periodic one does not fit the device.
    EXPECT_EQ(checkInputIgnition(0, block("100"), ignition, DeviceMode::Configuration, name, frame).message,
              edittext::kPeriodicLimit);
    FrameBlockValues values = block("100");
    values.periodicInterval = "0";
    // A frame with interval "0" does not count toward the periodic limit, so position 1 accepts
    // it.
    ASSERT_TRUE(checkInputIgnition(1, values, ignition, DeviceMode::Configuration, name, frame).ok());
    ASSERT_TRUE(checkInputIgnition(1, block("100"), ignition, DeviceMode::Interface, name, frame).ok());
    EXPECT_EQ(name, "1");
    // The checked ignition frame gets delay "0", not the 50 the block held, and is applied as
    // position 1's third frame.
    EXPECT_EQ(frame.canFrameDelay, "0");
    ASSERT_TRUE(applyInputIgnition(ignition, name, frame));
    EXPECT_EQ(ignition.findFrame("1", 2)->messageId, "0x100");

    CIgnition empty;
    // Applying to a missing position creates it as a Scenario key.
    ASSERT_TRUE(applyInputIgnition(empty, "3", frame));
    EXPECT_EQ(empty.findKey("3")->type, KEY_TYPE_SCENARIO);

    CIgnition full;
    for (int position = 0; position < 4; ++position)
        full.appendEntry(key(std::to_string(position), KEY_TYPE_SCENARIO, 10));
    EXPECT_TRUE(openInputIgnition(full, DeviceMode::Configuration).full);
}

// For a Scenario key only the number and the life cycle can be edited. The frame fields are
// disabled and not checked.
TEST(KeyInputRules, EditScenarioKeyChangesOnlyNumberAndLifeCycle)
{
    CKeyMap list;
    tKeyEntry scenario = key("20", KEY_TYPE_SCENARIO, 3);
    scenario.runTime = "5";
    scenario.sleepTime = "6";
    list.appendEntry(scenario);

    const EditBasicKeyView view = openEditBasicKey(list, "20", 1, 0, DeviceMode::Interface);
    EXPECT_EQ(view.keyType, "Scenario");
    EXPECT_FALSE(view.frameEnabled);
    EXPECT_TRUE(view.lifeCycleChecked);
    // The number choices start at 10 and include the key's own number, 20.
    EXPECT_EQ(view.keyNumbers.front(), "10");
    EXPECT_NE(std::find(view.keyNumbers.begin(), view.keyNumbers.end(), "20"), view.keyNumbers.end());

    EditBasicKeyValues values;
    values.keyNumber = "21";
    values.frame = view.frame; // channel "" and empty fields: not checked for a Scenario key
    ASSERT_TRUE(checkEditBasicKey(list, "20", 1, 0, DeviceMode::Interface, values).ok());
    ASSERT_TRUE(applyEditBasicKey(list, "20", 1, 0, DeviceMode::Interface, values));
    const tKeyEntry* edited = list.findKey("21");
    ASSERT_NE(edited, nullptr);
    // values leaves the life cycle off, so applying clears the run and sleep times. The frames are
    // kept as they were.
    EXPECT_EQ(edited->runTime, "");
    EXPECT_EQ(edited->sleepTime, "");
    EXPECT_EQ(edited->frames[1].messageId, "0x101");
    EXPECT_TRUE(list.modified());
}

TEST(KeyInputRules, EditSingleKeyAndFrame)
{
    CKeyMap list;
    tKeyEntry a = key("10", KEY_TYPE_SINGLE, 1);
    a.frames[0] = keymaptest::frame("0x100", "01 A0 FF");
    a.frames[0].messageName = "A";
    tKeyEntry b = key("11", KEY_TYPE_SINGLE, 1);
    b.frames[0] = keymaptest::frame("0x200", "01 A0 FF");
    list.appendEntry(a);
    list.appendEntry(b);
    list.appendEntry(key("20", KEY_TYPE_SCENARIO, 2, "100"));

    EditBasicKeyView view = openEditBasicKey(list, "11", 1, 0, DeviceMode::Interface);
    EXPECT_EQ(view.keyType, "Single");
    // The view shows the identifier without its "0x", and a Single key has no frame delay to edit.
    EXPECT_EQ(view.frame.messageId, "200");
    EXPECT_FALSE(view.frameDelayEnabled);
    EditBasicKeyValues values;
    values.keyNumber = "11";
    values.frame = view.frame;
    values.frame.messageId = "100";
    values.frame.messageName = "B";
    const InputCheck duplicate = checkEditBasicKey(list, "11", 1, 0, DeviceMode::Interface, values);
    // Changing key 11 to key 10's message and data gives a duplicate. The text names the typed
    // message name B and the data, and focus goes to the data bytes.
    EXPECT_EQ(duplicate.message, "중복된 Message가 있습니다. \n Message    : B \n Frame : 01 A0 FF");
    EXPECT_EQ(duplicate.field, FocusField::DataByte);
    // The key itself is no duplicate of itself.
    values.frame.messageId = "200";
    EXPECT_TRUE(checkEditBasicKey(list, "11", 1, 0, DeviceMode::Interface, values).ok());
    values.frame.bytes[1].clear();
    const InputCheck blank = checkEditBasicKey(list, "11", 1, 0, DeviceMode::Interface, values);
    EXPECT_EQ(blank.message, edittext::kSignalDataBlank);
    // A blank data byte is reported with its index, so the dialog can focus that byte.
    EXPECT_EQ(blank.byteIndex, 1);
    values.frame.bytes[1] = "B";
    values.frame.channel = "3";
    ASSERT_TRUE(applyEditBasicKey(list, "11", 1, 0, DeviceMode::Interface, values));
    // The one-digit byte "B" is padded to "0B" when the data is joined.
    EXPECT_EQ(list.findKey("11")->frames[0].messageData, "01 0B FF");
    EXPECT_EQ(list.findKey("11")->frames[0].canCh, "3");

    // A frame in Configuration Mode: the periodic interval is not shown and stays.
    view = openEditBasicKey(list, "20", 2, 1, DeviceMode::Configuration);
    // A Scenario key's frame in Configuration Mode cannot change the key number. The interval is
    // hidden and empty in the view, yet applying keeps the stored 100.
    EXPECT_FALSE(view.keyNumberEnabled);
    EXPECT_EQ(view.frame.periodicInterval, "");
    EXPECT_FALSE(view.periodicEnabled);
    values = {};
    values.keyNumber = "20";
    values.frame = view.frame;
    values.frame.frameDelay = "";
    EXPECT_EQ(checkEditBasicKey(list, "20", 2, 1, DeviceMode::Configuration, values).message,
              edittext::kFrameDelayBlank);
    values.frame.frameDelay = "70";
    ASSERT_TRUE(applyEditBasicKey(list, "20", 2, 1, DeviceMode::Configuration, values));
    EXPECT_EQ(list.findFrame("20", 1)->canFrameDelay, "70");
    EXPECT_EQ(list.findFrame("20", 1)->periodicInterval, "100");
}

TEST(KeyInputRules, EditIgnitionPeriodicLimitOnlyForNewPeriodicFrames)
{
    CIgnition ignition;
    tKeyEntry off = key("0", KEY_TYPE_SCENARIO, 5, "100");
    // Frame 4 has no periodic interval, unlike the four frames before it.
    off.frames[4].periodicInterval = "0";
    ignition.appendEntry(off);

    EditIgnitionView view = openEditIgnition(ignition, "0", 4, DeviceMode::Configuration);
    ASSERT_TRUE(view.found);
    EXPECT_FALSE(view.wasPeriodic);
    FrameBlockValues values = view.frame;
    values.periodicInterval = "100";
    // Turning a non-periodic frame periodic is checked against the limit in Configuration Mode
    // only.
    EXPECT_EQ(checkEditIgnition(ignition, "0", DeviceMode::Configuration, view.wasPeriodic, values).message,
              edittext::kPeriodicLimit);
    EXPECT_TRUE(checkEditIgnition(ignition, "0", DeviceMode::Interface, view.wasPeriodic, values).ok());

    // Frame 0 was already periodic, so changing its interval does not count against the limit, and
    // its delay is stored as "0".
    view = openEditIgnition(ignition, "0", 0, DeviceMode::Configuration);
    values = view.frame;
    values.periodicInterval = "200";
    ASSERT_TRUE(checkEditIgnition(ignition, "0", DeviceMode::Configuration, view.wasPeriodic, values).ok());
    ASSERT_TRUE(applyEditIgnition(ignition, "0", 0, values));
    EXPECT_EQ(ignition.findFrame("0", 0)->periodicInterval, "200");
    EXPECT_EQ(ignition.findFrame("0", 0)->canFrameDelay, "0");
}

TEST(ProgressiveInput, SweepLimitsAndChecks)
{
    CProgressive progressive;
    ProgressiveDialogInput input;
    input.signalType = "SNM";
    input.signalMin = "80";
    input.signalMax = "7F";
    input.signalLength = 8;
    input.initValue = "0";
    input.periodicInterval = 100;
    // The 8-bit SNM limits 80 and 7F are shown as -128 and 127. The progressive minimum starts at
    // the signal minimum and the step at 1. Keys 0 to 2 are free.
    const ProgressiveDialogView view = openInputProgressive(input, progressive, DeviceMode::Configuration);
    EXPECT_EQ(view.signalMin, "-128");
    EXPECT_EQ(view.signalMax, "127");
    EXPECT_EQ(view.progressiveMin, "-128");
    EXPECT_EQ(view.step, "1");
    EXPECT_EQ(view.keyNumbers, (std::vector<std::string>{"0", "1", "2"}));

    struct Case {
        const char* min;
        const char* max;
        const char* periodic;
        const char* step;
        const char* message;
    };
    // The minimum may not exceed the initial value 0 or fall below -128. The maximum may not fall
    // below 0 or exceed 127. The interval must be 1 to 60000, and the step must not be 0.
    const Case refused[] = {
        {"1", "10", "100", "1", edittext::kInvalidMin.c_str()},    // above the initial value
        {"-129", "10", "100", "1", edittext::kInvalidMin.c_str()}, // below the signal minimum
        {"-10", "-1", "100", "1", edittext::kInvalidMax.c_str()},  // below the initial value
        {"-10", "128", "100", "1", edittext::kInvalidMax.c_str()},
        {"-10", "10", "0", "1", edittext::kPeriodicZero.c_str()},
        {"-10", "10", "60001", "1", edittext::kPeriodicTooLarge.c_str()},
        {"-10", "10", "100", "0", edittext::kStepZero.c_str()},
    };
    ProgressiveResult result;
    for (const Case& c : refused)
        EXPECT_EQ(checkInputProgressive(input, view, {"1", c.min, c.max, c.periodic, c.step}, result).message,
                  c.message)
            << c.min << " " << c.max;

    ASSERT_TRUE(checkInputProgressive(input, view, {"1", "-10", "10", "60000", "16"}, result).ok());
    // Results go back to hex: -10 becomes F6 in 8-bit two's complement, 10 becomes A, and step 16
    // becomes 10. The interval stays decimal.
    EXPECT_EQ(result.progressiveMin, "F6");
    EXPECT_EQ(result.progressiveMax, "A");
    EXPECT_EQ(result.step, "10");
    EXPECT_EQ(result.periodic, "60000");
}

TEST(ProgressiveInput, EditShowsTheKeysOwnSettings)
{
    CProgressive progressive;
    for (const char* name : {"0", "1", "2"}) {
        tKeyEntry entry = key(name, KEY_TYPE_PROGRESSIVE, 1);
        progressive.appendEntry(entry);
    }
    ProgressiveDialogInput input;
    input.signalType = "SNM";
    input.signalMin = "80";
    input.signalMax = "7F";
    input.signalLength = 8;
    input.edit = true;
    input.keyNumber = "1";
    input.keyPeriodic = "250";
    input.keyMin = "F6";
    input.keyMax = "14";
    input.keyStep = "2";
    const ProgressiveDialogView view = openInputProgressive(input, progressive, DeviceMode::Configuration);
    EXPECT_FALSE(view.full);
    // Editing offers only the key's own number. Its stored hex values are shown decoded: F6 as -10
    // and 14 as 20.
    EXPECT_EQ(view.keyNumbers, (std::vector<std::string>{"1"}));
    EXPECT_EQ(view.progressiveMin, "-10");
    EXPECT_EQ(view.progressiveMax, "20");
    EXPECT_EQ(view.step, "2");
    EXPECT_EQ(view.periodic, "250");

    input.edit = false;
    // For a new key, all three numbers are already used, so the dialog is full.
    EXPECT_TRUE(openInputProgressive(input, progressive, DeviceMode::Configuration).full);
}

} // namespace
