#pragma once

#include "CsvReader.h"
#include "FieldFormat.h"
#include "FileText.h"

#include "core/db/Column.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace gavelry {

// What to do with a row whose key (a purchase's or a sale's ID, a
// contact's Name) is in the table already or came earlier in the file.
enum class Duplicates { Skip, Update, KeepBoth };

// How a file is to be read into one of our tables.
struct ImportPlan
{
    QString table;
    std::optional<TextEncoding> encoding; // none: as detected
    QChar delimiter;                      // null: as detected
    bool headings = true;                 // the first record names the columns
    // Per column of the file: the index of the table's column it goes
    // into, or -1 to leave it out; and how its dates and amounts read.
    QVector<int> targets;
    QVector<FieldFormat> formats;
    Duplicates duplicates = Duplicates::Skip;

    // The column that identifies a row of the table.
    static QString keyColumn(const QString &table);
    // Why the mapping cannot be imported (a column of the table chosen
    // for two columns of the file, or none chosen at all); empty when it
    // can.
    QString mappingProblem(const QVector<Column> &columns) const;
};

// A row of the file that cannot be imported, as the file had it.
struct RefusedRow
{
    int line = 0;
    QStringList fields;
    QString reason;
};

// What an import did, or (checked only) would do.
struct ImportResult
{
    qint64 imported = 0;
    qint64 updated = 0;
    qint64 skipped = 0;
    QList<RefusedRow> refused;
    // The file's column names (its headings, or "Column 1", ...).
    QStringList headings;
    bool cancelled = false;
    bool written = false;
};

// The file as first read: what was detected and guessed, and its first
// records for the user to see.
struct ImportPreview
{
    TextEncoding encoding = TextEncoding::Utf8;
    QChar delimiter = u',';
    QStringList headings;
    QList<CsvLine> rows; // after the headings
    QVector<int> targets;
    QVector<FieldFormat> formats;
    qint64 records = 0;
};

} // namespace gavelry
