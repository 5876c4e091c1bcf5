#pragma once

#include "core/values/Money.h"

#include <QLineEdit>

#include <optional>

namespace gavelry {

// A box for an amount, read as the user types it in his language
// ("1.234,50" where that is how amounts are written, "$1,234.50", "12.5").
// Empty reads as nought or, where the caller allows it, as no amount.
class AmountEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit AmountEdit(QWidget *parent = nullptr);

    // The amount typed; nullopt when the text is not an amount.
    std::optional<Money> amount() const;
    // True when the box holds an amount, or is empty.
    bool isValid() const;
    bool isBlank() const { return text().trimmed().isEmpty(); }
    // Shows `amount` as a user would type it; none leaves the box empty.
    void setAmount(std::optional<Money> amount);

private:
    void markValidity();
};

} // namespace gavelry
