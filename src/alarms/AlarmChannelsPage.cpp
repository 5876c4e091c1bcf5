/*
 * Builds the Alarms preferences page, reads its settings from the userinfo row in load() and
 * writes them back in save(). Each channel's "Send test" button asks the dispatcher for a test,
 * and the dispatcher's testFinished signal comes back to that row's label, found by channel key in
 * m_tests. The push token is kept apart from the other boxes. m_tokenTyped is set only by the
 * user's own typing, and it decides whether save() writes the token at all. showTokenStored()
 * clears it again whenever the box is refilled.
 */
#include "AlarmChannelsPage.h"
#include "AlarmDispatcher.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/platform/Clock.h"
#include "core/settings/AppContext.h"
#include "core/values/DateText.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace gavelry {

namespace {

QCheckBox *checkBox(const QString &name, const QString &caption)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    return box;
}

QLineEdit *textBox(const QString &name)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    return box;
}

// A null column counts as unchecked, so a row that was never filled leaves the box off.
bool yes(const Value &value)
{
    return !value.isNull() && value.toBool();
}

} // namespace

// With no dispatcher given, the page makes one of its own as its child, so tests still work.
// m_dispatcher is a QPointer, so a dispatcher destroyed elsewhere leaves it null, which startTest
// checks.
AlarmChannelsPage::AlarmChannelsPage(AlarmDispatcher *dispatcher, QWidget *parent)
    : PreferencesPage(parent)
    , m_dispatcher(dispatcher ? dispatcher : new AlarmDispatcher(this))
    , m_window(checkBox(QStringLiteral("chkAlarmWindow"), QStringLiteral("Warning window")))
    , m_soundRepeat(checkBox(QStringLiteral("chkAlarmSoundRepeat"),
                             QStringLiteral("Repeat the sound until the warning is closed")))
    , m_notify(checkBox(QStringLiteral("chkAlarmNotify"), QStringLiteral("Desktop notification")))
    , m_push(checkBox(QStringLiteral("chkAlarmPush"), QStringLiteral("Push to phone (ntfy)")))
    , m_pushServer(textBox(QStringLiteral("txtPushServer")))
    , m_pushTopic(textBox(QStringLiteral("txtPushTopic")))
    , m_pushToken(textBox(QStringLiteral("txtPushToken")))
    , m_mail(checkBox(QStringLiteral("chkAlarmMail"), QStringLiteral("E-mail to my own address")))
    , m_clockCheckUrl(textBox(QStringLiteral("txtClockCheckURL")))
    , m_calendarFolder(textBox(QStringLiteral("txtCalendarFolder")))
{
    setObjectName(QStringLiteral("alarmChannelsPage"));
    // An asterisk per character, as the other password boxes show.
    m_pushToken->setEchoMode(QLineEdit::Password);
    m_pushToken->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_pushServer->setPlaceholderText(QStringLiteral("https://ntfy.sh"));
    // textEdited comes only from the user's typing, not from setText() or clear(), so loading or
    // clearing the box never marks the token as typed.
    connect(m_pushToken, &QLineEdit::textEdited, this, [this] { m_tokenTyped = true; });

    auto *form = new QFormLayout(this);
    form->addRow(m_window);
    form->addRow(m_soundRepeat);
    // testRow files each row in m_tests under this key, so the key must match the one the
    // dispatcher's channel reports; otherwise testFinished finds no row to update.
    form->addRow(m_notify, testRow(QStringLiteral("notification"), QStringLiteral("Notify")));
    form->addRow(m_push, testRow(QStringLiteral("push"), QStringLiteral("Push")));
    form->addRow(QStringLiteral("Push server"), m_pushServer);
    form->addRow(QStringLiteral("Topic"), m_pushTopic);
    form->addRow(QStringLiteral("Access token"), m_pushToken);
    form->addRow(m_mail, testRow(QStringLiteral("mail"), QStringLiteral("Mail")));
    form->addRow(QStringLiteral("Check the clock against"), m_clockCheckUrl);
    form->addRow(QStringLiteral("Keep a calendar file in this folder"), m_calendarFolder);

    connect(m_dispatcher, &AlarmDispatcher::testFinished, this, &AlarmChannelsPage::testFinished);
}

// "Send test" and the label its outcome shows in: cmdTest<suffix>,
// lblTest<suffix>.
QWidget *AlarmChannelsPage::testRow(const QString &channelKey, const QString &suffix)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The suffix only names the widgets: "Notify" gives cmdTestNotify and lblTestNotify. The click
    // handler captures the key, and the key is what reaches the dispatcher.
    Test test{new QPushButton(QStringLiteral("Send test")), new QLabel};
    test.button->setObjectName(QStringLiteral("cmdTest") + suffix);
    test.button->setAutoDefault(false);
    test.button->setToolTip(QStringLiteral("Sends a test warning with the settings as last saved (Update saves them)"));
    test.result->setObjectName(QStringLiteral("lblTest") + suffix);
    test.result->setWordWrap(true);
    layout->addWidget(test.button);
    layout->addWidget(test.result, 1);
    connect(test.button, &QPushButton::clicked, this, [this, channelKey] { startTest(channelKey); });
    m_tests.insert(channelKey, test);
    return row;
}

void AlarmChannelsPage::startTest(const QString &channelKey)
{
    // With no dispatcher left, the click does nothing and the button stays enabled.
    if (!m_dispatcher)
        return;
    // Keys come here only from the handlers testRow connects, so the lookup always finds a row
    // made there.
    const Test &test = m_tests[channelKey];
    // One test of a channel at a time; the window stays in use meanwhile.
    test.button->setEnabled(false);
    test.result->setText(QStringLiteral("Sending..."));
    m_dispatcher->sendTest(channelKey);
}

void AlarmChannelsPage::testFinished(const QString &channelKey, bool delivered, const QString &result)
{
    // A key with no test row is ignored.
    const auto test = m_tests.constFind(channelKey);
    if (test == m_tests.cend())
        return;
    test->button->setEnabled(true);
    // A delivery shows the local time at which the signal arrived, not the time it was sent. A
    // failure shows the channel's own text.
    test->result->setText(delivered ? QStringLiteral("Delivered at ") + DateText::timeOfDay(Clock::now().time())
                                    : result);
}

void AlarmChannelsPage::load()
{
    // TokenStored is worked out in SQL as whether the token has any length, so the token's text is
    // never read into the page.
    const auto rs = AppContext::instance().database()->openRecordSet(
        QStringLiteral("SELECT AlarmWindow, AlarmSoundRepeat, AlarmNotify, AlarmPush, PushServer, PushTopic, "
                       "AlarmMail, ClockCheckURL, CalendarFolder, length(PushToken) > 0 AS TokenStored FROM userinfo"),
        RecordSetType::Snapshot);
    const auto field = [&](const char *name) { return rs->field(QString::fromLatin1(name)); };
    m_window->setChecked(yes(field("AlarmWindow")));
    m_soundRepeat->setChecked(yes(field("AlarmSoundRepeat")));
    m_notify->setChecked(yes(field("AlarmNotify")));
    m_push->setChecked(yes(field("AlarmPush")));
    m_pushServer->setText(field("PushServer").displayText());
    m_pushTopic->setText(field("PushTopic").displayText());
    m_mail->setChecked(yes(field("AlarmMail")));
    m_clockCheckUrl->setText(field("ClockCheckURL").displayText());
    m_calendarFolder->setText(field("CalendarFolder").displayText());
    showTokenStored(yes(field("TokenStored")));
}

void AlarmChannelsPage::showTokenStored(bool stored)
{
    m_pushToken->clear();
    m_tokenTyped = false;
    // The placeholder tells the user that a token exists without showing it; with none stored, the
    // placeholder is empty.
    m_pushToken->setPlaceholderText(stored ? QStringLiteral("(stored; type to replace)") : QString());
}

void AlarmChannelsPage::save()
{
    // The columns here are fixed. The token clause may be appended after them, which is why the
    // WHERE clause is added last, at execute time.
    QString sql = QStringLiteral(
        "UPDATE userinfo SET AlarmWindow = :window, AlarmSoundRepeat = :repeat, AlarmNotify = :notify, "
        "AlarmPush = :push, PushServer = :server, PushTopic = :topic, AlarmMail = :mail, "
        "ClockCheckURL = :clock, CalendarFolder = :calendar");
    Parameters parameters{{QStringLiteral("window"), Value(m_window->isChecked())},
                          {QStringLiteral("repeat"), Value(m_soundRepeat->isChecked())},
                          {QStringLiteral("notify"), Value(m_notify->isChecked())},
                          {QStringLiteral("push"), Value(m_push->isChecked())},
                          {QStringLiteral("server"), Value(m_pushServer->text().trimmed())},
                          {QStringLiteral("topic"), Value(m_pushTopic->text().trimmed())},
                          {QStringLiteral("mail"), Value(m_mail->isChecked())},
                          {QStringLiteral("clock"), Value(m_clockCheckUrl->text().trimmed())},
                          {QStringLiteral("calendar"), Value(m_calendarFolder->text().trimmed())}};
    // An untouched box leaves the stored token as it is. A typed box replaces it with the trimmed
    // text even when that text is empty, so clearing the box stores an empty token.
    if (m_tokenTyped) {
        sql += QStringLiteral(", PushToken = :token");
        parameters.emplace_back(QStringLiteral("token"), Value(m_pushToken->text().trimmed()));
    }
    // The settings go to every userinfo row with a positive id.
    AppContext::instance().database()->execute(sql + QStringLiteral(" WHERE id > 0"), parameters);
}

void AlarmChannelsPage::saved()
{
    // This acts only after a typed token. A non-empty one brings back the "stored" placeholder and
    // an emptied one shows none; either way the box is cleared and m_tokenTyped goes back to
    // false.
    if (m_tokenTyped)
        showTokenStored(!m_pushToken->text().trimmed().isEmpty());
}

} // namespace gavelry
