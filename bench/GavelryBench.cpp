// gavelry-bench: the measurements behind `make bench` (bench/run.sh drives
// it). Every mode prints plain "key value..." lines on standard output.
//
//   gavelry-bench generate FOLDER ROWS [PASSWORD]
//       Lays out an application folder whose buying and selling tables hold
//       ROWS rows each (0: the delivered database as it is).
//   gavelry-bench generatemoney FOLDER ROWS [PASSWORD]
//       The same with a year of trading: close dates across this calendar
//       year, costs beside the sold and won auctions, some in euros or
//       pounds (DataGenerator.h).
//   gavelry-bench profitloss FOLDER REPS
//       Starts up, then opens the Profit and Loss window REPS times (after a
//       warm-up) as Reports > "Profit and Loss..." does: from the call until
//       the window's first paint and until its figures (the current year's)
//       are shown, and the longest stall of the event loop in between.
//   gavelry-bench startup FOLDER
//       One start-up, as the program does it, in this process: prints the
//       time from main() until the main window is shown and until its first
//       frame is painted (pending events handled), and the peak memory.
//   gavelry-bench requery FOLDER REPS
//       Starts up, then times REPS calls of the main window's requeryLists().
//   gavelry-bench ending FOLDER REPS
//       Times REPS runs of the stored query AuctionsEnding, every row read.
//   gavelry-bench alarmtick FOLDER REPS
//       Starts up with every alarm channel on, then times REPS ticks of the
//       alarm monitor, each beside a read of AuctionsEnding.
//   gavelry-bench report FOLDER REPS
//       Starts up, then times REPS runs of the Items Bought report from the
//       procedure's call until the report window has painted its first page.
//   gavelry-bench reportread FOLDER REPS
//       Times REPS full reads of the Items Bought report's data through the
//       engine (counts, sums and order, then every row and cell in the
//       blocks the pages read); prints the same query for the shell.
//   gavelry-bench export FOLDER
//       Starts up, runs the Items Bought report and exports it as PDF from
//       its window: the time, the longest stall of the event loop meanwhile
//       and the peak memory of the process.
//   gavelry-bench scroll FOLDER
//       Starts up, then pages the buying list (DBGrid2) to its end with
//       Ctrl+End as often as it grows, and back with Ctrl+Home: the longest
//       single step (event handled and the grid repainted) and the total.
//   gavelry-bench view FOLDER REPS
//       Starts up, then times REPS openings of the buying view from the
//       buying list, from the call until the view is shown and painted.
//   gavelry-bench import FOLDER REPS
//       Our CSV import of 100,000 exported buying rows into an empty
//       database against the sqlcipher shell's .import (ImportBench.h).
//   gavelry-bench backup FOLDER REPS
//       Times REPS backups of the folder's database (copy, then check), each
//       after a one-row change so that none is skipped.
//   gavelry-bench savecopy FOLDER
//       Changes one row, drops the file from the page cache, starts up (the
//       start-up backup then copies the file in the background) and saves an
//       edit of the buying list's current row 100 ms after the window
//       shows: whether the save succeeded and how long it took, the longest
//       stall of the event loop from the save until the backup has ended
//       (and before the save, apart), and whether the backup holds the
//       state before or after the save.
//   gavelry-bench lists FOLDER REPS [READ_REPS]
//       Times REPS opens of the main window's four lists on the shared
//       database handle, then READ_REPS (default 1, 0 for none) such opens
//       with every row read; prints the lists' SQL as the engine runs it, for the
//       shell comparison.
//   gavelry-bench commitment FOLDER REPS
//       Times REPS readings of the month's commitment (the status bar's
//       figure), and REPS asks of the status bar's watch with nothing
//       changed. The generated statuses "Won", "Paid" and "Received" are
//       first written as the buying view's "Auction Won", so that the file
//       holds years of won auctions, most of them paid.
//   gavelry-bench online FOLDER SOURCE_DIR
//       Starts up (the resting peak memory), then against loopback servers
//       of SOURCE_DIR/tests/support: the longest stall of the event loop
//       while a letter goes to a mail server that delays every reply by
//       5 s, and while six pictures go to an FTP server that delays each
//       226 and the 221 by 5 s; then the peak memory after the sell form is
//       fetched from a server streaming 1.5 GB.
//
// Start-up and the list modes run offscreen unless QT_QPA_PLATFORM says
// otherwise; the per-user settings go into FOLDER/settings.

#include "DataGenerator.h"
#include "ImportBench.h"
#include "alarms/AlarmMonitor.h"

#include "core/backup/BackupJob.h"
#include "core/backup/BackupStore.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/db/SqlText.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/Platform.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/AppContext.h"
#include "core/values/DateText.h"
#include "main/MainWindow.h"
#include "money/Commitment.h"
#include "money/CommitmentWatch.h"
#include "main/Startup.h"
#include "money/ProfitLossWindow.h"
#include "net/HttpClient.h"
#include "net/MailHeaderList.h"
#include "net/SmtpClient.h"
#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ui/ReportEngine.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportWindow.h"
#include "studio/ImageUpload.h"
#include "support/StallWatch.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTableView>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace gavelry;

namespace {

QElapsedTimer &sinceMain()
{
    static QElapsedTimer timer;
    return timer;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time of the whole process (every thread), in ms. On a machine shared
// with other work it moves far less than the wall-clock time.
double cpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// Wall-clock and CPU time of one measured stretch.
struct Stopwatch
{
    Stopwatch() { wall.start(); cpuStart = cpuMs(); }
    double wallMs() const { return msSince(wall); }
    double cpuMsSpent() const { return cpuMs() - cpuStart; }
    QElapsedTimer wall;
    double cpuStart = 0;
};

struct Series
{
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(const Stopwatch &watch)
    {
        wall.push_back(watch.wallMs());
        cpu.push_back(watch.cpuMsSpent());
    }
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void printSeries(const QString &key, const std::vector<double> &values)
{
    out() << key;
    for (double v : values)
        out() << ' ' << QString::number(v, 'f', 3);
    out() << Qt::endl;
}

// "<name>_ms ..." (wall clock) and "<name>_cpu_ms ...".
void printSeries(const QString &name, const Series &series)
{
    printSeries(name + QStringLiteral("_ms"), series.wall);
    printSeries(name + QStringLiteral("_cpu_ms"), series.cpu);
}

QString ms(double value)
{
    return QString::number(value, 'f', 3);
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

// Message boxes go to standard error, as the headless default does, and are
// counted: a measurement with a message is no measurement.
class CountingPlatform : public Platform
{
public:
    MsgAnswer messageBox(const QString &text, const QString &title, MsgIcon, MsgButtons buttons, QObject *,
                         const QString &) override
    {
        ++messages;
        QTextStream(stderr) << "[message] " << title << " - " << text << Qt::endl;
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    void shellOpen(const QString &, QObject *) override {}
    void showHelpContents(const QString &, QObject *) override {}
    void beep() override {}
    void setBusyPointer(bool) override {}
    qint32 chooseColor(qint32 initial, QObject *) override { return initial; }
    FontChoice chooseFont(const FontChoice &initial, QObject *) override { return initial; }
    QString chooseOpenFile(const QString &initialPath, QObject *) override { return initialPath; }
    QString chooseFolder(const QString &, QObject *) override { return QString(); }
    // The export measured answers its save dialog with this path.
    QString chooseSaveFile(const QString &, QObject *, const SaveFileKind &) override { return savePath; }
    bool setUpPrinter(QPrinter &, QObject *) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }

    static inline int messages = 0;
    static inline QString savePath;
};

// Sees every event: tells when the main window first painted and how long
// its activations (each re-runs every list) took.
class BenchApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!qobject_cast<MainWindow *>(receiver))
            return QApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        if (type != QEvent::Paint && type != QEvent::WindowActivate)
            return QApplication::notify(receiver, event);
        Stopwatch watch;
        const bool result = QApplication::notify(receiver, event);
        if (type == QEvent::Paint) {
            if (!painted)
                firstPaintMs = msSince(sinceMain());
            painted = true;
        } else {
            ++activations;
            activationMs += watch.wallMs();
        }
        return result;
    }

    bool painted = false;
    double firstPaintMs = 0;
    int activations = 0;
    double activationMs = 0;
};

BenchApplication *benchApp()
{
    return static_cast<BenchApplication *>(QCoreApplication::instance());
}

// Handles what is pending (first the expose and the paint, then whatever
// the window posted meanwhile) until the main window has painted.
void settle(bool needPaint)
{
    QDeadlineTimer deadline(30000);
    while (needPaint && !benchApp()->painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void prepareApplication(const QString &folder)
{
    QApplication::setApplicationName(executableName());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(folder).filePath(QStringLiteral("settings")));
    AppContext::setAppFolder(QDir(folder).absolutePath());
    Platform::install(std::make_unique<CountingPlatform>());
    QApplication::setQuitOnLastWindowClosed(false);
}

MainWindow *startUpOrFail()
{
    MainWindow *window = startUp();
    if (!window || CountingPlatform::messages > 0) {
        QTextStream(stderr) << "start-up failed" << Qt::endl;
        std::exit(1);
    }
    // The alarm check (every 10 s) would open its modal warning for the
    // armed auctions of the generated data; a measurement never waits on it.
    window->timer1()->stop();
    return window;
}

Series repeat(int reps, const std::function<void()> &run)
{
    run(); // a warm-up run, not counted
    Series series;
    for (int i = 0; i < reps; ++i) {
        Stopwatch watch;
        run();
        series.add(watch);
    }
    return series;
}

// Every row and column through the engine's row access, as a grid would
// read them. A keyset opens with its first block of rows; moving to the last
// row reads the rest of its rowids first.
qint64 readAll(RecordSet &rs)
{
    if (rs.recordCount() > 0)
        rs.moveLast();
    qint64 cells = 0;
    for (int row = 0; row < rs.recordCount(); ++row) {
        for (int column = 0; column < rs.columnCount(); ++column) {
            if (!rs.valueAt(row, column).isEmpty())
                ++cells;
        }
    }
    return cells;
}

int runGenerate(const QString &folder, int rows, const QString &password, bool money = false)
{
    QElapsedTimer timer;
    timer.start();
    const auto counts = bench::generateAppFolder(folder, rows, password, QDateTime::currentDateTime(), money);
    out() << "generated buying " << counts.buying << " selling " << counts.selling << " closing_today "
          << counts.closingToday << " armed_within_hour " << counts.armedWithinHour;
    if (money)
        out() << " sale_costs " << counts.saleCosts << " purchase_costs " << counts.purchaseCosts;
    out() << " ms " << QString::number(msSince(timer), 'f', 0) << Qt::endl;
    return 0;
}

int runStartup(const QString &folder)
{
    prepareApplication(folder);
    MainWindow *window = startUpOrFail();
    const double shown = msSince(sinceMain());
    const double shownCpu = cpuMs();
    settle(true);
    const double ready = msSince(sinceMain());
    const double readyCpu = cpuMs();
    if (CountingPlatform::messages > 0)
        return 1;

    // Times from main(); the CPU times include the process's start.
    out() << "startup shown_ms " << ms(shown) << " first_paint_ms " << ms(benchApp()->firstPaintMs) << " ready_ms "
          << ms(ready) << " shown_cpu_ms " << ms(shownCpu) << " ready_cpu_ms " << ms(readyCpu) << " activations "
          << benchApp()->activations << " activation_ms " << ms(benchApp()->activationMs) << " maxrss_kb "
          << peakRssKb();
    // From the launch, when the caller gave its time (ns since the epoch).
    if (const QByteArray launch = qgetenv("BENCH_LAUNCH_NS"); !launch.isEmpty()) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const double nowNs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
        out() << " launch_ready_ms " << ms((nowNs - launch.toDouble()) / 1e6);
    }
    for (int n : {1, 2, 3, 4})
        out() << " rows" << n << ' ' << window->dataSource(n)->recordset()->recordCount();
    out() << Qt::endl;
    return 0;
}

int runRequery(const QString &folder, int reps)
{
    prepareApplication(folder);
    MainWindow *window = startUpOrFail();
    settle(true);
    Series call;
    Series withPaint;
    for (int i = 0; i <= reps; ++i) {
        Stopwatch watch;
        window->requeryLists();
        const double calledWall = watch.wallMs();
        const double calledCpu = watch.cpuMsSpent();
        settle(false);
        if (i > 0) { // the first one warms up
            call.wall.push_back(calledWall);
            call.cpu.push_back(calledCpu);
            withPaint.add(watch);
        }
    }
    printSeries(QStringLiteral("requery"), call);
    printSeries(QStringLiteral("requery_paint"), withPaint);
    return CountingPlatform::messages > 0 ? 1 : 0;
}

std::shared_ptr<Database> openFolderDatabase(const QString &folder)
{
    Database::OpenOptions options;
    options.password = DeploymentSettings::databasePassword(folder);
    return Database::open(QDir(folder).filePath(QStringLiteral("Biddery.mdb")), options);
}

int runEnding(const QString &folder, int reps)
{
    auto db = openFolderDatabase(folder);
    int rows = 0;
    const auto times = repeat(reps, [&] {
        const auto rs = db->openStoredQuery(QStringLiteral("AuctionsEnding"));
        readAll(*rs);
        rows = rs->recordCount();
    });
    const auto table = db->openRecordSet(QStringLiteral("SELECT count(*) AS n FROM buying"), RecordSetType::Snapshot);
    out() << "ending_rows " << rows << " buying_rows " << table->field(0).toInt64() << Qt::endl;
    printSeries(QStringLiteral("ending"), times);
    return 0;
}

int runCommitment(const QString &folder, int reps)
{
    auto db = openFolderDatabase(folder);
    db->execute(QStringLiteral("UPDATE buying SET [Status] = 'Auction Won' WHERE [Status] IN ('Won', 'Paid', 'Received')"));
    const QDateTime now = QDateTime::currentDateTime();
    Commitment commitment;
    const auto read = repeat(reps, [&] { commitment = Commitment::of(*db, now); });
    CommitmentWatch watch;
    watch.refresh(*db, now);
    const auto ask = repeat(reps, [&] { watch.refresh(*db, now); });
    const auto won = db->openRecordSet(QStringLiteral("SELECT count(*) FROM buying WHERE [Status] = 'Auction Won'"),
                                       RecordSetType::Snapshot);
    out() << "commitment_won_rows " << won->field(0).toInt64() << " unpaid " << commitment.wonUnpaidCount << " bids "
          << commitment.bidCount << Qt::endl;
    printSeries(QStringLiteral("commitment_read"), read);
    printSeries(QStringLiteral("commitment_unchanged"), ask);
    return 0;
}

// A keyset reads its rowids in blocks, each continuing from the sort values
// of the last rowid read: the block at the end of a large list must cost what
// the second one costs.
int runBlocks(const QString &folder, int reps)
{
    auto db = openFolderDatabase(folder);
    const QString list = QStringLiteral("SELECT * FROM buying ORDER BY [Close Date]");
    const int total = int(db->openRecordSet(QStringLiteral("SELECT count(*) FROM buying"), RecordSetType::Snapshot)
                              ->field(0)
                              .toInt64());
    Series second, last;
    int blocks = 0;
    for (int i = 0; i <= reps; ++i) { // the first run is a warm-up
        const auto rs = db->openRecordSet(list);
        Stopwatch secondWatch;
        rs->readMoreRows();
        if (i > 0)
            second.add(secondWatch);
        blocks = 2;
        int before = rs->recordCount();
        while (!rs->allRowsRead()) {
            // The last block is the one that leaves fewer rows than a block.
            Stopwatch watch;
            rs->readMoreRows();
            ++blocks;
            if (rs->allRowsRead() && i > 0)
                last.add(watch);
            if (rs->recordCount() == before && !rs->allRowsRead())
                return 1;
            before = rs->recordCount();
        }
        if (rs->recordCount() != total)
            return 1;
    }
    out() << "block_rows " << total << " blocks " << blocks << Qt::endl;
    printSeries(QStringLiteral("block_second"), second);
    printSeries(QStringLiteral("block_last"), last);
    return 0;
}

int runLists(const QString &folder, int reps, int readReps)
{
    prepareApplication(folder);
    MainWindow *window = startUpOrFail();
    settle(true);
    auto db = AppContext::instance().database();
    QStringList texts;
    for (int n : {1, 2, 3, 4}) {
        const auto rs = window->dataSource(n)->recordset();
        texts.append(window->dataSource(n)->recordSource());
        const auto simple = SqlText::parseSimpleSelect(rs->sql());
        out() << "sql " << n << ' ' << rs->sql().simplified() << Qt::endl;
        if (simple)
            out() << "keysql " << n << ' '
                  << QStringLiteral("SELECT rowid FROM %1%2").arg(SqlText::quoteName(simple->table), simple->tail).simplified()
                  << Qt::endl;
        // The whole list, not only the block a keyset reads when it opens.
        const auto whole = db->openRecordSet(window->dataSource(n)->recordSource());
        if (whole->recordCount() > 0)
            whole->moveLast();
        out() << "rows " << n << ' ' << whole->recordCount() << Qt::endl;
    }
    const auto open = repeat(reps, [&] {
        std::vector<std::shared_ptr<RecordSet>> sets;
        for (const QString &text : texts)
            sets.push_back(db->openRecordSet(text));
    });
    printSeries(QStringLiteral("lists_open"), open);
    if (readReps > 0) {
        qint64 cells = 0;
        const auto read = repeat(readReps, [&] {
            cells = 0;
            for (const QString &text : texts)
                cells += readAll(*db->openRecordSet(text));
        });
        printSeries(QStringLiteral("lists_read"), read);
        out() << "lists_cells " << cells << Qt::endl;
    }
    return CountingPlatform::messages > 0 ? 1 : 0;
}

// Times the Items Bought report from the procedure's call to its first page
// on screen; the window is closed after each run.
int runReport(const QString &folder, int reps)
{
    prepareApplication(folder);
    MainWindow *window = startUpOrFail();
    settle(true);
    Series firstPage;
    for (int i = 0; i <= reps; ++i) {
        Stopwatch watch;
        window->doBuyerReport();
        const QList<ReportWindow *> reports = window->crystalReport1()->windows();
        if (reports.isEmpty())
            return 1;
        ReportWindow *report = reports.last();
        QDeadlineTimer deadline(30000);
        while (report->preview()->pagesPainted() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (i > 0)
            firstPage.add(watch);
        if (i == 0) {
            // The counts once the window has read the rest after its first page.
            while (!report->data().isComplete() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            out() << "report_rows " << report->data().rowCount() << " report_pages " << report->pageCount() << Qt::endl;
        }
        report->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    printSeries(QStringLiteral("report_first_page"), firstPage);
    return CountingPlatform::messages > 0 ? 1 : 0;
}

// The report's data as its pages read it: 200 rows by rowid a block.
int runReportRead(const QString &folder, int reps)
{
    auto db = openFolderDatabase(folder);
    const ReportDefinition definition = ReportDefinition::load(QDir(folder).filePath(QStringLiteral("buyer.rpt")));
    qint64 cells = 0;
    int rows = 0;
    std::vector<double> openMs;
    const auto times = repeat(reps, [&] {
        Stopwatch open;
        const ReportData data(db, definition);
        openMs.push_back(open.wallMs());
        rows = data.rowCount();
        cells = 0;
        for (int first = 0; first < rows; first += 200) {
            for (const QVector<Value> &row : data.rows(first, 200)) {
                for (const Value &v : row)
                    cells += v.isNull() ? 0 : 1;
            }
        }
    });
    QStringList columns;
    for (const ReportColumn &c : definition.columns)
        columns << SqlText::quoteName(c.name);
    out() << "report_read_rows " << rows << " cells " << cells << Qt::endl;
    out() << "report_sql SELECT rowid, " << columns.join(QStringLiteral(", ")) << " FROM buying ORDER BY "
          << "[Status], [Close Date], [ID], rowid" << Qt::endl;
    printSeries(QStringLiteral("report_read"), times);
    openMs.erase(openMs.begin()); // the warm-up run
    printSeries(QStringLiteral("report_open_ms"), openMs);
    return 0;
}

// The export from the report window as the user starts it; a zero timer
// beside it sees every turn of the event loop, so the longest gap between
// two of its ticks is the longest time the window could not react.
int runExport(const QString &folder)
{
    prepareApplication(folder);
    const QString pdf = QDir(folder).filePath(QStringLiteral("export.pdf"));
    CountingPlatform::savePath = pdf;
    MainWindow *window = startUpOrFail();
    settle(true);
    window->doBuyerReport();
    const QList<ReportWindow *> reports = window->crystalReport1()->windows();
    if (reports.isEmpty())
        return 1;
    ReportWindow *report = reports.last();
    settle(false);

    Stopwatch watch;
    report->exportPdf();
    if (!report->runningJob())
        return 1;
    double longestStall = 0;
    {
        const test::StallWatch probe;
        while (report->runningJob())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        longestStall = probe.longestMs();
    }
    const double ms = watch.wallMs();
    const double cpu = watch.cpuMsSpent();
    out() << "export_rows " << report->data().rowCount() << " export_pages " << report->pageCount() << " export_ms "
          << QString::number(ms, 'f', 1) << " export_cpu_ms " << QString::number(cpu, 'f', 1) << " export_stall_ms "
          << QString::number(longestStall, 'f', 2) << " export_bytes " << QFileInfo(pdf).size() << " maxrss_kb "
          << peakRssKb() << Qt::endl;
    return CountingPlatform::messages > 0 || !QFileInfo::exists(pdf) ? 1 : 0;
}

// One step of the grid: a key handled, then everything it posted and the
// repaint. Returns its wall-clock time.
double gridStep(QAbstractItemView *grid, int key)
{
    Stopwatch watch;
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(grid, &press);
    QCoreApplication::sendPostedEvents();
    grid->viewport()->repaint();
    return watch.wallMs();
}

int runScroll(const QString &folder)
{
    prepareApplication(folder);
    MainWindow *window = startUpOrFail();
    settle(true);
    window->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
    auto *grid = window->findChild<QWidget *>(QStringLiteral("DBGrid2"))->findChild<QTableView *>();
    grid->setFocus();
    settle(false);
    const auto rs = window->dataSource(2)->recordset();

    Stopwatch total;
    std::vector<double> steps;
    // Each step to the end reveals the next block; the list is at its end
    // once a step leaves the row count as it was.
    for (int before = -1; before != rs->recordCount();) {
        before = rs->recordCount();
        steps.push_back(gridStep(grid, Qt::Key_End));
    }
    const double down = total.wallMs();
    const double up = gridStep(grid, Qt::Key_Home);
    const double longest = std::max(*std::max_element(steps.begin(), steps.end()), up);
    out() << "scroll_rows " << rs->recordCount() << " scroll_steps " << steps.size() << " scroll_longest_ms "
          << ms(longest) << " scroll_down_ms " << ms(down) << " scroll_up_ms " << ms(up) << Qt::endl;
    printSeries(QStringLiteral("scroll_step_ms"), steps);
    return CountingPlatform::messages > 0 ? 1 : 0;
}

int runView(const QString &folder, int reps)
{
    prepareApplication(folder);
    MainWindow *window = startUpOrFail();
    settle(true);
    // The view is modal: it is timed once it is shown and painted, and then
    // closed at once.
    Stopwatch watch;
    double shownWall = 0;
    double shownCpu = 0;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *view = QApplication::activeModalWidget()) {
            view->repaint();
            shownWall = watch.wallMs();
            shownCpu = watch.cpuMsSpent();
            view->close();
        }
    });
    closer.start();
    Series shown;
    for (int i = 0; i <= reps; ++i) {
        watch = Stopwatch();
        window->openDetailView(window->dataSource(2));
        if (i > 0) { // the first is a warm-up
            shown.wall.push_back(shownWall);
            shown.cpu.push_back(shownCpu);
        }
    }
    closer.stop();
    printSeries(QStringLiteral("view_open"), shown);
    return CountingPlatform::messages > 0 ? 1 : 0;
}

int runBackup(const QString &folder, int reps)
{
    const QString file = QDir(folder).filePath(QStringLiteral("Biddery.mdb"));
    const QString password = DeploymentSettings::databasePassword(folder);
    Database::OpenOptions options;
    options.password = password;
    const auto db = Database::open(file, options);
    BackupStore store(file);
    const std::atomic_bool never{false};
    int n = 0;
    const Series series = repeat(reps, [&] {
        db->execute(QStringLiteral("UPDATE userinfo SET Zip = :z"), {{QStringLiteral("z"), Value(QString::number(++n))}});
        store.take(password, QDateTime::currentDateTime().addSecs(n), 2, never);
    });
    printSeries(QStringLiteral("backup"), series);
    out() << "backup_bytes " << QFileInfo(file).size() << Qt::endl;
    return 0;
}

// Asks the kernel to forget the file's cached pages, so that the next read
// comes from the disk as on a start after the machine was switched on.
bool dropFromPageCache(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

int runSaveWhileCopying(const QString &folder)
{
    prepareApplication(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("Biddery.mdb"));
    // A start copies only a file changed since its newest backup; one
    // backup kept, so that repeated runs do not fill the disk.
    openFolderDatabase(folder)->execute(QStringLiteral("UPDATE userinfo SET Zip = :z"),
                                        {{QStringLiteral("z"), Value(QString::number(QDateTime::currentMSecsSinceEpoch()))}});
    BackupStore::setKeepCount(1);
    const bool uncached = dropFromPageCache(file);

    MainWindow *window = startUpOrFail();
    QElapsedTimer sinceShown;
    sinceShown.start();
    const bool copying = BackupJob::isRunning();
    test::StallWatch probe;
    const QString saved = QStringLiteral("saved %1").arg(QDateTime::currentMSecsSinceEpoch());
    double saveMs = -1;
    int saveCode = -1;
    double stallBeforeSave = 0;
    QTimer::singleShot(100, [&] {
        // The window's first frame is start-up's (a): counted apart, so
        // that the stall from here on is the save's and the backup's.
        stallBeforeSave = probe.longestMs();
        probe.reset();
        Stopwatch watch;
        try {
            const auto rs = window->dataSource(2)->recordset();
            rs->edit();
            rs->setField(QStringLiteral("Item"), Value(saved));
            rs->update();
            saveCode = 0;
        } catch (const RuntimeError &e) {
            saveCode = e.code;
        }
        saveMs = watch.wallMs();
    });
    QDeadlineTimer deadline(600000);
    while ((saveMs < 0 || BackupJob::isRunning()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double backupMs = msSince(sinceShown);
    BackupJob::wait();

    const QList<BackupEntry> backups = BackupStore(file).list();
    QString state = QStringLiteral("none");
    if (!backups.isEmpty()) {
        Database::OpenOptions options;
        options.readOnly = true;
        options.password = DeploymentSettings::databasePassword(folder);
        const auto rs = Database::open(backups.first().file, options)
                            ->openRecordSet(QStringLiteral("SELECT count(*) FROM buying WHERE [Item] = :item"),
                                            RecordSetType::Snapshot, {{QStringLiteral("item"), Value(saved)}});
        state = rs->field(0).toInt64() == 1 ? QStringLiteral("after_save") : QStringLiteral("before_save");
    }
    out() << "savecopy uncached " << int(uncached) << " copying_at_show " << int(copying) << " save_code " << saveCode
          << " save_ms " << ms(saveMs) << " stall_before_save_ms " << ms(stallBeforeSave) << " stall_ms "
          << ms(probe.longestMs()) << " backup_done_ms " << ms(backupMs) << " backup_state " << state << " backup_bytes "
          << QFileInfo(file).size() << Qt::endl;
    return saveCode == 0 && CountingPlatform::messages == 0 && state != u"none" ? 0 : 1;
}

// A test server of SOURCE_DIR/tests/support on a free loopback port, for
// as long as the process object lives; "127.0.0.1:<port>".
QString startServer(QProcess &server, const QString &sourceDir, const QString &script, const QStringList &arguments)
{
    server.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QDir(sourceDir).filePath(QStringLiteral("tests/support/") + script)} + arguments);
    if (!server.waitForReadyRead(20000))
        qFatal("%s did not start", qPrintable(script));
    const QByteArray line = server.readLine().trimmed();
    if (!line.startsWith("PORT "))
        qFatal("%s said %s", qPrintable(script), line.constData());
    return QStringLiteral("127.0.0.1:") + QString::fromLatin1(line.mid(5));
}

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// (p): one letter to a server slow to answer each command and the end of
// the message.
double mailStall(const QString &sourceDir, const QString &work)
{
    QProcess server;
    QDir().mkpath(work + QStringLiteral("/mail"));
    const QString host = startServer(server, sourceDir, QStringLiteral("smtp_server.py"),
                                     {QStringLiteral("--folder"), work + QStringLiteral("/mail"),
                                      QStringLiteral("--reply-delay"), QStringLiteral("5"),
                                      QStringLiteral("--accept-delay"), QStringLiteral("5")});
    SmtpClient client;
    client.setHost(host);
    MailHeaderList headers;
    headers.add(QStringLiteral("To"), QStringLiteral("bob@example.com"));
    headers.add(QStringLiteral("From"), QStringLiteral("ann@example.com"));
    headers.add(QStringLiteral("Subject"), QStringLiteral("Your item"));
    test::StallWatch probe;
    client.send(headers, QStringLiteral("Dear Bob,\nthank you.\n"));
    waitUntil([&] { return client.state() == SmtpClient::Disconnected; });
    if (client.errorCount() != 0)
        qFatal("the letter failed: %s", qPrintable(client.errors().join(u' ')));
    return probe.longestMs();
}

// (q): six pictures of 1 MB through the upload, to a server slow to
// confirm each file and the log-out.
double uploadStall(const QString &sourceDir, const QString &work)
{
    const QString home = work + QStringLiteral("/ftp");
    QDir().mkpath(home);
    QProcess server;
    const QString host = startServer(server, sourceDir, QStringLiteral("ftp_server.py"),
                                     {QStringLiteral("--root"), home, QStringLiteral("--log"),
                                      work + QStringLiteral("/ftp.log"), QStringLiteral("--user"),
                                      QStringLiteral("bench"), QStringLiteral("--password"), QStringLiteral("b3nch"),
                                      QStringLiteral("--reply-delay"), QStringLiteral("5")});
    QList<UploadFile> files;
    for (int i = 1; i <= 6; ++i) {
        const QString path = work + QStringLiteral("/picture%1.jpg").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(1 << 20, char('a' + i))) != 1 << 20)
            qFatal("cannot write %s", qPrintable(path));
        files.append({path, QFileInfo(path).fileName(), QString()});
    }
    ImageUpload upload(nullptr);
    test::StallWatch probe;
    upload.start({host, QStringLiteral("bench"), QStringLiteral("b3nch"), QString(), ImageHostSecurity::None, QString()},
                 files);
    waitUntil([&] { return !upload.isRunning(); });
    if (QDir(home).entryList(QDir::Files).size() != 6)
        qFatal("the upload did not store six pictures");
    return probe.longestMs();
}

// (r): the sell form page from a server that streams 1.5 GB; the fetch
// ends at the page cap.
void sellFormFlood(const QString &sourceDir)
{
    QProcess server;
    const QString host = startServer(server, sourceDir, QStringLiteral("http_server.py"),
                                     {QStringLiteral("--mode"), QStringLiteral("flood"),
                                      QStringLiteral("--flood-bytes"), QString::number(1536LL << 20)});
    HttpClient client;
    client.getDoc(QStringLiteral("http://%1/sell").arg(host));
    waitUntil([&] { return !client.isRunning(); });
    if (client.state() != HttpClient::Failed)
        qFatal("the flood was not cut off at the cap: %s", qPrintable(client.stateString()));
}

int runOnline(const QString &folder, const QString &sourceDir)
{
    prepareApplication(folder);
    startUpOrFail();
    // The window as it rests: shown, painted, its first events handled.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const long resting = peakRssKb();
    QTemporaryDir work;
    const double mail = mailStall(sourceDir, work.path());
    const double upload = uploadStall(sourceDir, work.path());
    const long beforeFlood = peakRssKb();
    sellFormFlood(sourceDir);
    QTextStream(stdout) << "mail_stall_ms " << ms(mail) << " upload_stall_ms " << ms(upload) << " resting_peak_kb "
                        << resting << " before_flood_peak_kb " << beforeFlood << " flood_peak_kb " << peakRssKb()
                        << Qt::endl;
    return 0;
}

// The alarm monitor's tick on a started program with every channel on (the
// warning window off, so that nothing waits on it; the channels' peers
// unreachable, so that a send fails at once on its own), against what a
// tick read before an auction could have several warnings: AuctionsEnding,
// every row. The two are timed in alternation, so both see the same
// machine.
int runAlarmTick(const QString &folder, int reps)
{
    prepareApplication(folder);
    MainWindow *window = startUpOrFail();
    const auto db = AppContext::instance().database();
    db->execute(QStringLiteral("UPDATE userinfo SET [AlarmWindow] = 0, [AlarmNotify] = 1, [AlarmPush] = 1, "
                               "[PushServer] = 'http://127.0.0.1:9', [PushTopic] = 'bench', [AlarmMail] = 1, "
                               "[Email] = 'bench@example.com', [SMTPHost] = '127.0.0.1:9'"));
    Series before, tick;
    const auto viewRead = [&] {
        const auto rs = db->openStoredQuery(QStringLiteral("AuctionsEnding"));
        readAll(*rs);
    };
    const auto monitorTick = [&] { window->alarmMonitor()->tick(); };
    viewRead();
    monitorTick();
    for (int i = 0; i < reps; ++i) {
        Stopwatch a;
        viewRead();
        before.add(a);
        Stopwatch b;
        monitorTick();
        tick.add(b);
        QCoreApplication::processEvents();
    }
    const auto table = db->openRecordSet(QStringLiteral("SELECT count(*) FROM buying"), RecordSetType::Snapshot);
    out() << "alarm_buying_rows " << table->field(0).toInt64() << Qt::endl;
    printSeries(QStringLiteral("alarm_view"), before);
    printSeries(QStringLiteral("alarm_tick"), tick);
    return CountingPlatform::messages > 0 ? 1 : 0;
}

// Notes the first paint of a Profit and Loss window, whichever it is: the
// window is made and shown inside the menu's call, before this could be
// put on it.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const Stopwatch &watch)
        : m_watch(watch)
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && ms < 0 && qobject_cast<ProfitLossWindow *>(watched)) {
            ms = m_watch.wallMs();
            cpu = m_watch.cpuMsSpent();
        }
        return false;
    }
    double ms = -1;
    double cpu = 0;

private:
    const Stopwatch &m_watch;
};

int runProfitLoss(const QString &folder, int reps)
{
    prepareApplication(folder);
    MainWindow *window = startUpOrFail();
    settle(true);
    QAction *menuItem = window->findChild<QAction *>(QStringLiteral("mnuReportsProfitLoss"));
    Series painted;
    Series shown;
    std::vector<double> stalls;
    int sales = 0;
    int converted = 0;
    for (int i = 0; i <= reps; ++i) {
        Stopwatch watch;
        FirstPaint paint(watch);
        test::StallWatch stall;
        double shownMs = -1;
        double shownCpu = 0;
        menuItem->trigger();
        ProfitLossWindow *pl = ProfitLossWindow::openInstance();
        if (!pl)
            return 1;
        QObject::connect(pl, &ProfitLossWindow::figuresShown, pl, [&] {
            shownMs = watch.wallMs();
            shownCpu = watch.cpuMsSpent();
        });
        QDeadlineTimer deadline(60000);
        while ((paint.ms < 0 || shownMs < 0) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (paint.ms < 0 || shownMs < 0)
            return 1;
        if (i > 0) { // the first is a warm-up
            painted.wall.push_back(paint.ms);
            painted.cpu.push_back(paint.cpu);
            shown.wall.push_back(shownMs);
            shown.cpu.push_back(shownCpu);
            stalls.push_back(stall.longestMs());
        }
        sales = pl->figures()->sales.sales;
        converted = pl->figures()->convertedRows;
        pl->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    out() << "profitloss_sales " << sales << " profitloss_converted " << converted << Qt::endl;
    printSeries(QStringLiteral("profitloss_first_paint"), painted);
    printSeries(QStringLiteral("profitloss_figures"), shown);
    printSeries(QStringLiteral("profitloss_stall_ms"), stalls);
    return CountingPlatform::messages > 0 ? 1 : 0;
}

int usage()
{
    QTextStream(stderr) << "usage: gavelry-bench generate|generatemoney FOLDER ROWS [PASSWORD]\n"
                           "       gavelry-bench startup FOLDER\n"
                           "       gavelry-bench requery|ending|blocks FOLDER REPS\n"
                           "       gavelry-bench lists FOLDER REPS [READ_REPS]\n"
                           "       gavelry-bench report|reportread FOLDER REPS\n"
                           "       gavelry-bench export FOLDER\n"
                           "       gavelry-bench online FOLDER SOURCE_DIR\n"
                           "       gavelry-bench scroll FOLDER\n"
                           "       gavelry-bench savecopy FOLDER\n"
                           "       gavelry-bench view|backup FOLDER REPS\n"
                           "       gavelry-bench alarmtick|commitment FOLDER REPS\n"
                           "       gavelry-bench profitloss FOLDER REPS\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    sinceMain().start();
    // As the program runs: start-up names the time-zone file too.
    DateText::nameTimeZoneFile();
    if (argc < 3)
        return usage();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const int number = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;

    try {
        if (mode == u"generate" || mode == u"generatemoney") {
            if (argc < 4)
                return usage();
            QCoreApplication app(argc, argv);
            const QString password = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("Bench7x");
            return runGenerate(folder, number, password, mode == u"generatemoney");
        }
        if (mode == u"ending") {
            QCoreApplication app(argc, argv);
            return runEnding(folder, qMax(1, number));
        }
        if (mode == u"blocks") {
            QCoreApplication app(argc, argv);
            return runBlocks(folder, qMax(1, number));
        }
        if (mode == u"import") {
            QCoreApplication app(argc, argv);
            return bench::runImport(folder, qMax(1, number));
        }
        if (mode == u"backup") {
            QCoreApplication app(argc, argv);
            return runBackup(folder, qMax(1, number));
        }
        if (mode == u"commitment") {
            QCoreApplication app(argc, argv);
            return runCommitment(folder, qMax(1, number));
        }
        if (mode == u"reportread") {
            QCoreApplication app(argc, argv);
            return runReportRead(folder, qMax(1, number));
        }
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        BenchApplication app(argc, argv);
        if (mode == u"startup")
            return runStartup(folder);
        if (mode == u"requery")
            return runRequery(folder, qMax(1, number));
        if (mode == u"report")
            return runReport(folder, qMax(1, number));
        if (mode == u"export")
            return runExport(folder);
        if (mode == u"scroll")
            return runScroll(folder);
        if (mode == u"savecopy")
            return runSaveWhileCopying(folder);
        if (mode == u"view")
            return runView(folder, qMax(1, number));
        if (mode == u"alarmtick")
            return runAlarmTick(folder, qMax(1, number));
        if (mode == u"profitloss")
            return runProfitLoss(folder, qMax(1, number));
        if (mode == u"online" && argc > 3)
            return runOnline(folder, QString::fromLocal8Bit(argv[3]));
        if (mode == u"lists")
            return runLists(folder, qMax(1, number), argc > 4 ? qMax(0, QString::fromLocal8Bit(argv[4]).toInt()) : 1);
    } catch (const RuntimeError &e) {
        QTextStream(stderr) << "error " << e.code << ": " << e.description << Qt::endl;
        return 1;
    }
    return usage();
}
