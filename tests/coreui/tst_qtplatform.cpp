// The real platform's dialogs, shown offscreen and closed by the modal
// driver: the message box is wide enough for its title, which the window
// manager would otherwise cut short; the save and print dialogs give back
// the user's choice, and nothing when he cancels.

#include "support/ModalDriver.h"

#include "core/platform/Platform.h"
#include "core/ui/QtPlatform.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace gavelry;

class QtPlatformTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { test::closeAllModals(); }

    void messageBoxFitsItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withDetails");
        QTest::newRow("application title, short text") << appTitle() << "Done." << false;
        QTest::newRow("long title, short text")
            << "Gavelry 2.1 - Listing warnings for the Sunset Boulevard brass lamp" << "Saved." << false;
        QTest::newRow("long title, details")
            << "Gavelry 2.1 - The backup of Biddery.mdb could not be checked" << "Damaged." << true;
    }

    void messageBoxFitsItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, withDetails);
        int width = 0;
        QString shownTitle;
        test::onNextModal(QString(), [&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                width = box->width();
                shownTitle = box->windowTitle();
                box->done(QMessageBox::Ok);
            }
        });
        QtPlatform platform;
        platform.messageBox(text, title, MsgIcon::Information, MsgButtons::Ok, nullptr,
                            withDetails ? QStringLiteral("line 1\nline 2") : QString());

        QCOMPARE(shownTitle, title);
        // The title in the title bar's font, with room for at least the
        // window icon and two of its buttons.
        const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
        const int needed = metrics.horizontalAdvance(title) + 3 * metrics.height();
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    void saveDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("calendar");
        QTest::newRow("a file chosen") << true << false;
        // Cancel is no path at all, not the suggested one (as the open
        // dialog gives back what it opened on): nothing may be written.
        QTest::newRow("cancelled") << false << false;
        // The caller's kind of file: its title and filter (a choice made
        // in it comes back as in the first row).
        QTest::newRow("a calendar file offered") << false << true;
    }

    // The report's Export PDF asks here: the dialog offers PDF files (or
    // the kind of file its caller names) and opens on the suggested file.
    void saveDialog()
    {
        QFETCH(bool, accept);
        QFETCH(bool, calendar);
        const SaveFileKind calendarFile{QStringLiteral("Export Calendar"), QStringLiteral("iCalendar files (*.ics)")};
        QTemporaryDir dir;
        const QString suggested = dir.filePath(QStringLiteral("seller.pdf"));
        const QString chosen = dir.filePath(QStringLiteral("sold.pdf"));
        QString title;
        QStringList filters;
        QStringList openedOn;
        test::onNextModal(QString(), [&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (!dialog)
                return;
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            openedOn = dialog->selectedFiles();
            if (!accept) {
                dialog->reject();
                return;
            }
            dialog->selectFile(chosen);
            // As the Save button does (QFileDialog's own accept() is not public).
            static_cast<QDialog *>(dialog)->accept();
        });
        QtPlatform qt;
        Platform &platform = qt; // as callers reach it, with its default kind of file
        const QString path = calendar ? platform.chooseSaveFile(suggested, nullptr, calendarFile)
                                      : platform.chooseSaveFile(suggested, nullptr);

        QCOMPARE(title, calendar ? calendarFile.title : QStringLiteral("Export PDF"));
        QCOMPARE(filters, QStringList{calendar ? calendarFile.filter : QStringLiteral("PDF files (*.pdf)")});
        QCOMPARE(openedOn, QStringList{suggested});
        QCOMPARE(path, accept ? chosen : QString());
    }

    void printDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }

    // The print dialog works on the printer it is given, and says whether
    // the user went on.
    void printDialog()
    {
        QFETCH(bool, accept);
        QPrinter printer;
        QPrinter *shownFor = nullptr;
        test::onNextModal(QString(), [&](QWidget *w) {
            auto *dialog = qobject_cast<QPrintDialog *>(w);
            if (!dialog)
                return;
            shownFor = dialog->printer();
            if (accept)
                static_cast<QDialog *>(dialog)->accept();
            else
                dialog->reject();
        });
        QtPlatform platform;
        QCOMPARE(platform.setUpPrinter(printer, nullptr), accept);
        QCOMPARE(shownFor, &printer);
    }
};

QTEST_MAIN(QtPlatformTest)
#include "tst_qtplatform.moc"
