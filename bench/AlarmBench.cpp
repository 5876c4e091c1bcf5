// gavelry-alarm-bench: from an alarm's due moment to its push arriving at a
// loopback ntfy-like server and its desktop notification arriving at a
// notification service on a session bus of its own.
//
//   gavelry-alarm-bench [RUNS]     (GAVELRY_SOURCE_DIR names the source tree)
//
// The program runs as the user has it: started up, the warning window off
// (nothing waits on it), the desktop notification and the push on, the
// monitor ticking on its own every 10 s on the real clock. RUNS auctions
// (default 20) are armed with a 15-minute warning falling due at moments
// spread 5 s apart with a random part, so that a due moment lands anywhere
// in a tick. For each the time from its due moment to the arrival is
// printed, and the time from the tick that sent it.

#include "support/CommandsFixture.h"
#include "support/DBusSession.h"
#include "support/PushServer.h"

#include "alarms/AlarmMonitor.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>

using namespace gavelry;

namespace {

struct Series
{
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

void print(const char *name, const Series &s)
{
    QTextStream(stdout) << name << " median_ms " << QString::number(s.median(), 'f', 1) << " worst_ms "
                        << QString::number(s.worst(), 'f', 1) << " n " << s.ms.size() << Qt::endl;
}

int fail(const QString &why)
{
    QTextStream(stderr) << "gavelry-alarm-bench: " << why << Qt::endl;
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The notification service's bus must be there before Qt first asks
    // for the session bus.
    test::DBusSession bus;
    if (!bus.start())
        return fail(bus.errorString());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    test::NotificationService notifications;
    if (!notifications.start())
        return fail(notifications.errorString());
    test::PushServer push;
    if (!push.start())
        return fail(push.errorString());

    test::RunningApp running(true);
    if (!running.window)
        return fail(QStringLiteral("start-up failed"));
    running.db->execute(QStringLiteral("UPDATE userinfo SET [AlarmWindow] = 0, [AlarmNotify] = 1, [AlarmPush] = 1, "
                                       "[PushServer] = :url, [PushTopic] = 'bench'"),
                        {{QStringLiteral("url"), Value(push.url())}});

    // When the ticks ran, by the real clock.
    QList<QDateTime> ticks;
    QObject::connect(running.window->alarmMonitor(), &AlarmMonitor::ticked,
                     [&] { ticks << QDateTime::currentDateTimeUtc(); });

    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(12);
    QList<QDateTime> due;
    for (int i = 0; i < runs; ++i) {
        const QDateTime moment = start.addMSecs(qint64(i) * 5000 + QRandomGenerator::global()->bounded(5000));
        due << moment;
        // Whole seconds, as a close date is stored: the due moment follows.
        // A 15-minute warning is due once less than 16 whole minutes are
        // left, the minute the warning window has always counted as "15".
        const QDateTime close = moment.addSecs(16 * 60).toLocalTime();
        const QDateTime stored(close.date(), QTime(close.time().hour(), close.time().minute(), close.time().second()));
        due.last() = stored.toUTC().addSecs(-16 * 60);
        running.addBuying(QStringLiteral("bench-%1").arg(i), stored, 15, true, Value(QStringLiteral("https://example.com/%1").arg(i)),
                          QStringLiteral("Bench item %1").arg(i));
    }

    // Arrivals, matched to their auctions by the item in the title/summary.
    QHash<int, QDateTime> pushed, notified;
    QElapsedTimer limit;
    limit.start();
    const qint64 endMs = qint64(runs) * 5000 + 60'000;
    while ((pushed.size() < runs || notified.size() < runs) && limit.elapsed() < endMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QJsonObject &post : push.posts()) {
            const QString title = post.value(QStringLiteral("headers")).toObject().value(QStringLiteral("title")).toString();
            const int i = title.section(u' ', -1).toInt();
            if (!pushed.contains(i))
                pushed.insert(i, now);
        }
        for (const QJsonObject &n : notifications.notifications()) {
            const int i = n.value(QStringLiteral("summary")).toString().section(u' ', -1).toInt();
            if (!notified.contains(i))
                notified.insert(i, now);
        }
    }
    if (pushed.size() < runs || notified.size() < runs)
        return fail(QStringLiteral("only %1 pushes and %2 notifications of %3 arrived")
                        .arg(pushed.size())
                        .arg(notified.size())
                        .arg(runs));

    // The tick that sent a warning: the first that ended after its due moment.
    const auto sendingTick = [&](const QDateTime &moment) {
        for (const QDateTime &t : ticks) {
            if (t >= moment)
                return t;
        }
        return moment;
    };
    Series pushFromDue, pushFromTick, notifyFromDue, notifyFromTick;
    for (int i = 0; i < runs; ++i) {
        const QDateTime tick = sendingTick(due[i]);
        pushFromDue.add(double(due[i].msecsTo(pushed[i])));
        pushFromTick.add(double(tick.msecsTo(pushed[i])));
        notifyFromDue.add(double(due[i].msecsTo(notified[i])));
        notifyFromTick.add(double(tick.msecsTo(notified[i])));
    }
    print("push_from_due", pushFromDue);
    print("push_from_tick", pushFromTick);
    print("notification_from_due", notifyFromDue);
    print("notification_from_tick", notifyFromTick);
    return 0;
}
