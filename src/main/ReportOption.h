#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace gavelry {

class MainWindow;

// frmReportOption, "Pick a Report": three exclusive options and "Go", which
// runs the chosen report and leaves the chooser open for the next one.
// Window-modal on the main window, so the report windows it opens (which
// have no owner) stay usable while it waits.
class ReportOption : public QDialog
{
    Q_OBJECT
public:
    explicit ReportOption(MainWindow *mainWindow);

    // Opens the chooser on the main window and returns once it is closed.
    static void showModal(MainWindow *mainWindow);

    QRadioButton *optSellerReport;
    QRadioButton *optBuyerReport;
    QRadioButton *optContact;
    QPushButton *Command1;
    QPushButton *Command2;

private:
    void go();

    MainWindow *m_mainWindow;
};

} // namespace gavelry
