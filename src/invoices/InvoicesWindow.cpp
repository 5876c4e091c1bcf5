/*
 * Lists every stored invoice in a read-only table and opens the chosen one in its own invoice
 * window. Only one list window lives at a time, held by a guarded pointer that showModeless fills
 * when it is empty; because the window deletes itself on close, that pointer then goes null and
 * the next call builds a fresh window. Every show re-reads the store through refresh, which tags
 * each cell with its invoice number so that openSelected can find the invoice from whichever cell
 * is selected. Failures while reading or opening are passed to trapped.
 */
#include "InvoicesWindow.h"
#include "InvoiceStore.h"
#include "InvoiceWindow.h"

#include "core/errors/ErrorTrap.h"
#include "core/settings/AppContext.h"
#include "core/values/DateText.h"
#include "reports/ReportText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// A function-local static QPointer; Qt resets it to null when the window it points at is
// destroyed.
QPointer<InvoicesWindow> &instance()
{
    static QPointer<InvoicesWindow> window;
    return window;
}

} // namespace

InvoicesWindow *InvoicesWindow::showModeless(QWidget *owner)
{
    // A window that is still open is reused rather than built again.
    if (!instance())
        instance() = new InvoicesWindow(owner);
    // An already visible window gets no new show event, so only a hidden or new window re-reads
    // its list here; raise and activate bring an existing window to the front.
    instance()->show();
    instance()->raise();
    instance()->activateWindow();
    return instance();
}

// The owner becomes the parent, but Qt::Window keeps this a top-level window. The table starts
// with no rows and five columns, one for each header label.
InvoicesWindow::InvoicesWindow(QWidget *owner)
    : QWidget(owner, Qt::Window)
    , tblInvoices(new QTableWidget(0, 5, this))
    , cmdOpenInvoice(new QPushButton(QStringLiteral("&Open"), this))
{
    setObjectName(QStringLiteral("frmInvoices"));
    setWindowTitle(QStringLiteral("Invoices"));
    // Deleting on close is what empties instance() for the next showModeless.
    setAttribute(Qt::WA_DeleteOnClose);
    tblInvoices->setObjectName(QStringLiteral("tblInvoices"));
    tblInvoices->setHorizontalHeaderLabels({QStringLiteral("Invoice"), QStringLiteral("Date"), QStringLiteral("Buyer"),
                                            QStringLiteral("Total"), QStringLiteral("Sent")});
    tblInvoices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblInvoices->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblInvoices->setSelectionMode(QAbstractItemView::SingleSelection);
    tblInvoices->verticalHeader()->hide();
    // The buyer column takes whatever width the others leave.
    tblInvoices->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    cmdOpenInvoice->setObjectName(QStringLiteral("cmdOpenInvoice"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOpenInvoice);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tblInvoices, 1);
    layout->addLayout(buttons);
    resize(640, 400);

    connect(cmdOpenInvoice, &QPushButton::clicked, this, &InvoicesWindow::openSelected);
    connect(tblInvoices, &QTableWidget::cellDoubleClicked, this, &InvoicesWindow::openSelected);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void InvoicesWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Refresh runs after the base handler, on every show.
    refresh();
}

void InvoicesWindow::refresh()
{
    trapped([&] {
        const QVector<Invoice> invoices = InvoiceStore::all(*AppContext::instance().database());
        tblInvoices->setRowCount(int(invoices.size()));
        for (int r = 0; r < invoices.size(); ++r) {
            const Invoice &invoice = invoices[r];
            // A buyer with an email shows as "name <email>"; without one, the name stands alone.
            const QString buyer = invoice.buyerEmail.isEmpty()
                                      ? invoice.buyerName
                                      : QStringLiteral("%1 <%2>").arg(invoice.buyerName, invoice.buyerEmail);
            const QStringList cells{QString::number(invoice.number), DateText::shortDate(invoice.date.date()), buyer,
                                    ReportText::money(invoice.total()),
                                    invoice.sentDate ? DateText::shortDate(invoice.sentDate->date()) : QString()};
            for (int c = 0; c < cells.size(); ++c) {
                auto *cell = new QTableWidgetItem(cells[c]);
                // The number and total columns are right-aligned.
                if (c == 0 || c == 3)
                    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // Every cell of the row carries the same number, so any selected item identifies
                // the invoice.
                cell->setData(Qt::UserRole, invoice.number);
                tblInvoices->setItem(r, c, cell);
            }
        }
        tblInvoices->resizeColumnsToContents();
        // Preselecting the first row lets Open work at once; an empty list leaves nothing
        // selected.
        if (!invoices.isEmpty())
            tblInvoices->selectRow(0);
    });
}

void InvoicesWindow::openSelected()
{
    const QList<QTableWidgetItem *> selected = tblInvoices->selectedItems();
    if (selected.isEmpty())
        return;
    // Rows are selected whole, so the first selected item is as good as any other.
    const qint64 number = selected.first()->data(Qt::UserRole).toLongLong();
    // The invoice window gets this list's own owner, not the list.
    trapped([&] { InvoiceWindow::openMade(parentWidget(), number); });
}

} // namespace gavelry
