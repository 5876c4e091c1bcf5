#include "AmountEdit.h"
#include "MoneyText.h"

#include <QLocale>

namespace gavelry {

AmountEdit::AmountEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, &AmountEdit::markValidity);
}

std::optional<Money> AmountEdit::amount() const
{
    if (isBlank())
        return Money();
    return Money::parse(text(), QLocale());
}

bool AmountEdit::isValid() const
{
    return amount().has_value();
}

void AmountEdit::setAmount(std::optional<Money> value)
{
    if (!value) {
        clear();
        return;
    }
    setText(MoneyText::plain(*value).replace(u'.', QLocale().decimalPoint()));
}

void AmountEdit::markValidity()
{
    // The box says at once when what is typed is not an amount; the window
    // refuses it on saving.
    setStyleSheet(isValid() ? QString() : QStringLiteral("background-color: #ffe4e1;"));
    setToolTip(isValid() ? QString() : tr("Not an amount"));
}

} // namespace gavelry
