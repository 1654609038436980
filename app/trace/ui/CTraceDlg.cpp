/*
 * Shows one trace window: a table fed by TraceListModel over the window's TraceWindowState and
 * view_, a page scroll bar, run buttons, and Highlight, Filter and Search groups. Filter and
 * highlight edits go into view_ first, and the widgets are then refilled from view_, so view_
 * holds the real state. New entries are reported through pageUpdate, which queues at most one
 * refresh onto this object's thread and may delay it with refreshTimer_. The window is live or
 * shows a loaded log: a live one hides nothing but disables the time controls, and a loaded one
 * hides Start and Clear. setContext supplies the databases and settings that double-click dialogs,
 * name widths and the Signals column choice read.
 */
#include "trace/ui/CTraceDlg.h"

#include "database/DatabaseChannels.h"
#include "platform/IniSettings.h"
#include "platform/ui/TextFit.h"
#include "trace/CTraceLog.h"
#include "trace/TraceMessageLookup.h"
#include "trace/TraceTexts.h"
#include "trace/ui/CAddMessageIdDlg.h"
#include "trace/ui/CTraceMessageHistoryDlg.h"
#include "trace/ui/CTraceMessageInfoDlg.h"
#include "trace/ui/PageScrollBar.h"
#include "trace/ui/StatusLine.h"
#include "trace/ui/TraceCellDelegate.h"
#include "trace/ui/TraceListModel.h"
#include "trace/ui/TraceWindowContext.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace kivplus {

namespace {

// For a kind that is neither the send log nor the all-channels window, the CAN number in the title
// is kind - 1.
QString titleOfKind(int kind)
{
    if (kind == kSendLogWindow)
        return QStringLiteral("Send Log Data");
    if (kind == kCanAllWindow)
        return QStringLiteral("Trace - CAN All");
    return QStringLiteral("Trace - CAN %1").arg(kind - 1);
}

// Unpacks a 0xRRGGBB value and ignores the top byte; for example, 0x00FF8000 gives red 255, green
// 128 and blue 0.
QColor colourOf(std::uint32_t rgb)
{
    return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

// Where the Signals column choice of each window is kept.
constexpr const char* kColumnsSection = "TraceColumns";

// Builds one key per window kind, so each window's Signals column choice is stored apart from the
// others; kind 3 gives "Signals3".
std::string signalsKey(int kind)
{
    return "Signals" + std::to_string(kind);
}

// A checkable button works as a toggle. Its checked state is overwritten by showMasks after every
// click, so it always mirrors view_'s masks.
QPushButton* pushBox(const QString& label)
{
    auto* box = new QPushButton(label);
    box->setCheckable(true);
    return box;
}

} // namespace

// The build* helpers create next_, apply_, timeFields_, timeClear_ and channelBoxes_. They must
// run before the end of this constructor, which enables, disables and sets those members.
CTraceDlg::CTraceDlg(int kind, QWidget* parent)
    : QWidget(parent)
    , state_(kind, view_)
    , model_(new TraceListModel(state_, this))
    , list_(new QTableView)
    , scrollBar_(new PageScrollBar)
    , sendAll_(new QPushButton(QStringLiteral("Send All")))
    , sendSelected_(new QPushButton(QStringLiteral("Send Selected")))
    , stop_(new QPushButton(QStringLiteral("Stop")))
    , start_(new QPushButton(QStringLiteral("Start")))
    , clear_(new QPushButton(QStringLiteral("Clear")))
    , modeToggle_(new QPushButton(QStringLiteral("Sort By Message ID")))
    , status_(new StatusLine)
{
    setWindowTitle(titleOfKind(kind));

    list_->setModel(model_);
    list_->setItemDelegate(new TraceCellDelegate(list_));
    list_->setShowGrid(true);
    // Row selection is kept by state_ (see rowPressed) and painted through the model, not by the
    // view's own selection.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(18);
    list_->horizontalHeader()->setStretchLastSection(true);
    // The table's own scroll bar stays off. Scrolling goes through scrollBar_, which moves
    // state_'s offset, and the model then shows that page.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets eventFilter turn wheel events on the table into scrollBar_ steps.
    list_->viewport()->installEventFilter(this);
    fitColumnsToTexts();
    list_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_->horizontalHeader(), &QWidget::customContextMenuRequested, this, &CTraceDlg::headerMenu);
    // A model reset (new column count) shows every column again.
    connect(model_, &QAbstractItemModel::modelReset, this,
            [this] { list_->setColumnHidden(TraceListModel::kSignalsColumn, !signalsShown_); });
    // Reacting on press rather than click updates the selection as soon as the mouse goes down.
    connect(list_, &QTableView::pressed, this, [this](const QModelIndex& index) { rowPressed(index.row()); });
    connect(list_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { rowDoubleClicked(index.row()); });

    scrollBar_->setSingleStep(1);
    // A page step scrolls by one full page of kTracePageRows rows.
    scrollBar_->setPageStep(kTracePageRows);
    // Hidden until updateScrollBar finds more rows than fit on one page.
    scrollBar_->hide();
    // Each move of the bar stores the new offset in state_ and makes the model reread the page it
    // shows.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        state_.setScrollOffset(value);
        model_->refresh();
    });
    // state_ is told while the slider is held down.
    connect(scrollBar_, &QScrollBar::sliderPressed, this, [this] { state_.setScrolling(true); });
    connect(scrollBar_, &QScrollBar::sliderReleased, this, [this] { state_.setScrolling(false); });

    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(0);
    listRow->addWidget(list_, 1);
    listRow->addWidget(scrollBar_);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {sendAll_, sendSelected_, stop_, start_, clear_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(status_);
    buttons->addSpacing(12);
    buttons->addWidget(modeToggle_);
    connect(sendAll_, &QPushButton::clicked, this, [this] { sendButton(true); });
    connect(sendSelected_, &QPushButton::clicked, this, [this] { sendButton(false); });
    connect(stop_, &QPushButton::clicked, this, &CTraceDlg::stopClicked);
    connect(start_, &QPushButton::clicked, this, &CTraceDlg::startClicked);
    connect(clear_, &QPushButton::clicked, this, [this] { emit clearRequested(); });
    connect(modeToggle_, &QPushButton::clicked, this, &CTraceDlg::toggleCountMode);

    auto* left = new QVBoxLayout;
    left->addLayout(listRow, 1);
    left->addLayout(buttons);

    auto* right = new QVBoxLayout;
    right->addWidget(buildHighlightGroup());
    right->addWidget(buildFilterGroup());
    right->addWidget(buildSearchGroup(), 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // A single-channel window is fixed to its channel. The bit it sets matches the CAN 1 and CAN 2
    // buttons (1 and 2), and all channel buttons are disabled so the mask can't change.
    if (kind == kCan1Window || kind == kCan2Window) {
        view_.setChannelBit(std::uint8_t(1u << (kind - 2)), true);
        for (QPushButton* box : channelBoxes_)
            box->setEnabled(false);
    }
    // Reflects the masks now in view_, including the fixed channel bit, on the filter buttons.
    showMasks();
    // Next starts disabled; only a search that has not finished enables it.
    next_->setEnabled(false);
    // A single-shot timer that pageUpdate starts when a refresh must wait; on timeout,
    // refreshForBatches clears the posted flag.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setTimerType(Qt::PreciseTimer);
    connect(refreshTimer_, &QTimer::timeout, this, &CTraceDlg::refreshForBatches);
    // A live window gets a once-a-second status refresh and the Log Start/Log Stop labels, and its
    // time filter is disabled. A window for a loaded log hides Start and Clear.
    if (state_.isLive()) {
        // The status follows drops also while no batch arrives.
        auto* statusTimer = new QTimer(this);
        connect(statusTimer, &QTimer::timeout, this, &CTraceDlg::showStatus);
        statusTimer->start(1000);
        start_->setText(QStringLiteral("Log Start"));
        stop_->setText(QStringLiteral("Log Stop"));
        setTimeControls(false);
    } else {
        start_->hide();
        clear_->hide();
        setTimeControls(true);
    }
    // Windows start in the running state (stopped = false) until setRunButtons is called
    // otherwise.
    setRunButtons(false);
}

CTraceDlg::~CTraceDlg() = default;

// Builds the highlight list and its buttons; Add, Edit and Delete act on view_'s highlights and
// then refill the list from it.
QWidget* CTraceDlg::buildHighlightGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Highlight"));
    highlights_ = new QTreeWidget;
    highlights_->setHeaderLabels({QStringLiteral("ID")});
    highlights_->header()->setDefaultAlignment(Qt::AlignCenter);
    highlights_->setRootIsDecorated(false);
    highlights_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    highlights_->setColumnWidth(0, 250);
    highlights_->setMaximumHeight(110);
    auto* add = new QPushButton(QStringLiteral("Add"));
    auto* edit = new QPushButton(QStringLiteral("Edit"));
    auto* remove = new QPushButton(QStringLiteral("Delete"));
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    connect(add, &QPushButton::clicked, this, &CTraceDlg::addHighlight);
    connect(edit, &QPushButton::clicked, this, &CTraceDlg::editHighlight);
    connect(remove, &QPushButton::clicked, this, &CTraceDlg::deleteHighlights);
    connect(clear, &QPushButton::clicked, this, [this] {
        // Clears the highlights in view_ first, then rebuilds the list and the table colours from
        // the now empty set.
        view_.clearHighlights();
        refillHighlights();
    });
    // Labels such as "Add" and "Clear" appear in several groups. Object names like "highlightAdd"
    // keep them apart for button().
    for (QPushButton* button : {add, edit, remove, clear})
        button->setObjectName(QStringLiteral("highlight") + button->text());
    auto* row = new QHBoxLayout;
    for (QPushButton* button : {add, edit, remove, clear})
        row->addWidget(button);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(highlights_);
    layout->addLayout(row);
    return group;
}

// Builds the Channel and Status mask buttons, the Include and Exclude ID lists, and the six time
// fields with Apply.
QWidget* CTraceDlg::buildFilterGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Filter"));
    auto* grid = new QGridLayout(group);

    grid->addWidget(new QLabel(QStringLiteral("Channel")), 0, 0);
    auto* channels = new QHBoxLayout;
    // "All" carries no bit; showMasks checks it exactly when the mask is 0.
    const std::uint8_t channelBits[] = {0, 1, 2};
    const char* channelNames[] = {"All", "CAN 1", "CAN 2"};
    for (int i = 0; i < 3; ++i) {
        QPushButton* box = pushBox(QString::fromLatin1(channelNames[i]));
        box->setObjectName(QStringLiteral("channel ") + box->text());
        const std::uint8_t bits = channelBits[i];
        // clicked passes the button's new checked state, which becomes the value of the bit.
        connect(box, &QPushButton::clicked, this, [this, bits](bool on) { channelClicked(bits, on); });
        channelBoxes_.push_back(box);
        channels->addWidget(box);
    }
    grid->addLayout(channels, 0, 1, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Status")), 1, 0);
    auto* directions = new QHBoxLayout;
    const std::uint8_t directionBits[] = {0, 1, 2, 4};
    const char* directionNames[] = {"All", "SEND", "RECEIVE", "ERROR"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* box = pushBox(QString::fromLatin1(directionNames[i]));
        box->setObjectName(QStringLiteral("status ") + box->text());
        const std::uint8_t bits = directionBits[i];
        connect(box, &QPushButton::clicked, this, [this, bits](bool on) { directionClicked(bits, on); });
        directionBoxes_.push_back(box);
        directions->addWidget(box);
    }
    grid->addLayout(directions, 1, 1, 1, 3);

    int line = 2;
    // Builds two identical rows, Include and then Exclude. Each has a combo box and
    // Add/Delete/Clear buttons named, for example, "includeAdd", and the flag tells the shared
    // handlers which list they act on.
    for (bool include : {true, false}) {
        grid->addWidget(new QLabel(include ? QStringLiteral("Include") : QStringLiteral("Exclude")), line, 0);
        auto* box = new QComboBox;
        box->setMinimumWidth(110);
        (include ? include_ : exclude_) = box;
        grid->addWidget(box, line, 1);
        auto* row = new QHBoxLayout;
        const QString prefix = include ? QStringLiteral("include") : QStringLiteral("exclude");
        auto* add = new QPushButton(QStringLiteral("Add"));
        auto* remove = new QPushButton(QStringLiteral("Delete"));
        auto* clear = new QPushButton(QStringLiteral("Clear"));
        for (QPushButton* button : {add, remove, clear}) {
            button->setObjectName(prefix + button->text());
            row->addWidget(button);
        }
        connect(add, &QPushButton::clicked, this, [this, include] { addListId(include); });
        connect(remove, &QPushButton::clicked, this, [this, include] { deleteListId(include); });
        connect(clear, &QPushButton::clicked, this, [this, include] { clearListIds(include); });
        grid->addLayout(row, line, 2, 1, 2);
        ++line;
    }

    grid->addWidget(new QLabel(QStringLiteral("Time")), line, 0);
    auto* times = new QHBoxLayout;
    times->setSpacing(2);
    // Fields 0–2 are the start time (hours:minutes:seconds) and fields 3–5 the end time. Hours
    // fields (0 and 3) fit "0000" and are at least 40 px wide; the others fit "00" and are at
    // least 26 px wide.
    for (int field = 0; field < 6; ++field) {
        auto* edit = new QLineEdit;
        edit->setFixedWidth(std::max(field % 3 == 0 ? 40 : 26,
                                     lineEditWidthFor(edit, field % 3 == 0 ? QStringLiteral("0000") : QStringLiteral("00"))));
        edit->setObjectName(QStringLiteral("time%1").arg(field));
        // textEdited fires only for user typing, so timeFieldEdited's own setText does not call it
        // again.
        connect(edit, &QLineEdit::textEdited, this, [this, field] { timeFieldEdited(field); });
        timeFields_.push_back(edit);
        times->addWidget(edit);
        // Puts ":" after fields 0, 1, 3 and 4, "~" between the two times after field 2, and
        // nothing after field 5.
        if (field % 3 != 2)
            times->addWidget(new QLabel(QStringLiteral(":")));
        else if (field == 2)
            times->addWidget(new QLabel(QStringLiteral("~")));
    }
    timeClear_ = new QPushButton(QStringLiteral("Clear"));
    timeClear_->setObjectName(QStringLiteral("timeClear"));
    connect(timeClear_, &QPushButton::clicked, this, [this] {
        for (QLineEdit* edit : timeFields_)
            edit->clear();
    });
    times->addWidget(timeClear_);
    grid->addLayout(times, line, 1, 1, 3);
    ++line;
    apply_ = new QPushButton(QStringLiteral("Apply"));
    connect(apply_, &QPushButton::clicked, this, &CTraceDlg::apply);
    grid->addWidget(apply_, line, 3);
    return group;
}

// Builds the ID search row and the result list; Search starts a new search and Next continues the
// last one.
QWidget* CTraceDlg::buildSearchGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Search"));
    searchField_ = new QLineEdit;
    search_ = new QPushButton(QStringLiteral("Search"));
    next_ = new QPushButton(QStringLiteral("Next"));
    connect(search_, &QPushButton::clicked, this, [this] { search(false); });
    connect(next_, &QPushButton::clicked, this, [this] { search(true); });
    results_ = new QTreeWidget;
    results_->setRootIsDecorated(false);
    results_->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Tx/Rx"), QStringLiteral("Ch"),
                               QStringLiteral("Name")});
    const int widths[] = {100, 45, 50, 180};
    for (int column = 0; column < 4; ++column)
        results_->setColumnWidth(column, widths[column]);
    // The Time column is at least wide enough for the widest time text of the trace table's first
    // column.
    results_->setColumnWidth(0, std::max(widths[0], columnWidthFor(results_, TraceListModel::widestText(0))));
    fitColumns(results_);
    connect(results_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { resultDoubleClicked(results_->indexOfTopLevelItem(item)); });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("ID")));
    row->addWidget(searchField_, 1);
    row->addWidget(search_);
    row->addWidget(next_);
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(row);
    layout->addWidget(results_, 1);
    return group;
}

// Looks up a button by object name first, then by label among unnamed buttons only. Repeated
// labels like "Clear" are therefore found by names such as "timeClear"; nullptr if neither
// matches.
QPushButton* CTraceDlg::button(const QString& label) const
{
    for (QPushButton* candidate : findChildren<QPushButton*>())
        if (candidate->objectName() == label)
            return candidate;
    for (QPushButton* candidate : findChildren<QPushButton*>())
        if (candidate->text() == label && candidate->objectName().isEmpty())
            return candidate;
    return nullptr;
}

// A hidden window is not refreshed by new entries; it catches up when shown.
void CTraceDlg::showEvent(QShowEvent* event)
{
    // Only a live window marks itself shown. pageUpdate ignores batches unless shown_ is set.
    if (state_.isLive())
        shown_.set(true);
    refreshPage();
    QWidget::showEvent(event);
}

void CTraceDlg::hideEvent(QHideEvent* event)
{
    // While hidden, pageUpdate drops batches; showEvent's refreshPage catches up on them.
    shown_.set(false);
    QWidget::hideEvent(event);
}

void CTraceDlg::changeEvent(QEvent* event)
{
    // Emitted only when the window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit activated();
    QWidget::changeEvent(event);
}

bool CTraceDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only while scrollBar_ is shown; otherwise the table handles the wheel itself.
    if (watched == list_->viewport() && event->type() == QEvent::Wheel && scrollBar_->isVisible()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Each 120 units of wheel angle is one notch, and each notch moves 3 rows. One notch up
        // (+120) lowers the offset by 3, toward the top.
        const int steps = wheel->angleDelta().y() / 120;
        scrollBar_->setValue(scrollBar_->value() - steps * 3);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CTraceDlg::resetScrollOffset()
{
    state_.setScrollOffset(0);
}

void CTraceDlg::updateScrollBar()
{
    const int rows = state_.rowCount();
    // Blocks valueChanged so that setting the range and value does not go back into
    // state_.setScrollOffset and model_->refresh.
    const QSignalBlocker block(scrollBar_);
    if (!pageScrollBarShown(rows)) {
        scrollBar_->hide();
        // A range of 0–0 leaves the hidden bar at offset 0.
        scrollBar_->setRange(0, 0);
        return;
    }
    scrollBar_->setRange(0, pageScrollMaximum(rows));
    scrollBar_->setValue(state_.scrollOffset());
    scrollBar_->show();
}

// Order matters: the offset is passed back to state_ before updateScrollBar reads it with the row
// count, then the model rereads its page, then the status is redrawn.
void CTraceDlg::refreshPage()
{
    // No updates switched off around this: switching them on again repaints
    // the whole list with its header and scroll bars, and the event loop
    // paints once after the refresh anyway.
    state_.setScrollOffset(state_.scrollOffset());
    updateScrollBar();
    model_->refresh();
    showStatus();
}

void CTraceDlg::refreshForBatches()
{
    // The flag is cleared before refreshing, so a batch that arrives meanwhile posts a new refresh
    // instead of being lost.
    refreshPosted_.store(false);
    // A hidden window skips the refresh; showEvent catches up.
    if (isVisible())
        refreshWithNewEntries();
}

void CTraceDlg::refreshWithNewEntries()
{
    // delayToRefresh measures from this time when the next batch arrives.
    lastRefresh_ = std::chrono::steady_clock::now();
    state_.setScrollOffset(state_.scrollOffset());
    updateScrollBar();
    // Following the newest entries, the rows on show only move down: their
    // pixels are moved and only the new rows at the top are painted.
    if (const int moved = model_->refreshFollowing(); moved > 0) {
        // Moves the existing pixels down by moved × row height, e.g. 3 new rows of 18 px shift the
        // shown rows by 54 px, clipped to the rows' area.
        const int rowHeight = list_->rowHeight(0);
        QWidget* viewport = list_->viewport();
        viewport->scroll(0, moved * rowHeight, QRect(0, 0, viewport->width(), model_->rowCount() * rowHeight));
    }
    // A count that changes at every refresh cannot be read anyway: while
    // entries flow, the status follows them at most four times a second and
    // the status timer brings the last count.
    if (std::chrono::steady_clock::now() - statusShownAt_ >= kStatusInterval)
        showStatus();
}

void CTraceDlg::showStatus()
{
    statusShownAt_ = std::chrono::steady_clock::now();
    // Shows 0 when view_ has no items.
    QString text = QStringLiteral("%1 entries").arg(view_.hasItems() ? view_.itemCount() : 0);
    // The dropped and paused counts come from optional callbacks and are shown only for live
    // windows; paused is left out when 0.
    if (state_.isLive() && droppedFrames_)
        text += QStringLiteral(", dropped frames: %1").arg(droppedFrames_());
    if (const std::uint64_t paused = state_.isLive() && pausedFrames_ ? pausedFrames_() : 0; paused > 0)
        text += QStringLiteral(", paused: %1").arg(paused);
    status_->setText(text);
}

// Coalesces entry batches into one queued refresh; accepted of 0 or less, or a window not marked
// shown, does nothing.
void CTraceDlg::pageUpdate(int accepted)
{
    if (accepted <= 0 || !shown_.isShown())
        return;
    // Batches wait for the window's refresh slot and share one refresh.
    if (refreshPosted_.exchange(true))
        return;
    // The queued call runs the lambda later in this object's event loop. There it asks
    // delayToRefresh how long to wait, given the time, the kind, the last refresh and whether this
    // is the only live window shown.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const auto delay = delayToRefresh(std::chrono::steady_clock::now(), kind(), lastRefresh_,
                                              liveWindowsShown() == 1);
            // A positive delay waits on the single-shot timer; otherwise the refresh runs at once.
            if (delay.count() > 0)
                refreshTimer_->start(delay);
            else
                refreshForBatches();
        },
        Qt::QueuedConnection);
}

// Queued onto this object's thread: it sends the page back to the top, drops the selection and
// redraws.
void CTraceDlg::rolledOver()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            state_.setScrollOffset(0);
            state_.clearSelection();
            refreshPage();
        },
        Qt::QueuedConnection);
}

void CTraceDlg::applyFilters()
{
    apply();
}

// Switches the window to a loaded log: it enables the time filter, shows the run buttons in the
// stopped state, redraws and brings the window to the front.
void CTraceDlg::showLoadedLog()
{
    setTimeControls(true);
    setRunButtons(true);
    refreshPage();
    show();
    raise();
    activateWindow();
}

void CTraceDlg::setTimeControls(bool on)
{
    apply_->setEnabled(on);
    for (QLineEdit* edit : timeFields_)
        edit->setEnabled(on);
    timeClear_->setEnabled(on);
    search_->setEnabled(on);
    // Next is only disabled here, never enabled; only search() turns it on again.
    if (!on)
        next_->setEnabled(false);
}

void CTraceDlg::setRunButtons(bool stopped)
{
    // Stored so that toggleCountMode can recompute the buttons for the same run state.
    runStopped_ = stopped;
    // configurationMode_ is an optional callback; without it the window is treated as not in
    // configuration mode.
    const bool configuration = configurationMode_ && configurationMode_();
    const CTraceLog* log = view_.log();
    // traceRunButtons decides each button from the kind, the run state, count mode, configuration
    // mode and whether the log has any entries.
    const RunButtonStates states =
        traceRunButtons(kind(), stopped, state_.countMode(), configuration, log && log->count() > 0);
    sendAll_->setEnabled(states.sendAll);
    sendSelected_->setEnabled(states.sendSelected);
    stop_->setEnabled(states.stop);
    start_->setEnabled(states.start);
    clear_->setEnabled(states.clear);
}

// Empties the page offset, the selection and the list widgets, then rereads the page.
void CTraceDlg::clearAllLists()
{
    state_.setScrollOffset(0);
    state_.clearSelection();
    highlights_->clear();
    results_->clear();
    include_->clear();
    exclude_->clear();
    for (QLineEdit* edit : timeFields_)
        edit->clear();
    model_->refresh();
}

// Example: channel mask 3 checks CAN 1 and CAN 2 and unchecks All, while mask 0 checks only All.
// The direction bits 1, 2 and 4 map to SEND, RECEIVE and ERROR.
void CTraceDlg::showMasks()
{
    const std::uint8_t channel = view_.channelMask();
    channelBoxes_[0]->setChecked(channel == 0);
    channelBoxes_[1]->setChecked(channel & 1);
    channelBoxes_[2]->setChecked(channel & 2);
    const std::uint8_t direction = view_.directionMask();
    directionBoxes_[0]->setChecked(direction == 0);
    directionBoxes_[1]->setChecked(direction & 1);
    directionBoxes_[2]->setChecked(direction & 2);
    directionBoxes_[3]->setChecked(direction & 4);
}

void CTraceDlg::channelClicked(std::uint8_t bits, bool on)
{
    // Every button is then set from the resulting masks, so the buttons show what view_ made of
    // the click.
    view_.setChannelBit(bits, on);
    showMasks();
}

void CTraceDlg::directionClicked(std::uint8_t bits, bool on)
{
    view_.setDirectionBit(bits, on);
    showMasks();
}

// id and colour are in/out: their values fill the dialog and return the user's choice. An
// installed chooser_ replaces the dialog. Returns false when the choice is cancelled.
bool CTraceDlg::chooseMessageId(bool withColour, QString& id, std::uint32_t& colour)
{
    if (chooser_)
        return chooser_(withColour, id, colour);
    CAddMessageIdDlg dialog(context_ ? context_->databases : nullptr, withColour, id, colour, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    id = dialog.messageId();
    colour = dialog.colour();
    return true;
}

void CTraceDlg::addListId(bool include)
{
    QString id;
    std::uint32_t colour = kDefaultHighlightColour;
    // Nothing is added when the choice is cancelled or the ID is empty.
    if (!chooseMessageId(false, id, colour) || id.isEmpty())
        return;
    // IDs are stored with a "0x" prefix; the same form is used by the highlight lists.
    const std::string text = "0x" + id.toStdString();
    if (include)
        view_.addInclude(text);
    else
        view_.addExclude(text);
    // Finds the new ID's position in view_'s list so the refilled box shows it. The last match
    // wins, and 0 is used if it is missing.
    const std::vector<std::string> ids = include ? view_.includes() : view_.excludes();
    int selected = 0;
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == text)
            selected = int(i);
    refillIdBox(include, selected);
}

void CTraceDlg::deleteListId(bool include)
{
    QComboBox* box = include ? include_ : exclude_;
    // An empty box has nothing to remove.
    if (box->count() == 0)
        return;
    // The box's texts come from view_'s list (refillIdBox), so the current text names an entry
    // there.
    const std::string id = box->currentText().toStdString();
    if (include)
        view_.removeInclude(id);
    else
        view_.removeExclude(id);
    // After a removal the box selects its first entry.
    refillIdBox(include, 0);
}

void CTraceDlg::clearListIds(bool include)
{
    if (include)
        view_.clearIncludes();
    else
        view_.clearExcludes();
    (include ? include_ : exclude_)->clear();
}

// Rebuilds the box from view_'s list. The selection is clamped to the last entry, e.g. selected 5
// with 3 entries gives index 2.
void CTraceDlg::refillIdBox(bool include, int selected)
{
    QComboBox* box = include ? include_ : exclude_;
    box->clear();
    for (const std::string& id : include ? view_.includes() : view_.excludes())
        box->addItem(QString::fromStdString(id));
    if (box->count() > 0)
        box->setCurrentIndex(std::min(selected, box->count() - 1));
}

void CTraceDlg::addHighlight()
{
    QString id;
    std::uint32_t colour = kDefaultHighlightColour;
    if (!chooseMessageId(true, id, colour) || id.isEmpty())
        return;
    view_.setHighlight("0x" + id.toStdString(), colour);
    refillHighlights();
}

void CTraceDlg::editHighlight()
{
    const QList<QTreeWidgetItem*> selected = highlights_->selectedItems();
    // Editing needs exactly one selected row; none or several do nothing.
    if (selected.size() != 1)
        return;
    const std::string oldId = selected.front()->text(0).toStdString();
    const sHighLightInfo* highlight = view_.highlightOf(oldId);
    if (!highlight)
        return;
    // Drops the first two characters, the "0x" prefix, so the dialog shows only the ID; for
    // example, "0x1A3" becomes "1A3". IDs shorter than 2 characters stay whole.
    QString id = QString::fromStdString(oldId.substr(oldId.size() >= 2 ? 2 : 0));
    std::uint32_t colour = highlight->backColor;
    if (!chooseMessageId(true, id, colour) || id.isEmpty())
        return;
    // Renames under the old ID so the highlight keeps its place while getting the new ID and
    // colour.
    view_.renameHighlight(oldId, "0x" + id.toStdString(), colour);
    refillHighlights();
}

void CTraceDlg::deleteHighlights()
{
    for (QTreeWidgetItem* item : highlights_->selectedItems())
        view_.removeHighlight(item->text(0).toStdString());
    refillHighlights();
}

// Rebuilds the list from view_'s highlights with their colours, then recolours the table so its
// rows follow the same set.
void CTraceDlg::refillHighlights()
{
    highlights_->clear();
    for (const sHighLightInfo& highlight : view_.highlights()) {
        auto* item = new QTreeWidgetItem(highlights_, {QString::fromStdString(highlight.messageId)});
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setBackground(0, colourOf(highlight.backColor));
        item->setForeground(0, colourOf(highlight.textColor));
    }
    model_->recolour();
}

void CTraceDlg::timeFieldEdited(int field)
{
    QLineEdit* edit = timeFields_[std::size_t(field)];
    const std::string typed = edit->text().toStdString();
    // Hours fields (0 and 3) and minutes/seconds fields use different correction rules; the text
    // is replaced only when the correction changed it.
    const std::string corrected = field % 3 == 0 ? correctHoursText(typed) : correctMinutesSecondsText(typed);
    if (corrected != typed)
        edit->setText(QString::fromStdString(corrected));
    // The cursor is always put at the end, whether or not the text was changed.
    edit->setCursorPosition(int(edit->text().size()));
}

void CTraceDlg::apply()
{
    // Turns three consecutive fields, starting at first, into seconds; secondsOf(0) is the start
    // time and secondsOf(3) the end time.
    auto secondsOf = [this](int first) {
        return timeFieldsSeconds(timeFields_[std::size_t(first)]->text().toStdString(),
                                 timeFields_[std::size_t(first + 1)]->text().toStdString(),
                                 timeFields_[std::size_t(first + 2)]->text().toStdString());
    };
    const std::uint32_t from = secondsOf(0);
    const std::uint32_t to = secondsOf(3);
    view_.setTimeRange(from, to);
    // When view_ reports the range as invalid, a message is shown and state_ and the page stay as
    // they were.
    if (!view_.timeRangeValid()) {
        QMessageBox::information(this, windowTitle(), QString::fromUtf8(tracetext::kInvalidTimeRange.c_str()));
        return;
    }
    // Applying the range may take a while, so the wait cursor is shown until it returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    state_.applyTimeRange(from, to);
    QApplication::restoreOverrideCursor();
    refreshPage();
}

void CTraceDlg::search(bool continuing)
{
    // Next stays disabled while a step runs and is enabled again only if the search has not
    // finished. With empty text it stays disabled.
    if (continuing)
        next_->setEnabled(false);
    const std::string text = searchField_->text().toStdString();
    if (text.empty())
        return;
    if (!continuing)
        search_->setEnabled(false);
    // A new search (continuing false) disables Search while it runs. blockStart tells showResults
    // where the newly found results begin.
    const TraceWindowState::SearchStep step = state_.search(text, continuing);
    if (!continuing)
        search_->setEnabled(true);
    next_->setEnabled(!step.finished);
    showResults(step.blockStart);
}

void CTraceDlg::showResults(int blockStart)
{
    // A block starting at 0 is a new search and clears the old results; later blocks are appended.
    if (blockStart == 0)
        results_->clear();
    const std::vector<sSearchInfo>& found = view_.searchResults();
    for (std::size_t i = std::size_t(blockStart); i < found.size(); ++i) {
        const sSearchInfo& hit = found[i];
        auto* item = new QTreeWidgetItem(results_, {QString::fromStdString(hit.time), QString::fromStdString(hit.direction),
                                                    QString::fromStdString(hit.channel),
                                                    QString::fromStdString(hit.messageName)});
        // Centres Time, Tx/Rx and Ch; Name stays left-aligned.
        for (int column = 0; column < 3; ++column)
            item->setTextAlignment(column, Qt::AlignCenter);
    }
    fitColumns(results_);
}

void CTraceDlg::resultDoubleClicked(int row)
{
    // Lets state_ move to the chosen result, then redraws the page and scroll bar at the new
    // offset.
    state_.showSearchResult(row);
    refreshPage();
}

void CTraceDlg::rowPressed(int row)
{
    // Shift+press extends the selection. The counts let state_ map the row when the table shows
    // per-ID counts.
    state_.clickRow(row, QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier), model_->counts());
    model_->recolour();
}

void CTraceDlg::rowDoubleClicked(int row)
{
    // Without a context there are no databases or dialogs to open, so double clicks do nothing.
    if (!context_)
        return;
    // In count mode a row is a group of entries, so the history dialog gets the log indexes of all
    // its members; an empty group opens nothing.
    if (state_.countMode()) {
        const std::vector<int> members = state_.groupLogIndexes(row, model_->counts());
        if (members.empty())
            return;
        CTraceMessageHistoryDlg history(*context_, view_.log(), kind(), members, this);
        history.exec();
        return;
    }
    // In time order a row is one record; the info dialog opens only if the record, the databases
    // and a matching database message all exist.
    const CTraceData* record = state_.entryRecord(row, model_->counts());
    if (!record || !context_->databases)
        return;
    const tDbMessage* message = messageOfRecord(*context_->databases, *record);
    if (!message)
        return;
    CTraceMessageInfoDlg info(*context_, message, *record, view_.log(), kind(), this);
    info.exec();
}

void CTraceDlg::toggleCountMode()
{
    state_.setCountMode(!state_.countMode());
    // The button names the other mode, the one it switches to.
    modeToggle_->setText(state_.countMode() ? QStringLiteral("Sort By Time") : QStringLiteral("Sort By Message ID"));
    refreshPage();
    if (state_.countMode()) {
        // Count comes after Name, where it is in view; Signals moves behind it.
        QHeaderView* header = list_->horizontalHeader();
        header->moveSection(header->visualIndex(TraceListModel::kCountColumn),
                            header->visualIndex(TraceListModel::kSignalsColumn));
    }
    fitColumnsToTexts();
    // Count mode may change which run buttons are allowed, so they are recomputed with the stored
    // run state.
    setRunButtons(runStopped_);
    emit traceRunRequested(2);
}

// context may be null; the model then has no databases, and the Signals column choice is left as
// it is.
void CTraceDlg::setContext(const TraceWindowContext* context)
{
    context_ = context;
    model_->setDatabases(context_ ? context_->databases : nullptr);
    if (context_ && context_->ini)
        signalsShown_ = context_->ini->value(kColumnsSection, signalsKey(kind()), "1") != "0";
    list_->setColumnHidden(TraceListModel::kSignalsColumn, !signalsShown_);
    model_->refresh();
    fitColumnsToTexts();
}

// Sets each column's width to the largest of its default width, the header's hint, the width of
// its widest text and, if keepWiderColumns is set, its current width.
void CTraceDlg::fitColumnsToTexts(bool keepWiderColumns)
{
    const QFontMetrics metrics = list_->fontMetrics();
    // Finds the widest hex digit in the list's font; it replaces each '#' placeholder in the
    // widest texts, so the measured widths fit every digit.
    QChar widestDigit = QLatin1Char('0');
    for (QChar digit : QStringLiteral("0123456789ABCDEF"))
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widestDigit))
            widestDigit = digit;
    QString longestName = TraceListModel::widestText(TraceListModel::kNameColumn);
    int nameWidth = metrics.horizontalAdvance(longestName);
    // The Name column must fit the longest message name in every loaded database as well as the
    // model's own widest name.
    for (int slot = 0; context_ && context_->databases && slot < DatabaseChannels::kChannels; ++slot) {
        if (const CMsgSignal* database = context_->databases->database(slot))
            for (const tDbMessage& message : database->messages) {
                const QString name = QString::fromStdString(message.name);
                const int width = metrics.horizontalAdvance(name);
                if (width > nameWidth) {
                    nameWidth = width;
                    longestName = name;
                }
            }
    }
    QHeaderView* header = list_->horizontalHeader();
    // The last column shown stretches over what is left: its width is the
    // window's, not the user's.
    int stretched = header->count() - 1;
    // Walks back from the last visual column past hidden ones to the last shown column, then takes
    // its logical index. That column stretches, so its current width is never kept.
    while (stretched > 0 && header->isSectionHidden(header->logicalIndex(stretched)))
        --stretched;
    stretched = header->logicalIndex(stretched);
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QString widest = column == TraceListModel::kNameColumn
                                   ? longestName
                                   : TraceListModel::widestText(column).replace(QLatin1Char('#'), widestDigit);
        const bool keep = keepWiderColumns && column != stretched;
        list_->setColumnWidth(column, std::max({keep ? list_->columnWidth(column) : 0, TraceListModel::columnWidth(column),
                                                header->sectionSizeHint(column),
                                                widest.isEmpty() ? 0 : columnWidthFor(list_, widest)}));
    }
}

QSize CTraceDlg::sizeHint() const
{
    // The table's wanted width is: its frame on both sides, the columns up to Name, the Count
    // column (default width or its widest text), and the scroll bar.
    int columns = 2 * list_->frameWidth();
    for (int column = 0; column <= TraceListModel::kNameColumn; ++column)
        columns += list_->columnWidth(column);
    columns += std::max(TraceListModel::columnWidth(TraceListModel::kCountColumn),
                        columnWidthFor(list_, TraceListModel::widestText(TraceListModel::kCountColumn)));
    columns += scrollBar_->sizeHint().width();
    // The list shares its column of the window with the buttons below it.
    QSize hint = QWidget::sizeHint();
    // Widens the default hint only by what the table needs beyond the left column's own hint; a
    // negative difference adds nothing.
    hint.rwidth() += std::max(0, columns - layout()->itemAt(0)->sizeHint().width());
    return hint;
}

void CTraceDlg::setSignalsColumnShown(bool shown)
{
    signalsShown_ = shown;
    list_->setColumnHidden(TraceListModel::kSignalsColumn, !shown);
    // Stored as "1" or "0" under this window's key, which setContext reads back.
    if (context_ && context_->ini)
        context_->ini->setValue(kColumnsSection, signalsKey(kind()), shown ? "1" : "0");
}

void CTraceDlg::headerMenu(const QPoint& position)
{
    QMenu menu(this);
    QAction* signalsAction = menu.addAction(QString::fromUtf8(tracetext::kSignalsColumnAction));
    signalsAction->setCheckable(true);
    signalsAction->setChecked(signalsColumnShown());
    // The checked state goes straight to setSignalsColumnShown, which hides or shows the column
    // and stores the choice.
    connect(signalsAction, &QAction::toggled, this, [this](bool on) { setSignalsColumnShown(on); });
    menu.exec(list_->horizontalHeader()->mapToGlobal(position));
}

void CTraceDlg::sendButton(bool all)
{
    // state_ decides the range, all entries or the selection; with no range nothing is sent.
    const std::optional<std::pair<int, int>> range = state_.sendRange(all);
    if (!range)
        return;
    // A live window asks for the range to be sent on the bus, with its kind; a loaded log asks for
    // a replay of that range.
    if (state_.isLive())
        emit sendRangeRequested(range->first, range->second, kind());
    else
        emit replayRequested(range->first, range->second);
}

void CTraceDlg::sendAll()
{
    sendButton(true);
}

void CTraceDlg::startClicked()
{
    emit traceRunRequested(1);
}

void CTraceDlg::stopClicked()
{
    // In a live window Stop only asks for the trace to stop (0). For a loaded log it stops the
    // replay, enables the time filter again and shows the stopped run buttons.
    if (state_.isLive()) {
        emit traceRunRequested(0);
        return;
    }
    emit replayStopRequested();
    setTimeControls(true);
    setRunButtons(true);
}

} // namespace kivplus
