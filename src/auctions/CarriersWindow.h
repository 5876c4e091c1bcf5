#pragma once

#include "Carriers.h"

#include <QDialog>

#include <optional>

class QTableWidget;

namespace gavelry {

// frmCarriers: the carriers and the addresses of their tracking pages as
// one editable table, a row a carrier. A sale's Ship Company box names its
// carrier; in the address {number} stands for the tracking number.
//
// Save writes every carrier at once, or refuses, naming the row, a carrier
// without a name, a name given twice (case and blanks around it ignored, as
// the Ship Company box is read), or an address that is not an http or
// https one holding {number}; a refused save leaves the table as it was
// typed. Closing with changes not saved asks whether to save them.
class CarriersWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CarriersWindow(QWidget *owner);
    // One at a time: a second call brings the open one to the front.
    static void showModal(QWidget *owner);

    // The table's columns.
    enum Column { Name, Address, ColumnCount };

    // Adds an empty row, its name to be typed.
    void addCarrier();
    void deleteCarrier();
    // Writes the table's carriers; false when one was refused (and told).
    bool saveCarriers();
    // Closes; with changes not saved, asks first.
    void reject() override;

private:
    void loadCarriers();
    void appendRow(const Carrier &carrier);
    QString cellText(int row, int column) const;
    // The carrier in `row`, or why it cannot be saved (`why`, the box in
    // `column`) given the rows before it.
    std::optional<Carrier> carrierInRow(int row, const QVector<Carrier> &earlier, QString *why, int *column) const;

    QTableWidget *m_grid;
    bool m_changed = false;
};

} // namespace gavelry
