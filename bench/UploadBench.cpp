// Picture upload: six pictures of 1 MB sent to a local FTP server
// (pyftpdlib) by our FTP client and by the curl command, alternately, in
// one run; prints the medians and their ratio.
//
//   gavelry-upload-bench SOURCE_DIR [RUNS]
//
// Our side runs the upload's whole sequence (connect, log in, change to
// the folder, image type, six stores, quit) on a fresh client each time;
// curl sends the same six files over one connection (-T with a list).

#include "net/FtpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace gavelry;

namespace {

// The same credentials are given to the server at start-up and used by both uploaders.
const QString User = QStringLiteral("bench");
const QString Password = QStringLiteral("b3nch");

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // Middle value after sorting, or the mean of the two middle ones: {5,1,3,2} gives (2+3)/2 =
    // 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QStringList makePictures(const QString &folder)
{
    QStringList paths;
    // A fixed seed yields the same six files on every run of the program.
    QRandomGenerator generator(7);
    for (int i = 1; i <= 6; ++i) {
        // 1 << 20 is 1,048,576 bytes per picture.
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(generator.bounded(256));
        const QString path = QDir(folder).filePath(QStringLiteral("picture%1.jpg").arg(i));
        QFile file(path);
        // A failed open or a short write stops the benchmark rather than timing an upload of
        // partial files.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        paths << path;
    }
    return paths;
}

double uploadWithOurs(const QString &host, const QStringList &pictures)
{
    QElapsedTimer timer;
    timer.start();
    FtpClient ftp;
    // Any error the client signals ends the whole process, so no failed upload is ever timed.
    QObject::connect(&ftp, &FtpClient::error, [](const QString &e) { qFatal("our upload failed: %s", qPrintable(e)); });
    ftp.setBlocking(true);
    ftp.connectToHost(host);
    ftp.login(User, Password);
    ftp.changeDirectory(QStringLiteral("ours"));
    ftp.setTransferType(FtpClient::Image);
    for (const QString &picture : pictures)
        ftp.putFile(picture, QFileInfo(picture).fileName());
    ftp.quit();
    // After quit the client must be disconnected with no errors counted, or the timing is not
    // reported.
    if (ftp.state() != FtpClient::Disconnected || ftp.errorCount() != 0)
        qFatal("our upload did not end cleanly");
    return double(timer.nsecsElapsed()) / 1e6;
}

double uploadWithCurl(const QString &host, const QStringList &pictures)
{
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--user"), User + u':' + Password,
                                         QStringLiteral("-T"), u'{' + pictures.join(u',') + u'}',
                                         QStringLiteral("ftp://%1/curl/").arg(host)});
    // A run that takes over 60 s, or a nonzero curl exit, ends the program.
    if (!curl.waitForFinished(60000) || curl.exitCode() != 0)
        qFatal("curl failed: %s", curl.readAllStandardError().constData());
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: gavelry-upload-bench SOURCE_DIR [RUNS]\n");
        return 2;
    }
    // Defaults to 9 runs; a non-numeric count becomes 0.
    const int runs = args.size() > 2 ? args[2].toInt() : 9;
    QTemporaryDir work;
    const QString home = work.filePath(QStringLiteral("home"));
    // Separate folders keep the two clients from overwriting each other's files on the server.
    QDir().mkpath(home + QStringLiteral("/ours"));
    QDir().mkpath(home + QStringLiteral("/curl"));
    const QStringList pictures = makePictures(work.path());

    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QDir(args[1]).filePath(QStringLiteral("tests/support/ftp_server.py")), QStringLiteral("--root"), home,
                  QStringLiteral("--log"), work.filePath(QStringLiteral("events.log")), QStringLiteral("--user"), User,
                  QStringLiteral("--password"), Password});
    if (!server.waitForReadyRead(20000))
        qFatal("the FTP server (pyftpdlib) did not start");
    const QByteArray line = server.readLine().trimmed();
    if (!line.startsWith("PORT "))
        qFatal("the FTP server said %s", line.constData());
    const QString host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(line.mid(5));

    QList<double> ours;
    QList<double> curl;
    uploadWithOurs(host, pictures); // warm-up: page cache, the server's first session
    // Alternating the two clients within each round spreads any drift in the machine's load over
    // both.
    for (int i = 0; i < runs; ++i) {
        ours << uploadWithOurs(host, pictures);
        curl << uploadWithCurl(host, pictures);
    }
    std::printf("upload of six 1 MB pictures (median of %d): ours %.1f ms, curl command %.1f ms, ratio %.2f\n", runs,
                median(ours), median(curl), median(ours) / median(curl));
    // Closes the server's input, then waits up to 5 s for it to end.
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return 0;
}
