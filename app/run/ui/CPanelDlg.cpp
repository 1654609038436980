/*
 * Builds the panel board: a two-column grid of group boxes taken from kSections. Each box holds
 * key buttons, each with a read-only key field, and a progressive section also gets sweep buttons
 * and a value field. Clicks and key drops go to board_ (a PanelBoard) and trigger a local redraw.
 * The run messages arrive through queued connections: refreshRequested redraws buttons by
 * parameter, statusRequested redraws the value fields, and treeRebuildRequested redraws the Normal
 * buttons. A button's active state is a dynamic property that the style sheet matches to draw red
 * text.
 */
#include "run/ui/CPanelDlg.h"

#include "keymap/KeyDragPayload.h"
#include "platform/ui/TextFit.h"
#include "run/RunWindowContext.h"
#include "run/RunWindowMessages.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace kivplus {

namespace {

constexpr const char* kActiveColour = "rgb(255, 0, 0)";
constexpr const char* kIdleColour = "rgb(230, 230, 230)";
// This is the property name that the style sheet's QPushButton[panelActive="true"] selector reads.
const char* const kActiveProperty = "panelActive";

// A key button that takes the editor's key drag.
class KeyDropButton : public QPushButton {
public:
    KeyDropButton(const QString& text, std::function<void(const QByteArray&)> dropped)
        : QPushButton(text), dropped_(std::move(dropped))
    {
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // A drag whose data lacks this format is never accepted, so Qt never delivers a drop to
        // the button.
        if (event->mimeData()->hasFormat(QString::fromLatin1(KeyDragPayload::kMimeType)))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        // The bytes are passed on without being parsed; keyDropped decides whether they form a
        // payload.
        dropped_(event->mimeData()->data(QString::fromLatin1(KeyDragPayload::kMimeType)));
        event->acceptProposedAction();
    }

private:
    std::function<void(const QByteArray&)> dropped_;
};

// The panel's sections: a title and the key buttons in it (indexes into the
// button table), with the sweep pair and value field of a progressive control.
struct Section {
    const char* title;
    std::vector<int> keys;
    // The value is a control number; it indexes values_ and selects the kPanelSweeps entries with
    // the same controlNumber.
    int progressiveControl; // -1 when the section has none
};

// Key indexes 0 to 25 each appear once here. redrawButtons dereferences every key slot below
// kPanelKeyButtons, so a slot that is not listed would stay null.
const Section kSections[] = {
    {"Ignition", {0, 1, 2, 3, 4}, -1},
    {"Chime", {5, 6}, -1},
    {"Outside Temperature", {7}, 0},
    {"Driver Door", {8, 9}, -1},
    {"Display Dimming", {10}, 1},
    {"Interior Dimming", {11}, 2},
    {"Day / Night", {12, 13}, -1},
    {"Gear", {14, 15, 16, 17}, -1},
    {"Speed Compensated Volume", {18}, 3},
    {"Audio", {19, 20, 21, 22, 23, 24, 25}, -1},
};

// A field at least `width` wide that shows `widest` whole in its font.
QLineEdit* readOnlyField(int width, const QString& widest)
{
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    // Takes the larger of the given width and the width that fits the sample text, so a large font
    // widens the field and never clips it.
    field->setFixedWidth(std::max(width, lineEditWidthFor(field, widest)));
    // The field only displays values, so it never takes keyboard focus.
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

} // namespace

CPanelDlg::CPanelDlg(RunWindowContext& context, QWidget* parent)
    : QWidget(parent), context_(context), board_(context)
{
    setWindowTitle(QStringLiteral("Panel"));
    setObjectName(QStringLiteral("PanelBoard"));
    // Without this attribute a plain QWidget does not paint the #PanelBoard background from its
    // style sheet.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "#PanelBoard { background: #23272e; }"
        "QGroupBox { color: #9aa4b1; border: 1px solid #3c434d; border-radius: 6px; margin-top: 14px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; }"
        "QPushButton { background: #39404a; border: 1px solid #555e6b; border-radius: 5px; padding: 4px 8px;"
        " min-height: 34px; color: rgb(230, 230, 230); }"
        "QPushButton:pressed { background: #4b5462; }"
        "QPushButton[panelActive=\"true\"] { color: rgb(255, 0, 0); }"
        "QLineEdit { background: #15181d; color: #d8dee9; border: 1px solid #3c434d; }"));

    auto* grid = new QGridLayout(this);
    // cell counts grid cells in reading order; row = cell / 2 and column = cell % 2. Ignition (5
    // keys, span 2) takes row 0. The single-span sections then fill rows 1 to 4 in pairs, and
    // Audio (7 keys) starts at cell 10, which is row 5, column 0.
    int cell = 0;
    for (const Section& section : kSections) {
        auto* box = new QGroupBox(QString::fromLatin1(section.title));
        auto* row = new QHBoxLayout(box);
        for (int index : section.keys)
            row->addWidget(keyCell(index));
        if (section.progressiveControl >= 0)
            row->addWidget(sweepCell(section.progressiveControl));
        row->addStretch(1);
        const int span = section.keys.size() > 4 ? 2 : 1;
        // A wide box must start in column 0; when it would not, the odd cell is skipped and the
        // right half of that row stays empty.
        if (span == 2 && cell % 2 == 1)
            ++cell;
        grid->addWidget(box, cell / 2, cell % 2, 1, span);
        cell += span;
    }

    RunWindowMessages& messages = context_.messages;
    // With queued connections, the redraw runs later from this widget's event loop and not inside
    // the call that emits the message.
    connect(&messages, &RunWindowMessages::refreshRequested, this, &CPanelDlg::redrawButtons, Qt::QueuedConnection);
    connect(&messages, &RunWindowMessages::statusRequested, this, &CPanelDlg::redrawValues, Qt::QueuedConnection);
    connect(&messages, &RunWindowMessages::treeRebuildRequested, this, [this] { redrawButtons(0); },
            Qt::QueuedConnection);
    // Each pass paints only one kind of button, so both are needed to set every button's initial
    // colour.
    redrawButtons(0);
    redrawButtons(2);
}

QWidget* CPanelDlg::keyCell(int index)
{
    const PanelKeyButton& key = kPanelKeys[static_cast<std::size_t>(index)];
    // The lambda captures index, so a drop is reported for the key it landed on.
    auto* button = new KeyDropButton(QString::fromUtf8(key.text),
                                     [this, index](const QByteArray& bytes) { keyDropped(index, bytes); });
    button->setObjectName(QStringLiteral("key%1").arg(index));
    button->setMinimumWidth(84);
    auto* field = readOnlyField(36, QStringLiteral("99"));
    field->setObjectName(QStringLiteral("keyField%1").arg(index));
    keys_[static_cast<std::size_t>(index)] = button;
    keyFields_[static_cast<std::size_t>(index)] = field;
    // The key entry is captured by value. After the click, only the kind of button that the key
    // belongs to is repainted.
    connect(button, &QPushButton::clicked, this, [this, key] {
        board_.clickKey(key.controlType, key.controlNumber);
        redrawButtons(key.controlType == PANEL_PROGRESSIVE ? 2 : 0);
    });

    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(button);
    // Aligned, the box's fixed height does not cap the row's: a button of
    // two lines keeps its height.
    layout->addWidget(field, 0, Qt::AlignVCenter);
    return holder;
}

QWidget* CPanelDlg::sweepCell(int controlNumber)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // The sweep table is scanned for the entries of this control. Each button is stored at its
    // table index i, which is the index redrawButtons(2) uses. A sweep whose control number
    // matches no section keeps a null slot.
    for (int i = 0; i < kPanelSweepButtons; ++i) {
        const PanelSweepButton& sweep = kPanelSweeps[static_cast<std::size_t>(i)];
        if (sweep.controlNumber != controlNumber)
            continue;
        auto* button = new QPushButton(QString::fromLatin1(sweep.text));
        button->setObjectName(QStringLiteral("sweep%1").arg(i));
        sweeps_[static_cast<std::size_t>(i)] = button;
        connect(button, &QPushButton::clicked, this,
                [this, sweep] { board_.clickSweep(sweep.controlNumber, sweep.direction); });
        buttons->addWidget(button);
    }
    // The sample text is eight characters wide, so the field shows eight characters whole, with 96
    // pixels as its minimum width.
    auto* value = readOnlyField(96, QStringLiteral("FFFFFFFF"));
    value->setObjectName(QStringLiteral("value%1").arg(controlNumber));
    // Stored by control number, so redrawValues' field n is the field of control n.
    values_[static_cast<std::size_t>(controlNumber)] = value;
    layout->addLayout(buttons);
    layout->addWidget(value);
    return holder;
}

void CPanelDlg::showEvent(QShowEvent* event)
{
    // Each show starts from the board's current state, whatever messages came in while the panel
    // was hidden.
    redrawButtons(0);
    redrawButtons(2);
    redrawValues();
    // The buttons' style sheet gives them an explicit minimum height, below
    // the height two lines of text take in a large font: the panel opens at
    // its size hint so that no button is pressed below it.
    if (!shownBefore_) {
        shownBefore_ = true;
        // This runs on the first show only, so later resizing by the user is kept. expandedTo
        // keeps any dimension that is already larger than the size hint.
        resize(size().expandedTo(sizeHint()));
    }
    QWidget::showEvent(event);
}

void CPanelDlg::paintButton(QPushButton* button, bool active)
{
    // An unset property is invalid, so the first call always sets it. Later calls that change
    // nothing skip the costly restyle.
    if (button->property(kActiveProperty).toBool() == active && button->property(kActiveProperty).isValid())
        return;
    button->setProperty(kActiveProperty, active);
    // Qt does not re-evaluate property selectors when a property changes; unpolishing and
    // polishing the button applies the new colour.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void CPanelDlg::redrawButtons(int parameter)
{
    // Any value other than 2 selects the Normal buttons.
    const bool progressive = parameter == 2;
    for (int i = 0; i < kPanelKeyButtons; ++i) {
        const PanelKeyButton& button = kPanelKeys[static_cast<std::size_t>(i)];
        // Every key field is rewritten on every call, whichever kind of button is being painted.
        keyField(i)->setText(QString::fromStdString(board_.keyFieldText(button.controlType, button.controlNumber)));
        // Only buttons of the selected kind are repainted. For example, redrawButtons(2) paints
        // the progressive keys and all sweep buttons but leaves the Normal keys as they are.
        if ((button.controlType == PANEL_PROGRESSIVE) == progressive)
            paintButton(keyButton(i), board_.isKeyRunning(button.controlType, button.controlNumber));
    }
    if (!progressive)
        return;
    for (int i = 0; i < kPanelSweepButtons; ++i) {
        const PanelSweepButton& button = kPanelSweeps[static_cast<std::size_t>(i)];
        paintButton(sweepButton(i), board_.isSweepActive(button.controlNumber, button.direction));
    }
}

void CPanelDlg::redrawValues()
{
    for (int n = 0; n < kPanelValueFields; ++n)
        valueField(n)->setText(QString::fromStdString(board_.valueFieldText(n)));
}

void CPanelDlg::keyDropped(int index, const QByteArray& bytes)
{
    const auto payload =
        KeyDragPayload::fromBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size()));
    // Bytes that fail to parse, or a drop that the board refuses, change nothing and cause no
    // redraw.
    if (payload && board_.dropKey(index, *payload))
        redrawButtons(kPanelKeys[static_cast<std::size_t>(index)].controlType == PANEL_PROGRESSIVE ? 2 : 0);
}

} // namespace kivplus
