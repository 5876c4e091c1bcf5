// The installed program: `cmake --install` into a temporary prefix starts
// offscreen and lays out the user's own application folder with a password
// of its own; the .deb holds the program, its shared files and the desktop
// entry, with dependencies on the libraries it links.

#include "core/errors/RuntimeError.h"
#include "core/settings/UserFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace gavelry;

namespace {

// Path of the build tree, fixed when the test is compiled; it is both the tree that `cmake
// --install` installs and the place where CPackConfig.cmake is found.
const QString BuildDir = QStringLiteral(GAVELRY_BUILD_DIR);

// Runs a program to its end with stdout and stderr merged, and returns true only if it finished
// within the timeout (two minutes by default), exited normally and returned code 0. On failure it
// logs the program with its output.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    // The output is read whether or not the run succeeded, so the warning below can show it and a
    // caller asking for it still gets it.
    const QByteArray out = process.readAll();
    if (output)
        *output = out;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), out.constData());
        return false;
    }
    return true;
}

// Reads Database/Password from the folder's Gavelry.ini; a missing file or key gives an empty
// string.
QString passwordIn(const QString &folder)
{
    return QSettings(folder + QStringLiteral("/Gavelry.ini"), QSettings::IniFormat)
        .value(QStringLiteral("Database/Password"))
        .toString();
}

} // namespace

class InstallTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // HOME and the XDG folders point into a temporary home, so the user folder is expected at
    // data/Gavelry under it, and the offscreen platform lets the program start without a display.
    void installedTreeStartsInTheUsersOwnFolder()
    {
        QTemporaryDir prefix;
        QTemporaryDir home;
        QVERIFY(run(QStringLiteral("cmake"), {QStringLiteral("--install"), BuildDir, QStringLiteral("--prefix"),
                                              prefix.path()}));
        const QString userFolder = home.filePath(QStringLiteral("data/Gavelry"));
        QStringList passwords;
        // The first start lays out the folder; the second must find it in place and keep its
        // password.
        for (int start = 0; start < 2; ++start) {
            QProcess program;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            program.setProcessEnvironment(env);
            program.start(prefix.filePath(QStringLiteral("bin/Gavelry")), {});
            QVERIFY(program.waitForStarted());
            // The database file showing up is the sign that the layout is done; it is polled for
            // up to 20 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(userFolder + QStringLiteral("/Biddery.mdb")), 20000);
            // Up and running, not stopped by a message.
            QVERIFY(!program.waitForFinished(1500));
            program.terminate();
            program.waitForFinished(5000);
            // Read after the program has been stopped, so the password is the one it left on disk.
            passwords << passwordIn(userFolder);
        }
        const QString shared = prefix.filePath(QStringLiteral("share/gavelry"));
        // Every file the install put in share/gavelry must also be in the user's folder.
        for (const QString &name : QDir(shared).entryList(QDir::Files))
            QVERIFY2(QFile::exists(userFolder + u'/' + name), qPrintable(name));
        QVERIFY(!passwords[0].isEmpty());
        // The user's password is not the one shipped in the shared Gavelry.ini.
        QVERIFY(passwords[0] != passwordIn(shared));
        QCOMPARE(passwords[1], passwords[0]); // the second start changed nothing
        QVERIFY(QFile::exists(prefix.filePath(QStringLiteral("share/applications/gavelry.desktop"))));
    }

    // A folder being laid out keeps what it has; settings lost beside an
    // existing database are not made up with a new password.
    void layOutNeverOverwrites()
    {
        QTemporaryDir shared;
        QTemporaryDir user;
        // The delivered Gavelry.ini serves as the shared template that layOut copies.
        QFile::copy(QStringLiteral(GAVELRY_SOURCE_DIR "/data/Gavelry.ini"), shared.filePath(QStringLiteral("Gavelry.ini")));
        QFile readme(shared.filePath(QStringLiteral("readme.txt")));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.write("new readme");
        readme.close();

        UserFolder::layOut(user.path(), shared.path());
        const QString password = passwordIn(user.path());
        // A first layout writes a 24-character password into the user's Gavelry.ini.
        QCOMPARE(password.size(), 24);
        QFile mine(user.filePath(QStringLiteral("readme.txt")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("my notes");
        mine.close();
        UserFolder::layOut(user.path(), shared.path());
        QCOMPARE(passwordIn(user.path()), password);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("my notes"));
        mine.close();

        // With the settings gone but the rest of the folder still there, layOut must throw
        // PathFileAccess and write no new Gavelry.ini; if nothing is thrown, code stays 0 and the
        // comparison fails.
        QFile::remove(user.filePath(QStringLiteral("Gavelry.ini")));
        int code = 0;
        try {
            UserFolder::layOut(user.path(), shared.path());
        } catch (const RuntimeError &e) {
            code = e.code;
        }
        QCOMPARE(code, ErrorCode::PathFileAccess);
        QVERIFY(!QFile::exists(user.filePath(QStringLiteral("Gavelry.ini"))));
        QVERIFY(UserFolder::randomPassword() != UserFolder::randomPassword());
    }

    // cpack builds into an empty temporary folder, so exactly one gavelry_*.deb is expected.
    void debianPackage()
    {
        QTemporaryDir out;
        QVERIFY(run(QStringLiteral("cpack"), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out.path(),
                                              QStringLiteral("--config"), BuildDir + QStringLiteral("/CPackConfig.cmake")}));
        const QStringList debs = QDir(out.path()).entryList({QStringLiteral("gavelry_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out.filePath(debs.first());
        QByteArray info;
        QByteArray contents;
        // `-I` prints the control fields, including Depends, and `-c` lists the archive's paths
        // with a leading "./"; both are searched as plain bytes.
        QVERIFY(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), deb}, &info));
        QVERIFY(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb}, &contents));
        for (const char *dependency : {"libqt6widgets6", "libqt6printsupport6", "libsqlcipher0", "libcurl4"})
            QVERIFY2(info.contains(dependency), dependency);
        // Linked by no library, only recommended by libcurl, yet without it
        // no server's certificate can be verified.
        QVERIFY(info.contains("ca-certificates"));
        QVERIFY(info.contains("Package: gavelry"));
        for (const char *file : {"./usr/bin/Gavelry", "./usr/share/applications/gavelry.desktop",
                                 "./usr/share/gavelry/Gavelry.ini", "./usr/share/gavelry/buyer.rpt",
                                 "./usr/share/icons/hicolor/scalable/apps/gavelry.svg",
                                 "./usr/share/icons/hicolor/48x48/apps/gavelry.png"})
            QVERIFY2(contents.contains(file), file);
        // No database and no build products: each user's are made for him.
        QVERIFY(!contents.contains("Biddery.mdb"));
        // Each listing line ends in a newline, so ".a\n" matches any packed path ending in .a.
        QVERIFY(!contents.contains(".a\n"));
    }
};

QTEST_MAIN(InstallTest)
#include "tst_install.moc"
