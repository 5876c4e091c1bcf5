#pragma once

#include "Invoice.h"
#include "InvoiceSettings.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace gavelry {

class AmountEdit;
class InvoicePdf;
class ReportWindow;

// frmInvoice, "Invoice": one buyer's bill for several sales. A new one
// shows the seller (the preferences), the buyer (his contact), the items
// at their sold price and the shipping combined by the rule chosen; "Make
// Invoice" keeps it, as it stands, under the next invoice number. A made
// invoice is shown as it was made and can no longer be changed; "Show"
// opens it as a report (to print or save as PDF), "Send" puts its PDF into
// a letter to the buyer. Modeless; it deletes itself when closed.
class InvoiceWindow : public QWidget
{
    Q_OBJECT
public:
    // A new invoice of these sales; refused (380, thrown before any window
    // opens) when they went to more than one buyer.
    static InvoiceWindow *openForSales(QWidget *owner, const QStringList &saleIds);
    // An invoice made before.
    static InvoiceWindow *openMade(QWidget *owner, qint64 number);

    const Invoice &invoice() const { return m_invoice; }
    bool isMade() const { return m_invoice.number > 0; }

    void makeInvoice();
    void showInvoice();
    void sendInvoice();

    // The report window "Show" opened last, while it is open.
    ReportWindow *reportWindow() const;

private:
    InvoiceWindow(QWidget *owner, Invoice invoice, InvoiceSettings settings);
    void build();
    void fill();
    void fillItems();
    void ruleChosen();
    void recompute();
    void showTotals();
    void showMadeState();
    void pdfDone(const QByteArray &pdf);
    QString letterText() const;

    Invoice m_invoice;
    InvoiceSettings m_settings;
    QLabel *lblInvoiceNumber = nullptr;
    QLabel *lblSeller = nullptr;
    QLabel *lblBuyer = nullptr;
    QTableWidget *tblInvoiceItems = nullptr;
    QComboBox *cboInvoiceShippingRule = nullptr;
    AmountEdit *txtInvoicePerItem = nullptr;
    AmountEdit *txtInvoiceShipping = nullptr;
    QLabel *lblItemsTotal = nullptr;
    QLabel *lblInvoiceTotal = nullptr;
    QLabel *lblPaymentInstructions = nullptr;
    QPushButton *cmdMakeInvoice = nullptr;
    QPushButton *cmdShowInvoice = nullptr;
    QPushButton *cmdSendInvoice = nullptr;
    QPointer<InvoicePdf> m_pdf;
    QPointer<ReportWindow> m_report;
};

} // namespace gavelry
