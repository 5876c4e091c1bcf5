#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace gavelry {

// frmTaxExport: Reports > "Tax Export...". The year's sales and purchases as
// a CSV file for the trader's adviser (see TaxExport), written where the user
// chooses. The rows are read in slices under a progress window whose Cancel
// leaves no file (and an older one of the name as it was); meanwhile Export
// cannot start a second one, and closing the window stops it as Cancel does.
class TaxExportWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TaxExportWindow(QWidget *owner);
    static void showModal(QWidget *owner);

    // "Export...": asks for the file and writes the chosen year into it.
    void exportYear();
    // Closes, or stops the export under way and closes once it has stopped.
    void reject() override;

private:
    // False when the user cancelled.
    bool writeYear(int year, const QString &path, qint64 *rows);

    QSpinBox *m_year;
    QPushButton *m_export;
    bool m_exporting = false;
    bool m_closeAsked = false;
};

} // namespace gavelry
