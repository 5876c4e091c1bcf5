#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace gavelry {

// How far the computer's clock is from the servers' own. Every HTTP(S)
// response carries the server's `Date`; a transfer that sees one records a
// reading here, from whichever thread it runs on. The alarms fire on the
// corrected time, so a clock that is off does not move a warning.
class ServerClock : public QObject
{
    Q_OBJECT
public:
    struct Reading
    {
        // Server time minus local time, in milliseconds: positive when the
        // computer is behind.
        qint64 offsetMs = 0;
        // When it was taken, by the local clock (UTC).
        QDateTime takenAt;
        // The host that answered.
        QString server;
    };

    // Beyond this the user is told his clock is off.
    static constexpr qint64 ToleranceMs = 10'000;

    static ServerClock &instance();

    // A reading from a response: `sentAt` and `receivedAt` are the local
    // clock around the request, `serverDate` the response's Date header.
    // The server's clock is taken to have read `serverDate` half-way through
    // the round trip; the header counts whole seconds, so half a second is
    // added for the part it cuts off. A response a cache kept for
    // `ageSeconds` (its Age header) carries the Date of when the server made
    // it, that much earlier. Nothing when the header does not parse or the
    // local clock went back during the request.
    static std::optional<Reading> readingFrom(const QDateTime &sentAt, const QDateTime &receivedAt,
                                              const QByteArray &serverDate, const QString &server,
                                              qint64 ageSeconds = 0);
    // Keeps readingFrom()'s reading, if any. Thread-safe; `changed` is
    // emitted on the application's thread.
    void record(const QDateTime &sentAt, const QDateTime &receivedAt, const QByteArray &serverDate,
                const QString &server);
    void record(const Reading &reading);

    std::optional<Reading> last() const;
    // The offset to apply, 0 before any reading.
    qint64 offsetMs() const;
    // Clock::now() corrected by the last reading.
    QDateTime correctedNow() const;
    bool isOff() const;

    // For tests: back to no reading.
    void reset();

    // "Date: Tue, 15 Dec 2026 10:00:00 GMT" (RFC 7231 IMF-fixdate; the two
    // obsolete forms too); an invalid QDateTime when it does not parse. The
    // obsolete form's two-digit year is placed around `currentYear`.
    static QDateTime parseHttpDate(const QByteArray &value, int currentYear = QDate::currentDate().year());

Q_SIGNALS:
    void changed();

private:
    ServerClock();
};

} // namespace gavelry
