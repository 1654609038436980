#pragma once

#include <QLineEdit>

namespace kivplus {

// A search box that shows the grey hint "< Input Search Text... >" while it is
// empty and unfocused. The hint is not a search text: searchText() is empty
// while it shows, and writing it emits no searchChanged().
class SearchHintEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchHintEdit(QWidget* parent = nullptr);

    bool hintShown() const { return hintShown_; }
    QString searchText() const { return hintShown_ ? QString() : text(); }
    // Writes the hint (no search is started by the write).
    void showHint();

signals:
    void searchChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHintColour(bool hint);

    bool hintShown_ = false;
    bool armed_ = true;
};

} // namespace kivplus
