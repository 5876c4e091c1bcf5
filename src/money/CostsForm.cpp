/*
 * Helpers the cost dialogs share: named amount boxes, an OK/Cancel row, and reading several boxes
 * in turn with a complaint at the first bad one.
 */
#include "CostsForm.h"
#include "AmountEdit.h"
#include "core/platform/Platform.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace gavelry::CostsForm {

AmountEdit *amountBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new AmountEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    return box;
}

QLayout *okCancel(QDialog *dialog, std::function<void()> ok)
{
    auto *okButton = new QPushButton(QDialog::tr("OK"), dialog);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    // Enter runs `ok`; OK does not close the dialog by itself.
    okButton->setDefault(true);
    auto *cancel = new QPushButton(QDialog::tr("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Without this, Cancel would take the default role while focused, and Enter would cancel.
    cancel->setAutoDefault(false);
    QObject::connect(okButton, &QPushButton::clicked, dialog, std::move(ok));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    return buttons;
}

bool readAmounts(QWidget *window, std::initializer_list<std::pair<AmountEdit *, Money *>> boxes)
{
    for (const auto &[box, target] : boxes) {
        const auto typed = box->amount();
        // Stops at the first box that is not an amount: earlier targets are already written and
        // later ones stay untouched; a blank box reads as zero.
        if (!typed) {
            complain(window, QDialog::tr("'%1' is not an amount.").arg(box->accessibleName()), box);
            return false;
        }
        *target = *typed;
    }
    return true;
}

void complain(QWidget *window, const QString &text, QWidget *box)
{
    showMessage(text, MsgIcon::Exclamation, MsgButtons::Ok, window);
    box->setFocus();
}

} // namespace gavelry::CostsForm
