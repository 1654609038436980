#include "shell/DemoSetup.h"

#include "platform/ProgramFolder.h"
#include "shell/CKIVPlusApp.h"
#include "shell/ShellTexts.h"

namespace kivplus {

std::filesystem::path examplesFolder()
{
    const std::filesystem::path program = programFolder();
    const std::filesystem::path installed = program.parent_path() / "share" / "kivplus" / "examples";
    std::error_code ec;
    if (!std::filesystem::is_directory(program / "examples", ec) && std::filesystem::is_directory(installed, ec))
        return installed;
    return program / "examples";
}

bool startDemo(CKIVPlusApp& app, const std::filesystem::path& examples)
{
    if (app.mode() != DeviceMode::Interface) {
        if (!app.listsEmpty() || app.isConnected())
            return false;
        app.switchMode(DeviceMode::Interface);
    }
    // The databases come before the connection, so that the trace names the
    // first frames too; CAN 1 is loaded last and is the one the editor shows.
    const std::string database = (examples / "demo.dbc").string();
    if (!app.openDatabaseFile(1, database) || !app.openDatabaseFile(0, database)
        || !app.openKeyMapFile((examples / "demo.kiv").string()) || !app.connectPort(shelltext::kSimulatorEntry))
        return false;
    app.loadKeysIntoRunners();
    app.showWindow(ShellWindow::RunManager);
    app.showWindow(ShellWindow::TraceAll);
    return true;
}

} // namespace kivplus
