// The about window frmAbout: its texts, how the menu opens it, and
// "&System Info..." with and without a system-information program on the
// PATH (programs started are recorded by the scripted platform).

#include "support/CommandsFixture.h"

#include "main/AboutWindow.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace gavelry;
using test::RunningApp;
using test::ScriptedPlatform;

namespace {

// The text the program shows when no system-information program is found, or when the one found
// fails to start.
const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");

// Returns "<no label>" when no QLabel has that objectName, so a missing label fails the QCOMPARE
// with a readable value instead of dereferencing null.
QString text(QWidget *window, const char *label)
{
    auto *l = window->findChild<QLabel *>(QString::fromLatin1(label));
    return l ? l->text() : QStringLiteral("<no label>");
}

// Makes an executable file of that name in the folder.
QString installProgram(const QTemporaryDir &folder, const QString &name)
{
    // Returns an empty string when the file can't be created, which the caller's QVERIFY turns
    // into a failure; otherwise the full path inside the temporary folder.
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // A one-line shell script is enough, because the scripted platform only records the start and
    // never runs it.
    file.write("#!/bin/sh\n");
    file.close();
    // The execute bits are added to the permissions the file already has, so that a PATH search
    // treats the file as a program.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

} // namespace

class AboutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void menuShowsAboutModal();
    void sysInfo_data();
    void sysInfo();

private:
    // PATH as it was before any test ran; sysInfo replaces it with a single temporary folder.
    QByteArray m_path;
};

void AboutTest::initTestCase()
{
    m_path = qgetenv("PATH");
}

void AboutTest::cleanup()
{
    // Runs after every test function, so a replaced PATH never leaks into the next data row or
    // test.
    qputenv("PATH", m_path);
}

void AboutTest::menuShowsAboutModal()
{
    RunningApp app;
    QVERIFY(app.window);
    // Values are copied out inside the callback because the window is gone once OK closes it; the
    // checks run after trigger() returns.
    struct Seen
    {
        bool opened = false;
        QWidget *owner = nullptr;
        QString caption, title, version, description, warning, ok, sysInfo;
        QColor warningColor;
        bool okIsDefault = false;
    } seen;
    // Registered before the trigger because the modal window blocks inside trigger() until it
    // closes; the callback runs while the window is shown.
    test::onNextModal(QStringLiteral("frmAbout"), [&](QWidget *w) {
        seen.opened = true;
        seen.owner = w->parentWidget();
        seen.caption = w->windowTitle();
        seen.title = text(w, "lblTitle");
        seen.version = text(w, "lblVersion");
        seen.description = text(w, "lblDescription");
        auto *warning = w->findChild<QLabel *>(QStringLiteral("lblDisclaimer"));
        if (warning) {
            seen.warning = warning->text();
            seen.warningColor = warning->palette().color(warning->foregroundRole());
        }
        auto *ok = w->findChild<QPushButton *>(QStringLiteral("cmdOK"));
        auto *sysInfo = w->findChild<QPushButton *>(QStringLiteral("cmdSysInfo"));
        seen.sysInfo = sysInfo ? sysInfo->text() : QString();
        if (ok) {
            seen.ok = ok->text();
            seen.okIsDefault = ok->isDefault();
            // Clicking OK ends the modal loop, which is what lets trigger() below return.
            QTest::mouseClick(ok, Qt::LeftButton);
        }
    });
    app.action(QStringLiteral("mnuHelpAbout"))->trigger();

    QVERIFY(seen.opened);
    // The window must be owned by the main window, not left as a parentless top-level.
    QCOMPARE(seen.owner, app.window.data());
    QCOMPARE(seen.caption, QStringLiteral("About Gavelry"));
    QCOMPARE(seen.title, QStringLiteral("Gavelry 2.1"));
    QCOMPARE(seen.version, QStringLiteral("Version 2.1.2"));
    QVERIFY2(seen.description.startsWith(QStringLiteral("The ultimate application to organize your auctions.")),
             qPrintable(seen.description));
    QVERIFY(!seen.warning.isEmpty());
    QCOMPARE(seen.warningColor, QColor(Qt::red));
    QCOMPARE(seen.ok, QStringLiteral("OK"));
    QVERIFY(seen.okIsDefault);
    QCOMPARE(seen.sysInfo, QStringLiteral("&System Info..."));
    // OK closed it: nothing modal is left and the command has returned.
    QVERIFY(!QApplication::activeModalWidget());
}

void AboutTest::sysInfo_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QString>("expectStarted");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("none installed") << QStringList{} << true << QString() << QStringList{unavailable};
    QTest::newRow("installed") << QStringList{"hardinfo"} << true << "hardinfo" << QStringList{};
    // Both programs are installed, yet kinfocenter is expected, so the program's own search order
    // decides, not the order of the files in the folder.
    QTest::newRow("the first of the list wins")
        << QStringList{"hardinfo", "kinfocenter"} << true << "kinfocenter" << QStringList{};
    // The start is still recorded with the program's path; only its failure adds the unavailable
    // message.
    QTest::newRow("installed but fails to start")
        << QStringList{"hardinfo"} << false << "hardinfo" << QStringList{unavailable};
}

void AboutTest::sysInfo()
{
    QFETCH(QStringList, installed);
    QFETCH(bool, startSucceeds);
    QFETCH(QString, expectStarted);
    QFETCH(QStringList, messages);

    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    for (const QString &name : installed)
        QVERIFY(!installProgram(bin, name).isEmpty());
    // PATH holds only the temporary folder, so the only programs the search can find are the ones
    // installed above; for "none installed" it finds nothing.
    qputenv("PATH", QFile::encodeName(bin.path()));
    ScriptedPlatform *platform = ScriptedPlatform::install();
    // Decides whether the recorded start reports success or failure.
    platform->startSucceeds = startSucceeds;

    // Shown without exec(), so the click below returns at once and the results can be read
    // straight after it.
    AboutWindow about(nullptr);
    about.show();
    QTest::mouseClick(about.findChild<QPushButton *>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);

    // One expected start, given as a one-element argument list holding the full path in the
    // temporary folder, or no start when expectStarted is empty.
    const QList<QStringList> started =
        expectStarted.isEmpty() ? QList<QStringList>{} : QList<QStringList>{{bin.filePath(expectStarted)}};
    QCOMPARE(platform->started, started);
    QCOMPARE(platform->messageTexts(), messages);
    // Any message, whichever row produced it, must carry the program title, no icon and only an OK
    // button.
    for (const ScriptedPlatform::Message &m : platform->messages) {
        QCOMPARE(m.title, QStringLiteral("Gavelry 2.1"));
        QCOMPARE(m.icon, MsgIcon::None);
        QCOMPARE(m.buttons, MsgButtons::Ok);
    }
    // The About window stays open whether or not the system-information program was found.
    QVERIFY(about.isVisible());
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
