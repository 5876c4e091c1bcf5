/*
 * Runs headless Chromium once per call with --dump-dom, which prints the page's DOM as text once
 * the page is done, and cuts the JSON report out of the <pre id="report"> element in that text.
 * Every failed step calls QTest::qFail and returns an empty object, so a caller gets {} rather
 * than a partial result. codePoints() turns a text into numbers so that it can be compared with
 * what a page reports.
 */
#include "HeadlessBrowser.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace gavelry::test {

QJsonObject runChromium(const QString &page, const QString &profile)
{
    return runChromiumAt(QUrl::fromLocalFile(page), profile);
}

QJsonObject runChromiumAt(const QUrl &address, const QString &profile)
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (browser.isEmpty()) {
        QTest::qFail("chromium is not installed (package chromium)", __FILE__, __LINE__);
        return {};
    }
    QProcess process;
    // --virtual-time-budget=5000 lets the page's scripts and timers run for five seconds of
    // virtual time before the DOM is dumped; --user-data-dir keeps the browser's files in the
    // given folder.
    process.start(browser, {QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                            QStringLiteral("--no-sandbox"), QStringLiteral("--user-data-dir=") + profile,
                            QStringLiteral("--virtual-time-budget=5000"), QStringLiteral("--dump-dom"),
                            address.toString()});
    if (!process.waitForStarted(10000)) {
        QTest::qFail(qPrintable(QStringLiteral("chromium did not start: ") + process.errorString()), __FILE__,
                     __LINE__);
        return {};
    }
    // 45 seconds of real time allows for start-up and the virtual budget; a browser that hangs is
    // killed so that it does not outlive the test.
    if (!process.waitForFinished(45000)) {
        process.kill();
        QTest::qFail("chromium did not finish", __FILE__, __LINE__);
        return {};
    }
    const QString dom = QString::fromUtf8(process.readAllStandardOutput());
    const int start = dom.indexOf(QStringLiteral("<pre id=\"report\">"));
    const int end = dom.indexOf(QStringLiteral("</pre>"), start);
    if (start < 0 || end < 0) {
        QTest::qFail(qPrintable(QStringLiteral("no report from the page; stderr: ")
                                + QString::fromUtf8(process.readAllStandardError()).right(2000)),
                     __FILE__, __LINE__);
        return {};
    }
    // 17 is the length of the opening tag <pre id="report">. The text between the tags is
    // HTML-escaped in the dump, so the three entities are undone with &amp; last, so that an
    // escaped "&amp;lt;" in the JSON becomes "&lt;" and not "<".
    QString json = dom.mid(start + 17, end - start - 17);
    json.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QJsonArray codePoints(const QString &text)
{
    QJsonArray points;
    // toUcs4() joins surrogate pairs, so a character outside the Basic Multilingual Plane is one
    // number, not two.
    for (char32_t c : text.toUcs4())
        points.append(int(c));
    return points;
}

} // namespace gavelry::test
