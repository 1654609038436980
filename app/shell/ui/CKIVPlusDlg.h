#pragma once

#include "run/RunWindowContext.h"
#include "shell/ShellView.h"
#include "trace/ui/TraceWindowContext.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QMenu;

namespace kivplus {

class CBasicKeyMapDlg;
class CKIVPlusApp;
class CCommAndModeDlg;
class CSettingDlg;
class CSignalPlotDlg;
class CTraceDlg;
class CTraceGraphDlg;
class CUdsDownloadDlg;
class DeviceMonitor;
struct DeviceEvent;

// The main window: the menu bar over the controller, the port and mode window
// as its centre, and the child windows, created hidden and shown on demand.
class CKIVPlusDlg : public QMainWindow, public ShellView {
    Q_OBJECT
public:
    explicit CKIVPlusDlg(CKIVPlusApp& app, QWidget* parent = nullptr);
    ~CKIVPlusDlg() override;

    // ShellView
    bool isWindowVisible(ShellWindow window) const override;
    void showWindow(ShellWindow window) override;
    void hideWindow(ShellWindow window) override;
    void titleChanged(const std::string& title) override;
    void connectionChanged() override;
    void modeChanged() override;
    void listsChanged() override;
    void runOnUserThread(std::function<void()> task) override;
    void databaseLoaded(int channel) override;
    void showStatusMessage(const std::string& text) override;
    SendLogWindow* sendLogWindow() override;
    bool sendLogHadFocusLast() const override { return sendLogFocusedLast_; }
    void closeGraph() override;
    // Opens a Signal Plot window over the view of the trace window of that
    // kind (the others of the main window and an opened log can be chosen in it).
    CSignalPlotDlg* openPlot(int kind);

    // Enables and checks the menu items by the controller's rules.
    void updateMenus();
    // Starts watching device arrival and removal.
    void watchDevices();

    QWidget* window(ShellWindow window) const { return windows_.at(window); }
    CCommAndModeDlg* portWindow() const { return port_; }
    CSettingDlg* settingWindow() const { return setting_; }
    CUdsDownloadDlg* udsWindow() const { return uds_; }
    CBasicKeyMapDlg* editorWindow() const { return editor_; }
    QAction* action(const QString& path) const;
    CTraceDlg* traceWindow(int kind) const { return traceWindows_[kind]; }
    CTraceGraphDlg* graphWindow() const { return graph_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QAction* addItem(QMenu* menu, const QString& path, std::function<void()> command);
    void deviceEvent(const DeviceEvent& event);
    void restoreArrangement();
    void saveArrangement();

    void getKeyMap();
    void setKeyMap();

    // The trace windows' requests.
    void traceRun(int parameter, CTraceDlg* from);
    void sendRangeToSendLog(int from, int to, int kind);
    void replayStateChanged(int parameter);
    void openGraph(const tDbMessage& message, const tDbSignal& signal, const CTraceData& record, const CTraceLog* log,
                   int kind);
    void detachTraceWindows();
    void about();

    CKIVPlusApp& app_;
    RunWindowContext runContext_;
    CCommAndModeDlg* port_;
    CSettingDlg* setting_;
    CUdsDownloadDlg* uds_;
    CTraceDlg* sendLog_;
    CBasicKeyMapDlg* editor_;
    CTraceDlg* traceWindows_[4] = {};
    TraceWindowContext traceContext_;
    CTraceGraphDlg* graph_ = nullptr;   // the one signal graph, while open
    std::map<ShellWindow, QWidget*> windows_;
    std::map<QString, QAction*> actions_;
    QMenu* viewMenu_ = nullptr;
    bool sendLogFocusedLast_ = false;
    std::unique_ptr<DeviceMonitor> monitor_;
};

} // namespace kivplus
