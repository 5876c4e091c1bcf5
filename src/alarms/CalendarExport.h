#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

class QObject;

namespace gavelry {

class Database;

// The armed auctions as an iCalendar file, for the user's calendar: one
// event per auction at its exact close, in the site's time zone (the
// computer's for an auction without one), with a reminder per warning and
// the auction's page. Each auction keeps its UID from one export to the
// next, so importing the file again updates its events rather than adding
// copies. Auctions that have closed are left out: there is nothing left to
// be warned of, and a calendar that subscribes to the file drops them.
class CalendarExport
{
public:
    // One armed auction as its event shows it.
    struct Event
    {
        QString id;
        QString item;
        QString url;
        QString auctioneer;
        // The zone the event is written in.
        QTimeZone zone;
        // The close, in UTC.
        QDateTime close;
        // The warnings' minutes before the close, each once, in the
        // auction's order.
        QList<int> warnings;
    };

    // Reads the armed auctions that have not closed at `now`. A row whose
    // close date is not a date is left out.
    CalendarExport(Database &database, const QDateTime &now);

    const QList<Event> &events() const { return m_events; }
    // The earliest close among the events (invalid when there is none):
    // from then on the export holds a closed auction.
    QDateTime firstClose() const;
    // The file's text. `stamp` is every event's DTSTAMP: when it was made.
    QByteArray document(const QDateTime &stamp) const;

    // An auction's UID: its ID's UTF-8 bytes in hexadecimal, so that every
    // ID gives a valid UID and different IDs different UIDs, even for a
    // calendar that ignores case. A further armed row with the same ID
    // (`occurrence` 2, 3, ...) gets a suffix no ID's UID can have.
    static QString uid(const QString &id, int occurrence = 1);

    // File -> Export Calendar...: the file is chosen in the save dialog and
    // written whole or not at all. Failures are raised.
    static void exportToChosenFile(QObject *owner);

private:
    QList<Event> m_events;
};

} // namespace gavelry
