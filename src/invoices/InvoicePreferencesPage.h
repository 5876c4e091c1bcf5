#pragma once

#include "core/ui/PreferencesPage.h"

class QComboBox;
class QPlainTextEdit;

namespace gavelry {

class AmountEdit;

// The "Invoices" page of frmPreferences: the payment instructions printed
// at the foot of every invoice, and how a new invoice combines the shipping
// of several items by default (with the amount for each further item).
class InvoicePreferencesPage : public PreferencesPage
{
    Q_OBJECT
public:
    explicit InvoicePreferencesPage(QWidget *parent = nullptr);

    QString title() const override { return QStringLiteral("Invoices"); }
    void load() override;
    // Refuses (380) a per-item amount that is not an amount or is below
    // nought, which rolls the whole window's save back.
    void save() override;

private:
    QPlainTextEdit *m_instructions;
    QComboBox *m_rule;
    AmountEdit *m_perItem;
};

// The rules as a combo box lists them, in CombinedShipping::Rule order.
void addShippingRules(QComboBox *box);

} // namespace gavelry
