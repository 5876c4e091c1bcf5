#pragma once

#include "core/db/Database.h"
#include "core/errors/RuntimeError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace gavelry {

// The calendar file the program keeps up to date for a calendar that
// subscribes to it: <userinfo [CalendarFolder]>/Gavelry.ics, rewritten
// whenever the armed auctions change. Nothing is kept while the folder is
// not set.
//
// refreshIfChanged() is meant for a timer, so it is cheap when nothing
// changed: it compares the database's change stamp, the computer's time
// zone and the time against the first close it exported, and reads
// nothing else. Only when one of these moved is the export made again, and
// the file is written only when the export's text differs from the one
// written last (besides its DTSTAMP): the database changes all the time
// for other reasons (a delivery noted, a contact edited), and a rewrite
// would make every subscribed calendar read the file again.
//
// UI thread only; the program's own connection.
class CalendarFeed
{
public:
    // The file's name in the folder.
    static QString fileName();

    // Rewrites the file when the armed auctions (or the folder) changed
    // since the last call. True when it wrote. Leaves the connection alone
    // while long work holds the program still. A failure is raised once;
    // the next calls try again and stay silent while they fail the same way.
    bool refreshIfChanged();

private:
    struct Reading
    {
        Database::ChangeStamp database;
        QByteArray zone;
        bool operator==(const Reading &) const = default;
    };
    bool refresh(Database &database, const QDateTime &now);

    std::optional<Reading> m_lastReading;
    // The first close in the last export: when it passes, the auction
    // leaves the file.
    QDateTime m_firstClose;
    // Where the file was last written and a hash of its content without
    // DTSTAMP (empty: nothing written).
    QString m_writtenPath;
    QByteArray m_writtenContent;
    std::optional<RuntimeError> m_lastFailure;
};

} // namespace gavelry
