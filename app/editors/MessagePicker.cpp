/*
 * Lists a database's message names under a search box and reports the message the user picks. fill
 * rebuilds the list from searchMessageNames whenever the search text changes. A change of the
 * list's current text looks the name up and emits messageChosen. A null database leaves the list
 * empty and emits nothing.
 */
#include "editors/MessagePicker.h"

#include "database/MessageBrowser.h"
#include "editors/SearchHintEdit.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace kivplus {

MessagePicker::MessagePicker(const CMsgSignal* database, QWidget* parent)
    : QWidget(parent), database_(database), search_(new SearchHintEdit), list_(new QListWidget)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(search_);
    layout->addWidget(list_);
    setMinimumWidth(200);
    // The hint goes up before the first fill, so that fill runs with hintShown true.
    search_->showHint();
    fill();
    connect(search_, &SearchHintEdit::searchChanged, this, &MessagePicker::fill);
    connect(list_, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        if (!database_ || name.isEmpty())
            return;
        if (const tDbMessage* message = database_->findMessageByName(name.toStdString()))
            emit messageChosen(message);
    });
}

void MessagePicker::fill()
{
    // Blocking the list stops clear and addItem from changing the current text and emitting
    // messageChosen for rows the user never picked.
    const QSignalBlocker blocker(list_);
    list_->clear();
    if (!database_)
        return;
    // Each returned index points into database_->messages.
    for (std::size_t index : searchMessageNames(*database_, search_->searchText().toStdString(), search_->hintShown()))
        list_->addItem(QString::fromStdString(database_->messages[index].name));
}

} // namespace kivplus
