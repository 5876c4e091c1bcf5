#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace gavelry {

// frmExport: File > "Export...". Writes the buying list, the selling list,
// the contacts, the themes or all of them as CSV files (buying.csv,
// selling.csv, contacts.csv, themes.csv) into a folder the user chooses,
// with a progress dialog whose Cancel leaves no partial file. Files already
// there are replaced only after the user said Yes to a question naming
// them. The export gives the event loop a turn after every block:
// meanwhile Export cannot start a second one, and closing the window stops
// it as Cancel does.
class ExportWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ExportWindow(QWidget *owner);
    static void showModal(QWidget *owner);

    QComboBox *cboWhat;

    // "Export...": asks for the folder and writes the chosen tables.
    void exportChosen();
    // Closes, or stops the export under way and closes once it has stopped.
    void reject() override;

private:
    QStringList chosenTables() const;
    // Asks before replacing files already in the folder; true to go on.
    bool replaceConfirmed(const QString &folder, const QStringList &tables);
    // False when the user cancelled.
    bool writeTables(const QString &folder, const QStringList &tables, qint64 *rows);

    QPushButton *m_export = nullptr;
    bool m_exporting = false;
    bool m_closeAsked = false;
};

} // namespace gavelry
