#pragma once

#include "core/ui/PreferencesPage.h"

class QComboBox;

namespace gavelry {

class AmountEdit;

// The "Money" page of frmPreferences: the home currency every figure is
// summed in (a three-letter code; the list offers the common ones and takes
// any typed, in capitals), the most the trader means to spend on buying in a
// month (empty: no budget), and the way to the sites' fee rules.
class MoneyPreferencesPage : public PreferencesPage
{
    Q_OBJECT
public:
    explicit MoneyPreferencesPage(QWidget *parent = nullptr);

    QString title() const override { return QStringLiteral("Money"); }
    void load() override;
    // Refuses (380) a code that is not three letters and a budget that is
    // not an amount, which rolls the whole window's save back.
    void save() override;

private:
    QComboBox *m_homeCurrency;
    AmountEdit *m_monthlyBudget;
};

} // namespace gavelry
