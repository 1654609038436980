/*
 * Signal plot window. The user checks signals from the two channel databases in a list; each
 * checked signal gets a SignalSeries built from the current source's view, and drawPlot draws them
 * inside PlotArea. PlotArea turns mouse and wheel input into calls to setRange, setCursor and
 * setSecondCursor, which store from_, to_ and the cursors and then repaint. A 200 ms timer extends
 * every series with new view entries and follows the newest data when the range already reached
 * it. It rebuilds everything when the view has restarted. The cursor readout, PNG snapshot and CSV
 * export all come from the same chosen series.
 */
#include "trace/ui/CSignalPlotDlg.h"

#include "database/DatabaseChannels.h"
#include "platform/ui/TextFit.h"
#include "trace/CTraceView.h"
#include "trace/PlotScales.h"
#include "trace/PlotTexts.h"
#include "trace/plot/PlotDrawing.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace kivplus {

// The drawing of the plot and its mouse: wheel zoom, left drag pan, right
// drag zoom into the dragged range, click cursor, Shift+click second cursor.
class PlotArea : public QWidget {
public:
    // Reads and changes the dialog's range and cursors directly through owner_ on every paint and
    // mouse event.
    explicit PlotArea(CSignalPlotDlg& owner) : owner_(owner) { setMinimumSize(400, 240); }

    // timeAt is the inverse of xAt over the lanes' width. Example: a width of 480 gives lanes 400
    // px wide from x 70, so x 70 maps to from_ and x 469 to to_. The max guards lanes under 2 px
    // wide.
    double timeAt(int x) const
    {
        const QRect lanes = lanesRect();
        return owner_.from_ + (owner_.to_ - owner_.from_) * double(x - lanes.left()) / std::max(1, lanes.width() - 1);
    }
    int xAt(double seconds) const
    {
        const QRect lanes = lanesRect();
        return lanes.left() + int((seconds - owner_.from_) / (owner_.to_ - owner_.from_) * (lanes.width() - 1));
    }
    // The lanes' area as drawPlot lays it out.
    QRect lanesRect() const { return QRect(70, 20, width() - 80, height() - 44); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The plot is redrawn from the chosen signals on every paint, with the cursors and zoom
        // band painted on top.
        drawPlot(painter, rect(), owner_.plotSignals(), owner_.from_, owner_.to_, owner_.overlaid_);
        const QRect lanes = lanesRect();
        const auto drawCursor = [&](const std::optional<double>& cursor, const QColor& colour) {
            // Cursors outside the shown range are not drawn.
            if (cursor && *cursor >= owner_.from_ && *cursor <= owner_.to_) {
                painter.setPen(QPen(colour, 1, Qt::DashLine));
                painter.drawLine(xAt(*cursor), lanes.top(), xAt(*cursor), lanes.bottom());
            }
        };
        drawCursor(owner_.cursor_, Qt::red);
        drawCursor(owner_.secondCursor_, QColor(0, 150, 0));
        // The translucent band marks a right-button drag in progress.
        if (zooming_ && dragX_ != pressX_)
            painter.fillRect(QRect(QPoint(std::min(pressX_, dragX_), lanes.top()),
                                   QPoint(std::max(pressX_, dragX_), lanes.bottom())),
                             QColor(0, 90, 200, 50));
    }
    void wheelEvent(QWheelEvent* event) override
    {
        const double at = timeAt(int(event->position().x()));
        // Zooms about the time under the pointer. Example: with range 0 to 10 and the pointer at
        // 5, wheeling up gives 1 to 9 and wheeling down gives -1.25 to 11.25. Any non-positive y
        // delta zooms out.
        const double factor = event->angleDelta().y() > 0 ? 0.8 : 1.25;
        owner_.setRange(at - (at - owner_.from_) * factor, at + (owner_.to_ - at) * factor);
        event->accept();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Records the press for both pan and zoom. The right button starts a zoom drag; any other
        // button starts a possible pan or click.
        pressX_ = dragX_ = int(event->position().x());
        dragged_ = false;
        zooming_ = event->button() == Qt::RightButton;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int x = int(event->position().x());
        if (zooming_) {
            dragX_ = x;
            update();
            return;
        }
        if (!(event->buttons() & Qt::LeftButton) || x == dragX_)
            return;
        // Shifts the range by the time under the pointer's movement, so the data follows the mouse
        // while the range keeps its width.
        const double shift = timeAt(dragX_) - timeAt(x);
        owner_.setRange(owner_.from_ + shift, owner_.to_ + shift);
        dragX_ = x;
        dragged_ = true;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const int x = int(event->position().x());
        if (zooming_) {
            zooming_ = false;
            // A right drag under 3 px is ignored instead of zooming to a near-empty range.
            if (std::abs(x - pressX_) >= 3)
                owner_.setRange(timeAt(std::min(pressX_, x)), timeAt(std::max(pressX_, x)));
            update();
            return;
        }
        // A left press that panned does not place a cursor.
        if (dragged_ || event->button() != Qt::LeftButton)
            return;
        // Shift places the second cursor, which feeds the difference readout.
        if (event->modifiers() & Qt::ShiftModifier)
            owner_.setSecondCursor(timeAt(x));
        else
            owner_.setCursor(timeAt(x));
    }

private:
    CSignalPlotDlg& owner_;
    // pressX_ is where a drag began and anchors the zoom band. dragX_ is the last x seen while
    // dragging. dragged_ records that a left drag moved the range.
    int pressX_ = 0;
    int dragX_ = 0;
    bool dragged_ = false;
    bool zooming_ = false;
};

// The window's width when it opens.
constexpr int kFirstWidth = 1200;

CSignalPlotDlg::CSignalPlotDlg(const DatabaseChannels& databases, std::vector<PlotSource> sources, QWidget* parent)
    : QDialog(parent), sources_(std::move(sources)), view_(sources_.front().view), search_(new QLineEdit), list_(new QTreeWidget),
      plot_(new PlotArea(*this)), readout_(new QLabel), timer_(new QTimer(this)),
      overlaidButton_(new QRadioButton(QString(plottext::kOverlaid))), sourceBox_(new QComboBox)
{
    setWindowTitle(plottext::kWindowTitle);
    search_->setPlaceholderText(plottext::kSearch);
    list_->setHeaderLabels({plottext::kMessageColumn, plottext::kSignalColumn, plottext::kUnitColumn, plottext::kChannelColumn});
    list_->setRootIsDecorated(false);
    list_->setColumnWidth(0, 130);
    list_->setColumnWidth(1, 130);
    list_->setColumnWidth(2, 50);
    list_->setMinimumWidth(360);
    // Hides rows whose message name and signal name both lack the text; empty text shows every
    // row. Hidden rows keep their check state.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list_->topLevelItem(i);
            item->setHidden(!text.isEmpty() && !item->text(0).contains(text, Qt::CaseInsensitive) &&
                            !item->text(1).contains(text, Qt::CaseInsensitive));
        }
    });
    // Any item change, in practice a check toggle, rebuilds every chosen series and refits the
    // range.
    connect(list_, &QTreeWidget::itemChanged, this, [this] { rebuildChosen(); });

    auto* fit = new QPushButton(plottext::kFitAll);
    auto* png = new QPushButton(plottext::kExportPng);
    auto* csv = new QPushButton(plottext::kExportCsv);
    connect(fit, &QPushButton::clicked, this, &CSignalPlotDlg::fitAll);
    connect(png, &QPushButton::clicked, this, &CSignalPlotDlg::exportPng);
    connect(csv, &QPushButton::clicked, this, &CSignalPlotDlg::exportCsv);
    auto* lanes = new QRadioButton(plottext::kLanes);
    lanes->setChecked(true);
    connect(overlaidButton_, &QRadioButton::toggled, this, &CSignalPlotDlg::setOverlaid);
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    for (const PlotSource& source : sources_)
        sourceBox_->addItem(source.name);
    // setSource handles both user choices here and calls from outside.
    connect(sourceBox_, &QComboBox::currentIndexChanged, this, &CSignalPlotDlg::setSource);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(plottext::kRecordsOf));
    sourceRow->addWidget(sourceBox_, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(sourceRow);
    left->addWidget(search_);
    left->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lanes);
    buttons->addWidget(overlaidButton_);
    buttons->addWidget(fit);
    buttons->addWidget(png);
    buttons->addWidget(csv);
    buttons->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(plot_, 1);
    right->addWidget(readout_);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(kFirstWidth, 640);

    // Each channel's database is copied, with its own MessageIndex, so the indices stored in list
    // items refer to these copies. A channel without a database adds no rows.
    for (std::size_t channel = 0; channel < 2; ++channel) {
        if (const CMsgSignal* database = databases.database(int(channel))) {
            databases_[channel] = std::make_unique<CMsgSignal>(*database);
            indexes_[channel] = std::make_unique<MessageIndex>(*databases_[channel]);
        }
    }
    fillList();
    fitColumns(list_);
    // Room for the message and signal names, up to half the window's first width.
    int columns = 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < list_->columnCount(); ++column)
        columns += list_->columnWidth(column);
    list_->setMinimumWidth(std::clamp(columns, list_->minimumWidth(), kFirstWidth / 2));
    // Polls the view every 200 ms for new entries.
    connect(timer_, &QTimer::timeout, this, &CSignalPlotDlg::update);
    timer_->start(200);
}

CSignalPlotDlg::~CSignalPlotDlg() = default;

QWidget* CSignalPlotDlg::plotArea() const
{
    return plot_;
}

void CSignalPlotDlg::fillList()
{
    // Blocks itemChanged while rows are created and unchecked, so filling the list does not run
    // rebuildChosen once per row.
    const QSignalBlocker blocker(list_);
    for (int channel = 0; channel < 2; ++channel) {
        const CMsgSignal* database = databases_[std::size_t(channel)].get();
        if (!database)
            continue;
        for (std::size_t m = 0; m < database->messages.size(); ++m) {
            const tDbMessage& message = database->messages[m];
            for (std::size_t s = 0; s < message.signalList.size(); ++s) {
                const tDbSignal& signal = message.signalList[s];
                auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(message.name),
                                                         QString::fromStdString(signal.name),
                                                         QString::fromStdString(signal.unit), QString::number(channel + 1)});
                item->setCheckState(0, Qt::Unchecked);
                // Each row keeps the message index, signal index and 0-based channel, which
                // rebuildChosen uses to find the signal again.
                item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(m));
                item->setData(1, Qt::UserRole, QVariant::fromValue<qulonglong>(s));
                item->setData(3, Qt::UserRole, channel);
            }
        }
    }
}

// channel is 1-based, as in the list's channel column. Only the first matching row is checked, and
// checking it rebuilds the chosen series through itemChanged. Returns false when no row matches.
bool CSignalPlotDlg::chooseSignal(int channel, const QString& messageName, const QString& signalName)
{
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->data(3, Qt::UserRole).toInt() == channel - 1 && item->text(0) == messageName &&
            item->text(1) == signalName) {
            item->setCheckState(0, Qt::Checked);
            return true;
        }
    }
    return false;
}

void CSignalPlotDlg::setSource(int index)
{
    if (index < 0 || index >= int(sources_.size()))
        return;
    // Setting the combo emits currentIndexChanged, which calls back here with matching indexes, so
    // the switch happens once in the else branch. Choosing a source with the same view changes
    // nothing.
    if (sourceBox_->currentIndex() != index)
        sourceBox_->setCurrentIndex(index);   // comes back here through the signal
    else if (view_ != sources_[std::size_t(index)].view) {
        view_ = sources_[std::size_t(index)].view;
        rebuildChosen();
    }
}

int CSignalPlotDlg::source() const
{
    return sourceBox_->currentIndex();
}

void CSignalPlotDlg::rebuildChosen()
{
    // Every series is rebuilt from scratch in list order, against the current view.
    chosen_.clear();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        const int channel = item->data(3, Qt::UserRole).toInt();
        const tDbMessage& message = databases_[std::size_t(channel)]->messages[item->data(0, Qt::UserRole).toULongLong()];
        const tDbSignal& signal = message.signalList[item->data(1, Qt::UserRole).toULongLong()];
        // Each signal is named message.signal, and its series gets the 1-based channel.
        chosen_.push_back({message.name + "." + signal.name, signal.unit, valueNames(signal),
                           std::make_unique<SignalSeries>(channel + 1, *indexes_[std::size_t(channel)], message, signal)});
    }
    // Loads the data before the readout and the fit, which both depend on it.
    extendChosen();
    readout_->setText(cursorText());
    fitAll();
}

void CSignalPlotDlg::update()
{
    if (chosen_.empty())
        return;
    // A view with no items counts as zero entries.
    const int count = view_->hasItems() ? view_->itemCount() : 0;
    // A rebuilt view starts again from its first entry.
    if (count < chosen_.front().series->takenEntries()) {
        rebuildChosen();
        return;
    }
    const double last = plotTimeRange(plotSignals()).second;
    // The range follows new data only when it already reached the last sample, and then keeps its
    // width. Example: range 0 to 10 with last 10 and a new last of 12 becomes 2 to 12.
    const bool following = to_ >= last;
    extendChosen();
    const double newLast = plotTimeRange(plotSignals()).second;
    if (following && newLast > last)
        setRange(from_ + (newLast - to_), newLast);
}

void CSignalPlotDlg::extendChosen()
{
    std::vector<SignalSeries*> series;
    for (Chosen& chosen : chosen_)
        series.push_back(chosen.series.get());
    // All series are extended in one call over the current view.
    SignalSeries::extendAll(*view_, series);
}

void CSignalPlotDlg::fitAll()
{
    // With no samples this fits the range to 0 to 1.
    const auto [first, last] = plotTimeRange(plotSignals());
    setRange(first, last);
}

void CSignalPlotDlg::setRange(double from, double to)
{
    // Empty or reversed ranges are ignored, which keeps from_ < to_ for the divisions in
    // PlotArea's time mapping.
    if (!(to > from))
        return;
    from_ = from;
    to_ = to;
    plot_->update();
}

void CSignalPlotDlg::setCursor(double seconds)
{
    // The readout is refreshed on every cursor move.
    cursor_ = seconds;
    readout_->setText(cursorText());
    plot_->update();
}

void CSignalPlotDlg::setSecondCursor(std::optional<double> seconds)
{
    secondCursor_ = seconds;
    readout_->setText(cursorText());
    plot_->update();
}

void CSignalPlotDlg::setOverlaid(bool overlaid)
{
    overlaid_ = overlaid;
    // Keeps the radio button in step when called from outside; its toggled signal comes back here
    // with the same value.
    if (overlaidButton_->isChecked() != overlaid)
        overlaidButton_->setChecked(overlaid);
    plot_->update();
}

namespace {

// A signal's value with its unit, or its value name when it has one there.
QString valueText(double value, const std::string& unit, const std::vector<AxisLabel>& names)
{
    // A value name is used only on an exact match; otherwise the value gets ten significant digits
    // plus its unit.
    for (const AxisLabel& name : names) {
        if (name.value == value)
            return QString::fromStdString(name.text);
    }
    QString text = QString::number(value, 'g', 10);
    if (!unit.empty())
        text += QLatin1Char(' ') + QString::fromStdString(unit);
    return text;
}

} // namespace

QString CSignalPlotDlg::cursorText() const
{
    // There is no text until the first cursor is placed. A signal with no value at the cursor
    // shows "-".
    if (!cursor_)
        return {};
    QString text = QStringLiteral("t = %1 s").arg(*cursor_, 0, 'f', 6);
    for (const Chosen& chosen : chosen_) {
        const std::optional<double> value = valueAt(*chosen.series, *cursor_);
        text += QStringLiteral("   %1 = %2").arg(QString::fromStdString(chosen.name),
                                                  value ? valueText(*value, chosen.unit, chosen.valueNames)
                                                        : QStringLiteral("-"));
    }
    if (!secondCursor_)
        return text;
    std::vector<const SignalSeries*> series;
    for (const Chosen& chosen : chosen_)
        series.push_back(chosen.series.get());
    // The result holds one difference per chosen series, in chosen_ order, which the loop below
    // indexes.
    const CursorDifference difference = cursorDifference(series, *cursor_, *secondCursor_);
    text += QStringLiteral("\nt2 = %1 s   \u0394t = %2 s").arg(*secondCursor_, 0, 'f', 6).arg(difference.seconds, 0, 'f', 6);
    for (std::size_t i = 0; i < chosen_.size(); ++i) {
        const std::optional<double> delta = difference.values[i];
        text += QStringLiteral("   \u0394%1 = %2").arg(QString::fromStdString(chosen_[i].name),
                                                      delta ? valueText(*delta, chosen_[i].unit, {}) : QStringLiteral("-"));
    }
    return text;
}

QString CSignalPlotDlg::csvOfShownRange() const
{
    std::vector<std::string> names;
    std::vector<const SignalSeries*> series;
    for (const Chosen& chosen : chosen_) {
        names.push_back(chosen.name);
        series.push_back(chosen.series.get());
    }
    // Only the shown time range, from_ to to_, is written.
    return QString::fromStdString(seriesCsv(names, series, from_, to_));
}

std::vector<PlotSignal> CSignalPlotDlg::plotSignals() const
{
    std::vector<PlotSignal> plots;
    for (const Chosen& chosen : chosen_)
        plots.push_back({chosen.name, chosen.unit, chosen.series.get(), chosen.valueNames});
    return plots;
}

void CSignalPlotDlg::exportPng()
{
    const QString path = QFileDialog::getSaveFileName(this, plottext::kExportPngTitle, {}, plottext::kPngFilter);
    // grab() captures the widget as shown, including the cursors. An empty path means the file
    // dialog was cancelled.
    if (!path.isEmpty() && !plot_->grab().save(path, "PNG"))
        QMessageBox::warning(this, windowTitle(), plottext::kCannotWrite + path);
}

void CSignalPlotDlg::exportCsv()
{
    const QString path =
        QFileDialog::getSaveFileName(this, plottext::kExportCsvTitle, {}, plottext::kCsvFilter);
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray csv = csvOfShownRange().toUtf8();
    // Warns when the file cannot be opened, when fewer bytes than the CSV are written, or when the
    // flush fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.flush())
        QMessageBox::warning(this, windowTitle(), plottext::kCannotWrite + path);
}

} // namespace kivplus
