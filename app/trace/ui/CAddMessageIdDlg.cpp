/*
 * Dialog for choosing a message identifier. The messages of the chosen channel's database are
 * listed and filtered by the search text. Picking one writes its formatted identifier into the ID
 * field, and text typed there is corrected as it is edited. The search field shows its hint as
 * real text, which the event filter maintains and the filtering ignores. A colour button, shown
 * only in colour mode, edits a 0xRRGGBB value, and OK stores the upper-cased identifier or rejects
 * the dialog when it is empty.
 */
#include "trace/ui/CAddMessageIdDlg.h"

#include "database/DatabaseChannels.h"
#include "trace/TracePage.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivplus {

CAddMessageIdDlg::CAddMessageIdDlg(const DatabaseChannels* databases, bool withColour, const QString& id,
                                   std::uint32_t colour, QWidget* parent)
    : QDialog(parent)
    , databases_(databases)
    , colour_(colour)
    , can1_(new QRadioButton(QStringLiteral("CAN 1")))
    , can2_(new QRadioButton(QStringLiteral("CAN 2")))
    , searchField_(new QLineEdit)
    , messages_(new QListWidget)
    , idField_(new QLineEdit)
    , colourLabel_(new QLabel(QStringLiteral("Color :")))
    , colourButton_(new QPushButton)
{
    setWindowTitle(QStringLiteral("Add Message ID"));
    can1_->setChecked(true);
    auto* channels = new QHBoxLayout;
    channels->addWidget(can1_);
    channels->addWidget(can2_);
    channels->addStretch(1);
    // Only CAN 1 is connected. Both buttons end up with the dialog as parent and are mutually
    // exclusive, so choosing CAN 2 unchecks CAN 1 and fires this too. CAN 1 was checked before
    // this connection, so the single fill happens at the end of the constructor.
    connect(can1_, &QRadioButton::toggled, this, [this] { fillMessages(); });

    searchField_->installEventFilter(this);
    // The hint is real text, not a placeholder; eventFilter and fillMessages both compare against
    // it.
    searchField_->setText(QString::fromLatin1(kSearchHint));
    connect(searchField_, &QLineEdit::textChanged, this, [this] { fillMessages(); });
    connect(messages_, &QListWidget::currentRowChanged, this, [this] { messageChosen(); });

    // textEdited fires only on user edits, so the setText calls here, in idEdited and in
    // messageChosen do not start idEdited again.
    idField_->setText(QString::fromStdString(correctMessageIdText(id.toStdString())));
    connect(idField_, &QLineEdit::textEdited, this, [this] { idEdited(); });
    colourButton_->setFixedSize(60, 22);
    connect(colourButton_, &QPushButton::clicked, this, &CAddMessageIdDlg::chooseColour);
    showColour();
    colourLabel_->setVisible(withColour);
    colourButton_->setVisible(withColour);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("ID :"), idField_);
    fields->addRow(colourLabel_, colourButton_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddMessageIdDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAddMessageIdDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(channels);
    layout->addWidget(searchField_);
    layout->addWidget(messages_, 1);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    resize(320, 420);
    fillMessages();
}

int CAddMessageIdDlg::channel() const
{
    return can1_->isChecked() ? 0 : 1;
}

// Clears the hint when the field gains focus and restores it when the field loses focus while
// empty. Clearing triggers textChanged, which refills the list unfiltered.
bool CAddMessageIdDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchField_) {
        const QString hint = QString::fromLatin1(kSearchHint);
        if (event->type() == QEvent::FocusIn && searchField_->text() == hint)
            searchField_->clear();
        else if (event->type() == QEvent::FocusOut && searchField_->text().isEmpty())
            searchField_->setText(hint);
    }
    return QDialog::eventFilter(watched, event);
}

void CAddMessageIdDlg::fillMessages()
{
    // Blocks currentRowChanged while the list is rebuilt, so clearing it does not run
    // messageChosen and overwrite the ID field.
    const QSignalBlocker block(messages_);
    messages_->clear();
    const CMsgSignal* database = databases_ ? databases_->database(channel()) : nullptr;
    // Search is disabled when the chosen channel has no database, and the list stays empty.
    searchField_->setEnabled(database != nullptr);
    if (!database)
        return;
    const QString typed = searchField_->text();
    // Matching is a case-insensitive substring test; the hint or empty text lists every message.
    const bool filter = !typed.isEmpty() && typed != QString::fromLatin1(kSearchHint);
    const QString needle = typed.toLower();
    for (const tDbMessage& message : database->messages) {
        const QString name = QString::fromStdString(message.name);
        if (!filter || name.toLower().contains(needle))
            messages_->addItem(name);
    }
}

void CAddMessageIdDlg::messageChosen()
{
    const CMsgSignal* database = databases_ ? databases_->database(channel()) : nullptr;
    const QListWidgetItem* item = messages_->currentItem();
    if (!database || !item)
        return;
    // The message is looked up again by its shown name. The identifier's format depends on the
    // database's useGMParameterIds flag.
    if (const tDbMessage* message = database->findMessageByName(item->text().toStdString()))
        idField_->setText(QString::fromStdString(formatMessageId(database->useGMParameterIds, *message).id));
}

void CAddMessageIdDlg::idEdited()
{
    const std::string typed = idField_->text().toStdString();
    const std::string corrected = correctMessageIdText(typed);
    if (corrected != typed)
        idField_->setText(QString::fromStdString(corrected));
    // The cursor moves to the end after each edit, including when the text was replaced.
    idField_->setCursorPosition(int(idField_->text().size()));
}

void CAddMessageIdDlg::chooseColour()
{
    // Example: 0x50FF50 opens the picker at red 80, green 255, blue 80. A cancelled picker returns
    // an invalid colour and colour_ is left unchanged.
    const QColor chosen = QColorDialog::getColor(
        QColor(int(colour_ >> 16 & 0xFF), int(colour_ >> 8 & 0xFF), int(colour_ & 0xFF)), this);
    if (!chosen.isValid())
        return;
    colour_ = std::uint32_t(chosen.red()) << 16 | std::uint32_t(chosen.green()) << 8 | std::uint32_t(chosen.blue());
    showColour();
}

void CAddMessageIdDlg::showColour()
{
    // Writes six hex digits with leading zeros, so 0x00FF00 shows as #00ff00.
    colourButton_->setStyleSheet(QStringLiteral("background-color: #%1; border: 1px solid gray;")
                                     .arg(colour_, 6, 16, QLatin1Char('0')));
}

void CAddMessageIdDlg::accept()
{
    id_ = idField_->text().toUpper();
    // An empty identifier ends the dialog as rejected, so callers see it as Cancel.
    if (id_.isEmpty()) {
        reject();
        return;
    }
    QDialog::accept();
}

} // namespace kivplus
