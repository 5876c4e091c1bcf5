#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QRadioButton;

namespace gavelry {

// frmReportOption, "Pick a Report": three exclusive options and "Go", which
// runs the chosen report and leaves the chooser open for the next one.
// Window-modal on the main window, so the report windows it opens (which
// have no owner) stay usable while it waits.
class ReportOption : public QDialog
{
    Q_OBJECT
public:
    // The report procedures the options run; the main window has them.
    struct Reports
    {
        std::function<void()> buyer;
        std::function<void()> buyerContacts;
        std::function<void()> seller;
    };

    ReportOption(QWidget *mainWindow, Reports reports);

    // Opens the chooser on the main window and returns once it is closed.
    static void showModal(QWidget *mainWindow, const Reports &reports);

    QRadioButton *optSellerReport;
    QRadioButton *optBuyerReport;
    QRadioButton *optContact;
    QPushButton *Command1;
    QPushButton *Command2;

private:
    void go();

    Reports m_reports;
};

} // namespace gavelry
