// The reports as the user runs them: the three procedures from the menu, the
// chooser "Pick a Report" from the toolbar, the report window "Gavelry
// Report" with its pages, Print and Export PDF, and what happens when a
// definition is missing or wrong.

#include "ReportFixture.h"

#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"

#include "core/errors/RuntimeError.h"
#include "core/settings/AppContext.h"
#include "core/ui/WindowRegistry.h"
#include "main/MainWindow.h"
#include "reports/ReportData.h"
#include "reports/ReportPageJob.h"
#include "reports/ui/ReportEngine.h"
#include "reports/ui/ReportOption.h"
#include "reports/ui/ReportPreview.h"
#include "reports/ui/ReportWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QToolBar>
#include <QWheelEvent>
#include <QtTest>

using namespace gavelry;
using test::reportedError;
using test::ScriptedPlatform;

namespace {

// The application's folder and database, the scripted seam and the loaded,
// shown main window.
struct App : test::MainWindowFixture
{
    App()
    {
        WindowRegistry::instance();
        loadMainWindow();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
    }

    ~App() { test::closeAllModals(); }

    QList<ReportWindow *> reports() const { return window->crystalReport1()->windows(); }
    ReportWindow *lastReport() const { return reports().isEmpty() ? nullptr : reports().last(); }
    QStringList reportTitles() const
    {
        QStringList titles;
        for (ReportWindow *w : reports())
            titles << w->data().definition().title;
        return titles;
    }
    void trigger(const QString &action) const { window->findChild<QAction *>(action)->trigger(); }
    void clickToolbar(const QString &key) const
    {
        auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QTest::mouseClick(toolbar->widgetForAction(toolbar->findChild<QAction *>(key)), Qt::LeftButton);
    }
};

void insertContacts(Database &db, int count)
{
    db.execute(QStringLiteral("BEGIN"));
    const auto commit = qScopeGuard([&] { db.execute(QStringLiteral("COMMIT")); });
    for (int i = 0; i < count; ++i)
        test::insertContact(db, QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')),
                            QStringLiteral("c%1@example.com").arg(i), QStringLiteral("Bergen"));
}

void click(QWidget *window, const QString &button)
{
    auto *b = window->findChild<QPushButton *>(button);
    QVERIFY2(b, qPrintable(QStringLiteral("no button ") + button));
    QTest::mouseClick(b, Qt::LeftButton);
}

QString pageLabel(ReportWindow *w)
{
    return w->findChild<QLabel *>(QStringLiteral("lblPage"))->text();
}

} // namespace

class ReportsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The procedures.
    void menuRunsReport_data();
    void menuRunsReport();
    void rerunReadsCurrentData();
    void definitionFaultFailsThatReportAlone_data();
    void definitionFaultFailsThatReportAlone();
    void reportWindowsCloseWithMainWindow();
    void engineReadsOnlyTheOpenDatabase();

    // The chooser.
    void chooserGoTestsOptionsInOrder_data();
    void chooserGoTestsOptionsInOrder();
    void chooserStartsWithItemsSoldEachTime();
    void reportWindowUsableWhileChooserWaits();

    // The report window.
    void pagesPaintedOnDemand();
    void firstPageShownBeforeTheRestIsRead();
    void exportPdfFromWindow();
    void exportCancelledFromProgressDialog();
    void outputEndedInItsLastSlice_data();
    void outputEndedInItsLastSlice();
    void exportSaveDialogCancelled();
    void printThroughPrintDialog();
    void closedWhileChoosing_data();
    void closedWhileChoosing();
    void printTakesReportsPaper_data();
    void printTakesReportsPaper();
    void windowFitsScreenAndZooms_data();
    void windowFitsScreenAndZooms();
};

void ReportsTest::menuRunsReport_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("title");
    QTest::newRow("Items Bought") << "mnuReportItemsBought" << "buyer.rpt" << "Items Bought";
    QTest::newRow("Items Sold") << "mnuReportItemsSold" << "seller.rpt" << "Items Sold";
    QTest::newRow("Contacts List") << "mnuReportsBuyers" << "contacts.rpt" << "Contacts List";
}

// The engine gets the database file and the definition of the application
// folder; the report window is modeless, ownerless and titled "Gavelry
// Report", and the call returns with it shown.
void ReportsTest::menuRunsReport()
{
    QFETCH(QString, item);
    QFETCH(QString, definition);
    QFETCH(QString, title);
    App app;
    test::insertBoughtItems(*app.db);
    test::insertSoldItem(*app.db, QStringLiteral("S1"), QStringLiteral("Ægir"), QStringLiteral("eBay"), 990000);
    test::insertContact(*app.db, QStringLiteral("Zoë"), QStringLiteral("zoe@example.com"), QStringLiteral("Oslo"));

    app.trigger(item);

    QCOMPARE(app.platform->messageTexts(), QStringList());
    ReportEngine *engine = app.window->crystalReport1();
    QCOMPARE(engine->objectName(), QStringLiteral("CrystalReport1"));
    QCOMPARE(engine->dataFiles(0), AppContext::appFile(QStringLiteral("Biddery.mdb")));
    QCOMPARE(engine->reportFileName(), app.folder.file(definition));
    QCOMPARE(app.reportTitles(), QStringList{title});
    ReportWindow *w = app.lastReport();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Gavelry Report"));
    QVERIFY(!w->parentWidget());
    QCOMPARE(w->windowModality(), Qt::NonModal);
    QCOMPARE(w->data().rowCount(), title == u"Items Bought" ? 5 : 1);
}

// Each run reads the database again; the earlier window keeps what it showed.
void ReportsTest::rerunReadsCurrentData()
{
    App app;
    test::insertSoldItem(*app.db, QStringLiteral("S1"), QStringLiteral("Ann"), QStringLiteral("eBay"), 10000);
    app.window->doSellerReport();
    test::insertSoldItem(*app.db, QStringLiteral("S2"), QStringLiteral("Bo"), QStringLiteral("eBay"), 20000);
    app.window->doSellerReport();

    const QList<ReportWindow *> windows = app.reports();
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows[0]->data().rowCount(), 1);
    QCOMPARE(windows[1]->data().rowCount(), 2);
    QCOMPARE(windows[1]->data().totals()[4].toMoney(), Money::fromUnits(30000));
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

void ReportsTest::definitionFaultFailsThatReportAlone_data()
{
    QTest::addColumn<QString>("content"); // empty: the file is missing
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QString() << ErrorCode::FileNotFound << "File not found: the report definition '%1'";
    QTest::newRow("missing column")
        << "gavelry-report: 1\ntable: Contacts\ncolumn: Phone | Phone | 30 | left | text\n" << ErrorCode::ItemNotFound
        << "The report definition 'contacts.rpt' names the column 'Phone', which the table 'Contacts' does not have.";
    QTest::newRow("password column")
        << "gavelry-report: 1\ntable: userinfo\ncolumn: SMTPPassword | Mail | 30 | left | text\n"
        << ErrorCode::ItemNotFound
        << "The report definition 'contacts.rpt' names the column 'SMTPPassword' of the table 'userinfo', which holds "
           "a password and is never printed.";
    QTest::newRow("missing table")
        << "gavelry-report: 1\ntable: Partners\ncolumn: Name | Name | 30 | left | text\n" << ErrorCode::TableNotFound
        << "The report definition 'contacts.rpt' names the table 'Partners', which is not in the database.";
}

// "Contacts List" fails with reportError's message and opens nothing; the
// other two reports still run.
void ReportsTest::definitionFaultFailsThatReportAlone()
{
    QFETCH(QString, content);
    QFETCH(int, code);
    QFETCH(QString, message);
    App app;
    const QString path = app.folder.file(QStringLiteral("contacts.rpt"));
    QVERIFY(QFile::remove(path));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }

    app.trigger(QStringLiteral("mnuReportsBuyers"));
    QCOMPARE(app.platform->messageTexts(), QStringList{reportedError(code, message.arg(path))});
    QCOMPARE(app.platform->messages.first().title, QStringLiteral("Gavelry 2.1"));
    QVERIFY(app.reports().isEmpty());

    app.trigger(QStringLiteral("mnuReportItemsBought"));
    app.trigger(QStringLiteral("mnuReportItemsSold"));
    QCOMPARE(app.reportTitles(), (QStringList{"Items Bought", "Items Sold"}));
    QCOMPARE(app.platform->messages.size(), 1);
}

void ReportsTest::reportWindowsCloseWithMainWindow()
{
    App app;
    app.window->doBuyerReport();
    app.window->doBuyerContactReport();
    QPointer<ReportWindow> first = app.reports().at(0);
    QPointer<ReportWindow> second = app.reports().at(1);
    app.window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(!second);
}

// The engine opens no database of its own: a data file that the program
// does not have open (here a copy of it) is refused, and nothing is shown.
void ReportsTest::engineReadsOnlyTheOpenDatabase()
{
    App app;
    const QString copy = app.folder.file(QStringLiteral("Copy.mdb"));
    QVERIFY(QFile::copy(app.folder.databasePath(), copy));
    ReportEngine *engine = app.window->crystalReport1();
    engine->setDataFiles(0, copy);
    engine->setReportFileName(app.folder.file(QStringLiteral("buyer.rpt")));
    try {
        engine->setAction(1);
        QFAIL("a report ran on a database the program has not open");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.code, ErrorCode::DatabaseFileNotFound);
        QVERIFY2(e.description.contains(copy), qPrintable(e.description));
    }
    QVERIFY(app.reports().isEmpty());
}

void ReportsTest::chooserGoTestsOptionsInOrder_data()
{
    // The options made non-exclusive, to see the order "Go" tests them in.
    QTest::addColumn<bool>("sold");
    QTest::addColumn<bool>("bought");
    QTest::addColumn<bool>("contacts");
    QTest::addColumn<QString>("runs");
    QTest::newRow("as it opens") << true << false << false << "Items Sold";
    QTest::newRow("Items Bought") << false << true << false << "Items Bought";
    QTest::newRow("Contacts") << false << false << true << "Contacts List";
    QTest::newRow("all: Items Bought first") << true << true << true << "Items Bought";
    QTest::newRow("Contacts before Items Sold") << true << false << true << "Contacts List";
    QTest::newRow("none") << false << false << false << "";
}

// The toolbar's "Reports" opens the chooser window-modal; "Go" runs one
// report and the chooser stays open for the next, until "Cancel".
void ReportsTest::chooserGoTestsOptionsInOrder()
{
    QFETCH(bool, sold);
    QFETCH(bool, bought);
    QFETCH(bool, contacts);
    QFETCH(QString, runs);
    App app;
    QStringList afterFirstGo;
    bool stayedOpen = false;
    Qt::WindowModality modality = Qt::NonModal;
    test::onNextModal(QStringLiteral("frmReportOption"), [&](QWidget *chooser) {
        modality = chooser->windowModality();
        const auto option = [&](const char *name) { return test::child<QRadioButton>(chooser, QString::fromLatin1(name)); };
        for (const char *name : {"optSellerReport", "optBuyerReport", "optContact"})
            option(name)->setAutoExclusive(false);
        option("optSellerReport")->setChecked(sold);
        option("optBuyerReport")->setChecked(bought);
        option("optContact")->setChecked(contacts);
        click(chooser, QStringLiteral("Command1"));
        afterFirstGo = app.reportTitles();
        click(chooser, QStringLiteral("Command1"));
        stayedOpen = chooser->isVisible();
        click(chooser, QStringLiteral("Command2"));
    });
    app.clickToolbar(QStringLiteral("Reports"));

    QCOMPARE(modality, Qt::WindowModal);
    QVERIFY(stayedOpen);
    QCOMPARE(afterFirstGo, runs.isEmpty() ? QStringList() : QStringList{runs});
    QCOMPARE(app.reportTitles(), runs.isEmpty() ? QStringList() : (QStringList{runs, runs}));
    QVERIFY(!app.window->findChild<ReportOption *>());
    QCOMPARE(app.platform->messageTexts(), QStringList());
}

void ReportsTest::chooserStartsWithItemsSoldEachTime()
{
    App app;
    QStringList checkedOnOpening;
    const auto open = [&](bool pickContacts) {
        test::onNextModal(QStringLiteral("frmReportOption"), [&, pickContacts](QWidget *chooser) {
            for (auto *b : chooser->findChildren<QRadioButton *>()) {
                if (b->isChecked())
                    checkedOnOpening << b->objectName() + u' ' + b->text();
            }
            if (pickContacts)
                test::child<QRadioButton>(chooser, QStringLiteral("optContact"))->setChecked(true);
            click(chooser, QStringLiteral("Command2"));
        });
        app.clickToolbar(QStringLiteral("Reports"));
    };
    open(true);
    open(false);
    QCOMPARE(checkedOnOpening, (QStringList{"optSellerReport Items Sold", "optSellerReport Items Sold"}));
    QVERIFY(app.reports().isEmpty());
}

// The chooser blocks the main window alone: the report window it opened
// takes clicks while the chooser waits.
void ReportsTest::reportWindowUsableWhileChooserWaits()
{
    App app;
    for (int i = 0; i < 60; ++i)
        test::insertSoldItem(*app.db, QStringLiteral("S%1").arg(i), QStringLiteral("Ann"), QStringLiteral("eBay"), 10000);
    QString pageAfterClick;
    test::onNextModal(QStringLiteral("frmReportOption"), [&](QWidget *chooser) {
        click(chooser, QStringLiteral("Command1"));
        ReportWindow *report = app.lastReport();
        if (report && QTest::qWaitForWindowExposed(report)) {
            click(report, QStringLiteral("cmdNextPage"));
            pageAfterClick = pageLabel(report);
        }
        click(chooser, QStringLiteral("Command2"));
    });
    app.clickToolbar(QStringLiteral("Reports"));
    QCOMPARE(pageAfterClick, QStringLiteral("Page 2 of 2"));
}

// Showing the window paints its first page only; the next page is read and
// painted when it is shown.
void ReportsTest::pagesPaintedOnDemand()
{
    App app;
    insertContacts(*app.db, 47 * 4 + 1);
    app.window->doBuyerContactReport();
    ReportWindow *w = app.lastReport();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_COMPARE(w->preview()->pagesPainted(), 1);
    QCOMPARE(pageLabel(w), QStringLiteral("Page 1 of 5"));
    click(w, QStringLiteral("cmdLastPage"));
    QTRY_COMPARE(w->preview()->pagesPainted(), 2);
    QCOMPARE(w->currentPage(), 4);
    QCOMPARE(pageLabel(w), QStringLiteral("Page 5 of 5"));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("cmdNextPage"))->isEnabled());
}

// The first page is painted from the first rows alone; the counts, the sums
// and the rest of the order are read after it, and the page is painted again
// with them.
void ReportsTest::firstPageShownBeforeTheRestIsRead()
{
    App app;
    test::insertTiedRows(app.db);
    app.window->doBuyerReport();
    ReportWindow *w = app.lastReport();
    bool completeAtFirstPaint = true;
    QString labelAtFirstPaint;
    connect(w->preview(), &ReportPreview::pagePainted, w, [&] {
        if (w->preview()->pagesPainted() == 1) {
            completeAtFirstPaint = w->data().isComplete();
            labelAtFirstPaint = pageLabel(w);
        }
    });
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY(w->preview()->pagesPainted() >= 1);
    QVERIFY(!completeAtFirstPaint);
    QCOMPARE(labelAtFirstPaint, QStringLiteral("Page 1 of \u2026"));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("cmdLastPage"))->isEnabled());

    QTRY_VERIFY(w->data().isComplete());
    QCOMPARE(w->data().rowCount(), 450);
    QTRY_COMPARE(w->preview()->pagesPainted(), 2);
    QCOMPARE(pageLabel(w), QStringLiteral("Page 1 of %1").arg(w->pageCount()));
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("cmdLastPage"))->isEnabled());
}

void ReportsTest::exportPdfFromWindow()
{
    App app;
    test::insertSoldItem(*app.db, QStringLiteral("S1"), QStringLiteral("Ægir \"The Bold\" Ólafsson"),
                         QStringLiteral("eBay"), 1234567);
    test::insertSoldItem(*app.db, QStringLiteral("S2"), QStringLiteral("D'Arcy"), QStringLiteral("eBay"), 5);
    app.window->doSellerReport();
    ReportWindow *w = app.lastReport();
    const QString path = app.folder.file(QStringLiteral("sold.pdf"));
    app.platform->setNextSaveFile(path);
    click(w, QStringLiteral("cmdExportPdf"));
    QCOMPARE(app.platform->saveFilesSuggested, QStringList{QDir::home().filePath(QStringLiteral("seller.pdf"))});
    QTRY_VERIFY_WITH_TIMEOUT(!w->runningJob(), 20000);
    QCOMPARE(app.platform->messageTexts(), QStringList());

    const QStringList lines = test::pdfLines(path);
    const QString all = lines.join(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("Auctioneer: eBay (2)")), qPrintable(all));
    QVERIFY2(lines.contains(QStringLiteral("6/1/2024 S1 Lot S1 Ægir \"The Bold\" Ólafsson 123.4567 4.50 1")), qPrintable(all));
    QVERIFY2(lines.contains(QStringLiteral("6/1/2024 S2 Lot S2 D'Arcy 0.0005 4.50 1")), qPrintable(all));
    QVERIFY2(lines.contains(QStringLiteral("Subtotal eBay 123.4572 9.00")), qPrintable(all));
    QVERIFY2(lines.contains(QStringLiteral("Total 123.4572 9.00")), qPrintable(all));
}

// Cancel in the progress dialog half-way: the window is idle again and no
// file is there.
void ReportsTest::exportCancelledFromProgressDialog()
{
    App app;
    insertContacts(*app.db, 47 * 40);
    app.window->doBuyerContactReport();
    ReportWindow *w = app.lastReport();
    // The page count is known once the window has read every row in the
    // background, which takes a while on a slow (sanitized) build.
    QTRY_COMPARE_WITH_TIMEOUT(pageLabel(w), QStringLiteral("Page 1 of 40"), 20000);
    const QString path = app.folder.file(QStringLiteral("contacts.pdf"));
    app.platform->setNextSaveFile(path);
    click(w, QStringLiteral("cmdExportPdf"));
    auto *progress = w->findChild<QProgressDialog *>(QStringLiteral("dlgReportProgress"));
    QVERIFY(progress);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->maximum(), 40);
    auto *cancel = progress->findChild<QPushButton *>();
    QVERIFY(cancel);
    QVERIFY(w->runningJob());
    // The click comes as the user's would, between two slices, once half
    // the pages are done.
    int pagesWhenCancelled = -1;
    connect(w->runningJob(), &ReportPageJob::progress, cancel, [&](int done, int total) {
        if (pagesWhenCancelled < 0 && done >= total / 2) {
            pagesWhenCancelled = done;
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });

    QTRY_VERIFY_WITH_TIMEOUT(!w->runningJob(), 20000);
    QVERIFY(pagesWhenCancelled >= 20 && pagesWhenCancelled < 40);
    QCOMPARE(app.platform->messageTexts(), QStringList());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(app.folder.path()).entryList({QStringLiteral("contacts.pdf*")}, QDir::Files), QStringList());
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("cmdExportPdf"))->isEnabled());
}

void ReportsTest::outputEndedInItsLastSlice_data()
{
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("closeWindow");
    QTest::addColumn<int>("sliceMs");
    for (const bool print : {false, true}) {
        for (const bool closeWindow : {false, true}) {
            for (const int sliceMs : {60000, 0}) {
                QTest::addRow("%s, %s, %s", print ? "print" : "export",
                              closeWindow ? "window closed" : "Cancel clicked",
                              sliceMs ? "one slice" : "the last of several slices")
                    << print << closeWindow << sliceMs;
            }
        }
    }
}

// A Cancel click or a closed window that comes while the last pages are
// painted is too late to stop them: it is handled once the slice is over
// (the progress dialog runs no event loop of its own), the output is whole,
// and the window is idle again or gone. Nothing is used after it was freed.
void ReportsTest::outputEndedInItsLastSlice()
{
    QFETCH(bool, print);
    QFETCH(bool, closeWindow);
    QFETCH(int, sliceMs);
    App app;
    insertContacts(*app.db, 140);
    app.window->doBuyerContactReport();
    QPointer<ReportWindow> w = app.lastReport();
    QCOMPARE(w->pageCount(), 3);
    const QString path = app.folder.file(QStringLiteral("contacts.pdf"));
    if (print)
        app.platform->setNextPrintFile(path);
    else
        app.platform->setNextSaveFile(path);
    click(w, print ? QStringLiteral("cmdPrint") : QStringLiteral("cmdExportPdf"));
    QVERIFY(w->runningJob());
    w->runningJob()->setSliceMs(sliceMs);
    auto *progress = w->findChild<QProgressDialog *>(QStringLiteral("dlgReportProgress"));
    QVERIFY(progress);
    auto *bar = progress->findChild<QProgressBar *>();
    auto *cancel = progress->findChild<QPushButton *>();
    QVERIFY(bar && cancel);
    // Shown as by the dialog's own timer, which fires first when the event
    // loop turns before the first page (a report still being read): from
    // then on QProgressDialog::setValue() runs the event loop.
    QVERIFY(QMetaObject::invokeMethod(progress, "forceShow"));
    // The click (or the close) is queued as the bar shows the last page,
    // the moment the slice that painted it tells its progress.
    bool queued = false;
    connect(bar, &QProgressBar::valueChanged, w, [&](int value) {
        if (queued || value < w->pageCount())
            return;
        queued = true;
        if (closeWindow)
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(cancel, &QAbstractButton::click, Qt::QueuedConnection);
    });

    QTRY_VERIFY_WITH_TIMEOUT(queued, 20000);
    if (closeWindow) {
        QTRY_VERIFY(!w);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!w->runningJob(), 20000);
        QVERIFY(w->findChild<QPushButton *>(QStringLiteral("cmdExportPdf"))->isEnabled());
    }
    QCOMPARE(app.platform->messageTexts(), QStringList());
    const QStringList lines = test::pdfLines(path);
    QVERIFY2(lines.contains(QStringLiteral("C00139 c139@example.com Bergen")), qPrintable(lines.join(u'\n')));
    QCOMPARE(QDir(app.folder.path()).entryList({QStringLiteral("contacts.pdf*")}, QDir::Files),
             QStringList{QStringLiteral("contacts.pdf")});
}

void ReportsTest::exportSaveDialogCancelled()
{
    App app;
    app.window->doBuyerContactReport();
    ReportWindow *w = app.lastReport();
    click(w, QStringLiteral("cmdExportPdf"));
    QCOMPARE(app.platform->dialogs, QStringList{"save"});
    QVERIFY(!w->runningJob());
    QVERIFY(!w->findChild<QProgressDialog *>());
}

void ReportsTest::printThroughPrintDialog()
{
    App app;
    test::insertContact(*app.db, QStringLiteral("Jürgen \"Jay\" O'Hara"), QStringLiteral("j@example.com"),
                        QStringLiteral("Köln"));
    app.window->doBuyerContactReport();
    ReportWindow *w = app.lastReport();
    const QString path = app.folder.file(QStringLiteral("printed.pdf"));
    app.platform->setNextPrintFile(path);
    click(w, QStringLiteral("cmdPrint"));
    QTRY_VERIFY_WITH_TIMEOUT(!w->runningJob(), 20000);
    QCOMPARE(app.platform->messageTexts(), QStringList());
    const QStringList lines = test::pdfLines(path);
    QVERIFY2(lines.contains(QStringLiteral("Contacts List")), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(QStringLiteral("Jürgen \"Jay\" O'Hara j@example.com Köln")), qPrintable(lines.join(u'\n')));
}

void ReportsTest::closedWhileChoosing_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("save dialog of Export PDF") << false;
    QTest::newRow("print dialog") << true;
}

// A close of the report window while its save or print dialog is open
// would delete the window, and the dialog with it, under the dialog's
// event loop: the close is refused, the chosen output is made, and the
// window closes as usual afterwards.
void ReportsTest::closedWhileChoosing()
{
    QFETCH(bool, print);
    App app;
    test::insertContact(*app.db, QStringLiteral("Zoë"), QStringLiteral("zoe@example.com"), QStringLiteral("Oslo"));
    app.window->doBuyerContactReport();
    QPointer<ReportWindow> w = app.lastReport();
    const QString path = app.folder.file(QStringLiteral("contacts.pdf"));
    if (print)
        app.platform->setNextPrintFile(path);
    else
        app.platform->setNextSaveFile(path);
    bool closedMeanwhile = true;
    app.platform->onDialog = [&](const QString &) { closedMeanwhile = w->close(); };

    click(w, print ? QStringLiteral("cmdPrint") : QStringLiteral("cmdExportPdf"));

    QVERIFY(!closedMeanwhile);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(w && !w->runningJob(), 20000);
    QVERIFY2(test::pdfLines(path).contains(QStringLiteral("Zoë zoe@example.com Oslo")),
             qPrintable(test::pdfLines(path).join(u'\n')));
    QVERIFY(w->close());
    QTRY_VERIFY(!w);
}

void ReportsTest::printTakesReportsPaper_data()
{
    QTest::addColumn<bool>("dialogSetsPaper");
    QTest::newRow("dialog keeps the printer's paper") << false;
    QTest::newRow("dialog's page set-up is letter portrait") << true;
}

// Items Bought is laid out on letter landscape: printed, through a printer
// that writes a PDF, it comes out on that paper with every column, also
// when the print dialog's own page set-up is another paper, as Export PDF
// from the same window does.
void ReportsTest::printTakesReportsPaper()
{
    QFETCH(bool, dialogSetsPaper);
    App app;
    test::insertBoughtItems(*app.db);
    app.trigger(QStringLiteral("mnuReportItemsBought"));
    ReportWindow *w = app.lastReport();
    QVERIFY(w);
    QVERIFY(w->data().definition().page.landscape);
    if (dialogSetsPaper)
        app.platform->printDialogPaper = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    const QString printed = app.folder.file(QStringLiteral("printed.pdf"));
    app.platform->setNextPrintFile(printed);
    click(w, QStringLiteral("cmdPrint"));
    QTRY_VERIFY_WITH_TIMEOUT(!w->runningJob(), 20000);
    const QString exported = app.folder.file(QStringLiteral("exported.pdf"));
    app.platform->setNextSaveFile(exported);
    click(w, QStringLiteral("cmdExportPdf"));
    QTRY_VERIFY_WITH_TIMEOUT(!w->runningJob(), 20000);
    QCOMPARE(app.platform->messageTexts(), QStringList());

    QCOMPARE(test::pdfPageSize(printed), QStringLiteral("792 x 612 pts (letter)"));
    QCOMPARE(test::pdfPageSize(exported), QStringLiteral("792 x 612 pts (letter)"));
    const QStringList lines = test::pdfLines(printed);
    const QString all = lines.join(u'\n');
    // The last column's heading and values, the right-hand "Printed" and
    // the totals of all three summed columns.
    QVERIFY2(lines.contains(QStringLiteral("Closed Item No. Item Seller Bid Shipping Qty")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Printed ")), qPrintable(all));
    QVERIFY2(lines.contains(QStringLiteral("5/3/2024 1002 Kaffeemühle Jürgen Weiß 100.10 0.20 2")), qPrintable(all));
    QVERIFY2(lines.contains(QStringLiteral("Total 113.90 3.75 8")), qPrintable(all));
    QCOMPARE(lines, test::pdfLines(exported));
}

void ReportsTest::windowFitsScreenAndZooms_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("Items Bought, letter landscape") << "mnuReportItemsBought";
    QTest::newRow("Contacts List") << "mnuReportsBuyers";
}

// The report window lies on the screen's free area, its page opens no
// smaller than the paper's own size, and the zoom controls and Ctrl+wheel
// change it (the wheel alone only scrolls).
void ReportsTest::windowFitsScreenAndZooms()
{
    QFETCH(QString, item);
    App app;
    test::insertBoughtItems(*app.db);
    app.trigger(item);
    ReportWindow *w = app.lastReport();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect available = w->screen()->availableGeometry();
    QVERIFY2(available.contains(w->frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                            .arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())
                            .arg(available.width()).arg(available.height())));
    ReportPreview *preview = w->preview();
    QVERIFY2(preview->zoom() >= 1, qPrintable(QString::number(preview->zoom())));
    const auto zoomLabel = [&] { return w->findChild<QLabel *>(QStringLiteral("lblZoom"))->text(); };
    QCOMPARE(zoomLabel(), QStringLiteral("%1%").arg(qRound(preview->zoom() * 100)));
    QWidget *sheet = preview->widget();
    const auto zoomClick = [&](const QString &name) {
        auto *button = w->findChild<QAbstractButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    };
    const QSize room = preview->viewport()->size();

    zoomClick(QStringLiteral("cmdFitPage"));
    QCOMPARE(preview->fit(), ReportPreview::Fit::Page);
    QVERIFY(sheet->width() <= room.width() && sheet->height() <= room.height());
    QVERIFY(sheet->width() >= room.width() - 2 || sheet->height() >= room.height() - 2);
    const double fitPage = preview->zoom();
    QCOMPARE(zoomLabel(), QStringLiteral("%1%").arg(qRound(fitPage * 100)));

    zoomClick(QStringLiteral("cmdFitWidth"));
    QCOMPARE(preview->fit(), ReportPreview::Fit::Width);
    QVERIFY(sheet->width() <= room.width() && sheet->width() >= room.width() - 2);
    const double fitWidth = preview->zoom();
    QVERIFY(fitWidth >= fitPage);

    zoomClick(QStringLiteral("cmdZoomIn"));
    QCOMPARE(preview->fit(), ReportPreview::Fit::None);
    QCOMPARE(preview->zoom(), fitWidth * 1.25);
    zoomClick(QStringLiteral("cmdZoomOut"));
    zoomClick(QStringLiteral("cmdZoomOut"));
    QCOMPARE(preview->zoom(), fitWidth / 1.25);

    const auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
        const QPointF at = preview->viewport()->rect().center();
        QWheelEvent event(at, preview->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview->viewport(), &event);
    };
    const double before = preview->zoom();
    wheel(Qt::ControlModifier, 120);
    QCOMPARE(preview->zoom(), before * 1.25);
    wheel(Qt::ControlModifier, -120);
    QCOMPARE(preview->zoom(), before);
    wheel(Qt::NoModifier, -120);
    QCOMPARE(preview->zoom(), before);
}

QTEST_MAIN(ReportsTest)
#include "tst_reports.moc"
