/*
 * Shows one invoice in a window of its own, either a draft put together from sales or one already
 * made. openForSales and openMade build the Invoice and read the preferences. The constructor then
 * runs build() to lay out the widgets and fill() to show the invoice. While it is a draft,
 * choosing a rule or typing an amount runs recompute(), which works out the shipping and refreshes
 * the totals. makeInvoice stores the draft and puts the window into its made state, where the
 * invoice can only be shown in a report window or sent. sendInvoice has the PDF made from the
 * event loop, and pdfDone opens the mail composer with it attached.
 */
#include "InvoiceWindow.h"
#include "InvoiceDraft.h"
#include "InvoicePdf.h"
#include "InvoicePreferencesPage.h"
#include "InvoiceReportTable.h"
#include "InvoiceStore.h"

#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Clock.h"
#include "core/settings/AppContext.h"
#include "core/values/DateText.h"
#include "mail/MailComposer.h"
#include "money/AmountEdit.h"
#include "reports/ReportData.h"
#include "reports/ReportText.h"
#include "reports/ui/ReportWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// Labels are selectable, so an address or a total can be copied out.
QLabel *label(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Name, address lines and e-mail, one under another. removeAll drops the empty entries, so a buyer
// with no name or an address with blank lines leaves no gap.
QString addressBlock(const QString &name, const QStringList &lines, const QString &email)
{
    QStringList all{name};
    all << lines;
    if (!email.isEmpty())
        all << email;
    all.removeAll(QString());
    return all.join(u'\n');
}

// The letter the composer opens under, and the owner of the windows that
// outlive this one: the main window.
QWidget *mainWindowOr(QWidget *fallback)
{
    // Falls back when no main window is set or it is not a widget.
    if (auto *main = qobject_cast<QWidget *>(AppContext::instance().mainWindow.data()))
        return main;
    return fallback;
}

} // namespace

InvoiceWindow *InvoiceWindow::openForSales(QWidget *owner, const QStringList &saleIds)
{
    Database &database = *AppContext::instance().database();
    // A refused draft throws here, before any window exists.
    Invoice invoice = InvoiceDraft::fromSales(database, saleIds);
    // The window deletes itself when closed, so the pointer returned may go stale.
    auto *window = new InvoiceWindow(owner, std::move(invoice), InvoiceSettings::read(database));
    window->show();
    return window;
}

InvoiceWindow *InvoiceWindow::openMade(QWidget *owner, qint64 number)
{
    Database &database = *AppContext::instance().database();
    // An invoice number that does not exist throws here too, before any window exists.
    Invoice invoice = InvoiceStore::load(database, number);
    auto *window = new InvoiceWindow(owner, std::move(invoice), InvoiceSettings::read(database));
    window->show();
    return window;
}

// Qt::Window makes this a top-level window, while `owner` still parents it and deletes it along
// with itself.
InvoiceWindow::InvoiceWindow(QWidget *owner, Invoice invoice, InvoiceSettings settings)
    : QWidget(owner, Qt::Window)
    , m_invoice(std::move(invoice))
    , m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("frmInvoice"));
    setWindowTitle(QStringLiteral("Invoice"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    fill();
    resize(720, 560);
}

void InvoiceWindow::build()
{
    lblInvoiceNumber = label(QStringLiteral("lblInvoiceNumber"), this);
    QFont big = lblInvoiceNumber->font();
    big.setBold(true);
    // The same enlarged bold font is used for the total further down.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lblInvoiceNumber->setFont(big);
    lblSeller = label(QStringLiteral("lblSeller"), this);
    lblBuyer = label(QStringLiteral("lblBuyer"), this);
    auto *from = new QGroupBox(QStringLiteral("From"), this);
    from->setObjectName(QStringLiteral("fraSeller"));
    (new QVBoxLayout(from))->addWidget(lblSeller);
    auto *to = new QGroupBox(QStringLiteral("To"), this);
    to->setObjectName(QStringLiteral("fraBuyer"));
    (new QVBoxLayout(to))->addWidget(lblBuyer);
    auto *parties = new QHBoxLayout;
    parties->addWidget(from);
    parties->addWidget(to);

    // Five columns: the four that are printed, plus each item's own shipping, which the rules
    // combine.
    tblInvoiceItems = new QTableWidget(0, 5, this);
    tblInvoiceItems->setObjectName(QStringLiteral("tblInvoiceItems"));
    tblInvoiceItems->setHorizontalHeaderLabels(
        {QStringLiteral("Item No."), QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Price"),
         QStringLiteral("Shipping")});
    // The table only shows the items; the amounts that can be changed are in the boxes below it.
    tblInvoiceItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblInvoiceItems->verticalHeader()->hide();
    tblInvoiceItems->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    cboInvoiceShippingRule = new QComboBox(this);
    cboInvoiceShippingRule->setObjectName(QStringLiteral("cboInvoiceShippingRule"));
    addShippingRules(cboInvoiceShippingRule);
    txtInvoicePerItem = new AmountEdit(this);
    txtInvoicePerItem->setObjectName(QStringLiteral("txtInvoicePerItem"));
    txtInvoiceShipping = new AmountEdit(this);
    txtInvoiceShipping->setObjectName(QStringLiteral("txtInvoiceShipping"));
    lblItemsTotal = label(QStringLiteral("lblItemsTotal"), this);
    lblInvoiceTotal = label(QStringLiteral("lblInvoiceTotal"), this);
    lblInvoiceTotal->setFont(big);
    lblPaymentInstructions = label(QStringLiteral("lblPaymentInstructions"), this);
    lblPaymentInstructions->setWordWrap(true);
    auto *sums = new QFormLayout;
    sums->addRow(QStringLiteral("Items"), lblItemsTotal);
    sums->addRow(QStringLiteral("Shipping rule"), cboInvoiceShippingRule);
    sums->addRow(QStringLiteral("For each further item"), txtInvoicePerItem);
    sums->addRow(QStringLiteral("Shipping"), txtInvoiceShipping);
    sums->addRow(QStringLiteral("Total"), lblInvoiceTotal);

    cmdMakeInvoice = button(QStringLiteral("cmdMakeInvoice"), QStringLiteral("&Make Invoice"), this);
    cmdShowInvoice = button(QStringLiteral("cmdShowInvoice"), QStringLiteral("S&how..."), this);
    cmdShowInvoice->setToolTip(QStringLiteral("Shows the invoice, to print it or save it as PDF"));
    cmdSendInvoice = button(QStringLiteral("cmdSendInvoice"), QStringLiteral("&Send..."), this);
    cmdSendInvoice->setToolTip(QStringLiteral("Writes a letter to the buyer with the invoice attached as PDF"));
    auto *close = button(QStringLiteral("cmdClose"), QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdMakeInvoice);
    buttons->addWidget(cmdShowInvoice);
    buttons->addWidget(cmdSendInvoice);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInvoiceNumber);
    layout->addLayout(parties);
    layout->addWidget(tblInvoiceItems, 1);
    layout->addLayout(sums);
    layout->addWidget(lblPaymentInstructions);
    layout->addLayout(buttons);

    // textEdited, unlike textChanged, comes only from the user's typing, not from text set by
    // code.
    connect(cboInvoiceShippingRule, &QComboBox::currentIndexChanged, this, &InvoiceWindow::ruleChosen);
    connect(txtInvoicePerItem, &QLineEdit::textEdited, this, &InvoiceWindow::recompute);
    connect(txtInvoiceShipping, &QLineEdit::textEdited, this, &InvoiceWindow::recompute);
    connect(cmdMakeInvoice, &QPushButton::clicked, this, &InvoiceWindow::makeInvoice);
    connect(cmdShowInvoice, &QPushButton::clicked, this, &InvoiceWindow::showInvoice);
    connect(cmdSendInvoice, &QPushButton::clicked, this, &InvoiceWindow::sendInvoice);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void InvoiceWindow::fill()
{
    const InvoiceSeller &seller = m_invoice.seller;
    lblSeller->setText(addressBlock(seller.name, seller.address, seller.email));
    lblBuyer->setText(addressBlock(m_invoice.buyerName, m_invoice.buyerAddress.split(u'\n'), m_invoice.buyerEmail));
    lblPaymentInstructions->setText(seller.paymentInstructions);
    fillItems();
    // Blocked so setting the rule does not run ruleChosen() before the amounts below are set. A
    // draft runs it itself once they are; a made invoice never does, so its stored shipping
    // stands.
    const QSignalBlocker block(cboInvoiceShippingRule);
    cboInvoiceShippingRule->setCurrentIndex(int(m_invoice.shippingRule));
    // A made invoice keeps its shipping, not the per-item amount it was
    // worked out with: the box stays empty rather than show today's.
    txtInvoicePerItem->setAmount(isMade() ? std::nullopt : std::optional<Money>(m_settings.shippingPerItem));
    txtInvoiceShipping->setAmount(m_invoice.shipping);
    if (isMade()) {
        showMadeState();
    } else {
        lblInvoiceNumber->setText(QStringLiteral("New invoice"));
        cmdShowInvoice->setEnabled(false);
        cmdSendInvoice->setEnabled(false);
        // A draft's shipping is worked out afresh with the current per-item amount, before the
        // window is shown.
        ruleChosen();
    }
}

void InvoiceWindow::fillItems()
{
    // The row count is set first, so every cell set below has its row.
    tblInvoiceItems->setRowCount(int(m_invoice.items.size()));
    for (int r = 0; r < m_invoice.items.size(); ++r) {
        const InvoiceItem &item = m_invoice.items[r];
        const QStringList cells{item.id, item.item, item.quantity ? QString::number(*item.quantity) : QString(),
                                ReportText::money(item.price),
                                item.shippingCost ? ReportText::money(*item.shippingCost) : QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto *cell = new QTableWidgetItem(cells[c]);
            // Quantity, price and shipping are numbers and are aligned right.
            if (c >= 2)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tblInvoiceItems->setItem(r, c, cell);
        }
    }
    tblInvoiceItems->resizeColumnsToContents();
}

// The per-item amount counts only for "highest plus", and only "typed"
// takes the shipping as typed; the others work it out.
void InvoiceWindow::ruleChosen()
{
    // The row index is the rule's number because addShippingRules adds the rows in Rule order.
    // qMax turns a missing row (-1) into the first rule.
    m_invoice.shippingRule = CombinedShipping::Rule(qMax(0, cboInvoiceShippingRule->currentIndex()));
    txtInvoicePerItem->setEnabled(m_invoice.shippingRule == CombinedShipping::Rule::HighestPlus);
    txtInvoiceShipping->setReadOnly(m_invoice.shippingRule != CombinedShipping::Rule::Typed);
    recompute();
}

void InvoiceWindow::recompute()
{
    CombinedShipping rule;
    rule.rule = m_invoice.shippingRule;
    // An empty or unreadable box counts as nought here; makeInvoice refuses such boxes before
    // storing anything.
    rule.perFurtherItem = txtInvoicePerItem->amount().value_or(Money());
    rule.typed = txtInvoiceShipping->amount().value_or(Money());
    m_invoice.shipping = rule.of(m_invoice.itemShipping());
    // Under typed, the box is left as the user typed it. Under the other rules it is read-only and
    // shows the amount worked out.
    if (rule.rule != CombinedShipping::Rule::Typed)
        txtInvoiceShipping->setAmount(m_invoice.shipping);
    showTotals();
}

void InvoiceWindow::showTotals()
{
    lblItemsTotal->setText(ReportText::money(m_invoice.itemsTotal()));
    lblInvoiceTotal->setText(ReportText::money(m_invoice.total()));
}

void InvoiceWindow::showMadeState()
{
    const QString title = QStringLiteral("Invoice %1").arg(m_invoice.number);
    setWindowTitle(title);
    lblInvoiceNumber->setText(QStringLiteral("%1 of %2").arg(title, DateText::shortDate(m_invoice.date.date())));
    // A made invoice keeps what was stored: its rule and shipping can no longer be changed, and it
    // cannot be made a second time.
    cboInvoiceShippingRule->setEnabled(false);
    txtInvoicePerItem->setEnabled(false);
    txtInvoiceShipping->setReadOnly(true);
    cmdMakeInvoice->setEnabled(false);
    cmdShowInvoice->setEnabled(true);
    cmdSendInvoice->setEnabled(true);
    showTotals();
}

void InvoiceWindow::makeInvoice()
{
    trapped([&] {
        // Checked before recompute(), which would otherwise read such boxes as nought and store
        // that.
        if (!txtInvoicePerItem->amount() || !txtInvoiceShipping->amount())
            gavelry::raise(ErrorCode::InvalidPropertyValue,
                  QStringLiteral("The shipping is not an amount: type it as, say, 4.50."));
        // Worked out once more so the stored shipping matches the boxes as they stand now.
        recompute();
        // make() numbers m_invoice itself, and showMadeState() then shows that number. If make()
        // throws, showMadeState() is never reached and the window stays a draft.
        InvoiceStore::make(AppContext::instance().database(), m_invoice);
        showMadeState();
    });
}

// The report window belongs to no window (it outlives this one); its lines
// go with it.
void InvoiceWindow::showInvoice()
{
    trapped([&] {
        const std::shared_ptr<Database> database = AppContext::instance().database();
        ReportDefinition definition =
            ReportDefinition::load(AppContext::appFile(InvoiceReportTable::definitionFile()));
        // A table of its own, so report windows on several invoices can stand side by side.
        const QString table = InvoiceReportTable::freshName();
        InvoiceReportTable::write(*database, m_invoice, table);
        definition.table = table;
        std::shared_ptr<ReportData> data;
        // The table is already written by now, so if the data fails to open, the table is dropped
        // before the error goes on.
        try {
            data = std::make_shared<ReportData>(database, std::move(definition), ReportData::Opening::FirstRows);
        } catch (...) {
            InvoiceReportTable::drop(*database, table);
            throw;
        }
        auto *window = new ReportWindow(std::move(data));
        window->setWindowTitle(windowTitle());
        // Connected to qApp rather than this window, so the drop still runs when this window was
        // closed first. The weak pointer skips the drop once the database is gone.
        connect(window, &QObject::destroyed, qApp,
                [weak = std::weak_ptr<Database>(database), table] {
                    if (const auto db = weak.lock())
                        trapped([&] { InvoiceReportTable::drop(*db, table); });
                });
        m_report = window;
        window->show();
    });
}

ReportWindow *InvoiceWindow::reportWindow() const
{
    return m_report.data();
}

void InvoiceWindow::sendInvoice()
{
    if (m_pdf)
        return; // one letter at a time
    trapped([&] {
        // Parented to this window, so closing the window deletes the InvoicePdf, and its
        // destructor stops the job.
        auto *pdf = new InvoicePdf(AppContext::instance().database(),
                                   AppContext::appFile(InvoiceReportTable::definitionFile()), this);
        m_pdf = pdf;
        connect(pdf, &InvoicePdf::done, this, &InvoiceWindow::pdfDone);
        // The error path mirrors pdfDone: the InvoicePdf goes, the button comes back, and the
        // error is passed to reportError.
        connect(pdf, &InvoicePdf::failed, this, [this](const RuntimeError &error) {
            m_pdf->deleteLater();
            cmdSendInvoice->setEnabled(true);
            reportError(error);
        });
        // Stays disabled until done or failed arrives, or until start() throws.
        cmdSendInvoice->setEnabled(false);
        try {
            // start() throws a failure to begin at once, before any signal. The object is deleted
            // here and the error goes on to trapped().
            pdf->start(m_invoice);
        } catch (...) {
            delete pdf;
            cmdSendInvoice->setEnabled(true);
            throw;
        }
    });
}

void InvoiceWindow::pdfDone(const QByteArray &pdf)
{
    // deleteLater, because this runs from the InvoicePdf's own done signal.
    m_pdf->deleteLater();
    cmdSendInvoice->setEnabled(true);
    const QString title = QStringLiteral("Invoice %1").arg(m_invoice.number);
    // Opened under the main window where there is one, rather than under this window.
    MailComposer *composer = MailComposer::instance(mainWindowOr(this));
    composer->toTB->setText(m_invoice.buyerEmail);
    composer->fromTB->setText(m_invoice.seller.email);
    composer->subjectTB->setText(title);
    composer->Text1->setPlainText(letterText());
    const QString fileName = QStringLiteral("invoice-%1.pdf").arg(m_invoice.number);
    // The PDF is attached from memory under a name made from the invoice number, which the handler
    // below uses to recognise it.
    composer->setAttachments({{fileName, QByteArrayLiteral("application/pdf"), pdf}});
    // Noted once the server took the letter with this invoice in it, even
    // when this window was closed meanwhile.
    connect(composer, &MailComposer::letterSent, composer,
            [number = m_invoice.number, fileName](const MailAttachments &sent) {
                // Captures the number and file name by value, not `this`. Only a letter that still
                // carried this invoice's file marks it sent, so removing the attachment before
                // sending leaves the invoice unsent.
                for (const MailAttachment &file : sent) {
                    if (file.fileName == fileName)
                        trapped([&] { InvoiceStore::markSent(*AppContext::instance().database(), number, Clock::now()); });
                }
            });
    composer->show();
    // Raised and activated as well, since the composer may already be open behind other windows.
    composer->raise();
    composer->activateWindow();
}

QString InvoiceWindow::letterText() const
{
    const qsizetype items = m_invoice.items.size();
    // With three items the letter says "for 3 items", and with one it says "1 item". The total is
    // the invoice's total as ReportText::money prints it.
    QString text = (m_invoice.buyerName.isEmpty() ? QStringLiteral("Hello,")
                                                  : QStringLiteral("Hello %1,").arg(m_invoice.buyerName))
                   + QStringLiteral("\n\nThank you for your purchase. Attached is invoice %1 for %2, %3 in all with "
                                    "shipping.\n")
                         .arg(m_invoice.number)
                       .arg(items == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(items))
                       .arg(ReportText::money(m_invoice.total()));
    const InvoiceSeller &seller = m_invoice.seller;
    // Blank instructions add nothing; otherwise the trimmed instructions get a paragraph of their
    // own.
    if (!seller.paymentInstructions.trimmed().isEmpty())
        text += u'\n' + seller.paymentInstructions.trimmed() + u'\n';
    text += QStringLiteral("\nBest regards,\n") + seller.name + u'\n';
    return text;
}

} // namespace gavelry
