/*
 * Starts the window program. It answers --help and --version on standard output, parses the
 * remaining options and picks the message language. It then builds the prompt, simulator,
 * application core and main window in that order, since each later one is handed the earlier ones.
 * The demo, the port and the file are applied once the window is shown, and the Qt event loop then
 * runs until the program quits.
 */
#include "platform/IniSettings.h"
#include "platform/Translation.h"
#include "shell/CKIVPlusApp.h"
#include "shell/DemoSetup.h"
#include "shell/ui/CKIVPlusDlg.h"
#include "shell/ui/QtUserPrompt.h"
#include "shell/ui/SimulatorHost.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: kivplus [--demo] [--lang ko|en] [--port PATH] [FILE]\n       kivplus --help | --version\n";

} // namespace

int main(int argc, char** argv)
{
    // Answered before the application starts, so that they need no display.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (argument == "--version") {
            std::cout << "kivplus " << KIVPLUS_VERSION << " (libkiv " << KIVPLUS_VERSION << "), built " << __DATE__
                      << "\n";
            return 0;
        }
    }
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    bool demo = false;
    std::string language;
    QString port, file;
    // Each option may appear once. A second --port or a second file name, --lang or --port without
    // a value, a --lang value other than ko or en, or any other dash word prints the usage to
    // stderr and ends the program with status 2.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--demo")) {
            demo = true;
        } else if (argument == QLatin1String("--lang") && i + 1 < arguments.size()
                   && kivplus::parseLanguage(arguments[i + 1].toStdString())) {
            language = arguments[++i].toStdString();
        } else if (argument == QLatin1String("--port") && i + 1 < arguments.size() && port.isEmpty()) {
            port = arguments.at(++i);
        } else if (!argument.startsWith(QLatin1Char('-')) && file.isEmpty()) {
            file = argument;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }

    kivplus::IniSettings ini(kivplus::IniSettings::defaultPath());
    kivplus::startLanguage(language, ini, "kivplus");
    kivplus::QtUserPrompt prompt;
    kivplus::SimulatorHost simulator;
    kivplus::CKIVPlusApp app(prompt, ini);
    app.setVirtualDevice(&simulator);
    kivplus::CKIVPlusDlg window(app);
    prompt.setParent(&window);
    window.watchDevices();
    window.show();
    if (demo && kivplus::startDemo(app, kivplus::examplesFolder())) {
        // The trace beside the main window, where a new user looks first, as
        // far to the right as its screen leaves room for the whole window.
        QWidget* trace = window.window(kivplus::ShellWindow::TraceAll);
        int left = window.frameGeometry().right() + 8;
        if (const QScreen* screen = window.screen()) {
            const QRect room = screen->availableGeometry();
            // Clamps the left edge so the trace window's whole frame fits on the screen, but never
            // left of the screen's left edge. With a usable area spanning 0..1919 and a trace 600
            // wide, a left of 1500 becomes min(1500, 1920 - 600) = 1320.
            left = std::max(room.left(), std::min(left, room.right() + 1 - trace->frameGeometry().width()));
        }
        trace->move(left, window.frameGeometry().top());
    }
    if (!port.isEmpty())
        app.connectPort(port.toStdString());
    if (!file.isEmpty())
        app.openGivenFile(std::filesystem::absolute(file.toStdString()).string());
    window.updateMenus();
    return application.exec();
}
