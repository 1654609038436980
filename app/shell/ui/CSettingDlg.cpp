/*
 * Builds the setting window from the log, device and language groups plus a UDS button, and writes
 * each choice straight into the controller held in app_, with no separate apply step. showSettings
 * copies the controller's values back into the widgets after every wire or rate choice and after a
 * device read, so the radios show what the controller kept rather than what was clicked. Device
 * reads, writes and firmware updates go through runDeviceOperation, which blocks behind a modal
 * dialog until the job ends.
 */
#include "shell/ui/CSettingDlg.h"

#include "platform/UserPrompt.h"
#include "shell/CKIVPlusApp.h"
#include "shell/ShellTexts.h"
#include "shell/ui/DeviceOperation.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivplus {

namespace {

// Radio ids are indices into these arrays: wire ids 0 to 2 are stored as wireType, size ids 0 to 3
// as the log size choice, and rate ids 0 to 5 are looked up in kBitRates.
constexpr const char* kWireTexts[] = {"Single", "Dual(High Speed)", "Dual(Low Speed)"};
constexpr const char* kRateTexts[] = {"33.3K", "100K", "125K", "250K", "500K", "1M"};
constexpr const char* kSizeTexts[] = {"100000", "400000", "800000", "1500000"};
// The language choices and the INI values they stand for.
constexpr const char* kLanguageTexts[] = {"System language", "Korean", "English"};
// Stored as the combo items' data; the setting is matched against these values, not against the
// shown texts.
constexpr const char* kLanguageValues[] = {"", "ko", "en"};

} // namespace

CSettingDlg::CSettingDlg(CKIVPlusApp& app, QWidget* parent) : QWidget(parent), app_(app)
{
    setWindowTitle(QStringLiteral("Setting"));
    auto* device = new QGroupBox(QStringLiteral("Device Setting"));
    auto* deviceLayout = new QVBoxLayout(device);
    auto* channels = new QHBoxLayout;
    channels->addWidget(makeChannelGroup(0));
    channels->addWidget(makeChannelGroup(1));
    deviceLayout->addLayout(channels);
    auto* buttons = new QHBoxLayout;
    get_ = new QPushButton(QStringLiteral("Get Dev Setting"));
    set_ = new QPushButton(QStringLiteral("Set Dev Setting"));
    buttons->addStretch();
    buttons->addWidget(get_);
    buttons->addWidget(set_);
    deviceLayout->addLayout(buttons);

    uds_ = new QPushButton(QStringLiteral("UDS Download…"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(uds_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeLogGroup());
    layout->addWidget(device);
    layout->addWidget(makeLanguageGroup());
    layout->addLayout(bottom);

    connect(get_, &QPushButton::clicked, this, &CSettingDlg::getDevSetting);
    connect(set_, &QPushButton::clicked, this, &CSettingDlg::setDevSetting);
    connect(uds_, &QPushButton::clicked, this, &CSettingDlg::udsDownloadRequested);
    // Filled before refreshDeviceButtons, so the first show already holds the controller's values
    // and the right enabled state.
    showSettings();
    refreshDeviceButtons();
}

QWidget* CSettingDlg::makeLogGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Log Setting"));
    auto* grid = new QGridLayout(group);
    folder_ = new QLineEdit;
    change_ = new QPushButton(QStringLiteral("Change"));
    grid->addWidget(new QLabel(QStringLiteral("Log Folder")), 0, 0);
    grid->addWidget(folder_, 0, 1);
    grid->addWidget(change_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Max Log Line")), 1, 0);
    auto* sizes = new QHBoxLayout;
    // QButtonGroup is not a widget, so it is parented to the window; id i is the index into
    // kSizeTexts.
    size_ = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kSizeTexts[i]));
        size_->addButton(radio, i);
        sizes->addWidget(radio);
    }
    sizes->addStretch();
    grid->addLayout(sizes, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    // textEdited fires only on typing, so the setText calls in showSettings and the Change handler
    // don't write the folder back a second time.
    connect(folder_, &QLineEdit::textEdited, this,
            [this](const QString& text) { app_.setLogFolder(text.toStdString()); });
    connect(change_, &QPushButton::clicked, this, [this] {
        const std::string chosen =
            app_.prompt().chooseFolder(shelltext::kLogFolderTitle, app_.logSettings().effectiveFolder());
        // An empty result means the folder dialog was cancelled; the stored folder and the text
        // stay as they were.
        if (chosen.empty())
            return;
        app_.setLogFolder(chosen);
        folder_->setText(QString::fromStdString(chosen));
    });
    connect(size_, &QButtonGroup::idClicked, this, [this](int id) { app_.setLogSizeChoice(id); });
    return group;
}

QWidget* CSettingDlg::makeLanguageGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Language"));
    auto* layout = new QHBoxLayout(group);
    language_ = new QComboBox;
    for (int i = 0; i < 3; ++i)
        language_->addItem(QString::fromLatin1(kLanguageTexts[i]), QString::fromLatin1(kLanguageValues[i]));
    // findData gives -1 for a stored value not in kLanguageValues, which leaves the combo with no
    // selection.
    language_->setCurrentIndex(language_->findData(QString::fromStdString(app_.languageSetting())));
    layout->addWidget(new QLabel(QStringLiteral("Messages")));
    layout->addWidget(language_);
    layout->addWidget(new QLabel(QStringLiteral("(takes effect at the next start)")));
    layout->addStretch();
    // Connected after the initial index is set, so building the window doesn't write the setting
    // back.
    connect(language_, &QComboBox::currentIndexChanged, this, [this](int index) {
        app_.setLanguageSetting(language_->itemData(index).toString().toStdString());
    });
    return group;
}

QWidget* CSettingDlg::makeChannelGroup(int channel)
{
    auto* group = new QGroupBox(channel == 0 ? QStringLiteral("CAN 1") : QStringLiteral("CAN 2"));
    auto* layout = new QHBoxLayout(group);
    auto* wires = new QVBoxLayout;
    auto* rates = new QVBoxLayout;
    auto* wireGroup = new QButtonGroup(this);
    auto* rateGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kWireTexts[i]));
        wireGroup->addButton(radio, i);
        wires->addWidget(radio);
    }
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kRateTexts[i]));
        rateGroup->addButton(radio, i);
        rates->addWidget(radio);
    }
    wires->addStretch();
    rates->addStretch();
    layout->addLayout(wires);
    layout->addLayout(rates);
    // Kept by channel so showSettings and the accessors find the groups; the lambdas capture
    // channel by value to tell CAN 1 from CAN 2.
    wire_[std::size_t(channel)] = wireGroup;
    rate_[std::size_t(channel)] = rateGroup;
    connect(wireGroup, &QButtonGroup::idClicked, this, [this, channel](int id) { wireTypeChosen(channel, id); });
    connect(rateGroup, &QButtonGroup::idClicked, this, [this, channel](int id) { bitRateChosen(channel, id); });
    return group;
}

void CSettingDlg::wireTypeChosen(int channel, int wireType)
{
    ChannelSetting& setting = app_.deviceSettings().channels[std::size_t(channel)];
    setting.wireType = wireType;
    // applyAllowedCombination gets the setting before it is shown, and showSettings then enables
    // only the rates isBitRateSelectable allows for the new wire type.
    applyAllowedCombination(setting);
    showSettings();
}

void CSettingDlg::bitRateChosen(int channel, int index)
{
    ChannelSetting& setting = app_.deviceSettings().channels[std::size_t(channel)];
    // A rate that is out of range or not selectable for the wire type is ignored; showSettings
    // then re-checks the rate still held.
    if (index >= 0 && index < int(kBitRates.size()) && isBitRateSelectable(setting.wireType, kBitRates[std::size_t(index)]))
        setting.bitRate = kBitRates[std::size_t(index)];
    showSettings();
}

void CSettingDlg::showSettings()
{
    for (int channel = 0; channel < 2; ++channel) {
        const ChannelSetting& setting = app_.deviceSettings().channels[std::size_t(channel)];
        // button gives null for a wire type with no radio, so such a value leaves the previous
        // check in place.
        if (QAbstractButton* wire = wire_[std::size_t(channel)]->button(setting.wireType))
            wire->setChecked(true);
        for (int i = 0; i < int(kBitRates.size()); ++i) {
            QAbstractButton* rate = rate_[std::size_t(channel)]->button(i);
            rate->setEnabled(isBitRateSelectable(setting.wireType, kBitRates[std::size_t(i)]));
            // The held rate is matched by its index in kBitRates, the same index used as the radio
            // id.
            if (bitRateIndex(setting.bitRate) == i)
                rate->setChecked(true);
        }
    }
    folder_->setText(QString::fromStdString(app_.logSettings().folder));
    // A size choice outside 0 to 3 has no button and checks nothing.
    if (QAbstractButton* size = size_->button(app_.logSettings().sizeChoice))
        size->setChecked(true);
}

void CSettingDlg::refreshDeviceButtons()
{
    const bool connected = app_.isConnected();
    get_->setEnabled(connected);
    set_->setEnabled(connected);
    // The log controls follow logSettingsLocked, apart from the connection; the UDS button is not
    // touched here.
    const bool logEditable = !app_.logSettingsLocked();
    folder_->setEnabled(logEditable);
    change_->setEnabled(logEditable);
    for (QAbstractButton* radio : size_->buttons())
        radio->setEnabled(logEditable);
}

void CSettingDlg::getDevSetting()
{
    runDeviceOperation(this, QStringLiteral("Get Dev Setting"),
                       [this](const OperationProgress&) { return app_.readDeviceSettings(); });
    // Refreshed whether or not the read succeeded, since runDeviceOperation returns only after the
    // job has ended.
    showSettings();
}

void CSettingDlg::setDevSetting()
{
    runDeviceOperation(this, QStringLiteral("Set Dev Setting"),
                       [this](const OperationProgress&) { return app_.writeDeviceSettings(); });
}

void CSettingDlg::updateFirmware()
{
    const std::string path = app_.chooseFirmwareImage();
    // An empty path means no image was chosen.
    if (path.empty())
        return;
    // Capturing path by reference holds because runDeviceOperation waits for the job before
    // returning.
    runDeviceOperation(this, QStringLiteral("Update KIV-2XX"), [this, &path](const OperationProgress& progress) {
        return app_.updateFirmware(path, progress);
    });
}

} // namespace kivplus
