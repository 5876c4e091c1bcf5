#pragma once

// The running program for the command and alarm tests: start-up on a fresh
// application folder with the scripted platform, the real main window found
// by objectName, plus a guard for checks that nothing modal opens.

#include "support/ModalDriver.h"
#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSource.h"
#include "core/settings/AppContext.h"
#include "core/values/Value.h"
#include "alarms/ClockCheck.h"
#include "main/MainWindow.h"
#include "main/Startup.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace gavelry::test {

// While alive, closes any modal window that stays open longer than a modal
// driver would leave it, and remembers its name: a command that opens a
// window nobody expects fails the test instead of hanging it.
class ModalGuard
{
public:
    explicit ModalGuard(int graceMs = 1500)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, graceMs] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && m_allowed.contains(modal->objectName()))
                modal = nullptr;
            if (modal != m_current) {
                m_current = modal;
                m_since.start();
            } else if (modal && m_since.elapsed() > graceMs) {
                seen.append(modal->objectName());
                m_current = nullptr;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        m_timer.start();
    }

    QStringList seen;
    // A modal window the test expects to stay a while (a progress window),
    // left open however long it stays.
    void allow(const QString &objectName) { m_allowed << objectName; }

private:
    QStringList m_allowed;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    QElapsedTimer m_since;
};

// Start-up as the program runs it, on its own application folder. The alarm
// timer is stopped unless asked for, so that no tick lands in the middle of
// a test that does not expect one; tests tick the monitor themselves.
class RunningApp
{
public:
    explicit RunningApp(bool keepAlarmTimer = false)
    {
        platform = ScriptedPlatform::install();
        AppContext::setAppFolder(folder.path());
        window = startUp();
        if (window && !keepAlarmTimer)
            window->timer1()->stop();
        // Nor does a clock check go out to the auction site.
        if (window && !keepAlarmTimer)
            window->clockCheck()->stop();
        // As the user finds it: shown, active, its first re-query done, so
        // that no late activation re-runs the lists under a test's feet.
        if (window && !QTest::qWaitForWindowActive(window, 5000))
            qWarning("the main window did not become active");
        QCoreApplication::processEvents();
        db = AppContext::instance().databaseHandle;
    }

    // A modal window that no driver closed fails the test that opened it.
    ~RunningApp()
    {
        if (!unexpected.seen.isEmpty())
            QTest::qFail(qPrintable(QStringLiteral("unexpected modal windows: ") + unexpected.seen.join(u',')),
                         __FILE__, __LINE__);
        closeAllModals();
        // A modal driver whose window never came must not act in the next test.
        qDeleteAll(qApp->findChildren<QTimer *>(Qt::FindDirectChildrenOnly));
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db.reset();
    }

    RunningApp(const RunningApp &) = delete;
    RunningApp &operator=(const RunningApp &) = delete;

    QAction *action(const QString &name) const { return window->findChild<QAction *>(name); }

    // A click on a toolbar button, the way the user does it.
    void clickToolbar(const QString &key) const
    {
        auto *toolbar = window->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        QAction *button = toolbar ? toolbar->findChild<QAction *>(key) : nullptr;
        QWidget *widget = button ? toolbar->widgetForAction(button) : nullptr;
        QVERIFY2(widget, qPrintable(QStringLiteral("no toolbar button ") + key));
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    int count(const QString &table) const
    {
        const auto rs = db->openRecordSet(QStringLiteral("SELECT count(*) AS n FROM ") + table,
                                          RecordSetType::Snapshot);
        return int(rs->field(QStringLiteral("n")).toInt64());
    }

    // One buying auction; a close date from closeIn() places it relative to
    // the clock the alarm monitor reads.
    void addBuying(const QString &id, const QDateTime &close, int alarm, bool alarmEnabled,
                   const Value &hyperLink = Value::null(), const QString &item = QStringLiteral("Tin robot"),
                   const QString &seller = QStringLiteral("Ann O'Neil"), qint64 bid = 125) const
    {
        db->execute(QStringLiteral("INSERT INTO buying ([ID],[Item],[HyperLink],[Seller Name],[bid],[Close Date],"
                                   "[Alarm],[Alarm Enabled]) "
                                   "VALUES (:id,:item,:link,:seller,:bid,:close,:alarm,:on)"),
                    {{QStringLiteral("id"), Value(id)},
                     {QStringLiteral("item"), Value(item)},
                     {QStringLiteral("link"), hyperLink},
                     {QStringLiteral("seller"), Value(seller)},
                     {QStringLiteral("bid"), Value(bid)},
                     {QStringLiteral("close"), Value(close)},
                     {QStringLiteral("alarm"), Value(alarm)},
                     {QStringLiteral("on"), Value(alarmEnabled)}});
    }

    TestAppFolder folder; // first member: outlives the window and the handle
    // Every unexpected modal window ends up here (see ModalGuard).
    ModalGuard unexpected;
    ScriptedPlatform *platform = nullptr;
    QPointer<MainWindow> window;
    std::shared_ptr<Database> db;
};

// Now plus whole minutes plus half a minute, to the second: the auction then
// has exactly `minutes` minutes left for the next thirty seconds.
inline QDateTime closeIn(int minutes, int extraSeconds = 30)
{
    QDateTime t = QDateTime::currentDateTime().addSecs(qint64(minutes) * 60 + extraSeconds);
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

} // namespace gavelry::test
