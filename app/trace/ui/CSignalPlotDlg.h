#pragma once

#include "database/PhysicalValues.h"
#include "trace/SignalSeries.h"
#include "trace/plot/PlotDrawing.h"

#include <QDialog>
#include <QString>

#include <array>
#include <optional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;
class QTreeWidget;

namespace kivplus {

class CTraceView;
class DatabaseChannels;
class PlotArea;

// A trace window whose view the plot can take its records from.
struct PlotSource {
    QString name;
    const CTraceView* view = nullptr;
};

// Trace › Signal Plot: the chosen signals of the channels' databases over
// the records of a chosen trace window's view, one lane each against time in
// seconds, or overlaid on one value axis. Wheel zooms around the mouse,
// dragging with the right button zooms into the dragged range, dragging with
// the left one pans, a click places the cursor (its time and every signal's
// value are shown), a Shift+click the second cursor (the time and value
// differences to the first are shown), "Fit All" shows every sample. While the range reaches the newest sample the plot follows new
// records. The shown range exports as PNG and CSV.
class CSignalPlotDlg : public QDialog {
    Q_OBJECT
public:
    // The window keeps its own copies of the databases: one opened later
    // changes nothing under it.
    // sources: the trace windows to choose from (at least one); the first is
    // plotted until another is chosen.
    CSignalPlotDlg(const DatabaseChannels& databases, std::vector<PlotSource> sources, QWidget* parent = nullptr);
    ~CSignalPlotDlg() override;

    // Checks the signal ("MESSAGE.SIGNAL" on a channel, 1 or 2) in the list.
    bool chooseSignal(int channel, const QString& messageName, const QString& signalName);
    // Plots over the records of sources[index] (the series start again).
    void setSource(int index);
    int source() const;
    // Takes new view entries now (a timer does it while the window is open).
    void update();
    void fitAll();
    // The shown time range.
    double from() const { return from_; }
    double to() const { return to_; }
    void setRange(double from, double to);
    // Places the cursor; the readout shows the time and each signal's value.
    void setCursor(double seconds);
    // Places the second cursor; none clears it.
    void setSecondCursor(std::optional<double> seconds);
    QString cursorText() const;
    void setOverlaid(bool overlaid);
    bool overlaid() const { return overlaid_; }
    QString csvOfShownRange() const;
    QWidget* plotArea() const;
    QTreeWidget* signalList() const { return list_; }
    QLineEdit* searchField() const { return search_; }

private:
    struct Chosen {
        std::string name;
        std::string unit;
        std::vector<AxisLabel> valueNames;
        std::unique_ptr<SignalSeries> series;
    };
    void fillList();
    void rebuildChosen();
    void extendChosen();
    void exportPng();
    void exportCsv();
    std::vector<PlotSignal> plotSignals() const;

    std::array<std::unique_ptr<CMsgSignal>, 2> databases_;
    std::vector<PlotSource> sources_;
    const CTraceView* view_;
    std::array<std::unique_ptr<MessageIndex>, 2> indexes_;
    std::vector<Chosen> chosen_;
    double from_ = 0;
    double to_ = 1;
    std::optional<double> cursor_;
    std::optional<double> secondCursor_;
    bool overlaid_ = false;
    QLineEdit* search_;
    QTreeWidget* list_;
    PlotArea* plot_;
    QLabel* readout_;
    QTimer* timer_;
    QRadioButton* overlaidButton_;
    QComboBox* sourceBox_;

    friend class PlotArea;
};

} // namespace kivplus
