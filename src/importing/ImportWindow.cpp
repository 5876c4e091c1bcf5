/*
 * Builds the import dialog and drives an ImportJob from it. A chosen file is read once into
 * m_bytes, and readAgain() sends those bytes to the job for a preview. showPreview() turns the
 * preview into a grid whose first two rows hold a target combo and a format combo per file column.
 * planned() turns the combos into an ImportPlan for check() or startImport(). Each job signal
 * clears the busy state through setBusy(false) before showing its outcome, and m_lastResult keeps
 * the latest result for the refused-rows grid and file.
 */
#include "ImportWindow.h"
#include "ImportJob.h"
#include "Importer.h"

#include "core/db/Database.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/FileWriter.h"
#include "core/platform/Platform.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// The preview's first two rows hold the choices for each column.
constexpr int MappingRow = 0;
constexpr int FormatRow = 1;
// File records start below the two choice rows, so the preview's record r sits in grid row 2 + r.
constexpr int ChoiceRows = 2;

QString delimiterName(QChar c)
{
    switch (c.unicode()) {
    case ';': return QStringLiteral("Semicolon");
    case '\t': return QStringLiteral("Tab");
    case '|': return QStringLiteral("Pipe");
    // Every character other than these three, comma included, is labelled Comma.
    default: return QStringLiteral("Comma");
    }
}

// What the format combo of a column offers: dates and amounts read one of
// two ways; other kinds have nothing to choose.
enum class FormatChoice { None, Dates, Amounts };

// Integer columns get the decimal-mark choice as well as money and real columns.
FormatChoice formatChoiceFor(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::DateTime: return FormatChoice::Dates;
    case ColumnKind::Money:
    case ColumnKind::Integer16:
    case ColumnKind::Integer32:
    case ColumnKind::Real: return FormatChoice::Amounts;
    default: return FormatChoice::None;
    }
}

QPushButton *button(const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

} // namespace

// exec() blocks until the dialog closes. The window is then destroyed at the end of this scope,
// and with it the job that is its child, whose destructor waits for any work still running.
void ImportWindow::showModal(QWidget *owner, std::function<void()> imported)
{
    ImportWindow window(owner, std::move(imported));
    window.exec();
}

ImportWindow::ImportWindow(QWidget *owner, std::function<void()> imported)
    : QDialog(owner)
    , txtFile(new QLineEdit)
    , cmdBrowse(button(QStringLiteral("cmdBrowse"), QStringLiteral("Browse...")))
    , cboTable(new QComboBox)
    , cboEncoding(new QComboBox)
    , cboDelimiter(new QComboBox)
    , chkHeadings(new QCheckBox(QStringLiteral("First row holds headings")))
    , grdPreview(new QTableWidget)
    , cboDuplicates(new QComboBox)
    , cmdCheck(button(QStringLiteral("cmdCheck"), QStringLiteral("Check")))
    , lblResult(new QLabel)
    , grdRefused(new QTableWidget(0, 2))
    , cmdSaveRefused(button(QStringLiteral("cmdSaveRefused"), QStringLiteral("Save Refused Rows...")))
    , cmdImport(button(QStringLiteral("cmdImport"), QStringLiteral("Import")))
    , prgImport(new QProgressBar)
    , cmdCancel(button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel")))
    , cmdClose(button(QStringLiteral("cmdClose"), QStringLiteral("Close")))
    , m_imported(std::move(imported))
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import"));
    // Read first: a folder without a password fails before the job is made.
    const QString password = DeploymentSettings::databasePassword(AppContext::appFolder());
    // The job gets the path of the application's open database and opens its own connection to
    // that file.
    m_job = new ImportJob(AppContext::instance().database()->path(), password, this);

    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setReadOnly(true);
    cboTable->setObjectName(QStringLiteral("cboTable"));
    // The item data, not the caption, is the table name passed to the plan and to tableColumns().
    cboTable->addItem(QStringLiteral("Buying"), QStringLiteral("buying"));
    cboTable->addItem(QStringLiteral("Selling"), QStringLiteral("selling"));
    cboTable->addItem(QStringLiteral("Contacts"), QStringLiteral("Contacts"));
    cboEncoding->setObjectName(QStringLiteral("cboEncoding"));
    cboEncoding->addItem(FileText::name(TextEncoding::Utf8), int(TextEncoding::Utf8));
    cboEncoding->addItem(FileText::name(TextEncoding::Windows1252), int(TextEncoding::Windows1252));
    cboDelimiter->setObjectName(QStringLiteral("cboDelimiter"));
    for (const QChar c : CsvReader::delimiters())
        cboDelimiter->addItem(delimiterName(c), QString(c));
    chkHeadings->setObjectName(QStringLiteral("chkHeadings"));
    chkHeadings->setChecked(true);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cboDuplicates->setObjectName(QStringLiteral("cboDuplicates"));
    cboDuplicates->addItem(QStringLiteral("Skip"), int(Duplicates::Skip));
    cboDuplicates->addItem(QStringLiteral("Update"), int(Duplicates::Update));
    cboDuplicates->addItem(QStringLiteral("Keep both"), int(Duplicates::KeepBoth));
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    grdRefused->setObjectName(QStringLiteral("grdRefused"));
    grdRefused->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Reason")});
    grdRefused->horizontalHeader()->setStretchLastSection(true);
    grdRefused->verticalHeader()->hide();
    grdRefused->setEditTriggers(QAbstractItemView::NoEditTriggers);
    prgImport->setObjectName(QStringLiteral("prgImport"));
    prgImport->setRange(0, 100);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(cmdBrowse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("File"), fileRow);
    form->addRow(QStringLiteral("Into"), cboTable);
    form->addRow(QStringLiteral("Encoding"), cboEncoding);
    form->addRow(QStringLiteral("Delimiter"), cboDelimiter);
    form->addRow(QString(), chkHeadings);
    form->addRow(QStringLiteral("When the key is there already"), cboDuplicates);
    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(cmdCheck);
    checkRow->addWidget(lblResult, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmdSaveRefused);
    bottom->addWidget(prgImport, 1);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdImport);
    bottom->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grdPreview, 2);
    layout->addLayout(checkRow);
    layout->addWidget(grdRefused, 1);
    layout->addLayout(bottom);
    resize(900, 640);

    connect(cmdBrowse, &QPushButton::clicked, this, &ImportWindow::browse);
    for (QComboBox *box : {cboTable, cboEncoding, cboDelimiter})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                readAgain();
        });
    // Needs no m_filling guard: the box is checked before this connection is made, and nothing
    // else sets it in code.
    connect(chkHeadings, &QCheckBox::toggled, this, &ImportWindow::readAgain);
    connect(cmdCheck, &QPushButton::clicked, this, &ImportWindow::check);
    connect(cmdImport, &QPushButton::clicked, this, &ImportWindow::startImport);
    connect(cmdSaveRefused, &QPushButton::clicked, this, &ImportWindow::saveRefused);
    // Cancel goes straight to the job. The job answers with cancelled(), and the handler below
    // then re-enables the controls.
    connect(cmdCancel, &QPushButton::clicked, m_job, &ImportJob::cancel);
    connect(cmdClose, &QPushButton::clicked, this, &ImportWindow::reject);

    connect(m_job, &ImportJob::progressed, prgImport, &QProgressBar::setValue);
    connect(m_job, &ImportJob::previewed, this, [this](const ImportPreview &p) {
        setBusy(false);
        showPreview(p);
    });
    connect(m_job, &ImportJob::checked, this, [this](const ImportResult &r) {
        setBusy(false);
        showResult(r, false);
    });
    connect(m_job, &ImportJob::imported, this, [this](const ImportResult &r) {
        setBusy(false);
        showResult(r, true);
        // The owner's callback runs only when the import changed rows, not when every row was
        // skipped or refused.
        if (m_imported && (r.imported > 0 || r.updated > 0))
            m_imported();
    });
    connect(m_job, &ImportJob::failed, this, [this](const RuntimeError &e) {
        setBusy(false);
        lblResult->clear();
        reportError(e);
    });
    connect(m_job, &ImportJob::cancelled, this, [this] {
        setBusy(false);
        lblResult->setText(QStringLiteral("Cancelled: nothing was imported."));
    });
    // Sets the idle state at the start: Cancel disabled, the progress bar hidden, and Save Refused
    // Rows disabled because m_lastResult is still empty.
    setBusy(false);
}

ImportWindow::~ImportWindow() = default;

QString ImportWindow::table() const
{
    return cboTable->currentData().toString();
}

QVector<Column> ImportWindow::tableColumns() const
{
    // Read from the database on each call, so the preview, the plan and the combos all use the
    // same column indices for the current table.
    return AppContext::instance().database()->tableColumns(table());
}

void ImportWindow::browse()
{
    // The dialog starts in the user's Documents folder until a file has been chosen, and at that
    // file afterwards.
    const QString path = Platform::instance().chooseOpenFile(
        txtFile->text().isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                  : txtFile->text(),
        this);
    // The same name chosen again is read again: the user may have just
    // fixed the refused rows in it.
    if (!path.isEmpty())
        openFile(path);
}

void ImportWindow::openFile(const QString &path)
{
    trapped([&] {
        QFile file(path);
        // A file that cannot be opened raises inside trapped(), before m_bytes or the file name
        // change.
        if (!file.open(QIODevice::ReadOnly))
            raiseFileAccess(path, file.errorString());
        // All later previews, checks and imports use these bytes; changing the encoding, delimiter
        // or headings never reads the file from disk again.
        m_bytes = file.readAll();
        txtFile->setText(QDir::toNativeSeparators(path));
        // The encoding and the delimiter as detected; the user may change
        // them, and the file is read again then.
        const TextEncoding encoding = FileText::detect(m_bytes);
        // Delimiter detection looks at no more than the first 64 KiB: a 10 KB file is used whole,
        // and a 5 MB file only up to that point.
        constexpr qsizetype Sample = 64 * 1024;
        const QChar delimiter =
            CsvReader::detectDelimiter(FileText::decode(QByteArrayView(m_bytes).first(qMin(Sample, m_bytes.size())),
                                                        encoding));
        m_filling = true;
        cboEncoding->setCurrentIndex(cboEncoding->findData(int(encoding)));
        cboDelimiter->setCurrentIndex(cboDelimiter->findData(QString(delimiter)));
        m_filling = false;
        // Called explicitly because setCurrentIndex emits nothing when the detected values equal
        // the current ones, as when the same file is chosen again.
        readAgain();
    });
}

void ImportWindow::readAgain()
{
    // Before any file has been chosen there is nothing to preview.
    if (txtFile->text().isEmpty())
        return;
    ImportPlan plan;
    plan.table = table();
    // Unlike a fresh plan, the encoding and delimiter here are the combos' values, not "as
    // detected". The targets and formats are left empty for the preview to guess.
    plan.encoding = TextEncoding(cboEncoding->currentData().toInt());
    plan.delimiter = cboDelimiter->currentData().toString().front();
    plan.headings = chkHeadings->isChecked();
    // The last result and refused rows belong to the previous reading and are cleared, which also
    // keeps Save Refused Rows disabled.
    m_lastResult = ImportResult();
    grdRefused->setRowCount(0);
    lblResult->clear();
    setBusy(true);
    m_job->preview(m_bytes, plan, tableColumns());
}

void ImportWindow::showPreview(const ImportPreview &preview)
{
    const QVector<Column> columns = tableColumns();
    // The number of grid columns follows the file's headings. A record with more fields shows only
    // that many, and a shorter one leaves its remaining cells blank.
    const int width = int(preview.headings.size());
    grdPreview->clear();
    grdPreview->setColumnCount(width);
    grdPreview->setRowCount(ChoiceRows + int(preview.rows.size()));
    grdPreview->setHorizontalHeaderLabels(preview.headings);
    QStringList rowLabels{QStringLiteral("Goes into"), QStringLiteral("Format")};
    // The combo lists are rebuilt for each preview, so m_targets[c] and m_formats[c] always match
    // file column c.
    m_targets.clear();
    m_formats.clear();
    for (int c = 0; c < width; ++c) {
        auto *target = new QComboBox;
        target->setObjectName(QStringLiteral("cboColumn%1").arg(c));
        target->addItem(QStringLiteral("(skip)"), -1);
        for (int i = 0; i < columns.size(); ++i)
            target->addItem(columns[i].name, i);
        // The "(skip)" item carries -1 and each table column carries its index. A file column with
        // no guessed target gets value() -1 and so starts at "(skip)".
        target->setCurrentIndex(target->findData(preview.targets.value(c, -1)));
        auto *format = new QComboBox;
        format->setObjectName(QStringLiteral("cboFormat%1").arg(c));
        // The choices follow the column chosen; what was guessed for the
        // file's column is chosen.
        const FieldFormat guessed = preview.formats.value(c);
        // Captures copies of the table columns and of the guess, so it can run again whenever the
        // target changes. The file column's guessed format is chosen again each time, not the last
        // one shown.
        const auto fillFormats = [format, target, columns, guessed] {
            format->clear();
            const int t = target->currentData().toInt();
            switch (t < 0 ? FormatChoice::None : formatChoiceFor(columns[t].kind)) {
            case FormatChoice::Dates:
                format->addItem(QStringLiteral("Month/Day/Year"), int(DateOrder::MonthDayYear));
                format->addItem(QStringLiteral("Day/Month/Year"), int(DateOrder::DayMonthYear));
                format->setCurrentIndex(format->findData(int(guessed.dates)));
                break;
            case FormatChoice::Amounts:
                format->addItem(QStringLiteral("Decimal point (1,234.50)"), int(DecimalMark::Point));
                format->addItem(QStringLiteral("Decimal comma (1.234,50)"), int(DecimalMark::Comma));
                format->setCurrentIndex(format->findData(int(guessed.decimals)));
                break;
            case FormatChoice::None:
                break;
            }
            // A target of "(skip)", or one whose kind offers no choice, leaves the format combo
            // empty and disabled.
            format->setEnabled(format->count() > 0);
        };
        fillFormats();
        // With format as the context object, the connection goes away when that combo is deleted.
        connect(target, &QComboBox::currentIndexChanged, format, fillFormats);
        grdPreview->setCellWidget(MappingRow, c, target);
        grdPreview->setCellWidget(FormatRow, c, format);
        m_targets << target;
        m_formats << format;
    }
    for (int r = 0; r < preview.rows.size(); ++r) {
        const CsvLine &line = preview.rows[r];
        // Rows are labelled with their line numbers in the file, not their position in the grid.
        rowLabels << QString::number(line.line);
        for (int c = 0; c < width && c < line.fields.size(); ++c)
            grdPreview->setItem(ChoiceRows + r, c, new QTableWidgetItem(line.fields[c]));
    }
    grdPreview->setVerticalHeaderLabels(rowLabels);
    grdPreview->resizeColumnsToContents();
    lblResult->setText(QStringLiteral("%1 in the file.").arg(rowsText(preview.records)));
}

bool ImportWindow::planned(ImportPlan *plan)
{
    // m_targets is empty until a preview has arrived, so a file still being read is refused here
    // too.
    if (m_bytes.isNull() || m_targets.isEmpty()) {
        showMessage(QStringLiteral("Choose a file to import first."), MsgIcon::Exclamation, MsgButtons::Ok, this);
        return false;
    }
    plan->table = table();
    plan->encoding = TextEncoding(cboEncoding->currentData().toInt());
    plan->delimiter = cboDelimiter->currentData().toString().front();
    plan->headings = chkHeadings->isChecked();
    plan->duplicates = Duplicates(cboDuplicates->currentData().toInt());
    const QVector<Column> columns = tableColumns();
    for (int c = 0; c < m_targets.size(); ++c) {
        const int target = m_targets[c]->currentData().toInt();
        plan->targets << target;
        FieldFormat format;
        // A file column that is skipped, or whose target offers no format choice, keeps a default
        // FieldFormat.
        if (target >= 0 && m_formats[c]->count() > 0) {
            // The format combo only has items for dates or amounts, so anything that is not dates
            // is a decimal mark.
            if (formatChoiceFor(columns[target].kind) == FormatChoice::Dates)
                format.dates = DateOrder(m_formats[c]->currentData().toInt());
            else
                format.decimals = DecimalMark(m_formats[c]->currentData().toInt());
        }
        plan->formats << format;
    }
    // Checked after the whole plan is built, because mappingProblem() needs every target at once
    // to spot a table column chosen twice or none chosen.
    if (const QString problem = plan->mappingProblem(columns); !problem.isEmpty()) {
        showMessage(problem, MsgIcon::Exclamation, MsgButtons::Ok, this);
        return false;
    }
    return true;
}

void ImportWindow::check()
{
    ImportPlan plan;
    if (!planned(&plan))
        return;
    setBusy(true);
    m_job->check(m_bytes, plan);
}

void ImportWindow::startImport()
{
    ImportPlan plan;
    if (!planned(&plan))
        return;
    setBusy(true);
    m_writing.emplace();
    m_job->import(m_bytes, plan);
}

// "1 row", "2 rows".
QString ImportWindow::rowsText(qint64 count)
{
    // The count is shown as a whole number.
    return count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(count);
}

void ImportWindow::showResult(const ImportResult &result, bool written)
{
    m_lastResult = result;
    const QString counts =
        written ? QStringLiteral("Imported %1, updated %2, skipped %3, refused %4.")
                : QStringLiteral("%1 can be imported, %2 updated, %3 skipped, %4 refused.");
    // Only the first count goes through rowsText(). With 1 imported, 2 updated, 0 skipped and 3
    // refused, a check reads "1 row can be imported, 2 updated, 0 skipped, 3 refused."
    lblResult->setText(
        counts.arg(rowsText(result.imported)).arg(result.updated).arg(result.skipped).arg(result.refused.size()));
    // The grid shows only line and reason; the refused fields stay in m_lastResult for
    // saveRefused().
    grdRefused->setRowCount(int(result.refused.size()));
    for (int r = 0; r < result.refused.size(); ++r) {
        grdRefused->setItem(r, 0, new QTableWidgetItem(QString::number(result.refused[r].line)));
        grdRefused->setItem(r, 1, new QTableWidgetItem(result.refused[r].reason));
    }
    cmdSaveRefused->setEnabled(!result.refused.isEmpty());
}

void ImportWindow::saveRefused()
{
    if (m_lastResult.refused.isEmpty())
        return;
    const QFileInfo source(txtFile->text());
    // The suggested name sits beside the source file: "stock.v2.csv" gives "stock.v2 refused.csv"
    // in the same folder.
    const QString suggested =
        source.dir().filePath(source.completeBaseName() + QStringLiteral(" refused.csv"));
    const QString path = Platform::instance().chooseSaveFile(
        suggested, this, SaveFileKind{QStringLiteral("Save Refused Rows"), QStringLiteral("CSV files (*.csv)")});
    if (path.isEmpty())
        return;
    trapped([&] {
        // Written whole or not at all: an older file of the name stays
        // until the new one is complete.
        ReplacingFile file(path);
        const QByteArray bytes = Importer::refusedFile(m_lastResult);
        // A short write counts as a failure, the same as a failed open or commit.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            raiseFileAccess(path, file.errorString());
    });
}

void ImportWindow::setBusy(bool busy)
{
    // The preview grid is disabled too, so the mapping and format combos cannot change while the
    // job runs.
    for (QWidget *w : std::initializer_list<QWidget *>{cmdBrowse, cboTable, cboEncoding, cboDelimiter, chkHeadings,
                                                       cboDuplicates, cmdCheck, cmdImport, grdPreview})
        w->setEnabled(!busy);
    cmdSaveRefused->setEnabled(!busy && !m_lastResult.refused.isEmpty());
    cmdCancel->setEnabled(busy);
    prgImport->setVisible(busy);
    if (!busy)
        m_writing.reset(); // before the lists are read again
    // Starts each run at 0, so the bar does not show the previous run's last value.
    if (busy)
        prgImport->setValue(0);
}

void ImportWindow::reject()
{
    // Whatever is under way is rolled back before the window goes.
    m_job->cancel();
    QDialog::reject();
}

} // namespace gavelry
