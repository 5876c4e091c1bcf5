#pragma once

// Private to the database engine: the only header that sees SQLCipher.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlcipher/sqlite3.h>

#include "Parameters.h"
#include "core/errors/RuntimeError.h"
#include "core/values/Value.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace gavelry::sqlite {

// Turns an SQLite result code into the program's own error.
RuntimeError mapError(sqlite3 *db, int rc);
[[noreturn]] void fail(sqlite3 *db, int rc);

// One prepared statement, finalized when it goes out of scope.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds by name; every parameter of the statement must be given.
    void bind(const Parameters &parameters);
    void bindAt(int index, const Value &value);
    // Lets go of every bound value (parameters read as null again).
    void clearBindings();
    // True while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QString declaredType(int i) const;
    // The stored value, by storage class: null, integer, double or text.
    Value value(int i) const;
    // The column's UTF-8 bytes when it holds a text, valid until the next
    // step or reset; nothing for other values.
    std::optional<QByteArrayView> text(int i) const;
    // The same bytes as the file stores them, for a file that stores its
    // texts in UTF-8: text() may first give the value a terminating zero (a
    // copy), which a read that copies the bytes anyway does not need.
    std::optional<QByteArrayView> storedUtf8(int i) const;
    qint64 int64(int i) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    // The parameters' indexes by case-folded name, read on the first bind.
    QHash<QString, QVector<int>> m_indexesByName;
    bool m_namesRead = false;
};

} // namespace gavelry::sqlite
