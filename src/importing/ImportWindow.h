#pragma once

#include "ImportPlan.h"

#include "core/platform/HoldStill.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace gavelry {

class ImportJob;

// frmImport: File > "Import...". Reads a CSV file into buying, selling or
// Contacts: the file's encoding and delimiter (detected, changeable), a
// preview of its first rows with the column of ours each of its columns
// goes into and how its dates and amounts read, what to do with a row
// whose key is there already; Check tells what would be imported and
// lists the rows that would be refused (which can be saved as a file),
// Import writes the rest, all or nothing. The reading, checking and
// writing run on a thread of their own with a progress bar and Cancel;
// closing the window cancels too, and nothing is written then.
class ImportWindow : public QDialog
{
    Q_OBJECT
public:
    // `imported` runs after rows were written, for the lists to be read
    // again.
    ImportWindow(QWidget *owner, std::function<void()> imported);
    ~ImportWindow() override;
    static void showModal(QWidget *owner, std::function<void()> imported);

    QLineEdit *txtFile;
    QPushButton *cmdBrowse;
    QComboBox *cboTable;
    QComboBox *cboEncoding;
    QComboBox *cboDelimiter;
    QCheckBox *chkHeadings;
    QTableWidget *grdPreview;
    QComboBox *cboDuplicates;
    QPushButton *cmdCheck;
    QLabel *lblResult;
    QTableWidget *grdRefused;
    QPushButton *cmdSaveRefused;
    QPushButton *cmdImport;
    QProgressBar *prgImport;
    QPushButton *cmdCancel;
    QPushButton *cmdClose;

    // Reads the file at `path` and shows its preview.
    void openFile(const QString &path);
    void reject() override;

private:
    void browse();
    // Reads the file again as the encoding, delimiter, headings and table
    // now say; the mapping and formats are guessed anew.
    void readAgain();
    void showPreview(const ImportPreview &preview);
    void showResult(const ImportResult &result, bool written);
    static QString rowsText(qint64 count);
    void check();
    void startImport();
    void saveRefused();
    // The plan as the controls say; false (after telling the user) when
    // the mapping cannot be imported.
    bool planned(ImportPlan *plan);
    void setBusy(bool busy);
    QVector<Column> tableColumns() const;
    QString table() const;

    std::function<void()> m_imported;
    ImportJob *m_job = nullptr;
    QByteArray m_bytes;
    QVector<QComboBox *> m_targets;
    QVector<QComboBox *> m_formats;
    ImportResult m_lastResult;
    bool m_filling = false;
    // While the import writes, its connection holds the file's write lock:
    // the alarm tick and the grids leave the program's connection alone
    // meanwhile rather than wait on that lock inside a timer or a paint.
    std::optional<HoldStill::Scope> m_writing;
};

} // namespace gavelry
