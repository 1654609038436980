// kivtool log plot: a PNG of the asked size with each signal's curve in its
// lane; a clear error for an unknown signal or an unreadable log.
#include "TestPaths.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Result of one kivtool run: `status` is the exit code, or -1 when the pipe could not be opened or
// the process did not exit normally, and `output` holds stdout and stderr together.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Runs the built kivtool through the shell and collects all it prints, appending " 2>&1" so that
// error messages land in `output` beside the normal ones.
ToolRun kivtool(const std::string& args)
{
    const fs::path tool = fs::path(KIV_BINARY_DIR) / "bin" / "kivtool";
    ToolRun run;
    FILE* pipe = popen((tool.string() + " " + args + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = pclose(pipe);
    // A run ended by a signal has no exit code and is reported as -1, the same as a failed popen.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Pixels of a curve colour (saturated, unlike the white, grey and black of
// the background, grid and axes) in rows top to bottom - 1.
int curvePixels(const QImage& image, int top, int bottom)
{
    // Counts pixels in rows [top, bottom) across the full width; the threshold of 120 on HSV
    // saturation separates coloured curve pixels from neutral ones.
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            count += QColor(image.pixel(x, y)).saturation() > 120;
    return count;
}

TEST(KivtoolPlot, DrawsEachSignalInItsLane)
{
    // The tool is an optional build target, so its absence skips the test rather than failing it.
    if (!fs::exists(fs::path(KIV_BINARY_DIR) / "bin" / "kivtool"))
        GTEST_SKIP() << "kivtool is not built";
    kivtest::TempDir dir;
    const fs::path database = fs::path(KIV_SOURCE_DIR) / "tests" / "database" / "fixtures" / "multiplexed.dbc";
    {
        std::ofstream log(dir / "in.kl");
        // 400 frames 10 ms apart over four seconds: for i = 250 the time is 0000:00:02.500000,
        // byte 1 is 250 % 200 = 50 (0x32) and byte 3 is 1750 % 256 = 214 (0xD6).
        for (int i = 0; i < 400; ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "0000:00:%02d.%06d,Rx,1,N,0x64,8,01 %02X 00 %02X 00 00 00 09,n,\n", i / 100,
                          (i % 100) * 10000, i % 200, (i * 7) % 256);
            log << line;
        }
    }
    const std::string common = (dir / "in.kl").string() + " --db1 " + database.string();
    const std::string out = (dir / "plot.png").string();
    const ToolRun run = kivtool("log plot " + common + " --signal Pressure --signal Plain.Counter -o " + out +
                                " --size 640x300");
    ASSERT_EQ(run.status, 0) << run.output;
    // Each of the 400 lines holds a Pressure sample.
    EXPECT_NE(run.output.find("Pressure: 400 samples"), std::string::npos) << run.output;
    const QImage image(QString::fromStdString(out));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 300);
    // Two lanes between the legend (20 pixels) and the time axis (24).
    EXPECT_GT(curvePixels(image, 22, 142), 100);
    EXPECT_GT(curvePixels(image, 154, 274), 100);

    // Without --size the image comes out 1200 pixels wide.
    const ToolRun zoomed = kivtool("log plot " + common + " --signal Pressure -o " + out + " --from 1 --to 2");
    EXPECT_EQ(zoomed.status, 0) << zoomed.output;
    EXPECT_EQ(QImage(QString::fromStdString(out)).width(), 1200);

    const ToolRun unknown = kivtool("log plot " + common + " --signal Nothing -o " + out);
    // Failures of input (an unknown signal, a missing log) end with status 1.
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("no signal Nothing in the databases"), std::string::npos) << unknown.output;
    const ToolRun unreadable = kivtool("log plot " + (dir / "none.kl").string() + " --db1 " + database.string() +
                                       " --signal Pressure -o " + out);
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_NE(unreadable.output.find("cannot open the file"), std::string::npos) << unreadable.output;
    // Leaving out -o ends with status 2, apart from the status 1 of the failures above.
    EXPECT_EQ(kivtool("log plot " + common + " --signal Pressure").status, 2);
}

} // namespace
