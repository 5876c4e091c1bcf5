/*
 * Times importing one exported CSV of the buying table three ways and prints each run with its
 * medians. The buying rows are exported once to a temporary folder, and the table's own CREATE
 * statements are read from sqlite_master. Each repetition then imports the file with our importer
 * into a freshly created keyed database and twice with the sqlcipher shell: once into the bare
 * table, once with its indexes and triggers too. A last import with a check-only pass prints the
 * row count and how long checking alone takes.
 */
#include "ImportBench.h"

#include "backup/TableExport.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/schema/DeliveredDatabase.h"
#include "importing/Importer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace gavelry::bench {

namespace {

QTextStream &out()
{
    // One static stream for all output, so every line goes to stdout in order; Qt::endl flushes
    // it.
    static QTextStream stream(stdout);
    return stream;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Sorted, then the middle value or the mean of the two middle ones: {3,1,2} gives 2, {4,1,3,2}
    // gives (2+3)/2 = 2.5; an empty list gives 0.
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print(const QString &key, const std::vector<double> &values)
{
    out() << key;
    for (double v : values)
        out() << ' ' << QString::number(v, 'f', 1);
    out() << Qt::endl << key << "_median " << QString::number(median(values), 'f', 1) << Qt::endl;
}

std::shared_ptr<Database> openKeyed(const QString &path, const QString &password)
{
    Database::OpenOptions options;
    options.password = password;
    return Database::open(path, options);
}

// Our import of the file into a new delivered database emptied of its
// buying rows: reading the file, opening (and keying) the database,
// checking and writing. Milliseconds.
double ourImport(const QString &csv, const QString &dbPath, const QString &password, qint64 *rows,
                 double *previewMs, double *checkMs = nullptr)
{
    QFile::remove(dbPath);
    DeliveredDatabase::create(dbPath, password);
    // Keeps the delivered schema but starts the buying table empty, so each run imports into the
    // same state.
    openKeyed(dbPath, password)->execute(QStringLiteral("DELETE FROM buying"));
    QElapsedTimer timer;
    timer.start();
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        raise(ErrorCode::FileNotFound, csv);
    const QByteArray bytes = file.readAll();
    auto db = Importer::openConnection(dbPath, password, true);
    ImportPlan plan;
    plan.table = QStringLiteral("buying");
    plan.duplicates = Duplicates::KeepBoth; // the generated IDs repeat now and then
    const ImportPreview preview = Importer::preview(bytes, plan, db->tableColumns(plan.table));
    plan.targets = preview.targets;
    plan.formats = preview.formats;
    *previewMs = double(timer.nsecsElapsed()) / 1e6;
    if (checkMs) {
        // Every row read and checked, nothing written: what the writing
        // adds is the rest.
        QElapsedTimer check;
        check.start();
        Importer::run(db, bytes, plan, false);
        *checkMs = double(check.nsecsElapsed()) / 1e6;
        // Restarting here leaves the check-only pass out of the returned time, and the preview is
        // repeated so that the returned time still holds one.
        timer.start();
        Importer::preview(bytes, plan, db->tableColumns(plan.table));
    }
    const ImportResult result = Importer::run(db, bytes, plan, true);
    // The handle is released before the timer is read, so its release falls inside the measured
    // time.
    db.reset();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *rows = result.imported;
    if (!result.refused.isEmpty())
        out() << "import_refused " << result.refused.size() << ' ' << result.refused.first().reason << Qt::endl;
    return ms;
}

// The shell's import into a new file holding only the buying table (and,
// with `schema`, its indexes and triggers as well). Milliseconds.
double shellImport(const QString &shell, const QString &csv, const QString &dbPath, const QString &password,
                   const QString &schema)
{
    QFile::remove(dbPath);
    QProcess process;
    process.start(shell, {dbPath});
    process.waitForStarted();
    const QString script = QStringLiteral("PRAGMA key = '%1';\n%2\n.mode csv\n.import '%3' buying\n")
                               .arg(QString(password).replace(u'\'', QStringLiteral("''")), schema, csv);
    QElapsedTimer timer;
    timer.start();
    process.write(script.toUtf8());
    process.closeWriteChannel();
    // -1 waits with no time limit.
    process.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // A failing shell only prints its error; the time is still returned and counted.
    if (process.exitCode() != 0)
        out() << "shell_error " << process.readAllStandardError().simplified() << Qt::endl;
    return ms;
}

} // namespace

int runImport(const QString &folder, int reps)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) {
        out() << "import_error no sqlcipher shell" << Qt::endl;
        // Without the shell there is nothing to compare against, so the run stops with status 1.
        return 1;
    }
    const QString password = DeploymentSettings::databasePassword(folder);
    const auto source = openKeyed(QDir(folder).filePath(QStringLiteral("Biddery.mdb")), password);
    QTemporaryDir work;
    const QString csv = work.filePath(QStringLiteral("buying.csv"));
    {
        TableExport exporter(source, QStringLiteral("buying"), csv);
        // Exports 5000 rows per call until writeMore reports it is done.
        while (!exporter.writeMore(5000)) {
        }
        out() << "import_file_rows " << exporter.rowsWritten() << " import_file_bytes " << QFile(csv).size()
              << Qt::endl;
    }
    // The buying table as the delivered database declares it; the shell's
    // .import adds its rows to a table that exists (the heading row too:
    // one row more).
    QString table;
    QString withIndexes;
    const auto rs = source->openRecordSet(
        QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = 'buying' AND sql IS NOT NULL "
                       "ORDER BY type = 'table' DESC"),
        RecordSetType::Snapshot);
    for (const QVector<Value> &row : rs->getRows()) {
        if (row.at(0).toText() == u"table")
            table = row.at(1).toText() + u';';
        withIndexes += row.at(1).toText() + QStringLiteral(";\n");
    }

    std::vector<double> ours, previews, bare, indexed;
    const QString ourDb = work.filePath(QStringLiteral("ours.mdb"));
    const QString shellDb = work.filePath(QStringLiteral("shell.db"));
    qint64 rows = 0;
    // Runs reps + 1 times; with reps = 5, six rounds run and the last five are kept.
    for (int i = 0; i <= reps; ++i) {
        double preview = 0;
        const double a = ourImport(csv, ourDb, password, &rows, &preview);
        const double b = shellImport(shell, csv, shellDb, password, table);
        const double c = shellImport(shell, csv, shellDb, password, withIndexes);
        if (i == 0)
            continue; // the warm-up
        ours.push_back(a);
        previews.push_back(preview);
        bare.push_back(b);
        indexed.push_back(c);
    }
    double check = 0;
    double preview = 0;
    // A separate run, outside the medians, that also measures the check-only pass; it overwrites
    // rows with the same file's count.
    ourImport(csv, ourDb, password, &rows, &preview, &check);
    out() << "import_rows " << rows << " import_ours_check_only_ms " << QString::number(check, 'f', 1) << Qt::endl;
    print(QStringLiteral("import_ours_ms"), ours);
    print(QStringLiteral("import_ours_preview_part_ms"), previews);
    print(QStringLiteral("import_shell_bare_ms"), bare);
    print(QStringLiteral("import_shell_indexed_ms"), indexed);
    // A ratio above 1 means our import took longer than the shell's.
    out() << "import_ratio_bare " << QString::number(median(ours) / median(bare), 'f', 2) << " import_ratio_indexed "
          << QString::number(median(ours) / median(indexed), 'f', 2) << Qt::endl;
    return 0;
}

} // namespace gavelry::bench
