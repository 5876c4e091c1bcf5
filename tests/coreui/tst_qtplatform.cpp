// The real platform's message box, shown offscreen and closed by the modal
// driver: it is wide enough for its title, which the window manager would
// otherwise cut short.

#include "support/ModalDriver.h"

#include "core/platform/Platform.h"
#include "core/ui/QtPlatform.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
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
};

QTEST_MAIN(QtPlatformTest)
#include "tst_qtplatform.moc"
