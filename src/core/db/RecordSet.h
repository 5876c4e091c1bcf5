#pragma once

#include "Column.h"
#include "Database.h"
#include "Parameters.h"
#include "SqlText.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVector>

#include <memory>
#include <unordered_map>
#include <vector>

namespace gavelry {

namespace sqlite {
class CellRows;
class Statement;
}

// The actions a record source announces before they happen (its validate
// event) and that give bound controls the chance to save their edits.
enum class RecordAction { MoveFirst, MovePrevious, MoveNext, MoveLast, AddNew, Update, Delete, Find, Bookmark,
                          Close, Unload, Requery, Move };

enum class EditMode { None, Editing, Adding };

// Told before the set acts, so that edits still in bound controls can be
// saved first. Throwing cancels the action.
class RecordSetListener
{
public:
    virtual ~RecordSetListener() = default;
    virtual void recordSetWillAct(RecordAction action) = 0;
};

// The rows of one query with a cursor.
//
// A set on a single table is a keyset: the rowids in query order are read
// when it opens or requeries, and rows are fetched by rowid a page at a time,
// so a large table costs little until its rows are looked at. The rowids
// themselves come in blocks, each one continuing from the sort values of the
// last rowid read (never by counting rows, which a saved edit or another
// program's insert would shift). No statement is left stepping between calls. Other queries (views, joins) and snapshots
// hold a copy of their rows and are read-only.
//
// Sets are shared: two record sources given the same set share one current
// row, and see each other's moves and edits through the signals.
class RecordSet : public QObject
{
    Q_OBJECT
public:
    ~RecordSet() override;

    RecordSetType type() const { return m_type; }
    bool isUpdatable() const { return m_keyset; }
    QString sql() const { return m_sql; }
    std::shared_ptr<Database> database() const { return m_database; }

    // 0 when there are no rows, otherwise at least 1: the rows read so far.
    // A keyset reads its first rows when it opens and the rest as the cursor
    // or a grid reaches them; moveLast() reads them all.
    int recordCount() const;
    bool allRowsRead() const { return !m_keyset || m_keysComplete; }
    // Reads the next block of rows of a large set (for grids).
    void readMoreRows();
    // True when the current row is the set's last one.
    bool isLastRow() const;
    bool eof() const;
    bool bof() const;
    // 0-based position of the current row; -1 when there is none (also
    // while a new row is being added).
    int absolutePosition() const;
    // True after deleteCurrent(), until the cursor moves.
    bool currentDeleted() const { return m_currentDeleted; }
    void setAbsolutePosition(int position);

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    int columnCount() const { return int(m_columns.size()); }
    const Column &column(int index) const { return m_columns.at(index); }
    QStringList columnNames() const;
    // Case-insensitive; -1 when there is no such column.
    int fieldIndex(const QString &name) const;

    // The current row's column; 3265 for an unknown name, 3021 without a
    // current row, 3167 on a deleted row.
    Value field(const QString &name) const;
    Value field(int index) const;

    // Editing, as a bound record source does it: edit() or addNew(), then
    // setField() for each changed column, then update().
    EditMode editMode() const { return m_editMode; }
    void addNew();
    void edit();
    // Converts for the column at once (524, 6, 3163 fail here).
    void setField(const QString &name, const Value &value);
    void setField(int index, const Value &value);
    // Writes the buffered columns: an update of the current row, or an insert
    // of the new row with only the columns that were given (so the table's
    // defaults apply to the rest). The new row becomes the current row.
    void update();
    void cancelUpdate();
    // Forgets the columns given since edit() or addNew(); the row stays in
    // its edit mode (a new row stays new).
    void clearFields() { m_buffer.clear(); }
    void deleteCurrent();

    // Re-runs the query; the first row becomes current. With
    // Requery::KeepRow the current row stays current, found again by its
    // rowid wherever it now sorts; when the query no longer gives it, the
    // row now at its place (or the last one) does.
    enum class Requery { FirstRow, KeepRow };
    void requery(Requery place = Requery::FirstRow);
    // Every row, rows x columns. The cursor does not move.
    QVector<QVector<Value>> getRows() const;
    // Any row, for grids.
    Value valueAt(int row, int column) const;

    void addListener(RecordSetListener *listener);
    void removeListener(RecordSetListener *listener);
    // Tells the listeners an action is about to happen (they may throw).
    void announce(RecordAction action);

Q_SIGNALS:
    void currentChanged();
    void aboutToReset();
    void reset();
    void rowInserted(int row);
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    friend class Database;
    RecordSet(std::shared_ptr<Database> database, const QString &sql, const Parameters &parameters,
              RecordSetType type);

    using Row = QVector<Value>;
    void load();
    void loadKeys();
    void forgetKeys();
    void loadCopy();
    int rowOfKey(qint64 key) const;
    void readMoreKeys(int limit, bool notify) const;
    QString keyQuery(const QString &seekCondition, int limit) const;
    struct KeyBlock;
    void readKeySegment(const QString &seekCondition, const Parameters &seekParameters, int limit,
                        KeyBlock &block) const;
    void readKeysAfter(const QVector<Value> &last, int limit, KeyBlock &block) const;
    void ensureKeysUpTo(int row) const;
    void ensureAllKeys() const;
    Value cell(int row, int column) const;
    const sqlite::CellRows &pageOf(int row) const;
    QString pageFetchSql(int rows) const;
    void fetchPage(int page) const;
    using PageList = std::vector<std::unique_ptr<sqlite::CellRows>>;
    void readPages(sqlite::Statement &fetch, const qint64 *keys, int count, const PageList &pages) const;
    PageList takeOldestPages(int count) const;
    void dropPagesFrom(int page) const;
    void refreshRow(int row);
    void checkCurrent() const;
    void checkUpdatable() const;
    void leaveAddNew();
    void setPosition(int position);
    int columnIndexOrThrow(const QString &name) const;

    std::shared_ptr<Database> m_database;
    QString m_sql;
    Parameters m_parameters;
    RecordSetType m_type;
    bool m_keyset = false;
    QString m_table;
    QString m_columnsSql;
    QString m_where;
    QVector<SqlText::OrderTerm> m_order;
    QVector<Column> m_columns;
    QVector<bool> m_columnWritable;

    mutable QVector<qint64> m_keys; // keyset: rowids in query order, as far as read
    mutable bool m_keysComplete = true;
    // The sort values and the rowid of the last key read: the next block
    // starts after them.
    mutable QVector<Value> m_lastKey;
    // The rowids of m_keys. A later block skips them: a row saved since its
    // block was read (here, through another set or by another program) may
    // now sort behind the last key read and come again.
    mutable QSet<qint64> m_keySet;
    std::unique_ptr<sqlite::CellRows> m_copy; // copy: the rows' cells, a row after the other
    int m_copyRows = 0;
    // Pages of rows read, each its rows' cells one row after another. (A
    // page stays where it is while it is cached, whatever the map does with
    // the others.)
    mutable std::unordered_map<int, std::unique_ptr<sqlite::CellRows>> m_pages;
    // The cached pages, oldest first: the oldest makes room for the next
    // one, which reuses its memory.
    mutable QList<int> m_pageOrder;
    // The page the last row asked for was on, and its cells.
    mutable int m_handyPage = -1;
    mutable const sqlite::CellRows *m_handyCells = nullptr;
    // The last page read, and how many reads in a row asked for the page
    // after the one before.
    mutable int m_lastFetchedPage = -1;
    mutable int m_pagesInARow = 0;
    // The text the last page read held, what the next one reserves.
    mutable qsizetype m_pageTextBytes = 0;
    // The texts that read pages, by their number of rows, each made once: a
    // full read of a long list runs one of them again and again, as a
    // statement the connection keeps.
    mutable QHash<int, QString> m_pageFetchSql;

    int m_position = -1;
    bool m_currentDeleted = false;
    EditMode m_editMode = EditMode::None;
    int m_positionBeforeAdd = -1;
    QHash<int, Value> m_buffer;
    QList<RecordSetListener *> m_listeners;
};

} // namespace gavelry
