#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace gavelry {

class Database;

// "Want only one" groups: buying auctions the user watches as alternatives
// for the same thing. The group's number is kept in buyingCosts.[Want
// Group]; an auction without an ID cannot be in one. A group always has two
// members or more: one left alone is in no group.
namespace WantGroups {

struct Auction
{
    QString id;
    QString item;
    QDateTime close;
    std::optional<qint64> group;
    bool operator==(const Auction &) const = default;
    // As the windows name it: "1234 (Tin robot)", or the ID alone.
    QString shownName() const { return item.isEmpty() ? id : id + QStringLiteral(" (") + item + u')'; }
};

std::optional<qint64> groupOf(Database &database, const QString &id);
// The other members of `id`'s group, by close date.
QList<Auction> othersOf(Database &database, const QString &id);
// The auctions one may still pick as alternatives: neither won nor lost,
// closing after `now` or at no date yet, by close date.
QList<Auction> openAuctions(Database &database, const QDateTime &now);

// Makes exactly `ids` one group: each leaves the group it was in. Fewer than
// two different IDs make no group (and take the one out of its group).
void makeGroup(Database &database, const QStringList &ids);
// Takes `ids` out of their groups.
void leave(Database &database, const QStringList &ids);

// `wonId` was won: turns off the armed alarms of the other members of its
// group and gives them back. They are remembered until undoDisarm(), or the
// next disarm, or a write of their alarm by anything else.
QList<Auction> disarmOthers(Database &database, const QString &wonId);
// Arms again those of `ids` that the last disarm turned off and nothing has
// touched since; gives back their IDs.
QStringList undoDisarm(Database &database, const QStringList &ids);

} // namespace WantGroups

} // namespace gavelry
