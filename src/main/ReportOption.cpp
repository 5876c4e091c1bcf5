/*
 * Builds the "Pick a Report" chooser: three radio options that share this dialog as parent, so
 * only one can be checked, plus Go and Cancel buttons. Go calls the main window's report procedure
 * for the checked option and leaves the dialog open; Cancel rejects it. showModal makes a new
 * chooser on the stack for each opening and blocks in exec until it closes.
 */
#include "ReportOption.h"
#include "MainWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace gavelry {

ReportOption::ReportOption(MainWindow *mainWindow)
    : QDialog(mainWindow)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmReportOption"));
    setWindowTitle(QStringLiteral("Pick a Report"));
    setWindowModality(Qt::WindowModal);

    // Each option gets an object name so it can be found by name; sharing one parent is what makes
    // the radio buttons auto-exclusive.
    const auto option = [this](const char *name, const char *caption) {
        auto *b = new QRadioButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    optSellerReport = option("optSellerReport", "Items Sold");
    optBuyerReport = option("optBuyerReport", "Items Bought");
    optContact = option("optContact", "Contacts");
    // One option starts checked, so go() always finds a checked one.
    optSellerReport->setChecked(true);

    Command1 = new QPushButton(QStringLiteral("Go"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Cancel does not become the default when it has focus, so Enter keeps pressing Go.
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

void ReportOption::showModal(MainWindow *mainWindow)
{
    // A fresh chooser each time: every opening starts with "Items Sold".
    ReportOption chooser(mainWindow);
    chooser.exec();
}

// The options are tested in this order; the report procedures trap and
// report their own failures, so nothing here can fail.
void ReportOption::go()
{
    if (optBuyerReport->isChecked())
        m_mainWindow->doBuyerReport();
    else if (optContact->isChecked())
        m_mainWindow->doBuyerContactReport();
    else if (optSellerReport->isChecked())
        m_mainWindow->doSellerReport();
}

} // namespace gavelry
