#pragma once

#include <QWidget>

class QListWidget;

namespace kivplus {

class CMsgSignal;
class SearchHintEdit;
struct tDbMessage;

// The edit dialogs' list of a database's messages with its search box.
class MessagePicker : public QWidget {
    Q_OBJECT
public:
    explicit MessagePicker(const CMsgSignal* database, QWidget* parent = nullptr);

    const CMsgSignal* database() const { return database_; }
    QListWidget* list() const { return list_; }
    SearchHintEdit* search() const { return search_; }

signals:
    void messageChosen(const kivplus::tDbMessage* message);

private:
    void fill();

    const CMsgSignal* database_;
    SearchHintEdit* search_;
    QListWidget* list_;
};

} // namespace kivplus
