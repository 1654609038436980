#pragma once

#include "trace/CTraceView.h"
#include "trace/LogFileCommands.h"
#include "trace/RefreshPacing.h"
#include "trace/TracePipeline.h"
#include "trace/TraceWindowState.h"

#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTableView;
class QTimer;
class QTreeWidget;

namespace kivplus {

class StatusLine;
class TraceListModel;
struct TraceWindowContext;

// A trace window: kind 1 "Trace - CAN All", 2 and 3 "Trace - CAN 1/2" over the
// live log, 0 "Send Log Data" over the send log. The page, selection, filters,
// highlights, time range, search and the send buttons; what they do is in
// TraceWindowState and the view, the main window carries the commands that
// reach beyond the window (signals below).
class CTraceDlg : public QWidget, public SendLogWindow, public TraceViewHost {
    Q_OBJECT
public:
    explicit CTraceDlg(int kind, QWidget* parent = nullptr);
    ~CTraceDlg() override;

    // Takes the databases the Signals column decodes with and the column
    // choice remembered for this window.
    void setContext(const TraceWindowContext* context);
    // Shows or hides the Signals column (its header's menu) and remembers it.
    void setSignalsColumnShown(bool shown);
    bool signalsColumnShown() const { return signalsShown_; }
    // The count of frames lost on their way into the trace, shown in the
    // live windows' status.
    void setDroppedFramesQuery(std::function<std::uint64_t()> query) { droppedFrames_ = std::move(query); }
    // The frames left out after Log Stop, shown apart when there are any.
    void setPausedFramesQuery(std::function<std::uint64_t()> query) { pausedFrames_ = std::move(query); }
    // Whether the device is in Configuration mode (the Send Log Data window's Stop rule).
    void setConfigurationModeQuery(std::function<bool()> query) { configurationMode_ = std::move(query); }

    TraceWindowState& state() { return state_; }
    int kind() const { return state_.kind(); }

    // SendLogWindow and TraceViewHost
    CTraceView& traceView() override { return view_; }
    void resetScrollOffset() override;
    void applyFilters() override;
    void showLoadedLog() override;
    void refreshPage() override;
    bool holdsBatches() const override { return state_.isScrolling(); }
    void pageUpdate(int accepted) override;
    void rolledOver() override;

    // Time controls: Apply, the time fields, their Clear and Search (and,
    // when off, Next).
    void setTimeControls(bool on);
    // Run buttons for a stopped (true) or running (false) trace or replay.
    void setRunButtons(bool stopped);
    // Empties the trace list, the highlight list, the result list, both
    // drop-downs and the time fields; the view keeps its own lists.
    void clearAllLists();
    // Send All: what the main window runs after copying a range in.
    void sendAll();
    // Sizes the list's columns for the widest text each shows in this font,
    // the Name column for the longest message name of the databases (after
    // a database was loaded); never narrower than their first widths, nor,
    // when keepWiderColumns, than a width the user gave them.
    void fitColumnsToTexts(bool keepWiderColumns = false);
    // Room for the list's columns up to Name and for Count.
    QSize sizeHint() const override;

    // For the window tests.
    QTableView* traceList() const { return list_; }
    QScrollBar* scrollBar() const { return scrollBar_; }
    QPushButton* button(const QString& text) const;
    QLineEdit* timeField(int index) const { return timeFields_[std::size_t(index)]; }
    QLineEdit* searchField() const { return searchField_; }
    QTreeWidget* resultList() const { return results_; }
    StatusLine* statusText() const { return status_; }
    QTreeWidget* highlightList() const { return highlights_; }
    QComboBox* includeBox() const { return include_; }
    QComboBox* excludeBox() const { return exclude_; }
    // Opens the Add Message ID dialog; tests replace it with a scripted answer.
    using MessageIdChooser = std::function<bool(bool withColour, QString& id, std::uint32_t& colour)>;
    void setMessageIdChooser(MessageIdChooser chooser) { chooser_ = std::move(chooser); }

signals:
    void activated();
    // Log Start (1), Log Stop (0), refresh (2).
    void traceRunRequested(int parameter);
    void clearRequested();
    // A live window's send buttons: the range goes to Send Log Data.
    void sendRangeRequested(int from, int to, int kind);
    // The Send Log Data window's send buttons: replay the range.
    void replayRequested(int from, int to);
    void replayStopRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHighlightGroup();
    QWidget* buildFilterGroup();
    QWidget* buildSearchGroup();
    void showMasks();
    void headerMenu(const QPoint& position);
    void channelClicked(std::uint8_t bits, bool on);
    void directionClicked(std::uint8_t bits, bool on);
    void addListId(bool include);
    void deleteListId(bool include);
    void clearListIds(bool include);
    void refillIdBox(bool include, int selected);
    void addHighlight();
    void editHighlight();
    void deleteHighlights();
    void refillHighlights();
    void timeFieldEdited(int field);
    void apply();
    void search(bool continuing);
    void showResults(int blockStart);
    void resultDoubleClicked(int row);
    void rowPressed(int row);
    void rowDoubleClicked(int row);
    void toggleCountMode();
    void sendButton(bool all);
    void startClicked();
    void stopClicked();
    void updateScrollBar();
    // The refresh for distributed batches, once they are taken.
    void refreshForBatches();
    void refreshWithNewEntries();
    bool chooseMessageId(bool withColour, QString& id, std::uint32_t& colour);
    void showStatus();

    CTraceView view_;
    TraceWindowState state_;
    const TraceWindowContext* context_ = nullptr;
    std::function<bool()> configurationMode_;
    std::function<std::uint64_t()> droppedFrames_;
    std::function<std::uint64_t()> pausedFrames_;
    MessageIdChooser chooser_;
    std::atomic<bool> refreshPosted_{false};
    LiveWindowShown shown_;   // live windows only
    static constexpr std::chrono::milliseconds kStatusInterval{250};
    std::chrono::steady_clock::time_point statusShownAt_{};
    std::chrono::steady_clock::time_point lastRefresh_{};
    bool runStopped_ = true;
    bool signalsShown_ = true;

    QTimer* refreshTimer_;   // the next refresh, at the window's slot
    TraceListModel* model_;
    QTableView* list_;
    QScrollBar* scrollBar_;
    QPushButton* sendAll_;
    QPushButton* sendSelected_;
    QPushButton* stop_;
    QPushButton* start_;
    QPushButton* clear_;
    QPushButton* modeToggle_;
    StatusLine* status_;
    QTreeWidget* highlights_ = nullptr;
    std::vector<QPushButton*> channelBoxes_;     // All, CAN 1, CAN 2
    std::vector<QPushButton*> directionBoxes_;   // All, SEND, RECEIVE, ERROR
    QComboBox* include_ = nullptr;
    QComboBox* exclude_ = nullptr;
    std::vector<QLineEdit*> timeFields_;
    QPushButton* timeClear_ = nullptr;
    QPushButton* apply_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* next_ = nullptr;
    QTreeWidget* results_ = nullptr;
};

} // namespace kivplus
