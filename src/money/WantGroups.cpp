/*
 * Keeps "want only one" groups in buyingCosts.[Want Group] and turns the alarms of a won auction's
 * fellow members off and back on. The private auctions() helper runs one joined query behind both
 * othersOf() and openAuctions(), with a WHERE clause chosen by each caller. makeGroup() and
 * leave() write each ID through setGroup() and then call dissolveLoneMembers(), all inside one
 * Transaction that is committed last. disarmOthers() and undoDisarm() share the wantDisarmed
 * table, which lists the alarms the last disarm switched off.
 */
#include "WantGroups.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Transaction.h"

#include <algorithm>

namespace gavelry::WantGroups {

namespace {

// `where` is pasted into the SQL text and `parameters` fill its named placeholders. Rows with no
// close date sort last, because `IS NULL` gives 0 for dated rows and 1 for the others; rowid
// breaks ties between equal dates.
QList<Auction> auctions(Database &database, const QString &where, const Parameters &parameters)
{
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT b.[ID], b.[Item], b.[Close Date], c.[Want Group] "
                       "FROM buying b LEFT JOIN buyingCosts c ON c.[ID] = b.[ID] WHERE ")
            + where + QStringLiteral(" ORDER BY b.[Close Date] IS NULL, b.[Close Date], b.rowid"),
        RecordSetType::Snapshot, parameters);
    QList<Auction> found;
    for (const auto &row : rs->getRows()) {
        Auction auction;
        auction.id = row[0].displayText();
        auction.item = row[1].displayText();
        // A null close date leaves `close` as an invalid QDateTime, which the window checks with
        // isValid().
        if (!row[2].isNull())
            auction.close = row[2].toDateTime();
        if (!row[3].isNull())
            auction.group = row[3].toInt64();
        // Two rows of one ID are one auction to a group.
        if (std::none_of(found.cbegin(), found.cend(), [&](const Auction &a) { return a.id == auction.id; }))
            found << auction;
    }
    return found;
}

// A null `group` on an ID with no buyingCosts row writes nothing, so leaving a group never creates
// an empty costs row.
void setGroup(Database &database, const QString &id, const Value &group)
{
    // Not INSERT OR REPLACE: the row's other columns are the purchase's
    // costs.
    const Parameters parameters{{QStringLiteral("id"), Value(id)}, {QStringLiteral("group"), group}};
    database.execute(QStringLiteral("UPDATE buyingCosts SET [Want Group] = :group WHERE [ID] = :id"), parameters);
    // No affected row means no buyingCosts row has this ID yet, so one is made holding only the ID
    // and the group.
    if (database.rowsAffected() == 0 && !group.isNull())
        database.execute(QStringLiteral("INSERT INTO buyingCosts ([ID], [Want Group]) VALUES (:id, :group)"),
                         parameters);
}

// A group that lost all members but one is no group any more.
void dissolveLoneMembers(Database &database)
{
    // This covers every group in the table, not only the ones just written. For example, if group
    // 7 has a single row left, that row's group becomes NULL.
    database.execute(QStringLiteral(
        "UPDATE buyingCosts SET [Want Group] = NULL WHERE [Want Group] IN "
        "(SELECT [Want Group] FROM buyingCosts WHERE [Want Group] IS NOT NULL GROUP BY [Want Group] "
        "HAVING count(*) < 2)"));
}

// Drops empty IDs and later repeats and keeps the first-seen order: {"a", "", "b", "a"} gives
// {"a", "b"}.
QStringList distinctIds(const QStringList &ids)
{
    QStringList distinct;
    for (const QString &id : ids) {
        if (!id.isEmpty() && !distinct.contains(id))
            distinct << id;
    }
    return distinct;
}

} // namespace

std::optional<qint64> groupOf(Database &database, const QString &id)
{
    const auto rs = database.openRecordSet(QStringLiteral("SELECT [Want Group] FROM buyingCosts WHERE [ID] = :id"),
                                           RecordSetType::Snapshot, {{QStringLiteral("id"), Value(id)}});
    // No costs row and a row with a null group both give nullopt.
    if (rs->recordCount() == 0)
        return std::nullopt;
    rs->moveFirst();
    const Value group = rs->field(0);
    return group.isNull() ? std::nullopt : std::optional<qint64>(group.toInt64());
}

QList<Auction> othersOf(Database &database, const QString &id)
{
    const auto group = groupOf(database, id);
    if (!group)
        return {};
    return auctions(database, QStringLiteral("c.[Want Group] = :group AND b.[ID] <> :id"),
                    {{QStringLiteral("group"), Value(*group)}, {QStringLiteral("id"), Value(id)}});
}

QList<Auction> openAuctions(Database &database, const QDateTime &now)
{
    // Auctions with a null or empty ID are left out because a group needs an ID. `now` is bound as
    // a local date-time.
    return auctions(database,
                    QStringLiteral("b.[ID] IS NOT NULL AND b.[ID] <> '' "
                                   "AND (b.[Status] IS NULL OR b.[Status] NOT IN ('Auction Won', 'Auction Lost')) "
                                   "AND (b.[Close Date] IS NULL OR b.[Close Date] > :now)"),
                    {{QStringLiteral("now"), Value::localDateTime(now.date(), now.time())}});
}

void makeGroup(Database &database, const QStringList &ids)
{
    const QStringList members = distinctIds(ids);
    Transaction transaction(database.shared_from_this());
    Value group = Value::null();
    // The new number is one above the highest in use, or 1 when none is: with groups 3 and 5
    // present, it is 6. With fewer than two members `group` stays null, so the loop only takes the
    // one ID out of its group.
    if (members.size() >= 2) {
        const auto rs = database.openRecordSet(
            QStringLiteral("SELECT coalesce(max([Want Group]), 0) + 1 FROM buyingCosts"), RecordSetType::Snapshot);
        rs->moveFirst();
        group = Value(rs->field(0).toInt64());
    }
    for (const QString &id : members)
        setGroup(database, id, group);
    // This also ends any old group that the loop left with a single member.
    dissolveLoneMembers(database);
    transaction.commit();
}

void leave(Database &database, const QStringList &ids)
{
    Transaction transaction(database.shared_from_this());
    for (const QString &id : distinctIds(ids))
        setGroup(database, id, Value::null());
    dissolveLoneMembers(database);
    transaction.commit();
}

QList<Auction> disarmOthers(Database &database, const QString &wonId)
{
    Transaction transaction(database.shared_from_this());
    const QList<Auction> others = othersOf(database, wonId);
    QList<Auction> disarmed;
    // Only the last disarm can be taken back.
    database.execute(QStringLiteral("DELETE FROM wantDisarmed"));
    for (const Auction &other : others) {
        const Parameters id{{QStringLiteral("id"), Value(other.id)}};
        // Only an alarm that is on now is changed. No affected row means it was already off or the
        // ID has no buying row, so it is neither recorded nor returned.
        database.execute(QStringLiteral("UPDATE buying SET [Alarm Enabled] = 0 WHERE [ID] = :id AND [Alarm Enabled] = 1"),
                         id);
        if (database.rowsAffected() == 0)
            continue;
        // After the update, whose trigger forgets the auction.
        database.execute(QStringLiteral("INSERT INTO wantDisarmed ([ID]) VALUES (:id)"), id);
        disarmed << other;
    }
    transaction.commit();
    return disarmed;
}

QStringList undoDisarm(Database &database, const QStringList &ids)
{
    Transaction transaction(database.shared_from_this());
    QStringList rearmed;
    for (const QString &id : distinctIds(ids)) {
        const Parameters parameters{{QStringLiteral("id"), Value(id)}};
        // The alarm is re-armed only if it is still off and still listed. The listing is deleted
        // either way, so a second undo of the same ID does nothing.
        database.execute(QStringLiteral("UPDATE buying SET [Alarm Enabled] = 1 WHERE [ID] = :id AND [Alarm Enabled] = 0 "
                                        "AND [ID] IN (SELECT [ID] FROM wantDisarmed)"),
                         parameters);
        if (database.rowsAffected() > 0)
            rearmed << id;
        database.execute(QStringLiteral("DELETE FROM wantDisarmed WHERE [ID] = :id"), parameters);
    }
    transaction.commit();
    return rearmed;
}

} // namespace gavelry::WantGroups
