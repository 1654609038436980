#pragma once

#include "database/RadixValue.h"

#include <QLineEdit>

namespace kivplus {

// A numeric edit field that reads its text in a radix, signed or unsigned,
// or as a floating number.
class CRadixEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    void setRadix(int radix) { settings_.radix = normalizeRadix(radix); }
    void setSigned(bool isSigned) { settings_.isSigned = isSigned; }
    void setFloating(bool floating) { settings_.floating = floating; }
    const RadixSettings& settings() const { return settings_; }

    RadixReading reading() const { return readRadixValue(text().toStdString(), settings_); }

private:
    RadixSettings settings_;
};

} // namespace kivplus
