/*
 * Dialog that writes one chosen table, or all of them, as CSV files into a folder the user picks.
 * exportChosen asks for the folder, confirms replacing files that already exist, then writeTables
 * opens every file and writes SliceRows rows at a time while a progress dialog runs. Events are
 * processed between slices, so Cancel and the Close button are handled during an export. During an
 * export, reject only sets m_closeAsked; the slice loop stops on it, and exportChosen closes the
 * dialog once writing has ended.
 */
#include "ExportWindow.h"
#include "TableExport.h"
#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/Platform.h"
#include "core/settings/AppContext.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace gavelry {

namespace {

// Rows a slice writes before the window gets the event loop back.
constexpr int SliceRows = 2000;

// "Contacts" gives "contacts.csv", "buying" gives "buying.csv".
QString fileNameFor(const QString &table)
{
    return table.toLower() + QStringLiteral(".csv");
}

} // namespace

void ExportWindow::showModal(QWidget *owner)
{
    // The window lives on the stack; exec blocks until it is closed.
    ExportWindow window(owner);
    window.exec();
}

ExportWindow::ExportWindow(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export"));
    cboWhat = new QComboBox(this);
    cboWhat->setObjectName(QStringLiteral("cboWhat"));
    cboWhat->addItem(QStringLiteral("Items you're buying"), QStringLiteral("buying"));
    cboWhat->addItem(QStringLiteral("Items you're selling"), QStringLiteral("selling"));
    cboWhat->addItem(QStringLiteral("Contacts"), QStringLiteral("Contacts"));
    cboWhat->addItem(QStringLiteral("Themes"), QStringLiteral("themes"));
    // Empty data stands for every table TableExport::tables() lists.
    cboWhat->addItem(QStringLiteral("All of them"), QString());

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Export"), cboWhat);
    auto *buttons = new QDialogButtonBox(this);
    m_export = buttons->addButton(QStringLiteral("Export..."), QDialogButtonBox::ActionRole);
    m_export->setObjectName(QStringLiteral("cmdExport"));
    m_export->setDefault(true);
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(m_export, &QPushButton::clicked, this, &ExportWindow::exportChosen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QStringList ExportWindow::chosenTables() const
{
    const QString table = cboWhat->currentData().toString();
    return table.isEmpty() ? TableExport::tables() : QStringList{table};
}

void ExportWindow::exportChosen()
{
    // Guards against a second start from events processed inside writeTables; the disabled button
    // alone does not cover every path.
    if (m_exporting)
        return;
    const QString folder = Platform::instance().chooseFolder(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), this);
    // An empty folder means the user cancelled the folder choice.
    if (folder.isEmpty() || !replaceConfirmed(folder, chosenTables()))
        return;
    qint64 rows = 0;
    bool done = false;
    m_exporting = true;
    m_export->setEnabled(false);
    // done is set only when writeTables returns, so a failure or a cancel leaves it false and no
    // message is shown.
    trapped([&] { done = writeTables(folder, chosenTables(), &rows); });
    m_exporting = false;
    m_export->setEnabled(true);
    // std::exchange both reads and clears the close request, so a Close pressed during the export
    // takes effect now.
    if (std::exchange(m_closeAsked, false)) {
        QDialog::reject();
        return;
    }
    if (done)
        showMessage(QStringLiteral("Exported %1 rows into %2.").arg(rows).arg(QDir::toNativeSeparators(folder)),
                    MsgIcon::Information, MsgButtons::Ok, this);
}

// Files of an earlier export (or anything else of the same name) are
// replaced only when the user says so, and he is told which ones.
bool ExportWindow::replaceConfirmed(const QString &folder, const QStringList &tables)
{
    QStringList existing;
    for (const QString &table : tables) {
        const QString path = QDir(folder).filePath(fileNameFor(table));
        if (QFileInfo::exists(path))
            existing << QDir::toNativeSeparators(path);
    }
    // With no clashing files the export goes ahead without asking.
    if (existing.isEmpty())
        return true;
    const QString text =
        existing.size() == 1
            ? QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(existing.first())
            : QStringLiteral("These files already exist:\n%1\nDo you want to replace them?")
                  .arg(existing.join(u'\n'));
    // Any answer but Yes stops the export before a file is opened.
    return showMessage(text, MsgIcon::Exclamation, MsgButtons::YesNo, this) == MsgAnswer::Yes;
}

bool ExportWindow::writeTables(const QString &folder, const QStringList &tables, qint64 *rows)
{
    const auto database = AppContext::instance().database();
    // All files are opened first, so a folder that cannot be written fails
    // before anything is read.
    std::vector<std::unique_ptr<TableExport>> exports;
    qint64 total = 0;
    for (const QString &table : tables) {
        exports.push_back(std::make_unique<TableExport>(database, table, QDir(folder).filePath(fileNameFor(table))));
        // The row counts of all tables are summed so one bar covers the whole export.
        total += exports.back()->rowCount();
    }
    // QProgressDialog takes an int, so a larger total is clamped to INT_MAX and the bar then stops
    // short of full.
    QProgressDialog progress(QStringLiteral("Exporting..."), QStringLiteral("Cancel"), 0, int(qMin<qint64>(total, INT_MAX)),
                             this);
    progress.setObjectName(QStringLiteral("dlgExportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    // Short exports finish before the progress window would appear.
    progress.setMinimumDuration(500);
    qint64 written = 0;
    for (const auto &exporter : exports) {
        for (bool finished = false; !finished;) {
            finished = exporter->writeMore(SliceRows);
            // Rows of finished tables plus this table's rows so far: after 2000 rows of a second
            // table, following a first of 3500, the bar shows 5500.
            progress.setValue(int(qMin<qint64>(written + exporter->rowsWritten(), INT_MAX)));
            // Lets the Cancel button and the dialog's Close button run between slices.
            QCoreApplication::processEvents();
            if (progress.wasCanceled() || m_closeAsked)
                return false; // the unfinished files are discarded with their exports
        }
        // Added only once a table is complete, so a cancelled table never counts.
        written += exporter->rowsWritten();
    }
    *rows = written;
    return true;
}

void ExportWindow::reject()
{
    // While writing, the close is only recorded; writeTables sees the flag after its next slice
    // and stops.
    if (m_exporting)
        m_closeAsked = true;
    else
        QDialog::reject();
}

} // namespace gavelry
