/*
 * Wraps one SQLite prepared statement and turns SQLite result codes into the program's runtime
 * errors. A statement is prepared on construction and bound by name through bind(), which maps
 * each name to its parameter indexes. It is then stepped row by row and read cell by cell, and any
 * failing engine call throws the mapped error. value() hands back a cell by its storage class,
 * while text() and storedUtf8() give views into memory SQLite owns.
 */
#include "SqliteStatement_p.h"
#include "core/values/DateText.h"

#include <QHash>
#include <QVector>

namespace gavelry::sqlite {

RuntimeError mapError(sqlite3 *db, int rc)
{
    // The connection's message is the more specific one; the generic text for the code is used
    // only when no connection is given.
    const QString engineText = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // rc may be an extended code. Its low byte picks the case, while the constraint case still
    // compares the full value, so a unique or primary-key violation becomes DuplicateKey only when
    // the extended code arrives. A plain SQLITE_CONSTRAINT falls through to the message checks.
    const int primary = rc & 0xff;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {ErrorCode::Locked,
                QStringLiteral("Couldn't update; the database is locked by another program (%1).").arg(engineText)};
    case SQLITE_NOTADB:
        return {ErrorCode::NotADatabase,
                QStringLiteral("Not a valid password, or the file is not a database (%1).").arg(engineText)};
    case SQLITE_CANTOPEN:
        return {ErrorCode::CannotOpenFile, QStringLiteral("Couldn't open the database file (%1).").arg(engineText)};
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return {ErrorCode::NotUpdatable, QStringLiteral("Database or object is read-only (%1).").arg(engineText)};
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CORRUPT:
        return {ErrorCode::DiskIo, QStringLiteral("Disk or file error (%1).").arg(engineText)};
    case SQLITE_TOOBIG:
        return {ErrorCode::FieldTooLong, engineText};
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            return {ErrorCode::DuplicateKey, QStringLiteral("Duplicate value in a unique field (%1).").arg(engineText)};
        if (engineText.contains(QStringLiteral("too long")))
            return {ErrorCode::FieldTooLong,
                    QStringLiteral("The field is too small to accept the amount of data you attempted to add (%1).")
                        .arg(engineText)};
        return {ErrorCode::ValidationRule,
                QStringLiteral("A value is prohibited by the table's rules (%1).").arg(engineText)};
    case SQLITE_ERROR:
        // These cases are told apart only by the start or content of the engine's message.
        if (engineText.startsWith(QStringLiteral("no such table")))
            return {ErrorCode::TableNotFound, engineText};
        if (engineText.startsWith(QStringLiteral("no such column")))
            return {ErrorCode::ItemNotFound, engineText};
        if (engineText.contains(QStringLiteral("syntax error")))
            return {ErrorCode::SyntaxError, engineText};
        return {ErrorCode::EngineGeneric, engineText};
    default:
        return {ErrorCode::EngineGeneric, engineText};
    }
}

void fail(sqlite3 *db, int rc)
{
    throw mapError(db, rc);
}

Statement::Statement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    // A failed prepare may leave a handle behind. It is finalized here because the throw below
    // means the destructor never runs.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail(db, rc);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(const Parameters &parameters)
{
    const int count = sqlite3_bind_parameter_count(m_stmt);
    // Slots run from 1 to count, as SQLite numbers its parameters; slot 0 is unused.
    std::vector<bool> bound(size_t(count) + 1, false);
    // The statement's parameter names, case-folded, read once (a kept
    // statement binds again and again): matching every given name against
    // every parameter by decoding the names again made a statement with a
    // few hundred parameters cost more than its run.
    if (!m_namesRead) {
        for (int i = 1; i <= count; ++i) {
            // Names come with their leading mark, which is cut off. Nameless ? parameters have no
            // name, so they never enter the map and are never bound here.
            if (const char *text = sqlite3_bind_parameter_name(m_stmt, i))
                m_indexesByName[QString::fromUtf8(text + 1).toCaseFolded()].append(i);
        }
        m_namesRead = true;
    }
    const QHash<QString, QVector<int>> &indexesByName = m_indexesByName;
    for (const auto &[name, value] : parameters) {
        // A name matches whatever its leading mark and case, as query texts
        // and callers do not always spell it alike (SQLite itself compares
        // exactly, and counts ":id" and ":ID" as two parameters).
        QString plain = name;
        if (!plain.isEmpty() && (plain[0] == u':' || plain[0] == u'@' || plain[0] == u'$'))
            plain.remove(0, 1);
        // A given @LOT, for a query holding both :lot and :Lot, folds to lot and binds both
        // indexes with the same value. A given name the query lacks raises an error, and a name
        // given twice keeps its later value.
        const auto it = indexesByName.constFind(plain.toCaseFolded());
        if (it == indexesByName.constEnd())
            raise(ErrorCode::ItemNotFound, QStringLiteral("Parameter '%1' not found in this query.").arg(name));
        for (int i : *it) {
            bindAt(i, value);
            bound[size_t(i)] = true;
        }
    }
    // Any parameter left unbound raises an error that reports the statement's total parameter
    // count.
    for (int i = 1; i <= count; ++i) {
        if (!bound[size_t(i)])
            raise(ErrorCode::EngineGeneric,
                  QStringLiteral("Too few parameters. Expected %1.").arg(count));
    }
}

void Statement::bindAt(int index, const Value &value)
{
    int rc = SQLITE_OK;
    switch (value.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null:
    case Value::Kind::Object:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case Value::Kind::Bool:
        rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? 1 : 0);
        break;
    case Value::Kind::Integer:
        rc = sqlite3_bind_int64(m_stmt, index, value.toInt64());
        break;
    case Value::Kind::Double:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case Value::Kind::Money: {
        // Whole amounts go in as integers, the rest as the nearest double:
        // reading back through the fixed-point type restores the exact amount.
        const Money m = value.toMoney();
        // An amount whose fixed-point units divide evenly by Money::Scale is bound as the whole
        // number: units of three times the scale bind 3. Any other amount is bound as its double.
        if (m.units() % Money::Scale == 0)
            rc = sqlite3_bind_int64(m_stmt, index, m.units() / Money::Scale);
        else
            rc = sqlite3_bind_double(m_stmt, index, m.toDouble());
        break;
    }
    case Value::Kind::DateTime: {
        const QByteArray text = DateText::stored(value.toWallClock()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the byte array is
        // gone when this case ends.
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Text: {
        const QByteArray text = value.toText().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(m_db, rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error is mapped before the reset, while the connection's message still belongs to this
    // step. The reset then leaves the statement ready to run again.
    const RuntimeError error = mapError(m_db, rc);
    sqlite3_reset(m_stmt);
    throw error;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString Statement::declaredType(int i) const
{
    const char *t = sqlite3_column_decltype(m_stmt, i);
    return t ? QString::fromUtf8(t) : QString();
}

// A cell is read through its sqlite3_value: each sqlite3_column_ call
// checks the statement and the index again, which for a long read costs as
// much as taking the cells. (Those checks are also what makes the column
// calls safe across threads; a statement is used by one thread only.)
Value Statement::value(int i) const
{
    sqlite3_value *cell = sqlite3_column_value(m_stmt, i);
    switch (sqlite3_value_type(cell)) {
    case SQLITE_NULL: return Value::null();
    case SQLITE_INTEGER: return Value(qint64(sqlite3_value_int64(cell)));
    case SQLITE_FLOAT: return Value(sqlite3_value_double(cell));
    default: {
        // Text and blob cells both land here and are decoded as UTF-8. sqlite3_value_text is
        // called before sqlite3_value_bytes so that the count is that of the text it returned.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        return Value(QString::fromUtf8(text, sqlite3_value_bytes(cell)));
    }
    }
}

std::optional<QByteArrayView> Statement::text(int i) const
{
    sqlite3_value *cell = sqlite3_column_value(m_stmt, i);
    if (sqlite3_value_type(cell) != SQLITE_TEXT)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(cell));
    return QByteArrayView(bytes, sqlite3_value_bytes(cell));
}

std::optional<QByteArrayView> Statement::storedUtf8(int i) const
{
    // The blob accessor hands over the stored bytes with no conversion and no terminating zero;
    // the byte count is taken after it, so it matches those bytes.
    sqlite3_value *cell = sqlite3_column_value(m_stmt, i);
    if (sqlite3_value_type(cell) != SQLITE_TEXT)
        return std::nullopt;
    // (An empty text gives no pointer.)
    const auto *bytes = static_cast<const char *>(sqlite3_value_blob(cell));
    return QByteArrayView(bytes ? bytes : "", sqlite3_value_bytes(cell));
}

qint64 Statement::int64(int i) const
{
    // SQLite's own conversion applies: a null cell reads as 0.
    return sqlite3_column_int64(m_stmt, i);
}

} // namespace gavelry::sqlite
