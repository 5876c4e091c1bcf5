// The SMTP client against a real mail server on a loopback port: the bytes
// that arrive (with files, as a mail parser reads them too), the envelope,
// the STARTTLS and SSL/TLS paths with sign-in, and how every kind of
// failure ends (error recorded and reported before the disconnected state,
// with the server's own reason).

#include "support/Loopback.h"
#include "support/MailReader.h"
#include "support/SmtpServer.h"
#include "support/StallWatch.h"

#include "core/errors/RuntimeError.h"
#include "core/schema/DeliveredDatabase.h"
#include "core/settings/SmtpAccount.h"
#include "net/CurlMulti.h"
#include "net/MailHeaderList.h"
#include "net/MailText.h"
#include "net/PlainTextLetter.h"
#include "net/SmtpClient.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(gavelry::MailAttachments)

using namespace gavelry;
using test::SmtpServer;

namespace {

constexpr int EndTimeoutMs = 20000;

// Everything a client reports, in order, as text: "state 3", "reply 250",
// "error <description> [errors=1]". The error count is taken when the event
// arrives, to show that the error is in the list before anyone hears of it.
struct EventLog
{
    QStringList events;

    explicit EventLog(SmtpClient &client)
    {
        QObject::connect(&client, &SmtpClient::stateChanged, &client, [this, &client](int state) {
            events.append(QStringLiteral("state %1 [errors=%2]").arg(state).arg(client.errorCount()));
        });
        QObject::connect(&client, &SmtpClient::protocolStateChanged, &client,
                         [this](int code) { events.append(QStringLiteral("reply %1").arg(code)); });
        QObject::connect(&client, &SmtpClient::error, &client, [this, &client](const QString &description) {
            events.append(QStringLiteral("error %1 [errors=%2]").arg(description).arg(client.errorCount()));
        });
    }

    bool ended() const { return !events.isEmpty() && events.last().startsWith(u"state 6"); }
    QStringList states() const { return events.filter(QRegularExpression(QStringLiteral("^state "))); }
};

MailHeaderList headers(const QString &to, const QString &from, const QString &subject)
{
    MailHeaderList list;
    list.add(QStringLiteral("To"), to);
    list.add(QStringLiteral("From"), from);
    list.add(QStringLiteral("Subject"), subject);
    return list;
}

MailHeaderList plainHeaders()
{
    return headers(QStringLiteral("bob@example.com"), QStringLiteral("ann@example.com"), QStringLiteral("Hello"));
}

SmtpAccount account(SmtpSecurity security, const QString &user = QString(), const QString &password = QString())
{
    SmtpAccount a;
    a.security = security;
    a.userName = user;
    a.password = password;
    return a;
}

} // namespace

class tst_SmtpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void messageOnTheWire();
    void attachmentsOnTheWire_data();
    void attachmentsOnTheWire();
    void protectedAndSignedIn_data();
    void protectedAndSignedIn();
    void failures_data();
    void failures();
    void busyWhileSending();
    void abortMidSend();
    void abortNeverCompletesTheMessage();
    void slowServerNeverStopsTheWindow();
    void stalledServerIsGivenUp();
    void hostSetting_data();
    void hostSetting();
    void envelopeAddressesArePlain_data();
    void envelopeAddressesArePlain();
    void headerListRefusesLineBreaks_data();
    void headerListRefusesLineBreaks();
    void caFileSetting_data();
    void caFileSetting();

private:
    SmtpServer *server(const QString &name) const;

    std::unique_ptr<SmtpServer> m_plain;
    std::unique_ptr<SmtpServer> m_startTls;
    std::unique_ptr<SmtpServer> m_sslTls;
    std::unique_ptr<SmtpServer> m_stall;
};

void tst_SmtpClient::initTestCase()
{
    CurlMulti::globalInit();
    SmtpServer::Options plain;
    plain.rejectRecipient = QStringLiteral("nobody@example.com");
    SmtpServer::Options signIn;
    signIn.user = QStringLiteral("ann");
    signIn.password = QStringLiteral("s3cret:;,");
    SmtpServer::Options startTls = signIn;
    startTls.security = SmtpServer::StartTls;
    SmtpServer::Options sslTls = signIn;
    sslTls.security = SmtpServer::SslTls;
    SmtpServer::Options stall;
    stall.stall = true;
    m_plain = std::make_unique<SmtpServer>(plain);
    m_startTls = std::make_unique<SmtpServer>(startTls);
    m_sslTls = std::make_unique<SmtpServer>(sslTls);
    m_stall = std::make_unique<SmtpServer>(stall);
    for (SmtpServer *s : {m_plain.get(), m_startTls.get(), m_sslTls.get(), m_stall.get()})
        QVERIFY2(s->start(), qPrintable(s->errorString()));
}

SmtpServer *tst_SmtpClient::server(const QString &name) const
{
    if (name == u"plain")
        return m_plain.get();
    if (name == u"starttls")
        return m_startTls.get();
    if (name == u"ssl")
        return m_sslTls.get();
    return m_stall.get();
}

// Headers in order as "Name: value", a blank line, the body with CR LF
// line ends; the envelope from the bare addresses, commas inside a quoted
// name not splitting it.
void tst_SmtpClient::messageOnTheWire()
{
    SmtpClient client;
    EventLog log(client);
    client.setHost(m_plain->host());
    const MailHeaderList list = headers(QStringLiteral("\"Lee, Bob\" <bob@example.com>, carl@example.com"),
                                        QStringLiteral("Ann Lee <ann@example.com>"), QStringLiteral("Your item"));
    const int before = int(m_plain->messages().size());
    client.send(list, QStringLiteral("Dear Bob,\n\nThanks.\r\nAnn"));
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), EndTimeoutMs);

    QCOMPARE(client.errorCount(), 0);
    QCOMPARE(m_plain->messages().size(), before + 1);
    QCOMPARE(m_plain->messages().last(), QByteArray("To: \"Lee, Bob\" <bob@example.com>, carl@example.com\r\n"
                                                    "From: Ann Lee <ann@example.com>\r\n"
                                                    "Subject: Your item\r\n"
                                                    "\r\n"
                                                    "Dear Bob,\r\n\r\nThanks.\r\nAnn\r\n"));
    const SmtpServer::Envelope envelope = m_plain->envelopes().last();
    QCOMPARE(envelope.sender, QStringLiteral("ann@example.com"));
    QCOMPARE(envelope.recipients, QStringList({QStringLiteral("bob@example.com"), QStringLiteral("carl@example.com")}));

    // The connection's course, then the server's replies as protocol states.
    QCOMPARE(log.states(), QStringList({QStringLiteral("state 1 [errors=0]"), QStringLiteral("state 2 [errors=0]"),
                                        QStringLiteral("state 3 [errors=0]"), QStringLiteral("state 4 [errors=0]"),
                                        QStringLiteral("state 6 [errors=0]")}));
    QVERIFY(log.events.contains(QStringLiteral("reply 220")));
    QVERIFY(log.events.contains(QStringLiteral("reply 354")));
    QCOMPARE(client.stateText(), QStringLiteral("Disconnected"));
    QVERIFY(!client.isBusy());
}

void tst_SmtpClient::attachmentsOnTheWire_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<MailAttachments>("files");
    QTest::addColumn<QStringList>("names");        // as a mail program reads them
    QTest::addColumn<QStringList>("contentTypes"); // likewise

    QByteArray pdf("%PDF-1.4\n");
    for (int round = 0; round < 40; ++round) {
        for (int byte = 0; byte < 256; ++byte)
            pdf += char(byte);
    }
    const QString letter = QStringLiteral("Dear Bob,\n\nyour invoice is attached.\nAnn");
    const QString pdfType = QStringLiteral("application/pdf");
    QTest::newRow("PDF with every byte value")
        << letter << MailAttachments{{QStringLiteral("invoice-12.pdf"), "application/pdf", pdf}}
        << QStringList{QStringLiteral("invoice-12.pdf")} << QStringList{pdfType};
    // Base64 of 57 bytes is one whole line of 76; of 58, a line and a bit.
    QTest::newRow("empty, one whole line, one line and a bit")
        << letter
        << MailAttachments{{QStringLiteral("empty.txt"), "text/plain", QByteArray()},
                           {QStringLiteral("57.bin"), "application/octet-stream", QByteArray(57, 'x')},
                           {QStringLiteral("58.bin"), "application/octet-stream", QByteArray(58, '\xff')}}
        << QStringList{QStringLiteral("empty.txt"), QStringLiteral("57.bin"), QStringLiteral("58.bin")}
        << QStringList{QStringLiteral("text/plain"), QStringLiteral("application/octet-stream"),
                       QStringLiteral("application/octet-stream")};
    QTest::newRow("names and text beyond ASCII")
        << QStringLiteral("Grüße, Seán!\nDie Rechnung über 40 € liegt bei.")
        << MailAttachments{{QStringLiteral("Rechnung für Müller.pdf"), "application/pdf", pdf},
                           {QStringLiteral("Счёт-фактура для покупателя номер двенадцать от шестнадцатого декабря.pdf"),
                            "application/pdf", QByteArray("%PDF")}}
        << QStringList{QStringLiteral("Rechnung für Müller.pdf"),
                       QStringLiteral("Счёт-фактура для покупателя номер двенадцать от шестнадцатого декабря.pdf")}
        << QStringList{pdfType, pdfType};
    QTest::newRow("quote and backslash in a name")
        << letter << MailAttachments{{QStringLiteral(R"(say "hi" \ there.txt)"), "text/plain", QByteArray("hi")}}
        << QStringList{QStringLiteral(R"(say "hi" \ there.txt)")} << QStringList{QStringLiteral("text/plain")};
    // Neither a name nor a type can end its header and start one of its own.
    QTest::newRow("line breaks in name and type")
        << letter
        << MailAttachments{{QStringLiteral("a.txt\r\nBcc: eve@example.com"), "text/plain\r\nX-Evil: 1", "x"},
                           {QStringLiteral("b.txt"), QByteArray(), "y"}}
        << QStringList{QStringLiteral("a.txt__Bcc: eve@example.com"), QStringLiteral("b.txt")}
        << QStringList{QStringLiteral("application/octet-stream"), QStringLiteral("application/octet-stream")};
}

// With files the letter goes as multipart/mixed: its text part is the
// plain letter's body byte for byte under the headers that described it,
// each file arrives whole under its name, and a mail parser finds no fault.
void tst_SmtpClient::attachmentsOnTheWire()
{
    QFETCH(QString, text);
    QFETCH(MailAttachments, files);
    QFETCH(QStringList, names);
    QFETCH(QStringList, contentTypes);

    MailHeaderList list;
    const QString body = PlainTextLetter::compose(list, QStringLiteral("Bob <bob@example.com>"),
                                                  QStringLiteral("Ann <ann@example.com>"), QStringLiteral("Invoice 12"),
                                                  text);
    const QByteArray plain = MailText::wireMessage(list, body);
    SmtpClient client;
    EventLog log(client);
    client.setHost(m_plain->host());
    const int before = int(m_plain->messages().size());
    client.send(list, body, files);
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), EndTimeoutMs);
    QVERIFY2(client.errorCount() == 0, qPrintable(client.errors().join(u'\n')));
    QCOMPARE(m_plain->messages().size(), before + 1);
    const QByteArray raw = m_plain->messages().last();

    // The plain letter's headers stay in order, but those of its body and
    // its length; the body's headers and the body itself open the first part.
    const qsizetype end = raw.indexOf("\r\n\r\n");
    QByteArray expectedHeaders, bodyHeaders;
    for (const MailHeader &h : list.headers()) {
        const QByteArray line = h.name.toLatin1() + ": " + h.value.toUtf8() + "\r\n";
        if (h.name.startsWith(u"Content-Type") || h.name.startsWith(u"Content-Transfer"))
            bodyHeaders += line;
        else if (h.name != u"Content-Length" && h.name != u"MIME-Version")
            expectedHeaders += line;
    }
    QVERIFY2(raw.startsWith(expectedHeaders + "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\""),
             raw.left(end).constData());
    const QByteArray plainBody = plain.mid(plain.indexOf("\r\n\r\n") + 4);
    QVERIFY(raw.contains("\r\n\r\n--=_Gavelry_"));
    QVERIFY(raw.contains("\r\n" + bodyHeaders + "\r\n" + plainBody + "\r\n--=_Gavelry_"));
    // ASCII with CR LF ends only; below the message's headers (its
    // Message-Id is as long as it always was) lines of at most 78
    // characters, each file in base64 lines of 76.
    for (const QByteArray &line : raw.split('\n')) {
        QVERIFY2(line.isEmpty() || line.endsWith('\r'), line.constData());
        for (const char c : line)
            QVERIFY2(uchar(c) < 0x80, line.constData());
    }
    for (const QByteArray &line : raw.mid(end + 4).split('\n'))
        QVERIFY2(line.size() <= 79, line.constData());
    for (const MailAttachment &file : files) {
        const QByteArray encoded = file.data.toBase64();
        QByteArray lines;
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            lines += "\r\n" + encoded.mid(i, 76);
        QVERIFY(raw.contains("base64\r\n\r\n" + lines.mid(2) + "\r\n--=_Gavelry_"));
    }
    QVERIFY(!raw.contains("\nBcc:"));
    QVERIFY(!raw.contains("\nX-Evil:"));

    QString error;
    const QJsonObject mail = test::readMail(raw, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(mail[QStringLiteral("defects")].toArray(), QJsonArray());
    QCOMPARE(mail[QStringLiteral("contentType")].toString(), QStringLiteral("multipart/mixed"));
    QCOMPARE(mail[QStringLiteral("mimeVersion")].toString(), QStringLiteral("1.0"));
    QCOMPARE(mail[QStringLiteral("subject")].toString(), QStringLiteral("Invoice 12"));
    QCOMPARE(mail[QStringLiteral("text")].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), text);
    const QJsonArray arrived = mail[QStringLiteral("attachments")].toArray();
    QCOMPARE(arrived.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QJsonObject file = arrived[i].toObject();
        QCOMPARE(file[QStringLiteral("filename")].toString(), names[i]);
        QCOMPARE(file[QStringLiteral("contentType")].toString(), contentTypes[i]);
        QCOMPARE(QByteArray::fromBase64(file[QStringLiteral("data")].toString().toLatin1()), files[i].data);
    }
}

void tst_SmtpClient::protectedAndSignedIn_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<int>("security");
    QTest::newRow("STARTTLS and AUTH") << "starttls" << int(SmtpSecurity::StartTls);
    QTest::newRow("SSL/TLS and AUTH") << "ssl" << int(SmtpSecurity::SslTls);
}

// The servers insist: STARTTLS before MAIL (or TLS from the start), AUTH
// before MAIL. The certificate is verified against the CA file.
void tst_SmtpClient::protectedAndSignedIn()
{
    QFETCH(QString, serverName);
    QFETCH(int, security);
    SmtpServer *s = server(serverName);
    SmtpClient client;
    EventLog log(client);
    client.setHost(s->host());
    client.setAccount(account(SmtpSecurity(security), QStringLiteral("ann"), QStringLiteral("s3cret:;,")));
    client.setCaFile(s->certificateFile());
    const int before = int(s->messages().size());
    client.send(plainHeaders(), QStringLiteral("Protected."));
    // libcurl signs in with its own copy: the client keeps none.
    QCOMPARE(client.account().password, QString());
    QCOMPARE(client.account().userName, QStringLiteral("ann"));
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), EndTimeoutMs);

    QVERIFY2(client.errorCount() == 0, qPrintable(client.errors().join(u'\n')));
    QCOMPARE(s->messages().size(), before + 1);
    QVERIFY(s->messages().last().endsWith("\r\n\r\nProtected.\r\n"));
}

void tst_SmtpClient::failures_data()
{
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<QString>("host"); // empty: the server's
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trustCertificate");
    QTest::addColumn<QString>("reason"); // the description starts with it

    const QString refused = QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort());
    const int none = int(SmtpSecurity::None);
    const int startTls = int(SmtpSecurity::StartTls);
    const int sslTls = int(SmtpSecurity::SslTls);
    QTest::newRow("refused connection") << "plain" << refused << "bob@example.com" << none << "" << false
                                        << "Failed to connect to 127.0.0.1 port";
    QTest::newRow("rejected recipient") << "plain" << "" << "Nobody <nobody@example.com>" << none << "" << false
                                        << "550 5.1.1 <nobody@example.com>: Recipient address rejected";
    QTest::newRow("rejected login") << "starttls" << "" << "bob@example.com" << startTls << "wrong" << true
                                    << "535 5.7.8 Authentication credentials invalid";
    QTest::newRow("sign-in required, none given") << "starttls" << "" << "bob@example.com" << startTls << "" << true
                                                  << "530 5.7.0 Authentication required";
    QTest::newRow("certificate not trusted") << "ssl" << "" << "bob@example.com" << sslTls << "s3cret:;," << false
                                             << "SSL certificate problem";
    QTest::newRow("STARTTLS required, server without it")
        << "plain" << "" << "bob@example.com" << startTls << "" << false << "STARTTLS not";
}

void tst_SmtpClient::failures()
{
    QFETCH(QString, serverName);
    QFETCH(QString, host);
    QFETCH(QString, to);
    QFETCH(int, security);
    QFETCH(QString, password);
    QFETCH(bool, trustCertificate);
    QFETCH(QString, reason);

    SmtpServer *s = server(serverName);
    SmtpClient client;
    EventLog log(client);
    client.setHost(host.isEmpty() ? s->host() : host);
    client.setAccount(account(SmtpSecurity(security), password.isEmpty() ? QString() : QStringLiteral("ann"), password));
    if (trustCertificate)
        client.setCaFile(s->certificateFile());
    const int before = int(s->messages().size());
    client.send(headers(to, QStringLiteral("ann@example.com"), QStringLiteral("Hello")), QStringLiteral("Body"));
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), EndTimeoutMs);

    QCOMPARE(client.errorCount(), 1);
    const QString description = client.errors().first();
    QVERIFY2(description.startsWith(reason), qPrintable(description));
    // Reported once, already in the list, and before the disconnected state.
    const QStringList tail = log.events.mid(log.events.size() - 2);
    QCOMPARE(tail, QStringList({QStringLiteral("error %1 [errors=1]").arg(description),
                                QStringLiteral("state 6 [errors=1]")}));
    QCOMPARE(log.events.filter(QRegularExpression(QStringLiteral("^(error |state 6)"))).size(), 2);
    QVERIFY(!description.contains(u"s3cret"));
    QCOMPARE(s->messages().size(), before);
}

// One send at a time: a second one while the first runs is refused and
// leaves the first alone.
void tst_SmtpClient::busyWhileSending()
{
    SmtpClient client;
    EventLog log(client);
    client.setHost(m_plain->host());
    const int before = int(m_plain->messages().size());
    client.send(plainHeaders(), QStringLiteral("First"));
    QVERIFY(client.isBusy());
    try {
        client.send(plainHeaders(), QStringLiteral("Second"));
        QFAIL("a second send started while the first was running");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.code, ErrorCode::InvalidPropertyValue);
    }
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), EndTimeoutMs);
    QCOMPARE(client.errorCount(), 0);
    QCOMPARE(m_plain->messages().size(), before + 1);
    QVERIFY(m_plain->messages().last().endsWith("\r\n\r\nFirst\r\n"));
}

// Aborting while the server holds the recipient: no event follows, and the same
// client (and the shared driver) sends the next message normally.
void tst_SmtpClient::abortMidSend()
{
    SmtpClient client;
    EventLog log(client);
    client.setHost(m_stall->host());
    client.send(plainHeaders(), QStringLiteral("Never"));
    QTRY_VERIFY_WITH_TIMEOUT(log.events.contains(QStringLiteral("state 3 [errors=0]")), EndTimeoutMs);
    QElapsedTimer clock;
    clock.start();
    client.abort();
    QVERIFY(!client.isBusy());
    // libcurl's wait for the end of the message is cut short, not sat out.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    const QStringList atAbort = log.events;
    QTest::qWait(300);
    QCOMPARE(log.events, atAbort);
    QCOMPARE(m_stall->messages().size(), 0);

    client.setHost(m_plain->host());
    const int before = int(m_plain->messages().size());
    client.send(plainHeaders(), QStringLiteral("After the abort"));
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), EndTimeoutMs);
    QCOMPARE(client.errorCount(), 0);
    QCOMPARE(m_plain->messages().size(), before + 1);
}

// Given up while the body is on its way (the window closed): the server
// must not take the part it got as the whole message, and giving up
// returns at once.
void tst_SmtpClient::abortNeverCompletesTheMessage()
{
    SmtpClient client;
    EventLog log(client);
    client.setHost(m_plain->host());
    const int before = int(m_plain->messages().size());
    // Far more than the socket buffers and the server take in before the
    // abort, in lines of a length servers take.
    const QString line = QString(99, u'x') + u'\n';
    client.send(plainHeaders(), line.repeated(200000));
    QTRY_VERIFY_WITH_TIMEOUT(log.events.contains(QStringLiteral("state 4 [errors=0]")), EndTimeoutMs);
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    client.abort();
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    // Time for the server to take and store a message, were it complete.
    QTest::qWait(3000);
    QCOMPARE(m_plain->messages().size(), before);
}

// A server slow to answer, above all the end of the message (RFC 5321
// gives that reply ten minutes): the window goes on meanwhile and says what
// is awaited, and an acceptance after libcurl's default of 60 s is a
// success, not an error that makes the user send the letter twice.
void tst_SmtpClient::slowServerNeverStopsTheWindow()
{
    SmtpServer::Options options;
    options.replyDelayMs = 1000;
    options.acceptDelayMs = 65000;
    SmtpServer slow(options);
    QVERIFY2(slow.start(), qPrintable(slow.errorString()));
    SmtpClient client;
    EventLog log(client);
    QString waitingText;
    connect(&client, &SmtpClient::messageSent, &client, [&] { waitingText = client.stateText(); });
    client.setHost(slow.host());
    test::StallWatch stalls;
    client.send(plainHeaders(), QStringLiteral("Slowly but surely"));
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), 90000);
    QVERIFY2(stalls.longestMs() < 500, qPrintable(QString::number(stalls.longestMs())));
    QCOMPARE(client.errors(), QStringList());
    QCOMPARE(slow.messages().size(), 1);
    QCOMPARE(waitingText, QStringLiteral("Waiting for the server to accept the message"));
}

// A server that stops answering ends the send with an error after the
// limit, like any other failure; the limit is made small for the test.
void tst_SmtpClient::stalledServerIsGivenUp()
{
    SmtpClient client;
    EventLog log(client);
    client.setHost(m_stall->host());
    client.setLimits({.lowSpeedBytes = 1, .lowSpeedSeconds = 2, .totalSeconds = 3});
    QElapsedTimer clock;
    clock.start();
    client.send(plainHeaders(), QStringLiteral("Never"));
    QTRY_VERIFY_WITH_TIMEOUT(log.ended(), 15000);
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(client.errorCount(), 1);
    QVERIFY2(client.errors().first().contains(QStringLiteral("timed out")), qPrintable(client.errors().first()));
    QCOMPARE(log.events.filter(QRegularExpression(QStringLiteral("^error "))).size(), 1);
    QVERIFY(!client.isBusy());
}

void tst_SmtpClient::hostSetting_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("accepted");
    // Names that resolve locally, ports nobody listens on: only whether the
    // send starts matters here.
    const QString port = QString::number(test::closedLoopbackPort());
    QTest::newRow("name") << "localhost" << true;
    QTest::newRow("name and port") << "localhost:" + port << true;
    QTest::newRow("IPv6 and port") << "[::1]:" + port << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("sign-in inside") << "ann:pw@smtp.example.com" << false;
    QTest::newRow("path") << "smtp.example.com/x" << false;
    QTest::newRow("blank inside") << "smtp example.com" << false;
}

// What is not a host and a port is refused before anything starts, so a
// typed "user:password@" never reaches libcurl as an address.
void tst_SmtpClient::hostSetting()
{
    QFETCH(QString, host);
    QFETCH(bool, accepted);
    SmtpClient client;
    client.setHost(host);
    bool refused = false;
    try {
        client.send(plainHeaders(), QString());
    } catch (const RuntimeError &e) {
        refused = e.code == ErrorCode::InvalidPropertyValue;
    }
    QCOMPARE(!refused, accepted);
    QCOMPARE(client.isBusy(), accepted);
    client.abort();
}

void tst_SmtpClient::envelopeAddressesArePlain_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refused"); // the address the message names; empty: sent
    QTest::newRow("plain") << "To" << "Bob <bob@example.com>, carl@example.com" << "";
    QTest::newRow("semicolon between two") << "To" << "bob@example.com; carl@example.com" << "";
    QTest::newRow("parameter after a closing bracket")
        << "To" << "bob@example.com> NOTIFY=NEVER <" << "bob@example.com> NOTIFY=NEVER <";
    QTest::newRow("text after the brackets stays in the header")
        << "From" << "<ann@example.com> SIZE=1" << "";
    QTest::newRow("blank in the brackets") << "To" << "Bob <bob@example.com NOTIFY=NEVER>"
                                           << "bob@example.com NOTIFY=NEVER";
    QTest::newRow("semicolon in the brackets") << "To" << "<bob@example.com;eve@example.com>"
                                               << "bob@example.com;eve@example.com";
    QTest::newRow("comma in the brackets") << "Cc" << "<bob@example.com,eve@example.com>"
                                           << "bob@example.com,eve@example.com";
    QTest::newRow("sender with a parameter") << "From" << "ann@example.com> BODY=8BITMIME <"
                                             << "ann@example.com> BODY=8BITMIME <";
    QTest::newRow("control character") << "To" << QStringLiteral("bob@exa\u0001mple.com")
                                       << QStringLiteral("bob@exa\u0001mple.com");
    QTest::newRow("tab") << "Cc" << "<bob@example.com\tX>" << "bob@example.com\tX";
    QTest::newRow("no domain") << "To" << "bob@" << "bob@";
    QTest::newRow("no at sign") << "To" << "Bob Lee" << "Bob Lee";
}

// Each envelope address is one plain address; one that would add parameters
// or recipients to MAIL FROM or RCPT TO is refused before connecting, and
// the message names it.
void tst_SmtpClient::envelopeAddressesArePlain()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, refused);
    MailHeaderList list;
    list.add(QStringLiteral("To"), name == u"To" ? value : QStringLiteral("bob@example.com"));
    list.add(QStringLiteral("From"), name == u"From" ? value : QStringLiteral("ann@example.com"));
    if (name == u"Cc")
        list.add(QStringLiteral("Cc"), value);
    SmtpClient client;
    EventLog log(client);
    client.setHost(m_plain->host());
    const int before = int(m_plain->envelopes().size());
    QString message;
    try {
        client.send(list, QStringLiteral("Body"));
    } catch (const RuntimeError &e) {
        QCOMPARE(e.code, ErrorCode::InvalidPropertyValue);
        message = e.description;
    }
    if (refused.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QTRY_VERIFY_WITH_TIMEOUT(log.ended(), EndTimeoutMs);
        QCOMPARE(client.errorCount(), 0);
        const SmtpServer::Envelope envelope = m_plain->envelopes().last();
        for (const QString &address : QStringList{envelope.sender} + envelope.recipients)
            QVERIFY2(MailText::isEnvelopeAddress(address), qPrintable(address));
        return;
    }
    QVERIFY2(message.contains(u'\'' + refused + u'\''), qPrintable(message));
    QVERIFY(!client.isBusy());
    QTest::qWait(200);
    QCOMPARE(log.events, QStringList());
    QCOMPARE(m_plain->envelopes().size(), before);
}

void tst_SmtpClient::headerListRefusesLineBreaks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("LF in value") << "Subject" << "Hi\nBcc: eve@example.com";
    QTest::newRow("CR in value") << "To" << "bob@example.com\rBcc: eve@example.com";
    QTest::newRow("CR LF in value") << "From" << "ann@example.com\r\n";
    QTest::newRow("colon in name") << "Bcc: eve@example.com\r\nX" << "1";
    QTest::newRow("empty name") << "" << "1";
}

void tst_SmtpClient::headerListRefusesLineBreaks()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    MailHeaderList list;
    int code = 0;
    try {
        list.add(name, value);
    } catch (const RuntimeError &e) {
        code = e.code;
    }
    QCOMPARE(code, ErrorCode::InvalidPropertyValue);
    QCOMPARE(list.count(), 0);
}

void tst_SmtpClient::caFileSetting_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected"); // relative to the folder; "" none
    QTest::newRow("no key") << "[Database]\nPassword=x\n" << "";
    QTest::newRow("commented out") << "[Mail]\n;CAFile=ca.pem\n" << "";
    QTest::newRow("relative") << "[Mail]\nCAFile=certs/ca.pem\n" << "certs/ca.pem";
    QTest::newRow("absolute") << "[mail]\ncafile=/etc/ssl/private-ca.pem\n" << "/etc/ssl/private-ca.pem";
    QFile delivered(qEnvironmentVariable("GAVELRY_SOURCE_DIR") + QStringLiteral("/data/Gavelry.ini"));
    QVERIFY(delivered.open(QIODevice::ReadOnly));
    QTest::newRow("delivered template") << QString::fromUtf8(delivered.readAll()) << "";
}

void tst_SmtpClient::caFileSetting()
{
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("Gavelry.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini.toUtf8());
    file.close();
    const QString want = expected.isEmpty() ? QString() : QDir(folder.path()).absoluteFilePath(expected);
    QCOMPARE(DeploymentSettings::smtpCaFile(folder.path()), want);
}

QTEST_MAIN(tst_SmtpClient)
#include "tst_smtpclient.moc"
