#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kivplus {

class DatabaseChannels;

// Colour of a new highlight (0xRRGGBB).
inline constexpr std::uint32_t kDefaultHighlightColour = 0x50FF50;

// "Add Message ID": an identifier typed or picked from the messages of a
// channel's database, and in colour mode a highlight colour. OK with an empty
// identifier counts as Cancel.
class CAddMessageIdDlg : public QDialog {
    Q_OBJECT
public:
    // id without "0x" (empty for a new one); colour as 0xRRGGBB.
    CAddMessageIdDlg(const DatabaseChannels* databases, bool withColour, const QString& id, std::uint32_t colour,
                     QWidget* parent = nullptr);

    // The identifier in upper case, without "0x".
    QString messageId() const { return id_; }
    std::uint32_t colour() const { return colour_; }

    QLineEdit* idField() const { return idField_; }
    QLineEdit* searchField() const { return searchField_; }
    QListWidget* messageList() const { return messages_; }
    QRadioButton* channelButton(int index) const { return index == 0 ? can1_ : can2_; }
    QPushButton* colourButton() const { return colourButton_; }

    static constexpr const char* kSearchHint = "< Input Search Text... >";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillMessages();
    void messageChosen();
    void idEdited();
    void chooseColour();
    void showColour();
    void accept() override;
    int channel() const;

    const DatabaseChannels* databases_;
    QString id_;
    std::uint32_t colour_;
    QRadioButton* can1_;
    QRadioButton* can2_;
    QLineEdit* searchField_;
    QListWidget* messages_;
    QLineEdit* idField_;
    QLabel* colourLabel_;
    QPushButton* colourButton_;
};

} // namespace kivplus
