#include "AmountEdit.h"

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
    QString plain = value->toPlainText();
    if (!plain.contains(u'.'))
        plain += QStringLiteral(".00");
    else if (plain.size() - plain.indexOf(u'.') == 2)
        plain += u'0';
    setText(plain.replace(u'.', QLocale().decimalPoint()));
}

void AmountEdit::markValidity()
{
    // The box says at once when what is typed is not an amount; the window
    // refuses it on saving.
    setStyleSheet(isValid() ? QString() : QStringLiteral("background-color: #ffe4e1;"));
    setToolTip(isValid() ? QString() : tr("Not an amount"));
}

} // namespace gavelry
