#pragma once

#include "core/values/Money.h"

#include <functional>
#include <initializer_list>
#include <utility>

class QDialog;
class QLayout;
class QString;
class QWidget;

namespace gavelry {

class AmountEdit;

// What the costs windows share: their amount boxes, their OK and Cancel,
// and how they refuse what cannot be kept.
namespace CostsForm {

// A box named `name`; messages about it call it by `caption`.
AmountEdit *amountBox(const QString &name, const QString &caption, QWidget *parent);
// OK (cmdOK, the default button, running `ok`) and Cancel (cmdCancel).
QLayout *okCancel(QDialog *dialog, std::function<void()> ok);
// Each box's amount into its target. On the first box that holds none,
// tells the user, moves to the box and gives false.
bool readAmounts(QWidget *window, std::initializer_list<std::pair<AmountEdit *, Money *>> boxes);
// Tells the user what cannot be kept and moves to the box it is in.
void complain(QWidget *window, const QString &text, QWidget *box);

} // namespace CostsForm

} // namespace gavelry
