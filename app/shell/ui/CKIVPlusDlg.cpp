/*
 * The main window creates its child windows and keeps a table from each ShellWindow to its widget.
 * It wires the three live trace windows and "Send Log Data" to the app's trace pipeline, log
 * replay and signal graph or plot windows. It builds menus whose enablement is recomputed from
 * app_.menuState() after every menu command and before each menu opens. It also carries out the
 * ShellView calls the app makes; calls arriving from another thread are posted back to the
 * window's thread with queued invokeMethod. Window geometry is restored from the INI file at
 * construction and saved on close. Teardown cuts the replay and pipeline off before the windows
 * go.
 */
#include "shell/ui/CKIVPlusDlg.h"

#include "editors/CBasicKeyMapDlg.h"
#include "platform/DeviceMonitor.h"
#include "platform/IniSettings.h"
#include "run/ui/CPanelDlg.h"
#include "run/ui/CRunManagerDlg.h"
#include "run/ui/CScenarioGroupDlg.h"
#include "shell/CKIVPlusApp.h"
#include "shell/ShellTexts.h"
#include "shell/ui/CCommAndModeDlg.h"
#include "shell/ui/CSettingDlg.h"
#include "shell/ui/CUdsDownloadDlg.h"
#include "shell/ui/DeviceOperation.h"
#include "trace/TraceWindowState.h"
#include "trace/ui/CTraceDlg.h"
#include "trace/ui/CSignalPlotDlg.h"
#include "trace/ui/CTraceGraphDlg.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace kivplus {

namespace {

// INI section where every window's geometry is stored as the Base64 text of Qt's saveGeometry
// bytes, keyed by WindowPlace::key plus "MainWindow".
constexpr const char* kArrangementSection = "KivPlusWindows";

// Key of each window's geometry in the INI file, and its size on first start.
struct WindowPlace {
    ShellWindow window;
    const char* key;
    int width;
    int height;
};
// Each window listed here is looked up with windows_.at() by the constructor, restoreArrangement
// and saveArrangement, so it must have an entry in windows_.
constexpr WindowPlace kPlaces[] = {
    {ShellWindow::Editor, "Editor", 900, 600},          {ShellWindow::Setting, "Setting", 640, 520},
    {ShellWindow::RunManager, "RunManager", 720, 480},  {ShellWindow::Panel, "Panel", 760, 520},
    {ShellWindow::ScenarioGroup, "ScenarioGroup", 480, 420}, {ShellWindow::TraceAll, "TraceAll", 1280, 660},
    {ShellWindow::Trace1, "Trace1", 1280, 660},          {ShellWindow::Trace2, "Trace2", 1280, 660},
    {ShellWindow::SendLog, "SendLog", 1280, 660},        {ShellWindow::UdsDownload, "UdsDownload", 720, 640},
};

} // namespace

CKIVPlusDlg::CKIVPlusDlg(CKIVPlusApp& app, QWidget* parent)
    : QMainWindow(parent)
    , app_(app)
    , runContext_(app.runWindowContext())
    , port_(new CCommAndModeDlg(app))
    , setting_(new CSettingDlg(app, this))
    , uds_(new CUdsDownloadDlg(app, this))
    , sendLog_(new CTraceDlg(kSendLogWindow, this))
    , editor_(new CBasicKeyMapDlg(app, this))
{
    // The port and mode window fills the main window itself, which is why it has no entry in
    // windows_ or kPlaces and is not shown or hidden through showWindow.
    setCentralWidget(port_);
    auto* traceAll = new CTraceDlg(kCanAllWindow, this);
    auto* trace1 = new CTraceDlg(kCan1Window, this);
    auto* trace2 = new CTraceDlg(kCan2Window, this);
    windows_ = {
        {ShellWindow::Editor, editor_},
        {ShellWindow::Setting, setting_},
        {ShellWindow::RunManager, new CRunManagerDlg(runContext_, this)},
        {ShellWindow::Panel, new CPanelDlg(runContext_, this)},
        {ShellWindow::ScenarioGroup, new CScenarioGroupDlg(runContext_, this)},
        {ShellWindow::TraceAll, traceAll},
        {ShellWindow::Trace1, trace1},
        {ShellWindow::Trace2, trace2},
        {ShellWindow::SendLog, sendLog_},
        {ShellWindow::UdsDownload, uds_},
    };
    // Every child becomes a separate top-level window while keeping this window as its Qt parent.
    // Its width is the larger of the table width and its size hint: an editor hinting 1000 opens
    // 1000x600, one hinting 700 opens 900x600. The height always comes from the table.
    for (const WindowPlace& place : kPlaces) {
        QWidget* child = windows_.at(place.window);
        child->setWindowFlag(Qt::Window);
        // At least as wide as the window's texts and columns ask for, measured
        // in the fonts and style it will be shown in.
        child->ensurePolished();
        child->resize(std::max(place.width, child->sizeHint().width()), place.height);
        child->hide();
    }
    // Activating any live trace window clears the flag and activating "Send Log Data" sets it, so
    // the flag names whichever of the four was activated last.
    for (CTraceDlg* trace : {traceAll, trace1, trace2})
        connect(trace, &CTraceDlg::activated, this, [this] { sendLogFocusedLast_ = false; });
    connect(sendLog_, &CTraceDlg::activated, this, [this] { sendLogFocusedLast_ = true; });

    // traceRun and sendRangeToSendLog treat the kinds from kCanAllWindow to kCan2Window as the
    // live windows; the Send Log entry is reached only through sendLog_ or loops over all of
    // traceWindows_.
    traceWindows_[kSendLogWindow] = sendLog_;
    traceWindows_[kCanAllWindow] = traceAll;
    traceWindows_[kCan1Window] = trace1;
    traceWindows_[kCan2Window] = trace2;
    // The context keeps raw pointers into app_ and a capture of this, so app_ and this window must
    // outlive every trace window that uses it.
    traceContext_.databases = &app_.databases();
    traceContext_.ini = &app_.ini();
    traceContext_.openGraph = [this](const tDbMessage& message, const tDbSignal& signal, const CTraceData& record,
                                     const CTraceLog* log, int kind) { openGraph(message, signal, record, log, kind); };
    // The plot opens with a source picked from the requesting window's kind, then selects the
    // signal by message and signal name on the given channel.
    traceContext_.openPlot = [this](int channel, const tDbMessage& message, const tDbSignal& signal, int kind) {
        CSignalPlotDlg* plot = openPlot(kind);
        plot->chooseSignal(channel, QString::fromStdString(message.name), QString::fromStdString(signal.name));
    };
    // Runs over all four trace windows, Send Log Data included. Each window learns its own
    // kind-specific state only through these queries and signals.
    for (CTraceDlg* trace : traceWindows_) {
        trace->setContext(&traceContext_);
        trace->setConfigurationModeQuery([this] { return app_.mode() == DeviceMode::Configuration; });
        trace->setDroppedFramesQuery([this] { return app_.droppedTraceFrames(); });
        trace->setPausedFramesQuery([this] { return app_.pausedTraceFrames(); });
        // The requesting window is captured so traceRun can grey its send buttons.
        connect(trace, &CTraceDlg::traceRunRequested, this, [this, trace](int parameter) { traceRun(parameter, trace); });
        connect(trace, &CTraceDlg::clearRequested, this, [this] { app_.traceClear(); });
        connect(trace, &CTraceDlg::sendRangeRequested, this, &CKIVPlusDlg::sendRangeToSendLog);
    }
    // Replays rows from to to of the Send Log view. Menus refresh at once because "Open Log..."
    // depends on whether a replay runs.
    connect(sendLog_, &CTraceDlg::replayRequested, this, [this](int from, int to) {
        app_.startReplay(sendLog_->traceView(), from, to);
        updateMenus();
    });
    connect(sendLog_, &CTraceDlg::replayStopRequested, this, [this] { app_.replay().stop(); });
    sendLog_->setRunButtons(true);
    // The replay's state reports are always posted as a queued call, so replayStateChanged runs
    // later on this window's thread whichever thread reports.
    app_.replay().setStateCallback([this](int parameter) {
        QMetaObject::invokeMethod(this, [this, parameter] { replayStateChanged(parameter); }, Qt::QueuedConnection);
    });
    // The pipeline writes frames straight into these three windows; detachTraceWindows sets them
    // back to null before the windows are destroyed.
    TracePipeline& pipeline = app_.tracePipeline();
    pipeline.setTraceWindow(TracePipeline::CanAll, traceAll);
    pipeline.setTraceWindow(TracePipeline::Can1, trace1);
    pipeline.setTraceWindow(TracePipeline::Can2, trace2);
    connect(setting_, &CSettingDlg::udsDownloadRequested, this, [this] { showWindow(ShellWindow::UdsDownload); });
    connect(port_, &CCommAndModeDlg::connectionAttempted, this, &CKIVPlusDlg::updateMenus);
    connect(editor_, &CBasicKeyMapDlg::keysChanged, this, &CKIVPlusDlg::updateMenus);

    // Menus must exist before updateMenus, which finds its items with at(). Saved geometry is
    // restored after the default 560x180 so it wins. The app gets this view only once all windows
    // are wired.
    buildMenus();
    resize(560, 180);
    restoreArrangement();
    app_.setView(this);
    setWindowTitle(QString::fromStdString(app_.title()));
    updateMenus();
}

CKIVPlusDlg::~CKIVPlusDlg()
{
    // Stops device notifications first, then cuts the replay and pipeline off from the trace
    // windows, and only last tells the app there is no view.
    monitor_.reset();
    detachTraceWindows();
    app_.setView(nullptr);
}

void CKIVPlusDlg::detachTraceWindows()
{
    // The graph is closed before the replay stops. stopAndJoin is followed by clearing the
    // callback so no further state reports are posted. The pipeline then loses its window
    // pointers.
    closeGraph();
    app_.replay().stopAndJoin();
    app_.replay().setStateCallback({});
    TracePipeline& pipeline = app_.tracePipeline();
    pipeline.setTraceWindow(TracePipeline::CanAll, nullptr);
    pipeline.setTraceWindow(TracePipeline::Can1, nullptr);
    pipeline.setTraceWindow(TracePipeline::Can2, nullptr);
}

// While tracing, the three live windows lose their time controls and run buttons. When parameter
// is 0, comes from a live window, and a replay is running, that window's send buttons are also
// greyed. For example, parameter 0 from CAN 1 during a replay greys CAN 1's "Send All" and "Send
// Selected". A null from skips this step.
void CKIVPlusDlg::traceRun(int parameter, CTraceDlg* from)
{
    const bool tracing = app_.traceRun(parameter);
    for (int kind = kCanAllWindow; kind <= kCan2Window; ++kind) {
        traceWindows_[kind]->setTimeControls(!tracing);
        traceWindows_[kind]->setRunButtons(!tracing);
    }
    if (parameter == 0 && from && from->kind() != kSendLogWindow && app_.replay().isRunning()) {
        from->button(QStringLiteral("Send All"))->setEnabled(false);
        from->button(QStringLiteral("Send Selected"))->setEnabled(false);
    }
}

// Kinds outside the live range, Send Log Data among them, are ignored. If the copy fails, nothing
// changes and no window is shown. On success the Send Log window is reloaded, shown, gets run
// buttons and sends all its records.
void CKIVPlusDlg::sendRangeToSendLog(int from, int to, int kind)
{
    if (kind < kCanAllWindow || kind > kCan2Window)
        return;
    CTraceDlg* source = traceWindows_[kind];
    if (!app_.copyToSendLog(source->traceView(), from, to, sendLog_->traceView()))
        return;
    sendLog_->clearAllLists();
    sendLog_->refreshPage();
    showWindow(ShellWindow::SendLog);
    // A null source means traceRun never greys a window's send buttons here.
    traceRun(1, nullptr);
    sendLog_->setRunButtons(true);
    sendLog_->sendAll();
}

// A parameter of 0 turns the Send Log window's time controls and run buttons off, and any other
// value turns them on; the menus follow because "Open Log..." depends on the replay.
void CKIVPlusDlg::replayStateChanged(int parameter)
{
    sendLog_->setTimeControls(parameter != 0);
    sendLog_->setRunButtons(parameter != 0);
    updateMenus();
}

// Only one graph exists at a time, since any earlier one is closed first. setGraphSetUp(true)
// brackets the construction and pipeline attachment, and the dialog's finished signal closes it
// again.
void CKIVPlusDlg::openGraph(const tDbMessage& message, const tDbSignal& signal, const CTraceData& record,
                            const CTraceLog* log, int kind)
{
    closeGraph();
    TracePipeline& pipeline = app_.tracePipeline();
    pipeline.setGraphSetUp(true);
    graph_ = new CTraceGraphDlg(message, signal, record, log, kind, pipeline.capacity(), this);
    graph_->attachPipeline(&pipeline);
    pipeline.setGraphSetUp(false);
    connect(graph_, &QDialog::finished, this, [this] { closeGraph(); });
    graph_->show();
}

// The shown source index is 1 for CAN 1, 2 for CAN 2 and 0 otherwise. It becomes 3 only when Send
// Log Data holds items, so a request from an empty Send Log window opens on CAN All. The plot
// deletes itself on close, and no pointer to it is kept here.
CSignalPlotDlg* CKIVPlusDlg::openPlot(int kind)
{
    // The live windows, and the Send Log Data window while it holds records
    // (a log file opened in it).
    std::vector<PlotSource> sources = {{QStringLiteral("CAN All"), &traceWindows_[kCanAllWindow]->traceView()},
                                       {QStringLiteral("CAN 1"), &traceWindows_[kCan1Window]->traceView()},
                                       {QStringLiteral("CAN 2"), &traceWindows_[kCan2Window]->traceView()}};
    int shown = kind == kCan1Window ? 1 : kind == kCan2Window ? 2 : 0;
    const CTraceView& sendLog = sendLog_->traceView();
    if (sendLog.hasItems() && sendLog.itemCount() > 0) {
        sources.push_back({QStringLiteral("Send Log Data"), &sendLog});
        if (kind == kSendLogWindow)
            shown = 3;
    }
    auto* plot = new CSignalPlotDlg(app_.databases(), std::move(sources), this);
    plot->setSource(shown);
    plot->setAttribute(Qt::WA_DeleteOnClose);
    plot->show();
    return plot;
}

// graph_ is cleared before anything else, so a nested call returns at once. deleteLater defers the
// deletion, so detaching the pipeline afterwards still reaches a live object.
void CKIVPlusDlg::closeGraph()
{
    if (!graph_)
        return;
    CTraceGraphDlg* graph = graph_;
    graph_ = nullptr;
    graph->hide();
    graph->deleteLater();
    graph->attachPipeline(nullptr);
}

// The item shows only the last path segment, so "File/Open Database/CAN 1..." reads "CAN 1...".
// The full path is the key in actions_, and a repeated path replaces the stored action. Every
// trigger runs the command and then refreshes all menus.
QAction* CKIVPlusDlg::addItem(QMenu* menu, const QString& path, std::function<void()> command)
{
    QAction* item = menu->addAction(path.section(QLatin1Char('/'), -1));
    connect(item, &QAction::triggered, this, [this, command = std::move(command)] {
        command();
        updateMenus();
    });
    actions_[path] = item;
    return item;
}

// Returns null for an unknown path.
QAction* CKIVPlusDlg::action(const QString& path) const
{
    const auto it = actions_.find(path);
    return it == actions_.end() ? nullptr : it->second;
}

// Items that updateMenus never touches stay always enabled: New, both Open Database items, Open
// KeyMap, Save As Log, Basic KeyMap, Send Log Data, Setting and About. "Signal Plot..." bypasses
// addItem and is absent from actions_.
void CKIVPlusDlg::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    addItem(file, QStringLiteral("File/New"), [this] { app_.fileNew(); });
    QMenu* database = file->addMenu(QStringLiteral("Open Database"));
    addItem(database, QStringLiteral("File/Open Database/CAN 1..."), [this] { app_.openDatabase(0); });
    addItem(database, QStringLiteral("File/Open Database/CAN 2..."), [this] { app_.openDatabase(1); });
    addItem(file, QStringLiteral("File/Open KeyMap..."), [this] { app_.openKeyMap(); });
    addItem(file, QStringLiteral("File/Save KeyMap"), [this] { app_.saveKeyMap(); });
    addItem(file, QStringLiteral("File/Save As KeyMap..."), [this] { app_.saveAsKeyMap(); });
    file->addSeparator();
    addItem(file, QStringLiteral("File/Open Log..."), [this] { app_.openLog(); });
    addItem(file, QStringLiteral("File/Save As Log..."), [this] { app_.saveAsLog(); });

    QMenu* device = menuBar()->addMenu(QStringLiteral("Device"));
    addItem(device, QStringLiteral("Device/Get KeyMap"), [this] { getKeyMap(); });
    addItem(device, QStringLiteral("Device/Set KeyMap"), [this] { setKeyMap(); });

    QMenu* mode = menuBar()->addMenu(QStringLiteral("Mode"));
    addItem(mode, QStringLiteral("Mode/Configuration"), [this] { app_.switchMode(DeviceMode::Configuration); })
        ->setCheckable(true);
    addItem(mode, QStringLiteral("Mode/Interface"), [this] { app_.switchMode(DeviceMode::Interface); })
        ->setCheckable(true);

    viewMenu_ = menuBar()->addMenu(QStringLiteral("View"));
    addItem(viewMenu_, QStringLiteral("View/Basic KeyMap"), [this] { showWindow(ShellWindow::Editor); });
    addItem(viewMenu_, QStringLiteral("View/Scenario Group"), [this] { showWindow(ShellWindow::ScenarioGroup); });
    addItem(viewMenu_, QStringLiteral("View/Run Manager"), [this] { showWindow(ShellWindow::RunManager); });
    addItem(viewMenu_, QStringLiteral("View/Panel"), [this] { showWindow(ShellWindow::Panel); });
    addItem(viewMenu_, QStringLiteral("View/Send Log Data"), [this] { showWindow(ShellWindow::SendLog); });
    addItem(viewMenu_, QStringLiteral("View/Setting"), [this] { showWindow(ShellWindow::Setting); });

    QMenu* trace = menuBar()->addMenu(QStringLiteral("Trace"));
    addItem(trace, QStringLiteral("Trace/CAN 1"), [this] { showWindow(ShellWindow::Trace1); });
    addItem(trace, QStringLiteral("Trace/CAN 2"), [this] { showWindow(ShellWindow::Trace2); });
    addItem(trace, QStringLiteral("Trace/ALL"), [this] { showWindow(ShellWindow::TraceAll); });
    trace->addAction(QStringLiteral("Signal Plot..."), this, [this] { openPlot(kCanAllWindow); });

    QMenu* about = menuBar()->addMenu(QStringLiteral("About"));
    addItem(about, QStringLiteral("About/Update KIV-2XX..."), [this] { setting_->updateFirmware(); });
    addItem(about, QStringLiteral("About/About KIV Raze"), [this] { this->about(); });

    for (QMenu* menu : {file, database, device, mode, viewMenu_, trace, about})
        connect(menu, &QMenu::aboutToShow, this, &CKIVPlusDlg::updateMenus);
}

// Each path here must be spelled exactly as in buildMenus, since at() is used. The three Trace
// items share one flag.
void CKIVPlusDlg::updateMenus()
{
    const MenuState state = app_.menuState();
    actions_.at(QStringLiteral("File/Save KeyMap"))->setEnabled(state.saveKeyMap);
    actions_.at(QStringLiteral("File/Save As KeyMap..."))->setEnabled(state.saveAsKeyMap);
    actions_.at(QStringLiteral("File/Open Log..."))->setEnabled(state.openLog);
    actions_.at(QStringLiteral("Device/Get KeyMap"))->setEnabled(state.getKeyMap);
    actions_.at(QStringLiteral("Device/Set KeyMap"))->setEnabled(state.setKeyMap);
    QAction* configuration = actions_.at(QStringLiteral("Mode/Configuration"));
    configuration->setEnabled(state.modeConfiguration);
    configuration->setChecked(state.configurationChecked);
    QAction* interface = actions_.at(QStringLiteral("Mode/Interface"));
    interface->setEnabled(state.modeInterface);
    interface->setChecked(state.interfaceChecked);
    actions_.at(QStringLiteral("View/Scenario Group"))->setEnabled(state.scenarioGroup);
    actions_.at(QStringLiteral("View/Run Manager"))->setEnabled(state.runManager);
    actions_.at(QStringLiteral("View/Panel"))->setEnabled(state.panel);
    for (const char* item : {"Trace/CAN 1", "Trace/CAN 2", "Trace/ALL"})
        actions_.at(QString::fromLatin1(item))->setEnabled(state.trace);
    actions_.at(QStringLiteral("About/Update KIV-2XX..."))->setEnabled(state.updateFirmware);
}

bool CKIVPlusDlg::isWindowVisible(ShellWindow window) const
{
    return windows_.at(window)->isVisible();
}

void CKIVPlusDlg::showWindow(ShellWindow window)
{
    QWidget* child = windows_.at(window);
    child->show();
    child->raise();
    child->activateWindow();
}

void CKIVPlusDlg::hideWindow(ShellWindow window)
{
    windows_.at(window)->hide();
}

// The title may change on another thread; it is then set later on the window's thread with a copy
// of the text.
void CKIVPlusDlg::titleChanged(const std::string& title)
{
    const QString text = QString::fromStdString(title);
    if (QThread::currentThread() == thread())
        setWindowTitle(text);
    else
        QMetaObject::invokeMethod(this, [this, text] { setWindowTitle(text); }, Qt::QueuedConnection);
}

void CKIVPlusDlg::connectionChanged()
{
    port_->refreshPorts();
    port_->showStatus();
    setting_->refreshDeviceButtons();
    setting_->showSettings();
    updateMenus();
}

// In Interface Mode the Send Log run buttons depend on whether the pipeline's send log holds
// records. In the other mode both its time controls and run buttons are off.
void CKIVPlusDlg::modeChanged()
{
    port_->showMode();
    if (app_.mode() == DeviceMode::Interface) {
        sendLog_->setRunButtons(app_.tracePipeline().sendLog().count() > 0);
    } else {
        sendLog_->setTimeControls(false);
        sendLog_->setRunButtons(false);
    }
    updateMenus();
}

// Re-posts itself to the window's thread when a worker reports, so the editor is only refreshed
// there.
void CKIVPlusDlg::listsChanged()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { listsChanged(); }, Qt::QueuedConnection);
        return;
    }
    editor_->refresh();
    updateMenus();
}

// A task from another thread runs later, so whatever it captures must still be valid when the
// queue reaches it.
void CKIVPlusDlg::runOnUserThread(std::function<void()> task)
{
    if (QThread::currentThread() == thread())
        task();
    else
        QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// The editor switches to the loaded channel and its database, and every trace window, Send Log
// included, widens its columns to fit the texts.
void CKIVPlusDlg::databaseLoaded(int channel)
{
    editor_->setChannel(channel);
    editor_->setDatabase(app_.databases().channel(channel).path, app_.databases().database(channel));
    editor_->enableAddProgressive(true);
    for (CTraceDlg* trace : traceWindows_)
        trace->fitColumnsToTexts(true);
}

void CKIVPlusDlg::showStatusMessage(const std::string& text)
{
    // A long path may not fit the window: the whole text is the tooltip too.
    const QString message = QString::fromStdString(text);
    statusBar()->showMessage(message);
    statusBar()->setToolTip(message);
}

SendLogWindow* CKIVPlusDlg::sendLogWindow()
{
    return sendLog_;
}

void CKIVPlusDlg::getKeyMap()
{
    // The operation's progress argument is ignored; runDeviceOperation receives the app's result.
    runDeviceOperation(this, QStringLiteral("Get KeyMap"), [this](const OperationProgress&) { return app_.getKeyMap(); });
}

void CKIVPlusDlg::setKeyMap()
{
    runDeviceOperation(this, QStringLiteral("Set KeyMap"), [this](const OperationProgress&) { return app_.setKeyMap(); });
}

// snprintf cuts the formatted text to 63 characters if the version made it longer.
void CKIVPlusDlg::about()
{
    char text[64];
    std::snprintf(text, sizeof text, shelltext::kAboutText, shelltext::kProgramVersion);
    QMessageBox::about(this, QStringLiteral("About KIV Raze"), QString::fromUtf8(text));
}

// Device events arrive through the monitor's callback and are always posted as a queued call, so
// deviceEvent runs on the window's thread.
void CKIVPlusDlg::watchDevices()
{
    monitor_ = std::make_unique<DeviceMonitor>([this](const DeviceEvent& event) {
        QMetaObject::invokeMethod(this, [this, event] { deviceEvent(event); }, Qt::QueuedConnection);
    });
    monitor_->start();
}

// A KIV device arrival refreshes the port list after 1000 ms, another port arrival refreshes it at
// once, and other arrivals are ignored. Every non-arrival is reported to the app as a removal,
// together with whether it was a KIV device.
void CKIVPlusDlg::deviceEvent(const DeviceEvent& event)
{
    if (event.action == DeviceEvent::Arrival) {
        if (event.kivDevice)
            QTimer::singleShot(1000, this, [this] { port_->refreshPorts(); });
        else if (event.port)
            port_->refreshPorts();
        return;
    }
    app_.deviceRemoved(event.kivDevice);
    updateMenus();
}

// An empty stored value leaves the window at the size it already has, such as the kPlaces size or
// 560x180.
void CKIVPlusDlg::restoreArrangement()
{
    IniSettings& ini = app_.ini();
    auto restore = [&ini](QWidget* widget, const char* key) {
        const std::string saved = ini.value(kArrangementSection, key);
        if (!saved.empty())
            widget->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(saved)));
    };
    restore(this, "MainWindow");
    for (const WindowPlace& place : kPlaces)
        restore(windows_.at(place.window), place.key);
}

void CKIVPlusDlg::saveArrangement()
{
    IniSettings& ini = app_.ini();
    ini.setValue(kArrangementSection, "MainWindow", saveGeometry().toBase64().toStdString());
    for (const WindowPlace& place : kPlaces)
        ini.setValue(kArrangementSection, place.key, windows_.at(place.window)->saveGeometry().toBase64().toStdString());
}

// UDS parameters and geometry are stored before app_.close() is asked, so they are kept even when
// closing is refused. A refusal leaves everything running. Only an accepted close stops the
// monitor, detaches the trace windows and closes the children.
void CKIVPlusDlg::closeEvent(QCloseEvent* event)
{
    uds_->storeToParameters();
    saveArrangement();
    if (!app_.close()) {
        event->ignore();
        return;
    }
    monitor_.reset();
    detachTraceWindows();
    for (const auto& entry : windows_)
        entry.second->close();
    event->accept();
}

} // namespace kivplus
