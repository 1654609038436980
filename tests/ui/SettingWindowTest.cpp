// The setting window's radio rules and the UDS window's load and save.
#include "UiFixture.h"

#include "shell/ui/CSettingDlg.h"
#include "shell/ui/CUdsDownloadDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace uitest;

namespace {

// The enumerators follow the ids 0 to 5 of a channel's bit-rate buttons, from 33k up to 1M.
enum Rate { R33k, R100k, R125k, R250k, R500k, R1M };

class SettingWindow : public WindowTest {
protected:
    kivplus::CSettingDlg& setting() { return *window().settingWindow(); }
    void click(QButtonGroup* group, int id) { group->button(id)->click(); }
    // Reads the six bit-rate buttons by id for a channel, 0 for CAN 1 and 1 for CAN 2.
    std::vector<bool> enabledRates(int channel)
    {
        std::vector<bool> enabled;
        for (int i = 0; i < 6; ++i)
            enabled.push_back(setting().bitRate(channel)->button(i)->isEnabled());
        return enabled;
    }
};

TEST_F(SettingWindow, WireTypeLimitsTheBitRates)
{
    window().action("View/Setting")->trigger();
    ASSERT_TRUE(setting().isVisible());
    // Single wire is the start state and allows only 33k.
    EXPECT_EQ(setting().wireType(0)->checkedId(), kivplus::WIRE_SINGLE);
    EXPECT_EQ(setting().bitRate(0)->checkedId(), R33k);
    EXPECT_EQ(enabledRates(0), (std::vector<bool>{true, false, false, false, false, false}));

    // Dual high enables every rate but 33k and moves the choice to 125k; a chosen rate is stored
    // in bits per second, 500k as 500000.
    click(setting().wireType(0), kivplus::WIRE_DUAL_HIGH);
    EXPECT_EQ(setting().bitRate(0)->checkedId(), R125k);
    EXPECT_EQ(enabledRates(0), (std::vector<bool>{false, true, true, true, true, true}));
    click(setting().bitRate(0), R500k);
    EXPECT_EQ(app().deviceSettings().channels[0].bitRate, 500000u);

    // Dual low narrows the rates to 100k and 125k and picks 100k.
    click(setting().wireType(0), kivplus::WIRE_DUAL_LOW);
    EXPECT_EQ(setting().bitRate(0)->checkedId(), R100k);
    EXPECT_EQ(enabledRates(0), (std::vector<bool>{false, true, true, false, false, false}));

    click(setting().wireType(0), kivplus::WIRE_SINGLE);
    EXPECT_EQ(setting().bitRate(0)->checkedId(), R33k);
    EXPECT_EQ(setting().bitRate(1)->checkedId(), R33k);   // CAN 2 untouched
}

TEST_F(SettingWindow, DeviceButtonsFollowTheConnection)
{
    window();
    // Get and Set follow the connection: off before connecting, on while connected, off again
    // after disconnecting.
    EXPECT_FALSE(setting().getButton()->isEnabled());
    EXPECT_FALSE(setting().setButton()->isEnabled());
    ASSERT_TRUE(app().connectPort("KIV-2xx Simulator"));
    EXPECT_TRUE(setting().getButton()->isEnabled());
    EXPECT_TRUE(setting().setButton()->isEnabled());
    app().disconnectButton();
    EXPECT_FALSE(setting().getButton()->isEnabled());
}

TEST_F(SettingWindow, UdsButtonOpensTheUdsWindow)
{
    window().action("View/Setting")->trigger();
    QTest::mouseClick(setting().udsButton(), Qt::LeftButton);
    EXPECT_TRUE(window().udsWindow()->isVisible());
}

TEST_F(SettingWindow, UdsWindowLoadsAtStartAndSavesAtClose)
{
    // The ini is written before window() so the UDS window reads it at start; the addressing form
    // text mixed 11 selects index 4.
    writeIni("[KivPlusUDS]\nUdsNetworkSA=F1\nUdsNetworkAF=mixed 11\nUdsTransferSendId=7E0\nUdsFileCount=2\n"
             "UdsScenarioFilePath=/seq/a.seq\nUdsFileCount3=/data/c.bin\n");
    kivplus::CUdsDownloadDlg& uds = *window().udsWindow();
    EXPECT_EQ(uds.field("N_SA")->text(), "F1");
    EXPECT_EQ(uds.field("Transfer Send ID")->text(), "7E0");
    EXPECT_EQ(uds.field("FILE COUNT")->text(), "2");
    EXPECT_EQ(uds.field("Sequence Path")->text(), "/seq/a.seq");
    EXPECT_EQ(uds.field("N_TA")->text(), "");
    // File fields count from 0 while their keys count from 1: key UdsFileCount3 fills file(2), and
    // file(9) is saved as UdsFileCount10.
    EXPECT_EQ(uds.file(2)->text(), "/data/c.bin");
    EXPECT_EQ(uds.addressForm()->currentIndex(), 4);

    // Closing writes every field, empty ones too; the <missing> default shows an empty field is
    // saved as an empty value, not left out.
    uds.field("N_TA")->setText("10");
    uds.addressForm()->setCurrentIndex(2);
    uds.file(9)->setText("/data/j.bin");
    window().close();
    kivplus::IniSettings ini(iniPath().string());
    EXPECT_EQ(ini.value("KivPlusUDS", "UdsNetworkTA"), "10");
    // Index 2 of the addressing form is saved as EXTENDED.
    EXPECT_EQ(ini.value("KivPlusUDS", "UdsNetworkAF"), "EXTENDED");
    EXPECT_EQ(ini.value("KivPlusUDS", "UdsFileCount10"), "/data/j.bin");
    EXPECT_EQ(ini.value("KivPlusUDS", "UdsNetworkSA"), "F1");
    EXPECT_EQ(ini.value("KivPlusUDS", "UdsWakeUpSendId", "<missing>"), "");
}

TEST_F(SettingWindow, UdsDownloadWithBadFieldsShowsWhy)
{
    window();
    app().switchMode(kivplus::DeviceMode::Interface);
    ASSERT_TRUE(app().connectPort("KIV-2xx Simulator"));
    kivplus::CUdsDownloadDlg& uds = *window().udsWindow();
    // A malformed send ID makes Start fail with an error prompt and leaves the buttons as if
    // nothing had started.
    uds.field("Transfer Send ID")->setText("xyz");
    QTest::mouseClick(uds.startButton(), Qt::LeftButton);
    ASSERT_FALSE(prompt.shown.empty());
    EXPECT_EQ(prompt.shown.back().kind, kivplus::ScriptedPrompt::Shown::Error);
    EXPECT_TRUE(uds.startButton()->isEnabled());
    EXPECT_FALSE(uds.stopButton()->isEnabled());
}

} // namespace

TEST_F(SettingWindow, LanguageChoiceIsWrittenForTheNextStart)
{
    // The ini chooses Korean before the window opens.
    writeIni("[Setting]\nLanguage=ko\n");
    window().action("View/Setting")->trigger();
    QComboBox* language = setting().languageChoice();
    EXPECT_EQ(language->currentText(), "Korean");

    language->setFocus();
    QTest::keyClick(language, Qt::Key_Down);   // Korean -> English
    EXPECT_EQ(language->currentText(), "English");
    // The choice is written at once, without closing, so it takes effect on the next start.
    EXPECT_EQ(kivplus::IniSettings(iniPath().string()).value("Setting", "Language"), "en");

    QTest::keyClick(language, Qt::Key_Home);   // the system's language
    EXPECT_EQ(language->currentText(), "System language");
    // System language, the first entry, is saved as an empty value rather than removed, since the
    // <missing> default is not returned.
    EXPECT_EQ(kivplus::IniSettings(iniPath().string()).value("Setting", "Language", "<missing>"), "");
}
