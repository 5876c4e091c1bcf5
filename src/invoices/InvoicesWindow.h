#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace gavelry {

// frmInvoices, "Invoices": every invoice made, the newest first, with its
// buyer and total; "Open" (or a double click) shows one in
// frmInvoice as it was made, to print or send it again. One window at a
// time; it reads the invoices again each time it is shown.
class InvoicesWindow : public QWidget
{
    Q_OBJECT
public:
    static InvoicesWindow *showModeless(QWidget *owner);

    void refresh();
    // Opens the invoice of the selected line; none selected, nothing.
    void openSelected();

protected:
    void showEvent(QShowEvent *event) override;

private:
    explicit InvoicesWindow(QWidget *owner);

    QTableWidget *tblInvoices;
    QPushButton *cmdOpenInvoice;
};

} // namespace gavelry
