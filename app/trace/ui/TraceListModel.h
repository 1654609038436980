#pragma once

#include "trace/TraceWindowState.h"

#include <QAbstractTableModel>

#include <vector>

namespace kivplus {

class DatabaseChannels;

// The page of a trace window as a table: at most 30 rows mapped onto the view
// by the window state, coloured by its rules. Never one row per record. The
// Signals column decodes a row when it is drawn, so only the rows on show
// cost a decoding; its tooltip lists every signal on a line of its own.
class TraceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TraceListModel(TraceWindowState& state, QObject* parent = nullptr);

    // The Signals column and the Count column (Count mode only).
    static constexpr int kSignalsColumn = 8;
    static constexpr int kCountColumn = 9;
    // The databases the Signals column decodes rows with (null: none).
    void setDatabases(const DatabaseChannels* databases) { databases_ = databases; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The page changed (new entries, scrolling, mode, rebuild).
    void refresh();
    // New entries may have come while the page follows the newest ones. When
    // the rows shown before only moved down (nothing else changed), returns by
    // how many rows, without announcing any change: the caller moves their
    // pixels and repaints the new rows. Otherwise refreshes and returns 0.
    int refreshFollowing();
    // Selection or highlights changed: only the colours.
    void recolour();

    static int columnWidth(int column);
    // The widest text a column shows without a database, '#' standing for a
    // hexadecimal digit: the width it needs in a given font. The Name column
    // also shows the databases' names.
    static QString widestText(int column);
    static constexpr int kNameColumn = 7;
    // The counts the shown page was mapped with.
    TraceWindowState::PageCounts counts() const { return counts_; }

private:
    TraceWindowState& state_;
    const DatabaseChannels* databases_ = nullptr;
    void rememberShownRecords();

    TraceWindowState::PageCounts counts_;   // taken at each refresh
    std::vector<const CTraceData*> shown_;  // the record of each row, at the last refresh
    int rows_ = 0;
    int columns_ = kSignalsColumn + 1;
};

} // namespace kivplus
