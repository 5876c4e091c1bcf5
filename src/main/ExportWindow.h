#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;

namespace gavelry {

// frmExport: File > "Export...". Writes the buying list, the selling list,
// the contacts, the themes or all of them as CSV files (buying.csv,
// selling.csv, contacts.csv, themes.csv) into a folder the user chooses,
// with a progress dialog whose Cancel leaves no partial file.
class ExportWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ExportWindow(QWidget *owner);
    static void showModal(QWidget *owner);

    QComboBox *cboWhat;

    // "Export...": asks for the folder and writes the chosen tables.
    void exportChosen();

private:
    QStringList chosenTables() const;
    // False when the user cancelled.
    bool writeTables(const QString &folder, const QStringList &tables, qint64 *rows);
};

} // namespace gavelry
