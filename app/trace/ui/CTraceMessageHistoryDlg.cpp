/*
 * Lists the log records of a group of log indexes one page at a time. The list's own scroll bar is
 * off, and a separate vertical bar sets position_, after which fill rebuilds only the rows
 * historyRows gives for that position. A double-click maps the row back to its member with
 * historyMemberOfRow. It then looks up the record's message in the databases and opens
 * CTraceMessageInfoDlg modally for that record. exec returns Rejected without showing anything
 * when the group is empty.
 */
#include "trace/ui/CTraceMessageHistoryDlg.h"

#include "platform/ui/TextFit.h"
#include "trace/CTraceLog.h"
#include "trace/MessageHistory.h"
#include "trace/TraceMessageLookup.h"
#include "trace/ui/CTraceMessageInfoDlg.h"
#include "trace/ui/TraceWindowContext.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kivplus {

namespace {

QString text(std::string_view value)
{
    // The length is passed explicitly, so the view need not be null-terminated.
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

} // namespace

CTraceMessageHistoryDlg::CTraceMessageHistoryDlg(const TraceWindowContext& context, const CTraceLog* log, int kind,
                                                 std::vector<int> members, QWidget* parent)
    : QDialog(parent), context_(context), log_(log), kind_(kind), members_(std::move(members)), list_(new QTreeWidget),
      scrollBar_(new QScrollBar(Qt::Vertical))
{
    setWindowTitle(QStringLiteral("Message History"));
    list_->setRootIsDecorated(false);
    // Scrolling goes through scrollBar_ instead, so only one page of items ever exists in the
    // list.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Tx/Rx"), QStringLiteral("Ch"), QStringLiteral("Ext"),
                            QStringLiteral("ID"), QStringLiteral("DLC"), QStringLiteral("Data"), QStringLiteral("Name")});
    // These are starting widths for the eight columns; fitColumns adjusts them once rows are
    // filled.
    const int widths[] = {150, 43, 30, 30, 80, 33, 135, 150};
    for (int column = 0; column < 8; ++column)
        list_->setColumnWidth(column, widths[column]);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { rowDoubleClicked(list_->indexOfTopLevelItem(item)); });

    scrollBar_->setSingleStep(10);
    scrollBar_->setPageStep(30);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        position_ = value;
        fill();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(list_, 1);
    row->addWidget(scrollBar_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
    resize(700, 460);

    const int count = int(members_.size());
    // The range and visibility depend only on the member count, which stays fixed for the dialog's
    // life.
    scrollBar_->setRange(0, historyScrollMaximum(count));
    scrollBar_->setVisible(historyScrollBarShown(count));
    fill();
    // Wide enough for every column the first page fills.
    const QMargins margins = layout->contentsMargins();
    // The larger of the current width and the needed width is kept, so the dialog never shrinks
    // below its 700 starting width.
    resize(std::max(width(), widthForColumns(list_) + scrollBar_->sizeHint().width() + margins.left() + margins.right()),
           height());
}

int CTraceMessageHistoryDlg::exec()
{
    if (members_.empty())
        return QDialog::Rejected;
    return QDialog::exec();
}

void CTraceMessageHistoryDlg::fill()
{
    // Each page replaces the previous one, and clear deletes the old items.
    list_->clear();
    if (!log_)
        return;
    for (int member : historyRows(int(members_.size()), position_)) {
        const int logIndex = members_[std::size_t(member)];
        // Indexes outside the log are skipped, so that page shows fewer rows.
        if (logIndex < 0 || logIndex >= log_->count())
            continue;
        const CTraceData& r = log_->recordAt(logIndex);
        auto* item = new QTreeWidgetItem(list_, {text(r.timeStampText()), text(r.directionText()), text(r.channelText()),
                                                 text(r.extendedText()), text(r.messageIdText()), text(r.dlcTextView()),
                                                 text(r.dataTextView()), text(r.messageNameText())});
        for (int column : {0, 1, 2, 3, 5})
            item->setTextAlignment(column, Qt::AlignCenter);
    }
    // The columns are refitted for every page, because the texts change with position_.
    fitColumns(list_);
}

void CTraceMessageHistoryDlg::rowDoubleClicked(int row)
{
    // A negative member means the row has no member at this position, and nothing opens.
    const int member = historyMemberOfRow(int(members_.size()), position_, row);
    if (member < 0 || !log_ || !context_.databases)
        return;
    const int logIndex = members_[std::size_t(member)];
    if (logIndex < 0 || logIndex >= log_->count())
        return;
    const CTraceData& record = log_->recordAt(logIndex);
    const tDbMessage* message = messageOfRecord(*context_.databases, record);
    if (!message)
        return;
    // The information dialog runs modally on the stack over this dialog, which stays open
    // underneath it.
    CTraceMessageInfoDlg info(context_, message, record, log_, kind_, this);
    info.exec();
}

} // namespace kivplus
