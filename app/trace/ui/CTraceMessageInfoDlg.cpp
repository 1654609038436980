/*
 * Shows one message's details, taking name, length and signal count from the database message and
 * ID, channel and type from the record. Each database signal gets a row with its raw value text,
 * its physical value and its unit. The physical values come from decodeMessage over the record's
 * data bytes and are matched to signals by walking both lists in step. Double-clicking a row calls
 * context_.openGraph, and the Plot button calls context_.openPlot. Both go through a check that
 * the row lies within the message's signals and that the callback is set.
 */
#include "trace/ui/CTraceMessageInfoDlg.h"

#include "database/CMsgSignal.h"
#include "database/PhysicalValues.h"
#include "platform/ui/TextFit.h"
#include "trace/PlotTexts.h"
#include "trace/RecordSignals.h"
#include "trace/SignalGraph.h"
#include "trace/ui/TraceWindowContext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kivplus {

namespace {

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

} // namespace

CTraceMessageInfoDlg::CTraceMessageInfoDlg(const TraceWindowContext& context, const tDbMessage* message,
                                           const CTraceData& record, const CTraceLog* log, int kind, QWidget* parent)
    : QDialog(parent), context_(context), message_(message), record_(record), log_(log), kind_(kind),
      signals_(new QTreeWidget)
{
    setWindowTitle(QStringLiteral("Message Information"));
    auto* form = new QFormLayout;
    const char* labels[] = {"Message Name :", "Message ID :", "Can Ch :", "Message Length(in Bytes) :",
                            "Number of Signals :", "Type :"};
    // The six read-only fields line up with the labels by index, and fields_[0] to fields_[5] are
    // filled below in the same order.
    for (int i = 0; i < 6; ++i) {
        fields_[i] = new QLineEdit;
        fields_[i]->setReadOnly(true);
        form->addRow(QString::fromLatin1(labels[i]), fields_[i]);
    }

    signals_->setRootIsDecorated(false);
    signals_->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Name"), QStringLiteral("Byte Index"),
                               QStringLiteral("Bit No"), QStringLiteral("Length"), QStringLiteral("Type"),
                               QStringLiteral("Signal Value"), QStringLiteral("Physical Value"),
                               QStringLiteral("Unit")});
    const int widths[] = {135, 160, 70, 50, 55, 50, 90, 110, 60};
    for (int column = 0; column < 9; ++column)
        signals_->setColumnWidth(column, widths[column]);
    fitColumns(signals_);
    connect(signals_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { openGraph(signals_->indexOfTopLevelItem(item)); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QPushButton* plot = buttons->addButton(plottext::kPlotSignalButton, QDialogButtonBox::ActionRole);
    // The button stays disabled when the context has no plot callback; openPlot checks the
    // callback again.
    plot->setEnabled(context_.openPlot != nullptr);
    connect(plot, &QPushButton::clicked, this, [this] {
        // With no current row, the first signal is plotted.
        openPlot(signals_->currentItem() ? signals_->indexOfTopLevelItem(signals_->currentItem()) : 0);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(signals_, 1);
    layout->addWidget(buttons);
    resize(820, 460);

    // Without a database message, every field and the signal list stay empty.
    if (!message_)
        return;
    fields_[0]->setText(QString::fromStdString(message_->name));
    fields_[1]->setText(text(record_.messageIdText()));
    fields_[2]->setText(text(record_.channelText()));
    // The length shown is the database's dlc, not the record's.
    fields_[3]->setText(QString::number(message_->dlc));
    fields_[4]->setText(QString::number(message_->signalCount()));
    fields_[5]->setText(text(record_.directionText()));
    // A message with no signals or a dlc of 0 gets no signal rows.
    if (message_->signalCount() == 0 || message_->dlc == 0)
        return;
    // The physical values of the signals present in the record (a signal its
    // multiplexor does not select has none).
    std::uint8_t bytes[8] = {};
    // recordDataBytes fills up to 8 bytes and returns how many it wrote, which bounds what
    // decodeMessage reads.
    const std::size_t size = recordDataBytes(record_, bytes);
    std::vector<PhysicalValue> physical;
    decodeMessage(*message_, bytes, size, physical);
    // next advances only when it points at the current signal. This relies on physical following
    // signalList's order: with signals A, B and C decoded for A and C, A matches, B gets empty
    // value and unit, and C matches.
    auto next = physical.begin();
    for (const tDbSignal& signal : message_->signalList) {
        QString value, unit;
        if (next != physical.end() && next->signal == &signal) {
            // A value that has a label is shown as the display value followed by the label in
            // parentheses.
            value = QString::fromStdString(next->label ? displayValue(*next) + " (" + *next->label + ")"
                                                       : displayValue(*next));
            unit = QString::fromStdString(signal.unit);
            ++next;
        }
        auto* item = new QTreeWidgetItem(
            signals_, {text(record_.timeStampText()), QString::fromStdString(signal.name),
                       QString::number(signal.startByte), QString::number(signal.startBit),
                       QString::number(signal.length), QString::fromStdString(signal.signalType),
                       QString::fromStdString(signalValueText(record_, signal)), value, unit});
        for (int column : {0, 2, 3, 4, 5, 6})
            item->setTextAlignment(column, Qt::AlignCenter);
        // Physical values are right-aligned, while the numeric columns before them are centred.
        item->setTextAlignment(7, Qt::AlignRight | Qt::AlignVCenter);
    }
    fitColumns(signals_);
    // Wide enough for every column of the signal list.
    const QMargins margins = layout->contentsMargins();
    // Only the width grows to fit the filled columns; the height stays at 460.
    resize(std::max(width(), widthForColumns(signals_) + margins.left() + margins.right()), height());
}

void CTraceMessageInfoDlg::openGraph(int row)
{
    // Rows index message_->signalList directly, which holds because the rows were added in
    // signalList order.
    if (!message_ || row < 0 || row >= message_->signalCount() || !context_.openGraph)
        return;
    context_.openGraph(*message_, message_->signalList[std::size_t(row)], record_, log_, kind_);
}

void CTraceMessageInfoDlg::openPlot(int row)
{
    if (!message_ || row < 0 || row >= message_->signalCount() || !context_.openPlot)
        return;
    // A channel text of "2" plots channel 2, and any other text, empty included, plots channel 1.
    const int channel = record_.channelText() == "2" ? 2 : 1;
    context_.openPlot(channel, *message_, message_->signalList[std::size_t(row)], kind_);
}

} // namespace kivplus
