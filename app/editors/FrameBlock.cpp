/*
 * Builds the frame editor the frame dialogs embed and keeps its fields in step with the input
 * rules. Each user edit passes through filterEdit, which replaces the text with what
 * filterFieldInput allows and puts the caret back. GM parts then recompose the identifier, the
 * length re-enables data bytes, and the format switches between the identifier and its parts.
 * setValues, setMessage and setMessageFieldsEnabled write fields directly and then rerun
 * applyFormat and applyLength, because setText does not raise textEdited. messageFieldsEnabled_
 * and binView_ are the state every apply step reads.
 */
#include "editors/FrameBlock.h"

#include "editors/DialogSupport.h"
#include "platform/ui/TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace kivplus {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
std::string std8(const QString& text) { return text.toStdString(); }

} // namespace

FrameBlock::FrameBlock(QWidget* parent)
    : QWidget(parent)
    , name_(new QLineEdit)
    , messageId_(new QLineEdit)
    , format_(new QComboBox)
    , priority_(new QLineEdit)
    , parameterId_(new QLineEdit)
    , sourceId_(new QLineEdit)
    , length_(new QLineEdit)
    , hex_(new QRadioButton(QStringLiteral("Hex")))
    , bin_(new QRadioButton(QStringLiteral("Bin")))
    , ch1_(new QCheckBox(QStringLiteral("Ch1")))
    , ch2_(new QCheckBox(QStringLiteral("Ch2")))
    , periodic_(new QLineEdit)
    , frameDelay_(new QLineEdit)
    , frameDelayLabel_(new QLabel(QStringLiteral("CanFrame Delay")))
{
    // Index 0 is Standard, which setValues and setMessage fall back to for an unknown format.
    format_->addItems({QStringLiteral("Standard"), QStringLiteral("Extended"), QStringLiteral("GMExtended")});
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Message Name :")), 0, 0);
    grid->addWidget(name_, 0, 1, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Message ID :")), 1, 0);
    grid->addWidget(messageId_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Message Format :")), 1, 2);
    grid->addWidget(format_, 1, 3, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Priority : ")), 2, 0);
    grid->addWidget(priority_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Message ID :")), 2, 2);
    grid->addWidget(parameterId_, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Source-Id : ")), 2, 4);
    grid->addWidget(sourceId_, 2, 5);
    grid->addWidget(new QLabel(QStringLiteral("Length :")), 3, 0);
    grid->addWidget(length_, 3, 1);
    auto* view = new QHBoxLayout;
    view->addWidget(hex_);
    view->addWidget(bin_);
    grid->addLayout(view, 3, 3, 1, 3);
    auto* bytes = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("byte%1").arg(i));
        // Byte edits are wide enough for eight characters, the width a byte takes in the Bin view,
        // and never narrower than 76 pixels.
        edit->setMinimumWidth(std::max(76, lineEditWidthFor(edit, QStringLiteral("00000000")))); // eight bits in the Bin view
        bytes_[static_cast<std::size_t>(i)] = edit;
        bytes->addWidget(new QLabel(QStringLiteral("[%1]").arg(i)), 0, i, Qt::AlignHCenter);
        bytes->addWidget(edit, 1, i);
        // The filter lets eventFilter pad the byte when it loses focus.
        edit->installEventFilter(this);
        // binView_ is read at each edit, so the same connection filters hex or binary digits after
        // the view switches.
        connect(edit, &QLineEdit::textEdited, this,
                [this, edit] { filterEdit(edit, binView_ ? InputField::DataBin : InputField::DataHex); });
    }
    grid->addLayout(bytes, 4, 0, 1, 6);
    auto* channels = new QHBoxLayout;
    channels->addWidget(ch1_);
    channels->addWidget(ch2_);
    grid->addLayout(channels, 5, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Periodic Interval")), 6, 0);
    grid->addWidget(periodic_, 6, 1);
    grid->addWidget(frameDelayLabel_, 6, 2);
    grid->addWidget(frameDelay_, 6, 3);
    messageId_->setMinimumWidth(std::max(100, lineEditWidthFor(messageId_, QStringLiteral("1FFFFFFF"))));
    // These fields are sized for six digits; periodic and frame delay are also held to 0..999999
    // by their validators.
    for (QLineEdit* edit : {priority_, parameterId_, sourceId_, length_, periodic_, frameDelay_})
        edit->setMinimumWidth(std::max(60, lineEditWidthFor(edit, QStringLiteral("999999"))));
    periodic_->setValidator(new QIntValidator(0, 999999, periodic_));
    frameDelay_->setValidator(new QIntValidator(0, 999999, frameDelay_));
    // Checked before bin_'s toggled signal is connected, so setBin is not called and binView_
    // stays false, matching the Hex view.
    hex_->setChecked(true);

    name_->setObjectName(QStringLiteral("messageName"));
    messageId_->setObjectName(QStringLiteral("messageId"));
    periodic_->setObjectName(QStringLiteral("periodicInterval"));
    frameDelay_->setObjectName(QStringLiteral("frameDelay"));
    // Lets eventFilter turn an emptied length into "0" when focus leaves it.
    length_->installEventFilter(this);

    connect(messageId_, &QLineEdit::textEdited, this, [this] { filterEdit(messageId_, InputField::MessageId); });
    connect(priority_, &QLineEdit::textEdited, this, [this] {
        // The identifier is composed only after the part has been filtered, so it is built from
        // allowed text.
        filterEdit(priority_, InputField::Priority);
        composeGm();
    });
    connect(parameterId_, &QLineEdit::textEdited, this, [this] {
        filterEdit(parameterId_, InputField::ParameterId);
        composeGm();
    });
    connect(sourceId_, &QLineEdit::textEdited, this, [this] {
        filterEdit(sourceId_, InputField::SourceId);
        composeGm();
    });
    connect(length_, &QLineEdit::textEdited, this, [this] {
        filterEdit(length_, InputField::Length);
        applyLength();
    });
    // Only user changes reach this slot; setValues and setMessage block format_'s signals and call
    // applyFormat themselves, so it runs once.
    connect(format_, &QComboBox::currentIndexChanged, this, [this] { applyFormat(); });
    connect(bin_, &QRadioButton::toggled, this, [this](bool on) { setBin(on); });

    setTabOrder(name_, messageId_);
    setTabOrder(messageId_, format_);
    setTabOrder(format_, priority_);
    setTabOrder(priority_, parameterId_);
    setTabOrder(parameterId_, sourceId_);
    setTabOrder(sourceId_, length_);
    setTabOrder(length_, hex_);
    setTabOrder(hex_, bin_);
    QWidget* previous = bin_;
    for (QLineEdit* edit : bytes_) {
        setTabOrder(previous, edit);
        previous = edit;
    }
    setTabOrder(previous, ch1_);
    setTabOrder(ch1_, ch2_);
    setTabOrder(ch2_, periodic_);
    setTabOrder(periodic_, frameDelay_);
    // Brings the enabled states into line with the starting Standard format and empty length.
    applyFormat();
    applyLength();
}

void FrameBlock::filterEdit(QLineEdit* edit, InputField field)
{
    // filterFieldInput receives the text and caret and returns the allowed text with the caret
    // position to restore.
    const FieldText filtered = filterFieldInput(field, std8(edit->text()), edit->cursorPosition());
    // setText is skipped when nothing changed; the caret is restored either way, since setText
    // moves it. setText does not emit textEdited, so this cannot recurse.
    if (qt(filtered.text) != edit->text())
        edit->setText(qt(filtered.text));
    edit->setCursorPosition(filtered.caret);
}

void FrameBlock::setValues(const FrameBlockValues& values)
{
    // Forcing Hex first converts any Bin bytes back through setBin, so binView_ is false when the
    // new hex texts are written.
    hex_->setChecked(true);
    name_->setText(qt(values.messageName));
    messageId_->setText(qt(values.messageId));
    length_->setText(qt(values.length));
    for (int i = 0; i < 8; ++i)
        bytes_[static_cast<std::size_t>(i)]->setText(qt(values.bytes[static_cast<std::size_t>(i)]));
    bool ch1 = false;
    bool ch2 = false;
    channelBoxesFromText(values.channel, ch1, ch2);
    ch1_->setChecked(ch1);
    ch2_->setChecked(ch2);
    periodic_->setText(qt(values.periodicInterval));
    frameDelay_->setText(qt(values.frameDelay));
    // An empty format reads as Standard, and a name the combo lacks falls to index 0.
    const int index = format_->findText(qt(values.format.empty() ? std::string("Standard") : values.format));
    // The blocker stays in force to the end of the function, so the index change does not trigger
    // a second applyFormat.
    const QSignalBlocker blocker(format_);
    format_->setCurrentIndex(index < 0 ? 0 : index);
    applyFormat();
    applyLength();
}

FrameBlockValues FrameBlock::values() const
{
    FrameBlockValues values;
    values.messageName = std8(name_->text());
    values.messageId = std8(messageId_->text());
    values.format = std8(format_->currentText());
    // The GM parts are returned whatever the format.
    values.gm = {std8(priority_->text()), std8(parameterId_->text()), std8(sourceId_->text())};
    values.length = std8(length_->text());
    for (int i = 0; i < 8; ++i)
        values.bytes[static_cast<std::size_t>(i)] = std8(bytes_[static_cast<std::size_t>(i)]->text());
    // Bytes come back in whichever view is shown; values.bin tells the reader which.
    values.bin = binView_;
    values.channel = channelTextFromBoxes(ch1_->isChecked(), ch2_->isChecked());
    values.periodicInterval = std8(periodic_->text());
    values.frameDelay = std8(frameDelay_->text());
    return values;
}

void FrameBlock::setMessage(const std::string& name, const std::string& id, const std::string& format,
                            const std::string& length)
{
    name_->setText(qt(name));
    messageId_->setText(qt(id));
    length_->setText(qt(length));
    const int index = format_->findText(qt(format));
    const QSignalBlocker blocker(format_);
    format_->setCurrentIndex(index < 0 ? 0 : index);
    applyFormat();
    applyLength();
}

void FrameBlock::applyFormat()
{
    // Switching to GMExtended splits the current identifier into its parts and recomposes it, so
    // the identifier takes the composed form.
    const bool gm = format_->currentText() == QLatin1String("GMExtended");
    if (gm) {
        const GmIdParts parts = splitGmId(std8(messageId_->text()));
        priority_->setText(qt(parts.priority));
        parameterId_->setText(qt(parts.parameterId));
        sourceId_->setText(qt(parts.sourceId));
        composeGm();
    }
    // The identifier is editable only outside GM and the parts only inside it, and both only while
    // message fields are enabled.
    messageId_->setEnabled(messageFieldsEnabled_ && !gm);
    for (QLineEdit* part : {priority_, parameterId_, sourceId_})
        part->setEnabled(messageFieldsEnabled_ && gm);
}

void FrameBlock::composeGm()
{
    // setText here does not emit textEdited, so the identifier's own filter is not rerun.
    messageId_->setText(qt(composeGmId({std8(priority_->text()), std8(parameterId_->text()), std8(sourceId_->text())})));
}

void FrameBlock::applyLength()
{
    // dataByteEnabled decides each byte from the length text; a disabled byte keeps its text.
    const std::string length = std8(length_->text());
    for (int i = 0; i < 8; ++i)
        bytes_[static_cast<std::size_t>(i)]->setEnabled(messageFieldsEnabled_ && dataByteEnabled(i, length));
}

void FrameBlock::setBin(bool bin)
{
    // Returning early stops a double conversion, for example when setValues checks Hex while the
    // view is already Hex.
    if (bin == binView_)
        return;
    binView_ = bin;
    // Every byte is converted, empty ones included, so all eight match the new view.
    for (QLineEdit* edit : bytes_) {
        const std::string text = std8(edit->text());
        edit->setText(qt(bin ? byteHexToBin(text) : byteBinToHex(text)));
    }
}

bool FrameBlock::eventFilter(QObject* watched, QEvent* event)
{
    // On focus out, an empty length becomes "0" and re-enables bytes accordingly, and a byte that
    // loses focus is padded by padDataByte for the current view. The base call still lets the edit
    // handle the event.
    if (event->type() == QEvent::FocusOut) {
        if (watched == length_ && length_->text().isEmpty()) {
            length_->setText(QStringLiteral("0"));
            applyLength();
        }
        for (QLineEdit* edit : bytes_) {
            if (watched == edit)
                edit->setText(qt(padDataByte(std8(edit->text()), binView_)));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrameBlock::setMessageFieldsEnabled(bool enabled)
{
    messageFieldsEnabled_ = enabled;
    // Stored before applyFormat and applyLength, which read it to enable the identifier, the GM
    // parts and the bytes; this list covers the remaining message fields.
    for (QWidget* widget : std::initializer_list<QWidget*>{name_, format_, length_, hex_, bin_, ch1_, ch2_})
        widget->setEnabled(enabled);
    applyFormat();
    applyLength();
}

void FrameBlock::setFrameDelayVisible(bool visible)
{
    frameDelay_->setVisible(visible);
    frameDelayLabel_->setVisible(visible);
}

void FrameBlock::setPeriodicEnabled(bool enabled) { periodic_->setEnabled(enabled); }
void FrameBlock::setFrameDelayEnabled(bool enabled) { frameDelay_->setEnabled(enabled); }

void FrameBlock::setChannelEnabled(bool enabled)
{
    ch1_->setEnabled(enabled);
    ch2_->setEnabled(enabled);
}

void FrameBlock::focusField(FocusField field, int byteIndex)
{
    QWidget* target = nullptr;
    switch (field) {
    case FocusField::Channel:
        target = ch1_;
        break;
    case FocusField::MessageId:
        target = messageId_;
        break;
    case FocusField::ParameterId:
        target = parameterId_;
        break;
    case FocusField::DataByte:
        // The index is clamped, so an out-of-range byteIndex still lands on byte 0 or 7.
        target = bytes_[static_cast<std::size_t>(std::clamp(byteIndex, 0, 7))];
        break;
    case FocusField::PeriodicInterval:
        target = periodic_;
        break;
    case FocusField::FrameDelay:
        target = frameDelay_;
        break;
    // Fields the block does not hold, such as run or sleep time, leave the focus where it is.
    default:
        return;
    }
    // A channel refusal focuses ch1_; selectAll applies only to line edits.
    target->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
}

void focusRefusedField(const InputCheck& check, FrameBlock& block, QLineEdit* runTime, QLineEdit* sleepTime)
{
    // runTime or sleepTime may be null, which focusWithSelection ignores.
    if (check.field == FocusField::RunTime)
        focusWithSelection(runTime);
    else if (check.field == FocusField::SleepTime)
        focusWithSelection(sleepTime);
    else
        block.focusField(check.field, check.byteIndex);
}

} // namespace kivplus
