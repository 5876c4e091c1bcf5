#pragma once

#include "FeeRule.h"

#include <QDialog>

#include <optional>

class QLabel;
class QTableWidget;

namespace gavelry {

// frmFeeRules: the sites' fee rules as one editable table, a row a rule
// (site, from date, percent, with shipping, fixed, payment percent, payment
// fixed, cap; an empty cap is none). The site box offers the sites the
// auctions already name, and takes any other typed. Below the table a line
// tells what the selected rule makes of a sample sale, so the trader sees
// what the figures he typed mean.
//
// Save writes every rule at once, or refuses, naming the row, a rule
// without a site or a date, a text that is no amount or percentage, or a
// second rule of a site on one date; a refused save leaves the table as it
// was typed. Closing with changes not saved asks whether to save them.
class FeeRulesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit FeeRulesWindow(QWidget *owner);
    static void showModal(QWidget *owner);

    // The table's columns.
    enum Column { Site, From, Percent, WithShipping, Fixed, PaymentPercent, PaymentFixed, Cap, ColumnCount };

    // Adds a rule from today with no fees, its site to be typed.
    void addRule();
    void deleteRule();
    // Writes the table's rules; false when one was refused (and told).
    bool saveRules();
    // Closes; with changes not saved, asks first.
    void reject() override;

private:
    void loadRules();
    void appendRow(const FeeRule &rule);
    // The rule in `row`; none when a box of it is not filled in right,
    // with the message saying which (`why`) and the box's `column`.
    std::optional<FeeRule> ruleInRow(int row, QString *why, int *column, bool siteRequired = true) const;
    void showExample();

    QTableWidget *m_grid;
    QLabel *m_example;
    bool m_changed = false;
};

} // namespace gavelry
