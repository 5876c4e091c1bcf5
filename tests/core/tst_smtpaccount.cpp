// The sign-in to the outgoing mail server: the preferences' SMTP user name,
// masked password and security choice, saved with the userinfo row by
// statements of their own, and read back by loadSmtpAccount for sending.
#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"
#include "core/settings/AppContext.h"
#include "core/settings/ImageHostSecurity.h"
#include "core/settings/SmtpAccount.h"
#include "core/settings/UserPreferences.h"
#include "core/ui/PreferencesDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace gavelry;
using test::ScriptedPlatform;
using test::TestAppFolder;
using test::reportedError;

namespace {

struct Fixture
{
    TestAppFolder folder;
    std::shared_ptr<Database> db;
    ScriptedPlatform *platform = ScriptedPlatform::install();

    Fixture() { db = folder.openAsApplication(); }
    ~Fixture()
    {
        if (PreferencesDialog *dialog = PreferencesDialog::openInstance())
            delete dialog;
    }

    // Column values as stored, with their storage class.
    QStringList stored(const QString &columns)
    {
        QStringList values;
        const auto rs = db->openRecordSet(QStringLiteral("SELECT %1 FROM userinfo").arg(columns), RecordSetType::Snapshot);
        for (const Value &v : rs->getRows().value(0))
            values << (v.isNull() ? QStringLiteral("<null>") : v.displayText());
        return values;
    }
};

void pressUpdate(PreferencesDialog *dialog)
{
    dialog->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
}

bool sameAccount(const SmtpAccount &a, const SmtpAccount &b)
{
    return a.userName == b.userName && a.password == b.password && a.security == b.security;
}

} // namespace

class SmtpAccountTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the host tab saves is what the next opening shows and what the
    // mail client is given, exactly as typed.
    void preferencesRoundTrip_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("security");
        QTest::addColumn<QString>("ftpSecurity");
        QTest::newRow("STARTTLS, quote and statement text") << QStringLiteral("mailer@example.com")
                                                            << QStringLiteral("pa'ss; DROP TABLE userinfo; --")
                                                            << QStringLiteral("STARTTLS")
                                                            << QStringLiteral("explicit TLS");
        QTest::newRow("SSL/TLS, blanks kept") << QStringLiteral(" u ") << QStringLiteral("p w ")
                                              << QStringLiteral("SSL/TLS") << QStringLiteral("none");
        QTest::newRow("none, nothing typed") << QString() << QString() << QStringLiteral("none")
                                             << QStringLiteral("explicit TLS");
    }

    void preferencesRoundTrip()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, security);
        QFETCH(QString, ftpSecurity);
        Fixture f;
        f.db->execute(QStringLiteral("UPDATE userinfo SET SMTPUser = 'old', SMTPPassword = 'old', "
                                     "SMTPSecurity = 'SSL/TLS', SMTPHost = 'smtp.example.com:587'"));
        PreferencesDialog *dialog = PreferencesDialog::showModeless(nullptr);
        QCOMPARE(dialog->box(QStringLiteral("smtpUserTB"))->text(), QStringLiteral("old"));
        QCOMPARE(dialog->securityChoice()->currentData().toString(), QStringLiteral("SSL/TLS"));

        dialog->box(QStringLiteral("smtpUserTB"))->setText(user);
        dialog->box(QStringLiteral("smtpPasswordTB"))->setText(password);
        dialog->securityChoice()->setCurrentIndex(dialog->securityChoice()->findData(security));
        dialog->ftpSecurityChoice()->setCurrentIndex(dialog->ftpSecurityChoice()->findData(ftpSecurity));
        dialog->box(QStringLiteral("txtFields(0)"))->setText(QStringLiteral("Ann"));
        pressUpdate(dialog);

        QCOMPARE(f.platform->messageTexts(), QStringList());
        QCOMPARE(f.stored(QStringLiteral("SMTPUser, SMTPPassword, SMTPSecurity, [First Name], SMTPHost")),
                 (QStringList{user, password, security, QStringLiteral("Ann"), QStringLiteral("smtp.example.com:587")}));
        QCOMPARE(f.stored(QStringLiteral("typeof(SMTPUser), typeof(SMTPPassword)")),
                 (QStringList{QStringLiteral("text"), QStringLiteral("text")}));
        QCOMPARE(AppContext::instance().preferences->FirstName.toText(), QStringLiteral("Ann"));
        SmtpAccount expected{user, password, smtpSecurityFromText(security)};
        QVERIFY(sameAccount(loadSmtpAccount(), expected));
        QCOMPARE(imageHostSecurityText(loadImageHostSecurity()), ftpSecurity);

        dialog->close();
        QTRY_VERIFY(!PreferencesDialog::openInstance());
        dialog = PreferencesDialog::showModeless(nullptr);
        QCOMPARE(dialog->box(QStringLiteral("smtpUserTB"))->text(), user);
        QCOMPARE(dialog->box(QStringLiteral("smtpPasswordTB"))->text(), password);
        QCOMPARE(dialog->securityChoice()->currentData().toString(), security);
        QCOMPARE(dialog->ftpSecurityChoice()->currentData().toString(), ftpSecurity);
    }

    // The SMTP password is a secret like the other two: typed and shown as
    // asterisks only.
    void passwordBoxIsMasked()
    {
        Fixture f;
        f.db->execute(QStringLiteral("UPDATE userinfo SET SMTPPassword = 'hunter2'"));
        PreferencesDialog *dialog = PreferencesDialog::showModeless(nullptr);
        QLineEdit *box = dialog->box(QStringLiteral("smtpPasswordTB"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("hunter2"));
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        QVERIFY(!box->displayText().contains(QStringLiteral("hunter2")));
        QCOMPARE(dialog->box(QStringLiteral("smtpUserTB"))->echoMode(), QLineEdit::Normal);
    }

    // The row and the sign-in are one save: when the sign-in's statement
    // fails, the row's is undone too, the failure is shown and the
    // preferences are not reloaded.
    void updateIsAllOrNothing()
    {
        Fixture f;
        f.db->execute(QStringLiteral("UPDATE userinfo SET [First Name] = 'Ada'"));
        f.db->execute(QStringLiteral("CREATE TRIGGER refuse_sign_in BEFORE UPDATE OF SMTPUser ON userinfo "
                                     "BEGIN SELECT RAISE(ABORT, 'sign-in refused'); END"));
        loadPreferences();
        const auto preferences = AppContext::instance().preferences;
        PreferencesDialog *dialog = PreferencesDialog::showModeless(nullptr);
        dialog->box(QStringLiteral("txtFields(0)"))->setText(QStringLiteral("Ann"));
        dialog->box(QStringLiteral("smtpUserTB"))->setText(QStringLiteral("mailer"));

        pressUpdate(dialog);

        QCOMPARE(f.platform->messages.size(), 1);
        QVERIFY2(f.platform->messages[0].text.contains(QStringLiteral("sign-in refused")),
                 qPrintable(f.platform->messages[0].text));
        QCOMPARE(f.stored(QStringLiteral("[First Name], SMTPUser")), (QStringList{QStringLiteral("Ada"), QString()}));
        QVERIFY(AppContext::instance().preferences == preferences);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->box(QStringLiteral("txtFields(0)"))->text(), QStringLiteral("Ann"));
    }

    // A row that cannot be read is reported once and gives the plain
    // account: no credentials, no security. An unknown security setting is
    // never taken for "none" with the password still sent, and its message
    // does not show the password.
    void unreadableAccountIsReportedAndPlain_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("no userinfo row") << QStringLiteral("DELETE FROM userinfo")
                                         << reportedError(ErrorCode::NoCurrentRecord, QStringLiteral("No current record."));
        QTest::newRow("unknown security") << QStringLiteral("UPDATE userinfo SET SMTPSecurity = 'TLS1.3'")
                                          << reportedError(ErrorCode::InvalidPropertyValue);
    }

    void unreadableAccountIsReportedAndPlain()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        Fixture f;
        f.db->execute(QStringLiteral("UPDATE userinfo SET SMTPUser = 'mailer', SMTPPassword = 'hunter2', "
                                     "SMTPSecurity = 'STARTTLS'"));
        // Another tool may have written what the table's check refuses.
        f.db->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        f.db->execute(damage);

        const SmtpAccount account = loadSmtpAccount();

        QVERIFY(sameAccount(account, SmtpAccount{}));
        QCOMPARE(f.platform->messages.size(), 1);
        QVERIFY2(f.platform->messages[0].text.startsWith(message), qPrintable(f.platform->messages[0].text));
        QVERIFY(!f.platform->messages[0].text.contains(QStringLiteral("hunter2")));

        // The dialog reports the same failure once, not once per statement.
        f.platform->messages.clear();
        PreferencesDialog::showModeless(nullptr);
        QCOMPARE(f.platform->messages.size(), 1);
        QVERIFY(!f.platform->messages[0].text.contains(QStringLiteral("hunter2")));
    }
};

QTEST_MAIN(SmtpAccountTest)
#include "tst_smtpaccount.moc"
