#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace gavelry::SqlText {

// Replaces the date literals of the program's query texts, #mm/dd/yyyy# and
// #mm/dd/yyyy hh:mm AM#, by the stored form 'yyyy-MM-dd HH:mm:ss' so that
// they compare with date-time columns as points in time. Quoted strings and
// bracketed names are left alone. A literal that is no date fails with 3075.
QString translateDateLiterals(const QString &sql);

// A query on one table that the engine can page through by rowid:
// SELECT <plain column list or *> FROM <table> [WHERE ...] [ORDER BY ...].
// Sort terms must be expressions (not column numbers), since the engine
// repeats them in the conditions that continue a list where it stopped.
struct OrderTerm
{
    QString expression; // as written, without ASC or DESC
    bool descending = false;
};

struct SimpleSelect
{
    QString columns; // as written
    QString table;   // unquoted
    QString tail;    // everything after the table name
    QString where;   // the condition after WHERE; empty when there is none
    QVector<OrderTerm> orderBy;
};
std::optional<SimpleSelect> parseSimpleSelect(const QString &sql);

// "Close Date" -> "[Close Date]"
QString quoteName(const QString &name);

} // namespace gavelry::SqlText
