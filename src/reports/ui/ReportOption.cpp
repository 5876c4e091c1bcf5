/*
 * Builds the "Pick a Report" dialog: three radio buttons with the same parent, which Qt makes
 * mutually exclusive, a default "Go" that runs the checked option's procedure without closing the
 * dialog, and "Cancel", which rejects it.
 */
#include "ReportOption.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gavelry {

// The dialog keeps its own copy of the procedures it was given.
ReportOption::ReportOption(QWidget *mainWindow, Reports reports)
    : QDialog(mainWindow)
    , m_reports(std::move(reports))
{
    setObjectName(QStringLiteral("frmReportOption"));
    setWindowTitle(QStringLiteral("Pick a Report"));
    setWindowModality(Qt::WindowModal);

    // Each button is parented to the dialog, which deletes it, and carries an object name so it
    // can be found by name.
    const auto option = [this](const char *name, const char *caption) {
        auto *b = new QRadioButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    optSellerReport = option("optSellerReport", "Items Sold");
    optBuyerReport = option("optBuyerReport", "Items Bought");
    optContact = option("optContact", "Contacts");
    optSellerReport->setChecked(true);

    Command1 = new QPushButton(QStringLiteral("Go"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Go is the default button, so Enter runs the checked report; Cancel is kept from becoming the
    // default when it has focus.
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &ReportOption::go);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(optSellerReport);
    layout->addWidget(optBuyerReport);
    layout->addWidget(optContact);
    layout->addLayout(buttons);
}

void ReportOption::showModal(QWidget *mainWindow, const Reports &reports)
{
    // A fresh chooser each time: every opening starts with "Items Sold".
    ReportOption chooser(mainWindow, reports);
    // Returns only when the dialog is closed or cancelled; Go alone does not close it.
    chooser.exec();
}

// The options are tested in this order; the report procedures trap and
// report their own failures, so nothing here can fail.
void ReportOption::go()
{
    // The else-if chain runs at most one procedure per click.
    if (optBuyerReport->isChecked())
        m_reports.buyer();
    else if (optContact->isChecked())
        m_reports.buyerContacts();
    else if (optSellerReport->isChecked())
        m_reports.seller();
}

} // namespace gavelry
