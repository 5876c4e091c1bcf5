#pragma once

#include "core/values/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace gavelry {

class Database;
class ReplacingFile;

// One of the user's tables written as CSV for a spreadsheet: RFC 4180
// (fields quoted when they hold a quote, a comma or a line break; CR LF
// between records), UTF-8 with a byte-order mark so spreadsheets detect it,
// a header row of the column names, dates as ISO 8601, amounts as plain
// decimals, nulls as empty fields. A text that a spreadsheet would run as a
// formula (one starting with =, +, -, @, tab or CR) is written with a
// leading apostrophe.
//
// The rows are read in short blocks by rowid and written as the caller
// asks, so a large table can be exported in slices from the event loop
// with progress and Cancel, and no statement stays open between slices.
// The file appears only when the last row is written: a cancelled or failed
// export leaves no file behind (and an older file of the same name as it
// was).
class TableExport
{
public:
    // The tables that can be exported: buying, selling, Contacts, themes.
    static const QStringList &tables();

    // Fails with 3078 for a table not in tables(), and with 75 when the
    // file cannot be opened for writing.
    TableExport(std::shared_ptr<Database> database, const QString &table, const QString &path);
    ~TableExport();

    qint64 rowCount() const { return m_rowCount; }
    qint64 rowsWritten() const { return m_rowsWritten; }

    // Writes up to `rows` more rows; when the table is done, commits the
    // file and returns true. Fails with 75 when writing fails (the file is
    // discarded then).
    bool writeMore(int rows);
    // Discards what was written.
    void cancel();

    // One field and one record as written.
    static QString field(const Value &value);
    static QByteArray record(const QStringList &fields);

private:
    void write(const QByteArray &bytes);

    std::shared_ptr<Database> m_database;
    QString m_table;
    QString m_select;
    QStringList m_columns;
    std::unique_ptr<ReplacingFile> m_file;
    qint64 m_rowCount = 0;
    qint64 m_rowsWritten = 0;
    qint64 m_lastRowid = 0;
    bool m_finished = false;
};

} // namespace gavelry
