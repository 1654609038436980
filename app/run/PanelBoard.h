#pragma once

#include <array>
#include <string>

namespace kivplus {

struct KeyDragPayload;
struct RunWindowContext;

// The panel's fixed board: 26 key buttons bound through the panel layout to
// keys of the key map list (Normal controls) or of the progressive list
// (Progressive controls), and eight sweep buttons steering the four
// progressive controls.
inline constexpr int PANEL_NORMAL = 0;
inline constexpr int PANEL_PROGRESSIVE = 2;

struct PanelKeyButton {
    const char* text;
    int controlType;
    int controlNumber;
};

struct PanelSweepButton {
    const char* text;
    int controlNumber;
    int direction; // 1 up, 2 down
};

inline constexpr int kPanelKeyButtons = 26;
inline constexpr int kPanelSweepButtons = 8;
inline constexpr int kPanelValueFields = 4;

extern const std::array<PanelKeyButton, kPanelKeyButtons> kPanelKeys;
extern const std::array<PanelSweepButton, kPanelSweepButtons> kPanelSweeps;

class PanelBoard {
public:
    explicit PanelBoard(RunWindowContext& context) : context_(context) {}

    // The bound key's number, -1 when the control is unbound.
    int boundKey(int controlType, int controlNumber) const;

    // A key button: stops its key when it runs, else loads it from its list
    // and starts it (not a Scenario key while the group runs).
    void clickKey(int controlType, int controlNumber);
    // A sweep button: the running progressive key sweeps in the button's
    // direction, or holds when it already did.
    void clickSweep(int controlNumber, int direction);

    // What the board shows.
    bool isKeyRunning(int controlType, int controlNumber) const;
    bool isSweepActive(int controlNumber, int direction) const;
    std::string keyFieldText(int controlType, int controlNumber) const;
    std::string valueFieldText(int controlNumber) const;

    // A key dragged from the editor onto key button `button` (0-25): a key of
    // the key map list onto a Normal button, or a progressive key onto a
    // Progressive button, that exists in its list, becomes the button's key.
    // False, and nothing changes, for anything else.
    bool dropKey(int button, const KeyDragPayload& payload);

private:
    RunWindowContext& context_;
};

} // namespace kivplus
