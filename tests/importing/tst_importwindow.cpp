// File > "Import..." driven by objectName: a scripted file choice, the
// mapping and formats guessed, Check listing the refused rows (and saving
// them), Import writing the rest and the main window's list showing them;
// Cancel in the middle of an import writing nothing.

#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/platform/HoldStill.h"
#include "importing/ImportWindow.h"
#include "importing/Importer.h"
#include "main/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

using namespace gavelry;
using test::child;
using test::fileBytes;
using test::MainWindowFixture;

namespace {

// Writes the bytes to a file in the temporary folder and returns its path. A failed open or a
// short write aborts the whole run with qFatal, so no test goes on with a missing or partial file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Counts the rows behind the main window's data source 2. Returns -1 when it has no record set, so
// a comparison with a real count fails instead of passing on 0.
int listRows(MainWindow *window)
{
    const auto rs = window->dataSource(2)->recordset(); // every purchase
    return rs ? rs->recordCount() : -1;
}

} // namespace

class ImportWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the per-row import hook before each test, so the hook set in cancelWritesNothing
    // never runs during a later test's import.
    void init() { Importer::setBeforeRowForTests({}); }

    void menuOpensTheWindow()
    {
        MainWindowFixture f;
        f.loadMainWindow();
        bool shown = false;
        // The handler runs when a widget named frmImport is next shown modally. It records whether
        // the title matched and closes the window so that trigger() below can return. If no such
        // window appears, shown stays false.
        test::onNextModal(QStringLiteral("frmImport"), [&](QWidget *w) {
            shown = w->windowTitle() == QStringLiteral("Import");
            w->close();
        });
        f.window->findChild<QAction *>(QStringLiteral("mnuFileImport"))->trigger();
        QVERIFY(shown);
    }

    void checkThenImport()
    {
        MainWindowFixture f;
        f.loadMainWindow();
        const int before = listRows(f.window.get());
        QTemporaryDir dir;
        const QString path = writeFile(
            dir, QStringLiteral("auctions.csv"),
            "Item No;Title;End date;Final price;Notes\r\n"
            "A1;Lamp;15.12.2026 14:30;12,50;\"two\r\nlines\"\r\n"
            "A2;Vase;31.02.2026;3;\r\n"
            "A3;" + QByteArray(51, 'x') + ";01.12.2026;4;\r\n"
            "A4;Clock;02.12.2026;1.234,5;\r\n");
        bool imported = false;
        // The callback records that an import finished and requeries the main window's lists. The
        // requery is what lets listRows see the new rows after Import.
        ImportWindow w(f.window.get(), [&] {
            imported = true;
            f.window->requeryLists();
        });
        w.show();
        // The platform stub answers the next file dialog with this path, so clicking Browse opens
        // the file with no user input.
        f.platform->setNextFile(path);
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdBrowse")), Qt::LeftButton);

        // Detected and guessed while the file was read.
        QTRY_COMPARE(child<QTableWidget>(&w, QStringLiteral("grdPreview"))->columnCount(), 5);
        QTRY_VERIFY(child<QPushButton>(&w, QStringLiteral("cmdCheck"))->isEnabled());
        QCOMPARE(child<QComboBox>(&w, QStringLiteral("cboDelimiter"))->currentText(), QStringLiteral("Semicolon"));
        QCOMPARE(child<QComboBox>(&w, QStringLiteral("cboEncoding"))->currentText(), QStringLiteral("UTF-8"));
        // Each file header is expected to map by position: Item No to ID, Title to Item, End date
        // to Close Date, Final price to bid, Notes to Remarks.
        const QStringList mapped{"ID", "Item", "Close Date", "bid", "Remarks"};
        for (int c = 0; c < mapped.size(); ++c)
            QCOMPARE(child<QComboBox>(&w, QStringLiteral("cboColumn%1").arg(c))->currentText(), mapped[c]);
        // Format boxes are numbered by file column. Column 2 holds 15.12.2026 dates, read day
        // first. Column 3 holds 12,50 and 1.234,5, read with a decimal comma. Column 1 is plain
        // text, so its format box stays disabled.
        QCOMPARE(child<QComboBox>(&w, QStringLiteral("cboFormat2"))->currentText(), QStringLiteral("Day/Month/Year"));
        QVERIFY(child<QComboBox>(&w, QStringLiteral("cboFormat3"))->currentText().startsWith("Decimal comma"));
        QVERIFY(!child<QComboBox>(&w, QStringLiteral("cboFormat1"))->isEnabled());

        // A column of ours chosen twice is refused before anything runs.
        child<QComboBox>(&w, QStringLiteral("cboColumn4"))->setCurrentText(QStringLiteral("Item"));
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdCheck")), Qt::LeftButton);
        QCOMPARE(f.platform->messageTexts().size(), 1);
        QVERIFY(f.platform->messageTexts().first().contains(QStringLiteral("Item")));
        child<QComboBox>(&w, QStringLiteral("cboColumn4"))->setCurrentText(QStringLiteral("Remarks"));

        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdCheck")), Qt::LeftButton);
        auto *result = child<QLabel>(&w, QStringLiteral("lblResult"));
        // Of the four data rows, A1 and A4 pass while A2 and A3 are refused.
        QTRY_COMPARE(result->text(), QStringLiteral("2 rows can be imported, 0 updated, 0 skipped, 2 refused."));
        auto *refused = child<QTableWidget>(&w, QStringLiteral("grdRefused"));
        QCOMPARE(refused->rowCount(), 2);
        QCOMPARE(refused->item(0, 0)->text(), QStringLiteral("4"));
        QCOMPARE(refused->item(0, 1)->text(), QStringLiteral("Line 4: Close Date '31.02.2026' is not a date"));
        // Check only validates; the main window's row count is unchanged.
        QCOMPARE(listRows(f.window.get()), before);

        const QString saved = dir.filePath(QStringLiteral("refused.csv"));
        f.platform->setNextSaveFile(saved);
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdSaveRefused")), Qt::LeftButton);
        // The saved file keeps the source header and values but is written comma-separated, starts
        // with a UTF-8 byte order mark and gains a Reason column.
        const QByteArray file = fileBytes(saved);
        QVERIFY(file.startsWith("\xEF\xBB\xBFItem No,Title,End date,Final price,Notes,Reason\r\nA2,Vase,31.02.2026,3,,"
                                "Line 4: Close Date '31.02.2026' is not a date\r\n"));
        // Three CRLFs: one each for the header, A2 and A3.
        QCOMPARE(file.count("\r\n"), 3);

        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdImport")), Qt::LeftButton);
        QTRY_COMPARE(result->text(), QStringLiteral("Imported 2 rows, updated 0, skipped 0, refused 2."));
        // Once the import has finished, HoldStill is released and the completion callback has run.
        QVERIFY(!HoldStill::instance().active());
        QVERIFY(imported);
        QCOMPARE(listRows(f.window.get()), before + 2);
        // Concatenating '' returns the stored close date as text, so its stored form can be
        // compared. 12,50 read with a decimal comma becomes 12.5, the day-first 15.12.2026 14:30
        // becomes 2026-12-15 14:30:00, and the note keeps its embedded CRLF.
        const auto rs = f.db->openRecordSet(
            QStringLiteral("SELECT [Item], [bid], [Close Date] || '', [Remarks] FROM buying WHERE ID = 'A1'"),
            RecordSetType::Snapshot);
        QCOMPARE(rs->field(0).toText(), QStringLiteral("Lamp"));
        QCOMPARE(rs->field(1).toMoney().toPlainText(), QStringLiteral("12.5"));
        QCOMPARE(rs->field(2).toText(), QStringLiteral("2026-12-15 14:30:00"));
        QCOMPARE(rs->field(3).toText(), QStringLiteral("two\r\nlines"));
    }

    // The refused rows fixed in the file and the file chosen again under
    // its own name: what is checked and imported is the fixed file.
    void fixedFileChosenAgainIsReadAgain()
    {
        MainWindowFixture f;
        f.loadMainWindow();
        QTemporaryDir dir;
        // In the first content the date 31.02.2026 does not exist, so Check refuses the only row.
        const QString path = writeFile(dir, QStringLiteral("auctions.csv"), "ID,Item,Close Date\r\nB1,Lamp,31.02.2026\r\n");
        ImportWindow w(f.window.get(), [] {});
        w.show();
        auto *result = child<QLabel>(&w, QStringLiteral("lblResult"));
        auto *check = child<QPushButton>(&w, QStringLiteral("cmdCheck"));
        f.platform->setNextFile(path);
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdBrowse")), Qt::LeftButton);
        QTRY_VERIFY(check->isEnabled());
        QTest::mouseClick(check, Qt::LeftButton);
        QTRY_COMPARE(result->text(), QStringLiteral("0 rows can be imported, 0 updated, 0 skipped, 1 refused."));

        // The file is rewritten under the same path with a valid ISO date. Choosing that path
        // again must read the new bytes, so the single row now passes and the message uses the
        // singular "row".
        writeFile(dir, QStringLiteral("auctions.csv"), "ID,Item,Close Date\r\nB1,Lamp,2026-02-28\r\n");
        f.platform->setNextFile(path);
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdBrowse")), Qt::LeftButton);
        QTRY_VERIFY(check->isEnabled());
        QTest::mouseClick(check, Qt::LeftButton);
        QTRY_COMPARE(result->text(), QStringLiteral("1 row can be imported, 0 updated, 0 skipped, 0 refused."));
    }

    // Cancel while the job holds its transaction open: nothing is written,
    // the lists are not read again, the window can import afterwards.
    void cancelWritesNothing()
    {
        MainWindowFixture f;
        f.loadMainWindow();
        QTemporaryDir dir;
        // 600 comma-separated data rows with LF line ends and IDs C0 to C599. The LIKE 'C%' count
        // queries below therefore see only these rows.
        QByteArray bytes("ID,Item\n");
        for (int i = 0; i < 600; ++i)
            bytes += "C" + QByteArray::number(i) + ",Thing\n";
        const QString path = writeFile(dir, QStringLiteral("many.csv"), bytes);

        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        // The hook may run off the GUI thread, hence the atomics. At row 200 it reports that it is
        // held, then waits in 5 ms steps until released. It waits at most 2000 steps, which is 10
        // seconds, so a missing release cannot hang the test.
        Importer::setBeforeRowForTests([&](qint64 row) {
            if (row != 200)
                return;
            held = true;
            for (int i = 0; i < 2000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        bool imported = false;
        ImportWindow w(f.window.get(), [&] { imported = true; });
        w.show();
        // openFile loads the path directly, without going through the Browse dialog.
        w.openFile(path);
        QTRY_VERIFY(child<QPushButton>(&w, QStringLiteral("cmdImport"))->isEnabled());
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdImport")), Qt::LeftButton);
        QTRY_VERIFY(held.load());
        // While the job is held, HoldStill is active, the progress bar is shown and Import is
        // disabled, so a second import cannot start.
        QVERIFY(HoldStill::instance().active());
        QVERIFY(child<QProgressBar>(&w, QStringLiteral("prgImport"))->isVisibleTo(&w));
        QVERIFY(!child<QPushButton>(&w, QStringLiteral("cmdImport"))->isEnabled());
        // The release comes from another thread after 100 ms. The label is compared right after
        // the Cancel click with no polling, so the test expects the click to have ended the job,
        // and that needs the blocked hook to return while the click is being handled.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            release = true;
        });
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdCancel")), Qt::LeftButton);
        releaser.join();
        // Cleared here so the second import below runs through all 600 rows.
        Importer::setBeforeRowForTests({});
        QCOMPARE(child<QLabel>(&w, QStringLiteral("lblResult"))->text(),
                 QStringLiteral("Cancelled: nothing was imported."));
        QVERIFY(!HoldStill::instance().active());
        // The short wait lets queued events run, so a finish callback delivered late would still
        // set imported before the check.
        QTest::qWait(50);
        QVERIFY(!imported);
        // No C rows at all, so the rows handled before row 200 were not kept either.
        QCOMPARE(f.db->openRecordSet(QStringLiteral("SELECT count(*) FROM buying WHERE ID LIKE 'C%'"),
                                     RecordSetType::Snapshot)
                     ->field(0)
                     .toInt64(),
                 0);

        // The same window imports again and all 600 rows arrive, so Cancel left nothing behind
        // that blocks the next run.
        QTest::mouseClick(child<QPushButton>(&w, QStringLiteral("cmdImport")), Qt::LeftButton);
        QTRY_VERIFY(imported);
        QCOMPARE(f.db->openRecordSet(QStringLiteral("SELECT count(*) FROM buying WHERE ID LIKE 'C%'"),
                                     RecordSetType::Snapshot)
                     ->field(0)
                     .toInt64(),
                 600);
    }
};

QTEST_MAIN(ImportWindowTest)
#include "tst_importwindow.moc"
