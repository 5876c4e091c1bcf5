/*
 * Writes one of four fixed tables to a CSV file through a ReplacingFile. The constructor checks
 * the table, builds a rowid-paged SELECT over every column, counts the rows for progress, opens
 * the file and writes the byte-order mark and the header. writeMore then reads the next block
 * after the last rowid written, and a short block commits the file. cancel, or destroying an
 * export that has not finished, discards what was written.
 */
#include "TableExport.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/SqlText.h"
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/values/CsvRecord.h"
#include "core/values/DateText.h"

namespace gavelry {

const QStringList &TableExport::tables()
{
    static const QStringList names{QStringLiteral("buying"), QStringLiteral("selling"), QStringLiteral("Contacts"),
                                   QStringLiteral("themes")};
    return names;
}

TableExport::TableExport(std::shared_ptr<Database> database, const QString &table, const QString &path)
    : m_database(std::move(database))
    , m_table(table)
{
    // Only the names in tables() ever reach the SQL text built below.
    if (!tables().contains(table))
        raise(ErrorCode::TableNotFound, QStringLiteral("The table '%1' cannot be exported.").arg(table));
    QStringList quoted;
    for (const Column &column : m_database->tableColumns(table)) {
        m_columns << column.name;
        quoted << SqlText::quoteName(column.name);
    }
    // rowid comes first and is skipped when the fields are written. Each block starts after the
    // last rowid seen: :after 0 with :count 500 reads the first 500, and the next call starts
    // after the highest of them.
    m_select = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > :after ORDER BY rowid LIMIT :count")
                   .arg(quoted.join(QStringLiteral(", ")), SqlText::quoteName(table));
    // Counted once here for progress; writeMore never updates it.
    m_rowCount = m_database
                     ->openRecordSet(QStringLiteral("SELECT count(*) FROM %1").arg(SqlText::quoteName(table)),
                                     RecordSetType::Snapshot)
                     ->field(0)
                     .toInt64();

    m_file = std::make_unique<ReplacingFile>(path);
    if (!m_file->open(QIODevice::WriteOnly))
        raiseFileAccess(path, m_file->errorString());
    write(QByteArray(CsvRecord::ByteOrderMark) + record(m_columns));
}

TableExport::~TableExport()
{
    if (!m_finished)
        cancel();
}

bool TableExport::writeMore(int rows)
{
    // Once committed, any further call returns true without querying again.
    if (m_finished)
        return true;
    const auto rs = m_database->openRecordSet(
        m_select, RecordSetType::Snapshot,
        {{QStringLiteral("after"), Value(m_lastRowid)}, {QStringLiteral("count"), Value(qint64(rows))}});
    const QVector<QVector<Value>> block = rs->getRows();
    QByteArray bytes;
    for (const QVector<Value> &row : block) {
        QStringList fields;
        for (qsizetype i = 1; i < row.size(); ++i)
            fields << field(row.at(i));
        bytes += record(fields);
        m_lastRowid = row.at(0).toInt64();
    }
    write(bytes);
    m_rowsWritten += block.size();
    // A block shorter than asked means the table is done: for 1200 rows in blocks of 500, the
    // third call gets 200 and commits. A table holding exactly 1000 rows needs a fourth, empty
    // call to commit.
    if (block.size() < rows) {
        if (!m_file->commit()) {
            // Target and error text are read before the reset destroys the file object they come
            // from.
            const QString path = m_file->target();
            const QString reason = m_file->errorString();
            m_file.reset();
            raiseFileAccess(path, reason);
        }
        m_finished = true;
    }
    return m_finished;
}

void TableExport::cancel()
{
    // Afterwards m_file is null, so any further write raises "The export was cancelled."
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

void TableExport::write(const QByteArray &bytes)
{
    if (!m_file)
        raise(ErrorCode::PathFileAccess, QStringLiteral("The export was cancelled."));
    // A short write discards the partial file before the error is raised, so no half-written file
    // is left.
    if (m_file->write(bytes) != bytes.size()) {
        const QString path = m_file->target();
        const QString reason = m_file->errorString();
        cancel();
        raiseFileAccess(path, reason);
    }
}

QString TableExport::field(const Value &value)
{
    // Empty, Null and Object values give an empty field, and Integer falls through to its plain
    // text. Doubles keep 15 significant digits, so 0.1 + 0.2 is written as "0.3".
    switch (value.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
    case Value::Kind::Object:
        return QString();
    case Value::Kind::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Value::Kind::Money:
        return value.toMoney().toPlainText();
    case Value::Kind::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case Value::Kind::DateTime:
        return DateText::isoDateTime(value.toWallClock());
    case Value::Kind::Integer:
        break;
    case Value::Kind::Text:
        return CsvRecord::text(value.toText());
    }
    return value.toText();
}

QByteArray TableExport::record(const QStringList &fields)
{
    return CsvRecord::line(fields);
}

} // namespace gavelry
