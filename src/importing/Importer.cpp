/*
 * Reads CSV text, decoded from the file's bytes, into the rows of one table. preview detects the
 * encoding and delimiter, counts the records, keeps the first rows, and guesses for each file
 * column a target column (from its heading) and a format (from all of its values). run checks the
 * plan's mapping, then converts each field to its target column's value with convertField. It
 * refuses rows that fail, with a reason, and watches keys against the table and earlier rows of
 * the file to skip or update duplicates. With write, every change goes through a RowWriter inside
 * one Transaction, sometimes with the table's indexes set aside until just before commit.
 * refusedFile turns the refused rows back into a CSV file.
 */
#include "Importer.h"
#include "HeadingMatch.h"

#include "core/db/Database.h"
#include "core/db/PreparedStatement.h"
#include "core/db/RecordSet.h"
#include "core/db/SqlText.h"
#include "core/db/Transaction.h"
#include "core/errors/RuntimeError.h"
#include "core/values/CsvRecord.h"

#include <QSet>

#include <limits>
#include <mutex>

namespace gavelry {

namespace {

// Rows between two progress reports (and checks for Cancel).
constexpr int ProgressEvery = 256;

// Guards the test hook: setBeforeRowForTests may run on a different thread from the one where run
// executes.
std::mutex hookMutex;
// A function-local static, so the hook is constructed on first use.
std::function<void(qint64)> &rowHook()
{
    static std::function<void(qint64)> hook;
    return hook;
}

// Hands back a copy taken under the lock, so the hook is called without holding the lock. An empty
// function means there is no hook.
std::function<void(qint64)> beforeRowHook()
{
    const std::lock_guard lock(hookMutex);
    return rowHook();
}

// The plan's encoding wins; without one, the encoding is detected from the bytes. `used` receives
// whichever encoding was applied, so a preview can show it.
QString decoded(QByteArrayView bytes, const ImportPlan &plan, TextEncoding *used = nullptr)
{
    const TextEncoding encoding = plan.encoding ? *plan.encoding : FileText::detect(bytes);
    if (used)
        *used = encoding;
    return FileText::decode(bytes, encoding);
}

// A null QChar in the plan means the delimiter is detected from the decoded text.
QChar delimiterOf(const QString &text, const ImportPlan &plan)
{
    return plan.delimiter.isNull() ? CsvReader::detectDelimiter(text) : plan.delimiter;
}

// For example, a count of 3 gives "Column 1", "Column 2", "Column 3".
QStringList numberedHeadings(qsizetype count)
{
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names << QStringLiteral("Column %1").arg(i + 1);
    return names;
}

// Turns one field of the file into the value its column stores; a reason
// (without the line) when it does not convert.
struct FieldConversion
{
    // Value::null() for an empty field. Value() when the field does not convert, in which case
    // problem holds the reason.
    Value value;
    QString problem;
};

// Carriage returns and newlines become spaces, so the reason stays on one line. A field longer
// than 40 characters is cut to its first 40 followed by "...", and the result is put in single
// quotes.
QString quotedForReason(const QString &raw)
{
    constexpr int Shown = 40;
    const QString flat = QString(raw).replace(u'\n', u' ').replace(u'\r', u' ');
    return u'\'' + (flat.size() > Shown ? flat.left(Shown) + QStringLiteral("...") : flat) + u'\'';
}

// Text kinds store the field after CsvRecord::untext, and only their length is checked. Every
// other kind treats a blank field as null, then parses it with the plan's format for that column.
FieldConversion convertField(const QString &raw, const Column &column, const FieldFormat &format)
{
    // The reason reads as column name, quoted field, then what is wrong, for example "Quantity
    // '12x' is not a number".
    const auto refuse = [&](const QString &what) {
        return FieldConversion{Value(), QStringLiteral("%1 %2 %3").arg(column.name, quotedForReason(raw), what)};
    };
    switch (column.kind) {
    case ColumnKind::Text:
    case ColumnKind::LongText:
    case ColumnKind::Untyped: {
        if (raw.isEmpty())
            return {Value::null(), {}};
        QString text = CsvRecord::untext(raw);
        // A maxLength of 0 or less means no limit. The length is measured after untext. For
        // example, 60 characters into a column holding 50 is refused as "is 60 characters long,
        // more than the 50 it holds".
        if (column.maxLength > 0 && text.size() > column.maxLength)
            return {Value(), QStringLiteral("%1 is %2 characters long, more than the %3 it holds")
                                 .arg(column.name)
                                 .arg(text.size())
                                 .arg(column.maxLength)};
        return {Value(std::move(text)), {}};
    }
    default:
        break;
    }
    // For typed kinds, a field of spaces stores null instead of failing to parse. Text kinds
    // returned above, so their spaces are kept.
    if (QStringView(raw).trimmed().isEmpty())
        return {Value::null(), {}};
    switch (column.kind) {
    case ColumnKind::Money:
        if (const auto amount = FieldFormat::parseAmount(raw, format.decimals))
            return {Value(*amount), {}};
        return refuse(QStringLiteral("is not an amount"));
    case ColumnKind::Integer16:
    case ColumnKind::Integer32: {
        const auto amount = FieldFormat::parseAmount(raw, format.decimals);
        if (!amount)
            return refuse(QStringLiteral("is not a number"));
        // A fractional amount is made whole before the range check. Integer16 takes -32768 to
        // 32767, so 40000 is refused as "is too large"; so is any value below the low bound.
        const qint64 whole = amount->roundedToWhole();
        const bool narrow = column.kind == ColumnKind::Integer16;
        const qint64 lo = narrow ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
        const qint64 hi = narrow ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        if (whole < lo || whole > hi)
            return refuse(QStringLiteral("is too large"));
        return {Value(whole), {}};
    }
    case ColumnKind::DateTime:
        if (const auto date = FieldFormat::parseDate(raw, format.dates))
            return {Value::localDateTime(*date), {}};
        return refuse(QStringLiteral("is not a date"));
    case ColumnKind::YesNo:
        if (const auto yes = FieldFormat::parseYesNo(raw))
            return {Value(*yes), {}};
        return refuse(QStringLiteral("is not yes or no"));
    case ColumnKind::Real: {
        QString text = raw.trimmed();
        // With a comma as the decimal mark, every comma becomes a point, so "3,5" reads as 3.5.
        if (format.decimals == DecimalMark::Comma)
            text.replace(u',', u'.');
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            return refuse(QStringLiteral("is not a number"));
        return {Value(d), {}};
    }
    default:
        // Any other kind stores the field's text as it stands.
        return {Value(raw), {}};
    }
}

// The statements an import runs, prepared once for all rows.
class RowWriter
{
public:
    // The INSERT has one placeholder per column, in the order given. The UPDATE is prepared only
    // when a key is given: it sets every column and takes the key as its last parameter. For
    // example, columns Name and City with key Name give an UPDATE setting Name and City where Name
    // matches.
    RowWriter(const std::shared_ptr<Database> &database, const QString &table, const QStringList &columns,
              const QString &key)
    {
        QStringList names, marks, sets;
        for (const QString &c : columns) {
            names << SqlText::quoteName(c);
            marks << QStringLiteral("?");
            sets << SqlText::quoteName(c) + QStringLiteral(" = ?");
        }
        m_insert = std::make_unique<PreparedStatement>(
            database, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(SqlText::quoteName(table), names.join(QStringLiteral(", ")),
                               marks.join(QStringLiteral(", "))));
        if (!key.isEmpty())
            m_update = std::make_unique<PreparedStatement>(
                database, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                              .arg(SqlText::quoteName(table), sets.join(QStringLiteral(", ")),
                                   SqlText::quoteName(key)));
    }

    void insert(const QVector<Value> &values) { run(*m_insert, values, nullptr); }
    // Needs a writer built with a key, since m_update is null otherwise.
    void update(const QVector<Value> &values, const Value &key) { run(*m_update, values, &key); }

private:
    // Binds from position 1 in the column order. The key goes last, where the UPDATE's WHERE
    // placeholder sits. `values` must hold one entry per column.
    static void run(PreparedStatement &statement, const QVector<Value> &values, const Value *key)
    {
        int position = 1;
        for (const Value &v : values)
            statement.bind(position++, v);
        if (key)
            statement.bind(position, *key);
        statement.execute();
    }

    std::unique_ptr<PreparedStatement> m_insert;
    std::unique_ptr<PreparedStatement> m_update;
};

qint64 tableRows(Database &database, const QString &table)
{
    return database
        .openRecordSet(QStringLiteral("SELECT count(*) FROM %1").arg(SqlText::quoteName(table)),
                       RecordSetType::Snapshot)
        ->field(0)
        .toInt64();
}

// The indexes of a table dropped inside the import's transaction and made
// again, as they were declared, before it commits: SQLite builds an index
// over rows already there by sorting them, many times faster than it
// keeps one up to date row by row. A rollback brings them back with the
// rows.
class IndexesSetAside
{
public:
    // Indexes with a null sql in sqlite_master (those SQLite makes itself for constraints) are
    // left alone, since they cannot be dropped. Each remaining index is dropped and its CREATE
    // statement kept.
    IndexesSetAside(Database &database, const QString &table)
        : m_database(database)
    {
        const auto rs = database.openRecordSet(
            QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = :t "
                           "AND sql IS NOT NULL"),
            RecordSetType::Snapshot, {{QStringLiteral("t"), Value(table)}});
        for (const QVector<Value> &row : rs->getRows()) {
            database.execute(QStringLiteral("DROP INDEX %1").arg(SqlText::quoteName(row.at(0).toText())));
            m_sql << row.at(1).toText();
        }
    }
    // Must run before the transaction commits, so the rebuilt indexes go in with the rows.
    void restore()
    {
        for (const QString &sql : std::as_const(m_sql))
            m_database.execute(sql);
    }

private:
    Database &m_database;
    QStringList m_sql;
};

// Keys are compared as text, and null keys are left out.
QSet<QString> keysInTable(Database &database, const QString &table, const QString &key)
{
    QSet<QString> keys;
    const auto rs = database.openRecordSet(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(SqlText::quoteName(key), SqlText::quoteName(table)),
        RecordSetType::Snapshot);
    for (const QVector<Value> &row : rs->getRows())
        keys.insert(row.at(0).toText());
    return keys;
}

} // namespace

void Importer::setBeforeRowForTests(std::function<void(qint64)> hook)
{
    const std::lock_guard lock(hookMutex);
    rowHook() = std::move(hook);
}

std::shared_ptr<Database> Importer::openConnection(const QString &path, const QString &password, bool write)
{
    Database::OpenOptions options;
    options.password = password;
    // A connection opened without write is read-only.
    options.readOnly = !write;
    auto database = Database::open(path, options);
    // Another window may be saving a row at the moment the write lock is
    // asked for: wait for it rather than fail.
    database->setBusyTimeout(10000);
    // With the default cache every row's index entries would send pages of
    // the indexes out and read (and decrypt) them again: a hundred thousand
    // rows took several times as long.
    database->execute(QStringLiteral("PRAGMA cache_size = -65536"));
    return database;
}

// A table named Contacts, in any case, is keyed by Name; every other table is keyed by ID.
QString ImportPlan::keyColumn(const QString &table)
{
    return table.compare(QStringLiteral("Contacts"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Name")
                                                                               : QStringLiteral("ID");
}

// targets holds one entry per file column: negative means skip, otherwise it is an index into
// columns. The first problem found is returned, and an empty string means the plan can be
// imported. For example, targets {0, -1, 0} names columns[0] as filled twice.
QString ImportPlan::mappingProblem(const QVector<Column> &columns) const
{
    QSet<int> used;
    for (const int target : targets) {
        if (target < 0)
            continue;
        if (target >= columns.size())
            return QStringLiteral("The file's columns do not fit the table.");
        if (used.contains(target))
            return QStringLiteral("More than one column of the file goes into %1. Choose one of them, and "
                                  "\"(skip)\" for the others.")
                .arg(columns[target].name);
        used.insert(target);
    }
    if (used.isEmpty())
        return QStringLiteral("No column of the file goes into the table. Choose a column for at least one of "
                              "them.");
    return QString();
}

ImportPreview Importer::preview(QByteArrayView bytes, const ImportPlan &plan, const QVector<Column> &columns,
                                const Progress &progress)
{
    ImportPreview preview;
    const QString text = decoded(bytes, plan, &preview.encoding);
    preview.delimiter = delimiterOf(text, plan);
    CsvReader reader(text, preview.delimiter);
    CsvLine record;
    QVector<FormatGuess> guesses;
    // The first record is the headings only when the plan says so; otherwise it counts as data.
    bool first = true;
    while (reader.next(record)) {
        if (first && plan.headings) {
            preview.headings = record.fields;
            first = false;
            continue;
        }
        first = false;
        ++preview.records;
        // Only the first PreviewRows records are kept, but every record feeds the guesses, so each
        // format reflects all of a column's values.
        if (preview.rows.size() < PreviewRows)
            preview.rows << record;
        // Rows may differ in width; the guesses grow to the widest row seen.
        if (guesses.size() < record.fields.size())
            guesses.resize(record.fields.size());
        for (qsizetype i = 0; i < record.fields.size(); ++i)
            guesses[i].add(record.fields[i]);
        // Asks every ProgressEvery records. On stop, the preview covers only the records read so
        // far.
        if (progress && preview.records % ProgressEvery == 0 && !progress(reader.position(), text.size()))
            break;
    }
    // For example, 3 headings and a row of 5 fields give 5 headings, the last two being "Column 4"
    // and "Column 5".
    const qsizetype width = std::max(preview.headings.size(), guesses.size());
    if (!plan.headings)
        preview.headings = numberedHeadings(width);
    while (preview.headings.size() < width)
        preview.headings << QStringLiteral("Column %1").arg(preview.headings.size() + 1);
    guesses.resize(width);
    QSet<int> taken;
    for (qsizetype i = 0; i < width; ++i) {
        // Without headings, no target is guessed and every column starts as skipped.
        int target = plan.headings ? HeadingMatch::columnFor(preview.headings[i], plan.table, columns) : -1;
        // A second heading for the same column is left out rather than
        // refused: the user sees the first one chosen.
        if (target >= 0 && taken.contains(target))
            target = -1;
        taken.insert(target);
        preview.targets << target;
        preview.formats << guesses[i].format();
    }
    return preview;
}

ImportResult Importer::run(const std::shared_ptr<Database> &database, QByteArrayView bytes, const ImportPlan &plan,
                           bool write, const Progress &progress)
{
    const QVector<Column> columns = database->tableColumns(plan.table);
    // Checked first, so every non-negative target below indexes columns safely.
    if (const QString problem = plan.mappingProblem(columns); !problem.isEmpty())
        raise(ErrorCode::InvalidPropertyValue, problem);

    const QString text = decoded(bytes, plan);
    CsvReader reader(text, delimiterOf(text, plan));

    // The table's columns the file fills, in the file's order.
    QVector<int> fileColumns;
    QStringList targetNames;
    // The key column's position in `values`, not in the file. For example, targets {-1, 3, 0} with
    // columns[0] being ID give fileColumns {1, 2} and keyField 1.
    int keyField = -1;
    const QString key = ImportPlan::keyColumn(plan.table);
    for (int i = 0; i < plan.targets.size(); ++i) {
        if (plan.targets[i] < 0)
            continue;
        const QString &name = columns[plan.targets[i]].name;
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            keyField = int(fileColumns.size());
        fileColumns << i;
        targetNames << name;
    }
    // Keys matter only when the file fills the key column and the plan does not keep both rows.
    const bool watchKeys = keyField >= 0 && plan.duplicates != Duplicates::KeepBoth;

    ImportResult result;
    std::unique_ptr<Transaction> transaction;
    std::unique_ptr<RowWriter> writer;
    std::unique_ptr<IndexesSetAside> indexes;
    if (write) {
        transaction = std::make_unique<Transaction>(database);
        // Updates find their rows through the indexes; plain inserts into
        // a table that holds fewer rows than the file go faster with the
        // indexes made anew after them.
        if (plan.duplicates != Duplicates::Update && tableRows(*database, plan.table) < text.count(u'\n'))
            indexes = std::make_unique<IndexesSetAside>(*database, plan.table);
        // The writer gets the key only when keys are watched, so an update statement exists
        // exactly when a duplicate can reach it.
        writer = std::make_unique<RowWriter>(database, plan.table, targetNames, watchKeys ? key : QString());
    }
    // Read inside the transaction: nobody adds a key between the check and
    // the write.
    QSet<QString> tableKeys = watchKeys ? keysInTable(*database, plan.table, key) : QSet<QString>();
    QSet<QString> fileKeys;

    CsvLine record;
    // Reused for every row; each field fills its slot. A refused row is never written, so slots
    // left over from an earlier row do no harm.
    QVector<Value> values(fileColumns.size());
    qint64 rows = 0;
    bool first = true;
    while (reader.next(record)) {
        // first turns false after the first record whether or not it was taken as the headings.
        if (std::exchange(first, false) && plan.headings) {
            result.headings = record.fields;
            continue;
        }
        // Counts every data record, refused ones included, and only when there is a progress
        // callback.
        if (progress && ++rows % ProgressEvery == 0 && !progress(reader.position(), text.size())) {
            result.cancelled = true;
            return result; // the transaction rolls back
        }
        QString problem;
        // Stops at the first field that fails, so the reason names that field. A short row reads
        // its missing fields as empty, and so stores null; a missing format is the default one.
        for (qsizetype n = 0; n < fileColumns.size() && problem.isEmpty(); ++n) {
            const int field = fileColumns[n];
            const int target = plan.targets[field];
            FieldConversion converted = convertField(record.fields.value(field), columns[target],
                                                     plan.formats.value(field));
            problem = std::move(converted.problem);
            values[n] = std::move(converted.value);
        }
        if (!problem.isEmpty()) {
            // Keeps the record's line and its raw fields, with a reason beginning "Line N: ".
            result.refused << RefusedRow{record.line, record.fields,
                                         QStringLiteral("Line %1: %2").arg(record.line).arg(problem)};
            continue;
        }
        bool duplicate = false;
        // An empty key is never a duplicate. Each key goes into fileKeys, so a key repeated within
        // the file is a duplicate of its first row. For example, two rows with ID 7 and none in
        // the table: the first is inserted, and the second is skipped or updates it.
        if (watchKeys && !values[keyField].isNull()) {
            const QString keyText = values[keyField].toText();
            duplicate = tableKeys.contains(keyText) || fileKeys.contains(keyText);
            fileKeys.insert(keyText);
        }
        if (duplicate && plan.duplicates == Duplicates::Skip) {
            ++result.skipped;
            continue;
        }
        if (writer) {
            // The hook gets the number of rows written so far.
            if (const auto hook = beforeRowHook())
                hook(result.imported + result.updated);
            if (duplicate)
                writer->update(values, values[keyField]);
            else
                writer->insert(values);
        }
        // Counted even without writing, so a check reports the numbers an import would.
        ++(duplicate ? result.updated : result.imported);
    }
    // A final report with done equal to total; a stop here still comes before any commit.
    if (progress && !progress(text.size(), text.size())) {
        result.cancelled = true;
        return result;
    }
    // Without a headings row, the refused file gets numbered headings, one per file column of the
    // plan.
    if (result.headings.isEmpty())
        result.headings = numberedHeadings(plan.targets.size());
    if (transaction) {
        // The prepared statements are released before the indexes are made again and the
        // transaction commits.
        writer.reset();
        if (indexes)
            indexes->restore();
        transaction->commit();
        // Set only once the commit has returned.
        result.written = true;
    }
    return result;
}

QByteArray Importer::refusedFile(const ImportResult &result)
{
    // A byte-order mark, then the file's headings plus "Reason".
    QByteArray file(CsvRecord::ByteOrderMark);
    file += CsvRecord::line(QStringList(result.headings) << QStringLiteral("Reason"));
    for (const RefusedRow &row : result.refused) {
        QStringList fields = row.fields;
        // Short rows are padded so the reason lands under its heading. For example, 4 headings and
        // a row of 2 fields gain 2 empty fields.
        while (fields.size() < result.headings.size())
            fields << QString();
        file += CsvRecord::line(fields << row.reason);
    }
    return file;
}

} // namespace gavelry
