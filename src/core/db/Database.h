#pragma once

#include "Column.h"
#include "Parameters.h"

#include <QString>
#include <QVector>

#include <memory>

namespace gavelry {

class RecordSet;
class QueryDef;

enum class RecordSetType {
    Dynaset,  // updatable when the query reads one table; rows paged by rowid
    Snapshot, // a read-only copy of the rows taken when the set opens
};

// One open, keyed database file. Opened once per run; record sources find the
// open handle by the file's path and reuse it, so the key is derived once.
class Database : public std::enable_shared_from_this<Database>
{
public:
    struct OpenOptions
    {
        bool exclusive = false;
        bool readOnly = false;
        QString password;
    };

    // Opens an existing file (a missing file is an error, never a new
    // database), keys it and reads it once so that a wrong password or a
    // damaged file fails here.
    static std::shared_ptr<Database> open(const QString &path, const OpenOptions &options);
    // Makes a new, empty, encrypted file. Fails if the file exists.
    static std::shared_ptr<Database> create(const QString &path, const QString &password);
    // The handle opened on this file in this process, or null.
    static std::shared_ptr<Database> findOpen(const QString &path);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString path() const;
    // True when the file could only be opened for reading (write-protected
    // file or folder): every save will fail.
    bool isReadOnly() const;

    // A temporary query (no name): bind parameters, then open or execute.
    QueryDef createQueryDef(const QString &sql);
    // Opens SQL text or a table name.
    std::shared_ptr<RecordSet> openRecordSet(const QString &source, RecordSetType type = RecordSetType::Dynaset,
                                             const Parameters &parameters = {});
    // Opens a query stored in the file (a view) by name.
    std::shared_ptr<RecordSet> openStoredQuery(const QString &name, RecordSetType type = RecordSetType::Dynaset);
    // Runs an action statement (insert, update, delete).
    void execute(const QString &sql, const Parameters &parameters = {});
    // Rows changed by the last action statement or record set update.
    int rowsAffected() const;
    // Runs several statements as they are; used to build a new database.
    void executeScript(const QString &sql);

    // The columns of a table (or view) as declared, cached per table.
    QVector<Column> tableColumns(const QString &table);
    // "table", "view" or empty when neither the file nor this connection's
    // TEMP tables have such an object.
    QString objectType(const QString &name);

    int userVersion();
    void setBusyTimeout(int milliseconds);

    // Moves whenever rows may have been written: through this connection
    // (its count of changed rows), by another one (the file's data version),
    // or by whatever put another file in its place (a reopen). Equal stamps
    // mean nothing was written in between; reading one costs about as much
    // as a one-row query, so timers may ask every tick.
    struct ChangeStamp
    {
        qint64 ownChanges = 0;
        qint64 otherCommits = 0;
        int connection = 0;
        bool operator==(const ChangeStamp &) const = default;
    };
    ChangeStamp changeStamp() const;

    // True when the connection is in no transaction and runs no statement:
    // nothing of it would be cut off by closing it.
    bool isIdle() const;
    // Closes the connection and opens the file at its path again, keyed
    // with the password (a restore has put another file there). Record
    // sets keep this handle and read the new file once requeried. Raises
    // 3260 when the connection is not idle, and as open() does.
    void reopen(const QString &password);

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    Database();
    // Opens, keys and reads the file at d->path once.
    void connect(const QString &password);
    std::unique_ptr<Private> d;
};

class QueryDef
{
public:
    QueryDef(std::shared_ptr<Database> database, QString sql);
    void setParameter(const QString &name, const Value &value);
    std::shared_ptr<RecordSet> openRecordSet(RecordSetType type = RecordSetType::Dynaset);
    void execute();

private:
    std::shared_ptr<Database> m_database;
    QString m_sql;
    Parameters m_parameters;
};

} // namespace gavelry
