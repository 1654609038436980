/*
 * Serves one page of a trace window as a table, asking the window state to map each row to a
 * record. Each refresh takes a snapshot of the page counts into counts_ and maps every row with
 * it, so data and colours match what was last announced to the view. refresh resets the model when
 * the row or column count changes and otherwise marks the whole page changed. refreshFollowing
 * first checks whether new records only pushed the shown ones down, comparing them against shown_.
 */
#include "trace/ui/TraceListModel.h"

#include "trace/RecordSignals.h"
#include "trace/TraceWindowState.h"

#include <QBrush>
#include <QColor>

namespace kivplus {

namespace {

struct Column {
    const char* title;
    int width;
    Qt::Alignment alignment;
    const char* widest;
};
// The order is the column index: 0 Time through 9 Count, matching kNameColumn, kSignalsColumn and
// kCountColumn.
constexpr Column kColumns[] = {
    {"Time", 140, Qt::AlignCenter, "0000:00:00.000000"},
    {"Tx/Rx", 43, Qt::AlignCenter, "Err"},
    {"Ch", 30, Qt::AlignCenter, "2"},
    {"Ext", 30, Qt::AlignCenter, "Y"},
    {"ID", 100, Qt::AlignLeft | Qt::AlignVCenter, "0x########"},
    {"DLC", 33, Qt::AlignCenter, "8"},
    {"Data", 175, Qt::AlignLeft | Qt::AlignVCenter, "## ## ## ## ## ## ## ##"},
    {"Name", 250, Qt::AlignLeft | Qt::AlignVCenter, "No Message Name"},
    {"Signals", 300, Qt::AlignLeft | Qt::AlignVCenter, ""},
    {"Count", 50, Qt::AlignLeft | Qt::AlignVCenter, "999999"},
};

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

QColor colour(std::uint32_t rgb)
{
    // Unpacks 0xRRGGBB; 0xFF8000 gives red 255, green 128, blue 0.
    return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

} // namespace

TraceListModel::TraceListModel(TraceWindowState& state, QObject* parent) : QAbstractTableModel(parent), state_(state)
{
    counts_ = state_.pageCounts();
    rows_ = state_.pageRows();
}

int TraceListModel::columnWidth(int column)
{
    // Expects column 0 to 9.
    return kColumns[column].width;
}

QString TraceListModel::widestText(int column)
{
    return QString::fromLatin1(kColumns[column].widest);
}

int TraceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TraceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant TraceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers, and only for the columns now shown.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kColumns[section].title);
    if (role == Qt::TextAlignmentRole)
        return QVariant(kColumns[section].alignment.toInt());
    return {};
}

QVariant TraceListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the last refresh's count get nothing.
    if (!index.isValid() || index.row() >= rows_)
        return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return QVariant(kColumns[column].alignment.toInt());
    if (role == Qt::ForegroundRole || role == Qt::BackgroundRole) {
        // Both colour roles come from one rowColours lookup with the refresh's counts. A default
        // background returns an empty value, so the delegate fills nothing.
        const RowColours colours = state_.rowColours(index.row(), counts_);
        if (role == Qt::ForegroundRole)
            return QBrush(colour(colours.text));
        return colours.defaultBack ? QVariant() : QVariant(QBrush(colour(colours.back)));
    }
    // Only display text is served, plus a tooltip on the Signals column.
    if (role != Qt::DisplayRole && !(role == Qt::ToolTipRole && column == kSignalsColumn))
        return {};
    const TraceWindowState::PageRow row = state_.pageRow(index.row(), counts_);
    if (!row.record)
        return {};
    const CTraceData& r = *row.record;
    if (column == kSignalsColumn) {
        if (!databases_)
            return {};
        // The tooltip puts each signal on its own line, the cell separates them with commas, and a
        // record with no decoded signals shows nothing.
        const std::string signalsText = recordSignalsText(*databases_, r, role == Qt::ToolTipRole ? "\n" : ", ");
        return signalsText.empty() ? QVariant() : QVariant(QString::fromStdString(signalsText));
    }
    switch (column) {
    case 0: return text(r.timeStampText());
    case 1: return text(r.directionText());
    case 2: return text(r.channelText());
    case 3: return text(r.extendedText());
    case 4: return text(r.messageIdText());
    case 5: return text(r.dlcTextView());
    case 6: return text(r.dataTextView());
    case kNameColumn: return text(r.messageNameText());
    // A negative member count leaves the cell empty.
    case kCountColumn: return row.memberCount >= 0 ? QVariant(row.memberCount) : QVariant();
    default: return {};
    }
}

void TraceListModel::rememberShownRecords()
{
    shown_.resize(std::size_t(rows_));
    for (int row = 0; row < rows_; ++row)
        shown_[std::size_t(row)] = state_.pageRow(row, counts_).record;
}

void TraceListModel::refresh()
{
    counts_ = state_.pageCounts();
    const int rows = pageRowCount(counts_.rows, state_.scrollOffset());
    // Count mode adds the Count column: 10 columns instead of 9.
    const int columns = state_.countMode() ? kCountColumn + 1 : kSignalsColumn + 1;
    if (rows != rows_ || columns != columns_) {
        beginResetModel();
        rows_ = rows;
        columns_ = columns;
        endResetModel();
        // Taken after the reset, with the counts_ just stored, so the next refreshFollowing
        // compares against what the view now shows.
        rememberShownRecords();
        return;
    }
    rememberShownRecords();
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

int TraceListModel::refreshFollowing()
{
    const TraceWindowState::PageCounts counts = state_.pageCounts();
    const int added = counts.rows - counts_.rows;
    // Only while following the newest entries in list mode, with some new rows but fewer than a
    // page and the page size unchanged.
    const bool candidate = !state_.countMode() && state_.scrollOffset() == 0 && added > 0 && added < rows_ &&
                           pageRowCount(counts.rows, 0) == rows_;
    if (candidate) {
        bool moved = true;
        for (int row = added; row < rows_ && moved; ++row)
            moved = state_.pageRow(row, counts).record == shown_[std::size_t(row - added)];
        if (moved) {
            // The new counts are adopted without a signal; the caller scrolls the pixels and
            // repaints the new rows.
            counts_ = counts;
            rememberShownRecords();
            return added;
        }
    }
    refresh();
    return 0;
}

void TraceListModel::recolour()
{
    // Only the colour roles are marked, so views need not refetch text.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::ForegroundRole, Qt::BackgroundRole});
}

} // namespace kivplus
