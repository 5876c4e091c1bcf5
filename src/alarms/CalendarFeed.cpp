/*
 * Keeps a calendar file in the user's chosen folder in step with the armed auctions.
 * refreshIfChanged lets a call through only when the database's change stamp or the system zone
 * moved, or when the first exported close passed. refresh then rebuilds the export and writes only
 * when the path or a hash of its stamp-free text differs from the last write.
 */
#include "CalendarFeed.h"
#include "CalendarExport.h"
#include "core/db/RecordSet.h"
#include "core/platform/Clock.h"
#include "core/platform/FileWriter.h"
#include "core/platform/HoldStill.h"
#include "core/settings/AppContext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTimeZone>

namespace gavelry {

namespace {

QString calendarFolder(Database &database)
{
    // Only the first row counts. No row or a blank value means no folder, and refresh then forgets
    // what it wrote.
    const auto rs = database.openRecordSet(QStringLiteral("SELECT [CalendarFolder] FROM userinfo"),
                                           RecordSetType::Snapshot);
    const auto rows = rs->getRows();
    return rows.isEmpty() ? QString() : rows.first().value(0).displayText().trimmed();
}

// The export's text apart from its DTSTAMP, which changes on every export.
QByteArray contentOf(const CalendarExport &calendar)
{
    static const QDateTime unstamped(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    return QCryptographicHash::hash(calendar.document(unstamped), QCryptographicHash::Sha256);
}

} // namespace

QString CalendarFeed::fileName()
{
    return QStringLiteral("Gavelry.ics");
}

bool CalendarFeed::refreshIfChanged()
{
    const auto database = AppContext::instance().database();
    if (!database || HoldStill::instance().active())
        return false;
    const QDateTime now = Clock::now();
    // The zone is part of the reading because auctions without a zone of their own are written in
    // the computer's zone, so the file changes with it.
    const Reading reading{database->changeStamp(), QTimeZone::systemTimeZoneId()};
    const bool closePassed = m_firstClose.isValid() && now >= m_firstClose;
    if (reading == m_lastReading && !closePassed)
        return false;
    try {
        const bool wrote = refresh(*database, now);
        // This is recorded only after a successful refresh. A failed one keeps the old reading, so
        // the next call tries again.
        m_lastReading = reading;
        m_lastFailure.reset();
        return wrote;
    } catch (const RuntimeError &e) {
        // A timer calls again in a few seconds: one message for a folder
        // that stays unwritable, not one a tick.
        const bool reported = m_lastFailure && m_lastFailure->code == e.code
                              && m_lastFailure->description == e.description;
        m_lastFailure = e;
        if (reported)
            return false;
        throw;
    }
}

bool CalendarFeed::refresh(Database &database, const QDateTime &now)
{
    const QString folder = calendarFolder(database);
    if (folder.isEmpty()) {
        m_firstClose = QDateTime();
        m_writtenPath.clear();
        m_writtenContent.clear();
        return false;
    }
    const QString path = QDir(folder).filePath(fileName());
    const CalendarExport calendar(database, now);
    // This is updated before the comparison, so the next close to pass is watched even when the
    // file is left as it is.
    m_firstClose = calendar.firstClose();
    const QByteArray content = contentOf(calendar);
    if (path == m_writtenPath && content == m_writtenContent)
        return false;
    writeWholeFile(path, calendar.document(now));
    m_writtenPath = path;
    m_writtenContent = content;
    return true;
}

} // namespace gavelry
