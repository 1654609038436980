// Start-up of the window program with the demo, in Korean (the texts as they
// are written, no catalogue) and in English (the catalogue read at start):
// from the start of main's work to the main window and the demo's trace shown
// with the virtual device connected, as `kivplus --demo --lang ko|en` does.
// Each start runs in a child process of its own, the two languages in turn. A
// watcher thread in the child records the machine's whole-process pauses;
// figures are given raw and outside those pauses.
//
//   demo_windows_startup [STARTS]      (default 15 per language; offscreen)
#include "device/SessionTexts.h"
#include "platform/IniSettings.h"
#include "platform/Translation.h"
#include "platform/UserPrompt.h"
#include "shell/CKIVPlusApp.h"
#include "shell/DemoSetup.h"
#include "shell/ui/CKIVPlusDlg.h"
#include "shell/ui/SimulatorHost.h"

#include "PauseWatcher.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace kivplus;
using benchsupport::PauseWatcher;
using Clock = PauseWatcher::Clock;

namespace {

struct Start {
    double milliseconds = 0;
    double pausedMilliseconds = 0;
};

// One start in this (child) process; writes its figures to `out`.
[[noreturn]] void startOnce(const char* language, int out, int argc, char** argv)
{
    const PauseWatcher watcher;
    const auto begin = Clock::now();
    QApplication application(argc, argv);
    QTemporaryDir folder;
    IniSettings ini(folder.filePath(QStringLiteral("KivPlus.ini")).toStdString());
    startLanguage(language, ini, "demo_windows_startup");
    ScriptedPrompt prompt;
    SimulatorHost simulator;
    CKIVPlusApp app(prompt, ini);
    app.setVirtualDevice(&simulator);
    CKIVPlusDlg window(app);
    window.show();
    const bool started = startDemo(app, std::filesystem::path(KIV_BENCH_SOURCE_DIR) / "examples");
    window.updateMenus();
    QCoreApplication::processEvents();
    const auto end = Clock::now();
    Start figures{std::chrono::duration<double, std::milli>(end - begin).count(),
                  watcher.pausedBetween(begin, end) * 1000.0};
    if (!started)
        figures.milliseconds = -1;
    (void)!write(out, &figures, sizeof figures);
    std::fflush(nullptr);
    _exit(0);
}

bool startInChild(const char* language, Start& figures, int argc, char** argv)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        startOnce(language, pipeEnds[1], argc, argv);
    }
    close(pipeEnds[1]);
    const bool read = child > 0 && ::read(pipeEnds[0], &figures, sizeof figures) == sizeof figures;
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return read && figures.milliseconds >= 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    struct Series {
        const char* language;
        std::vector<double> raw, outside;
        int paused = 0;
    };
    Series series[] = {{"ko", {}, {}, 0}, {"en", {}, {}, 0}};
    for (int i = 0; i < starts; ++i) {
        for (Series& s : series) {
            Start figures;
            if (!startInChild(s.language, figures, argc, argv)) {
                std::fprintf(stderr, "a start with --lang %s failed\n", s.language);
                return 1;
            }
            s.raw.push_back(figures.milliseconds);
            if (figures.pausedMilliseconds > 0)
                ++s.paused;
            else
                s.outside.push_back(figures.milliseconds);
        }
    }
    std::printf("kivplus --demo start-up to the windows shown, %d starts per language\n", starts);
    for (const Series& s : series)
        std::printf("  --lang %s: median %.1f ms, min %.1f ms (raw); median %.1f ms over the %zu starts without a "
                    "machine pause\n",
                    s.language, median(s.raw), *std::min_element(s.raw.begin(), s.raw.end()), median(s.outside),
                    s.outside.size());
    std::printf("  English minus Korean, medians: %+.1f ms raw\n", median(series[1].raw) - median(series[0].raw));

    // The translator's own part of a start, in this process: reading the
    // catalogue, a text's first translation and a translation kept from before.
    constexpr int kLoads = 200;
    const auto loadBegin = Clock::now();
    for (int i = 0; i < kLoads; ++i)
        useLanguage(Language::English, translationsFolder());
    const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - loadBegin).count() / kLoads;
    const UserText* texts[] = {&sessiontext::kCheckConnection, &sessiontext::kConnectFailed, &sessiontext::kSaveChanges,
                               &sessiontext::kNothingToSave, &sessiontext::kImageTooLarge};
    const auto firstBegin = Clock::now();
    for (const UserText* text : texts)
        (void)text->c_str();
    const double firstUs =
        std::chrono::duration<double, std::micro>(Clock::now() - firstBegin).count() / std::size(texts);
    constexpr int kLookups = 100000;
    const auto keptBegin = Clock::now();
    std::size_t length = 0;
    for (int i = 0; i < kLookups; ++i)
        length += std::strlen(texts[i % std::size(texts)]->c_str());
    const double keptUs = std::chrono::duration<double, std::micro>(Clock::now() - keptBegin).count() / kLookups;
    std::printf("  the English catalogue: read in %.3f ms; a text's first translation %.2f us, later ones %.3f us (%zu)\n",
                loadMs, firstUs, keptUs, length);
    return 0;
}
