/*
 * Builds the single modeless alarm health dialog and fills its four parts: the clock line, the
 * next warnings, the channels and the missed warnings. showModeless() creates the window only when
 * none is open, then refreshes it and brings it to the front. The window deletes itself on close,
 * so the QPointer in instance() goes null and the next call builds a new one. refresh() redraws
 * the clock line and then the three lists, each read from the database separately. While open, the
 * window also redraws on monitor ticks, clock readings and channel outcomes.
 */
#include "AlarmHealthWindow.h"
#include "AlarmDispatcher.h"
#include "AlarmMonitor.h"
#include "AlarmSchedule.h"
#include "ClockCheck.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/ErrorTrap.h"
#include "core/platform/ServerClock.h"
#include "core/settings/AppContext.h"
#include "core/values/DateText.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace gavelry {

namespace {

// A function-local static holds one pointer for the whole program; it is null until the first
// window exists and again after that window is deleted.
QPointer<AlarmHealthWindow> &instance()
{
    static QPointer<AlarmHealthWindow> window;
    return window;
}

Database &database()
{
    return *AppContext::instance().database();
}

QTreeWidget *list(const QString &name, const QStringList &headings)
{
    auto *tree = new QTreeWidget;
    tree->setObjectName(name);
    tree->setRootIsDecorated(false);
    tree->setHeaderLabels(headings);
    tree->header()->setStretchLastSection(true);
    tree->setMinimumHeight(110);
    return tree;
}

QGroupBox *group(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// Every column but the last is fitted to its contents; the last one stretches to fill the rest.
void fit(QTreeWidget *tree)
{
    for (int c = 0; c + 1 < tree->columnCount(); ++c)
        tree->resizeColumnToContents(c);
}

// A null or empty stored date shows as blank.
QString shown(const Value &storedDate)
{
    return storedDate.isNull() || storedDate.isEmpty() ? QString() : DateText::generalDate(storedDate.toDateTime());
}

struct Channel
{
    const char *key;
    const char *name;
    const char *setting;
};

// The order matches the four columns that channelsOn() selects: column i is read as Channels[i],
// so both must change together. The same order also fixes the rows of the channel list and the
// order of channelNames().
constexpr Channel Channels[] = {
    {"window", "Warning window", "AlarmWindow"},
    {"notification", "Desktop notification", "AlarmNotify"},
    {"push", "Push to phone", "AlarmPush"},
    {"mail", "E-mail", "AlarmMail"},
};

// The channels switched on, by key.
QStringList channelsOn()
{
    QStringList on;
    const auto rs = database().openRecordSet(
        QStringLiteral("SELECT [AlarmWindow], [AlarmNotify], [AlarmPush], [AlarmMail] FROM userinfo"),
        RecordSetType::Snapshot);
    // With no userinfo row, no channel is on.
    if (rs->recordCount() == 0)
        return on;
    for (int i = 0; i < 4; ++i) {
        if (!rs->field(i).isNull() && rs->field(i).toBool())
            on << QString::fromLatin1(Channels[i].key);
    }
    return on;
}

// Names come out in Channels order, not in the order of the keys given. For example, {"mail",
// "window"} gives "Warning window, E-mail", and no keys at all give the "none" text.
QString channelNames(const QStringList &keys)
{
    QStringList names;
    for (const Channel &c : Channels) {
        if (keys.contains(QString::fromLatin1(c.key)))
            names << QString::fromLatin1(c.name);
    }
    return names.isEmpty() ? QStringLiteral("none: no warning reaches you") : names.join(QStringLiteral(", "));
}

} // namespace

AlarmHealthWindow *AlarmHealthWindow::showModeless(AlarmMonitor *monitor, ClockCheck *clockCheck, QWidget *owner)
{
    // An open window is reused as it is, so the monitor and clockCheck passed in this call are
    // then ignored.
    if (!instance())
        instance() = new AlarmHealthWindow(monitor, clockCheck, owner);
    instance()->refresh();
    instance()->show();
    instance()->raise();
    instance()->activateWindow();
    return instance();
}

AlarmHealthWindow *AlarmHealthWindow::openInstance()
{
    return instance();
}

AlarmHealthWindow::AlarmHealthWindow(AlarmMonitor *monitor, ClockCheck *clockCheck, QWidget *owner)
    : QDialog(owner)
    , m_monitor(monitor)
    , m_clockCheck(clockCheck)
    , m_clock(new QLabel)
    , m_upcoming(list(QStringLiteral("lstNextWarnings"),
                      {QStringLiteral("Due"), QStringLiteral("ID"), QStringLiteral("Item"), QStringLiteral("Warning"),
                       QStringLiteral("Channels")}))
    , m_channels(list(QStringLiteral("lstChannels"),
                      {QStringLiteral("Channel"), QStringLiteral("On"), QStringLiteral("Last test"),
                       QStringLiteral("Last delivery"), QStringLiteral("Last error")}))
    , m_missed(list(QStringLiteral("lstMissedHistory"),
                    {QStringLiteral("Noticed"), QStringLiteral("ID"), QStringLiteral("Item"), QStringLiteral("Was due"),
                     QStringLiteral("Why")}))
{
    setObjectName(QStringLiteral("frmAlarmHealth"));
    setWindowTitle(QStringLiteral("Alarm Health"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    m_clock->setObjectName(QStringLiteral("lblClockOffset"));
    m_clock->setWordWrap(true);
    auto *checkClock = new QPushButton(QStringLiteral("Check &Now"));
    checkClock->setObjectName(QStringLiteral("cmdCheckClock"));
    auto *clockRow = new QWidget;
    auto *clockLayout = new QHBoxLayout(clockRow);
    clockLayout->setContentsMargins(0, 0, 0, 0);
    clockLayout->addWidget(m_clock, 1);
    clockLayout->addWidget(checkClock);

    auto *buttons = new QDialogButtonBox;
    auto *refreshButton = buttons->addButton(QStringLiteral("&Refresh"), QDialogButtonBox::ActionRole);
    refreshButton->setObjectName(QStringLiteral("cmdRefresh"));
    auto *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdClose"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group(QStringLiteral("Clock"), clockRow));
    layout->addWidget(group(QStringLiteral("Next warnings"), m_upcoming));
    layout->addWidget(group(QStringLiteral("Channels"), m_channels));
    layout->addWidget(group(QStringLiteral("Missed warnings"), m_missed));
    layout->addWidget(buttons);
    resize(720, 640);

    // Without a ClockCheck the button stays disabled, and the clock line still follows
    // ServerClock's changes.
    checkClock->setEnabled(clockCheck != nullptr);
    if (clockCheck) {
        connect(checkClock, &QPushButton::clicked, clockCheck, &ClockCheck::check);
        connect(clockCheck, &ClockCheck::finished, this, &AlarmHealthWindow::showClock);
    }
    connect(refreshButton, &QPushButton::clicked, this, &AlarmHealthWindow::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(&ServerClock::instance(), &ServerClock::changed, this, &AlarmHealthWindow::showClock);
    // The dispatcher calls record() before it emits, so unless a hold puts the write off,
    // showChannels already finds the new outcome in alarmChannels. channelFailed fires once per
    // text, so a repeated failure brings no redraw.
    if (monitor) {
        connect(monitor, &AlarmMonitor::ticked, this, &AlarmHealthWindow::refresh);
        connect(monitor->dispatcher(), &AlarmDispatcher::channelDelivered, this, &AlarmHealthWindow::showChannels);
        connect(monitor->dispatcher(), &AlarmDispatcher::channelFailed, this, &AlarmHealthWindow::showChannels);
    }
}

void AlarmHealthWindow::refresh()
{
    // The clock line reads nothing from the database and runs outside the trap. Each list runs in
    // the trap on its own, and the trap's failures are reported at the end.
    showClock();
    // Each part on its own: one that cannot be read leaves the others.
    StepTrap steps;
    steps.run([&] { showUpcoming(); });
    steps.run([&] { showChannels(); });
    steps.run([&] { showMissed(); });
    steps.report();
}

void AlarmHealthWindow::showClock()
{
    QString text;
    if (const auto reading = ServerClock::instance().last()) {
        const QString when = DateText::generalDate(reading->takenAt.toLocalTime());
        const QString offset = ClockCheck::offsetText(reading->offsetMs);
        // The offset is the server's time less ours: positive, ours is behind.
        if (qAbs(reading->offsetMs) > ServerClock::ToleranceMs)
            text = QStringLiteral("This computer's clock is %1 %2 %3 (checked %4): warnings use the corrected time.")
                       .arg(offset, reading->offsetMs > 0 ? QStringLiteral("behind") : QStringLiteral("ahead of"),
                            reading->server, when);
        else
            text = QStringLiteral("This computer's clock is right: %1 from %2 (checked %3).")
                       .arg(offset, reading->server, when);
    } else {
        text = QStringLiteral("The clock has not been checked yet: warnings follow this computer's clock.");
    }
    // A failed last check is added to whatever reading is shown, so an older good reading stays
    // visible beside the newer failure.
    const auto check = m_clockCheck ? m_clockCheck->lastResult() : std::nullopt;
    if (check && !check->ok)
        text += QStringLiteral(" The last check (%1, %2) failed: %3.")
                    .arg(DateText::generalDate(check->at.toLocalTime()), check->address, check->serverOrError);
    m_clock->setText(text);
}

void AlarmHealthWindow::showUpcoming()
{
    m_upcoming->clear();
    // Every row shows the same channel list: the channels on now, read once for the whole list.
    const QString channels = channelNames(channelsOn());
    const QList<ScheduledWarning> next =
        AlarmSchedule::upcoming(database(), ServerClock::instance().correctedNow(), UpcomingCount);
    for (const ScheduledWarning &w : next) {
        // Warning 1 reads "first", 2 reads "second" and any other number reads "third".
        const QString warning = QStringLiteral("%1 min before (%2)")
                                    .arg(w.minutes)
                                    .arg(w.warning == 1 ? QStringLiteral("first") : w.warning == 2 ? QStringLiteral("second")
                                                                                                  : QStringLiteral("third"));
        m_upcoming->addTopLevelItem(new QTreeWidgetItem(
            {DateText::generalDate(w.due.toLocalTime()), w.id, w.item, warning, channels}));
    }
    // An empty list gets one explanatory row, filled in the first column only.
    if (next.isEmpty())
        m_upcoming->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("No armed auction has a warning ahead.")}));
    fit(m_upcoming);
}

void AlarmHealthWindow::showChannels()
{
    m_channels->clear();
    const QStringList on = channelsOn();
    const auto rs = database().openRecordSet(
        QStringLiteral("SELECT [Channel], [Last Test], [Last Test Result], [Last Delivery], [Last Error], "
                       "[Last Error Date] FROM alarmChannels"),
        RecordSetType::Snapshot);
    QHash<QString, QVector<Value>> records;
    // Rows are keyed by their [Channel] text; for a duplicate key, the row read last wins.
    for (const auto &row : rs->getRows())
        records.insert(row.at(0).displayText(), row);
    for (const Channel &c : Channels) {
        const QString key = QString::fromLatin1(c.key);
        const QVector<Value> r = records.value(key);
        // A channel with no row gets an empty vector, so every column reads as null and its cells
        // stay blank.
        const auto at = [&](int i) { return r.size() > i ? r.at(i) : Value::null(); };
        QString test = shown(at(1));
        // The test cell is the date, with ": result" added only when both are present.
        if (!test.isEmpty() && !at(2).displayText().isEmpty())
            test += QStringLiteral(": ") + at(2).displayText();
        QString error = at(4).displayText();
        // The error's date goes in front only when there is one, and a date without error text
        // shows nothing.
        if (!error.isEmpty() && !shown(at(5)).isEmpty())
            error = shown(at(5)) + QStringLiteral(": ") + error;
        auto *item = new QTreeWidgetItem({QString::fromLatin1(c.name),
                                          on.contains(key) ? QStringLiteral("on") : QStringLiteral("off"), test,
                                          shown(at(3)), error});
        // The channel key is kept in the first column's UserRole data, apart from the display
        // name.
        item->setData(0, Qt::UserRole, key);
        m_channels->addTopLevelItem(item);
    }
    fit(m_channels);
}

void AlarmHealthWindow::showMissed()
{
    m_missed->clear();
    // Newest notices come first, with rowid breaking ties, and at most 200 rows are shown.
    const auto rs = database().openRecordSet(
        QStringLiteral("SELECT [Noticed], [ID], [Item], [Due], [Cause] FROM missedAlarms "
                       "ORDER BY [Noticed] DESC, rowid LIMIT 200"),
        RecordSetType::Snapshot);
    for (const auto &row : rs->getRows())
        m_missed->addTopLevelItem(new QTreeWidgetItem(
            {shown(row.at(0)), row.at(1).displayText(), row.at(2).displayText(), shown(row.at(3)), row.at(4).displayText()}));
    // With no rows at all, a single line says that nothing was missed.
    if (m_missed->topLevelItemCount() == 0)
        m_missed->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("No warning was missed.")}));
    fit(m_missed);
}

} // namespace gavelry
