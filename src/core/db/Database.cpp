#include "Database.h"
#include "Database_p.h"
#include "RecordSet.h"
#include "SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace gavelry {

namespace {

constexpr int DefaultBusyTimeoutMs = 2000;

QString registryKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Backups open connections of their own on a worker thread, so the
// registry is shared between threads.
QMutex registryMutex;

QHash<QString, std::weak_ptr<Database>> &registry()
{
    static QHash<QString, std::weak_ptr<Database>> handles;
    return handles;
}

// Without a key SQLite would read and write a plain, unencrypted file.
// Gavelry never does: no password is refused like a wrong one.
void requirePassword(const QString &password)
{
    if (password.isEmpty())
        raise(ErrorCode::NotADatabase, QStringLiteral("No password: Gavelry opens and makes only encrypted databases."));
}

void applyKey(sqlite3 *db, const QString &password)
{
    requirePassword(password);
    const QByteArray key = password.toUtf8();
    const int rc = sqlite3_key(db, key.constData(), int(key.size()));
    if (rc != SQLITE_OK)
        sqlite::fail(db, rc);
}

} // namespace

Database::Database()
    : d(std::make_unique<Private>())
{
}

Database::~Database()
{
    if (d->db) {
        d->statements.clear();
        sqlite3_close_v2(d->db);
        d->db = nullptr;
    }
}

std::shared_ptr<Database> Database::open(const QString &path, const OpenOptions &options)
{
    if (!QFileInfo(path).isFile())
        raise(ErrorCode::DatabaseFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));

    std::shared_ptr<Database> database(new Database);
    database->d->path = QFileInfo(path).absoluteFilePath();
    database->d->readOnly = options.readOnly;
    database->d->exclusive = options.exclusive;
    try {
        database->connect(options.password);
    } catch (RuntimeError &e) {
        // The engine's text names no file, and the user may have several
        // (the database, its backups).
        e.description = QStringLiteral("The database '%1': %2")
                            .arg(QDir::toNativeSeparators(database->d->path), e.description);
        throw;
    }
    // The first handle on a file is the one record sources share.
    const QString key = registryKey(path);
    const QMutexLocker lock(&registryMutex);
    if (!registry().value(key).lock())
        registry().insert(key, database);
    return database;
}

void Database::connect(const QString &password)
{
    // Every connection is used by the one thread that opened it (a backup
    // opens its own), so the engine's per-call locking is left out.
    const int flags = (d->readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(d->path.toUtf8().constData(), &db, flags, nullptr);
    d->db = db;
    ++d->connections;
    if (rc != SQLITE_OK)
        sqlite::fail(db, rc);
    sqlite3_extended_result_codes(db, 1);
    applyKey(db, password);
    sqlite3_busy_timeout(db, DefaultBusyTimeoutMs);
    if (d->exclusive)
        execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    // Reading once makes a wrong key, a damaged file or a locked one fail now.
    // An empty file reads as an empty database: for this program that is no
    // database at all, and carrying on would only fail on every table.
    {
        sqlite::Statement probe(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        probe.step();
        if (probe.int64(0) == 0)
            raise(ErrorCode::NotADatabase,
                  QStringLiteral("Not a valid password, or the file is not a database (the file holds no tables)."));
    }
    // A file another program made may keep its texts in UTF-16.
    {
        sqlite::Statement encoding(db, QStringLiteral("PRAGMA encoding"));
        d->storesUtf8 = encoding.step() && encoding.value(0).toText() == u"UTF-8";
    }
}

void Database::reopen(const QString &password)
{
    if (!isIdle())
        raise(ErrorCode::Locked, QStringLiteral("The database '%1' is in use.").arg(d->path));
    d->statements.clear();
    d->columnsByTable.clear();
    sqlite3_close_v2(d->db);
    d->db = nullptr;
    connect(password);
}

bool Database::isIdle() const
{
    if (!d->db || !sqlite3_get_autocommit(d->db))
        return false;
    for (sqlite3_stmt *statement = sqlite3_next_stmt(d->db, nullptr); statement;
         statement = sqlite3_next_stmt(d->db, statement)) {
        if (sqlite3_stmt_busy(statement))
            return false;
    }
    return true;
}

std::shared_ptr<Database> Database::create(const QString &path, const QString &password)
{
    requirePassword(password);
    // The file is made here, in one step that fails when it exists: one
    // that another program made a moment ago is never opened and written
    // as if it were new. (SQLite takes an empty file for a new database;
    // any other failure is left to SQLite's open, which reports it as usual.)
    // Owner-only, and so is its journal: SQLite gives it the file's mode.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
        raise(ErrorCode::CannotOpenFile, QStringLiteral("The file '%1' already exists.").arg(path));
    if (fd >= 0)
        ::close(fd);
    std::shared_ptr<Database> database(new Database);
    database->d->path = QFileInfo(path).absoluteFilePath();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    database->d->db = db;
    if (rc != SQLITE_OK)
        sqlite::fail(db, rc);
    sqlite3_extended_result_codes(db, 1);
    applyKey(db, password);
    sqlite3_busy_timeout(db, DefaultBusyTimeoutMs);
    const QString key = registryKey(path);
    const QMutexLocker lock(&registryMutex);
    registry().insert(key, database);
    return database;
}

std::shared_ptr<Database> Database::findOpen(const QString &path)
{
    const QString key = registryKey(path);
    const QMutexLocker lock(&registryMutex);
    return registry().value(key).lock();
}

QString Database::path() const
{
    return d->path;
}

bool Database::isReadOnly() const
{
    return d->db && sqlite3_db_readonly(d->db, "main") == 1;
}

QueryDef Database::createQueryDef(const QString &sql)
{
    return QueryDef(shared_from_this(), sql);
}

std::shared_ptr<RecordSet> Database::openRecordSet(const QString &source, RecordSetType type,
                                                   const Parameters &parameters)
{
    QString sql = source.trimmed();
    // A bare table or query name stands for all its rows.
    static const QRegularExpression bareName(QStringLiteral("^(?:\\[([^\\]]+)\\]|([A-Za-z_][A-Za-z0-9_]*))$"));
    if (const auto m = bareName.match(sql); m.hasMatch())
        sql = QStringLiteral("SELECT * FROM ") + SqlText::quoteName(m.captured(1) + m.captured(2));
    return std::shared_ptr<RecordSet>(new RecordSet(shared_from_this(), sql, parameters, type));
}

std::shared_ptr<RecordSet> Database::openStoredQuery(const QString &name, RecordSetType type)
{
    if (objectType(name) != u"view")
        raise(ErrorCode::TableNotFound,
              QStringLiteral("The query '%1' is not in the database.").arg(name));
    return openRecordSet(QStringLiteral("SELECT * FROM ") + SqlText::quoteName(name), type);
}

void Database::execute(const QString &sql, const Parameters &parameters)
{
    sqlite::Statement statement(d->db, SqlText::translateDateLiterals(sql));
    statement.bind(parameters);
    while (statement.step()) {
    }
}

int Database::rowsAffected() const
{
    return sqlite3_changes(d->db);
}

void Database::executeScript(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(d->db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        RuntimeError error = sqlite::mapError(d->db, rc);
        if (message)
            error.description = QString::fromUtf8(message);
        sqlite3_free(message);
        throw error;
    }
    d->columnsByTable.clear();
}

QVector<Column> Database::tableColumns(const QString &table)
{
    const QString key = table.toLower();
    if (auto it = d->columnsByTable.constFind(key); it != d->columnsByTable.constEnd())
        return *it;
    sqlite::Statement info(d->db, QStringLiteral("PRAGMA table_info(%1)").arg(SqlText::quoteName(table)));
    QVector<Column> columns;
    while (info.step()) {
        Column c;
        c.name = info.value(1).toText();
        c.kind = columnKindFromDeclaredType(info.value(2).displayText(), &c.maxLength);
        columns.append(c);
    }
    if (columns.isEmpty())
        raise(ErrorCode::TableNotFound, QStringLiteral("no such table: %1").arg(table));
    d->columnsByTable.insert(key, columns);
    return columns;
}

QString Database::objectType(const QString &name)
{
    // The connection's own TEMP tables count too: the program puts computed
    // lines there for a report to read, and SQLite finds them first by name.
    sqlite::Statement statement(
        d->db, QStringLiteral("SELECT type FROM sqlite_temp_master WHERE lower(name) = lower(:name) "
                              "AND type IN ('table','view') UNION ALL "
                              "SELECT type FROM sqlite_master WHERE lower(name) = lower(:name) AND type IN ('table','view')"));
    statement.bind({{QStringLiteral("name"), name}});
    return statement.step() ? statement.value(0).toText() : QString();
}

int Database::userVersion()
{
    sqlite::Statement statement(d->db, QStringLiteral("PRAGMA user_version"));
    return statement.step() ? int(statement.int64(0)) : 0;
}

Database::ChangeStamp Database::changeStamp() const
{
    sqlite::Statement dataVersion(d->db, QStringLiteral("PRAGMA data_version"));
    dataVersion.step();
    return {sqlite3_total_changes(d->db), dataVersion.int64(0), d->connections};
}

void Database::setBusyTimeout(int milliseconds)
{
    sqlite3_busy_timeout(d->db, milliseconds);
}

QueryDef::QueryDef(std::shared_ptr<Database> database, QString sql)
    : m_database(std::move(database))
    , m_sql(std::move(sql))
{
}

void QueryDef::setParameter(const QString &name, const Value &value)
{
    for (auto &[existing, v] : m_parameters) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    m_parameters.emplace_back(name, value);
}

std::shared_ptr<RecordSet> QueryDef::openRecordSet(RecordSetType type)
{
    return m_database->openRecordSet(m_sql, type, m_parameters);
}

void QueryDef::execute()
{
    m_database->execute(m_sql, m_parameters);
}

} // namespace gavelry
