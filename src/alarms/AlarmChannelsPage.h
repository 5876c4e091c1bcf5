#pragma once

#include "core/ui/PreferencesPage.h"

#include <QHash>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gavelry {

class AlarmDispatcher;

// The "Alarms" page of frmPreferences: where a warning goes (the window,
// its sound repeated until it is closed, a desktop notification, a push to
// the phone, a mail to the trader's own address), the push server, the
// address the clock is checked against and the calendar file's folder.
// Each channel has a "Send test" whose outcome shows beside it; the test
// goes out with the settings as last saved, since the mail's also come
// from the other pages.
//
// The push token is a password: the page never shows the stored one and
// writes the box only when the user typed in it (emptied, it removes the
// token).
class AlarmChannelsPage : public PreferencesPage
{
    Q_OBJECT
public:
    // The tests go through `dispatcher` (the program's), or one of the
    // page's own when it is null.
    explicit AlarmChannelsPage(AlarmDispatcher *dispatcher, QWidget *parent = nullptr);

    QString title() const override { return QStringLiteral("Alarms"); }
    void load() override;
    void save() override;
    void saved() override;

private:
    struct Test
    {
        QPushButton *button;
        QLabel *result;
    };
    QWidget *testRow(const QString &channelKey, const QString &suffix);
    void startTest(const QString &channelKey);
    void testFinished(const QString &channelKey, bool delivered, const QString &result);
    void showTokenStored(bool stored);

    QPointer<AlarmDispatcher> m_dispatcher;
    QCheckBox *m_window;
    QCheckBox *m_soundRepeat;
    QCheckBox *m_notify;
    QCheckBox *m_push;
    QLineEdit *m_pushServer;
    QLineEdit *m_pushTopic;
    QLineEdit *m_pushToken;
    QCheckBox *m_mail;
    QLineEdit *m_clockCheckUrl;
    QLineEdit *m_calendarFolder;
    QHash<QString, Test> m_tests;
    bool m_tokenTyped = false;
};

} // namespace gavelry
