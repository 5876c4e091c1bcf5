#include "RecordSet.h"
#include "CellRows_p.h"
#include "Database_p.h"
#include "SqlText.h"

#include <optional>

namespace gavelry {

namespace {

// Rows are read a page at a time: a screen of a list is about 16 rows, and
// every row of a list in close-date order lies on a file page of its own,
// decrypted for it.
constexpr int PageSize = 16;
constexpr int MaxCachedPages = 1024;
// A read that goes on page after page (a full read, a grid scrolled down)
// reads ahead: after ReadAheadAfter pages in a row, ReadAheadPages at a time.
// Every statement is a read transaction of its own, in which the file is
// locked, checked for changes by other programs and unlocked again, a
// handful of system calls; reading four pages in one makes a full read about
// a tenth faster. A list that opens reads no more rows than it shows.
constexpr int ReadAheadAfter = 3;
constexpr int ReadAheadPages = 4;
// The rowids a keyset reads when it opens, and then per block. A list of a
// million auctions opens with a few screens of rows, read by a seek on its
// index; the rest come as needed.
constexpr int FirstKeyBlock = 256;
constexpr int NextKeyBlock = 5000;

} // namespace

RecordSet::RecordSet(std::shared_ptr<Database> database, const QString &sql, const Parameters &parameters,
                     RecordSetType type)
    : m_database(std::move(database))
    , m_sql(SqlText::translateDateLiterals(sql))
    , m_parameters(parameters)
    , m_type(type)
    , m_copy(std::make_unique<sqlite::CellRows>())
{
    if (type == RecordSetType::Dynaset) {
        if (const auto simple = SqlText::parseSimpleSelect(m_sql);
            simple && m_database->objectType(simple->table) == u"table") {
            m_keyset = true;
            m_table = simple->table;
            m_columnsSql = simple->columns;
            m_where = simple->where;
            m_order = simple->orderBy;
        }
    }
    load();
}

RecordSet::~RecordSet() = default;

void RecordSet::load()
{
    if (m_keyset)
        loadKeys();
    else
        loadCopy();
    m_position = recordCount() > 0 ? 0 : -1;
    m_currentDeleted = false;
}

void RecordSet::loadKeys()
{
    sqlite3 *db = m_database->d_func()->db;
    if (m_columns.isEmpty()) {
        sqlite::Statement shape(db, QStringLiteral("SELECT %1 FROM %2 WHERE 0")
                                        .arg(m_columnsSql, SqlText::quoteName(m_table)));
        const QVector<Column> declared = m_database->tableColumns(m_table);
        for (int i = 0; i < shape.columnCount(); ++i) {
            Column c;
            c.name = shape.columnName(i);
            c.kind = columnKindFromDeclaredType(shape.declaredType(i), &c.maxLength);
            bool writable = false;
            for (const Column &d : declared) {
                if (d.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                    writable = true;
                    c.maxLength = d.maxLength;
                    break;
                }
            }
            m_columns.append(c);
            m_columnWritable.append(writable);
        }
    }
    forgetKeys();
    m_keysComplete = false;
    readMoreKeys(FirstKeyBlock, false);
}

void RecordSet::forgetKeys()
{
    m_keys.clear();
    m_keySet.clear();
    m_lastKey.clear();
    m_pages.clear();
    m_pageOrder.clear();
    m_handyPage = -1;
    m_lastFetchedPage = -1;
    m_pagesInARow = 0;
}

// What one block of keys gathers before it is taken into the set.
struct RecordSet::KeyBlock
{
    QVector<qint64> keys; // already entered in m_keySet, taken out again if the block fails
    QVector<Value> last; // sort values and rowid of the last row of a full block: where the next one starts
    int rowsGiven = 0;   // rows the queries gave, the skipped ones included
};

// The rowids of the set's rows in its order, rowid last so that rows with
// equal sort values have a fixed order too, each followed by its sort
// values: the last row of a block is where the next one starts, and its
// values must be those of the same read (another program may change or
// delete the row right after it). With the close date index this reads the
// index alone, from where the condition starts.
QString RecordSet::keyQuery(const QString &seekCondition, int limit) const
{
    QStringList conditions;
    if (!m_where.isEmpty())
        conditions << u'(' + m_where + u')';
    if (!seekCondition.isEmpty())
        conditions << seekCondition;
    QStringList columns{QStringLiteral("rowid")};
    QStringList orderBy;
    for (const SqlText::OrderTerm &term : m_order) {
        columns << u'(' + term.expression + u')';
        orderBy << term.expression + (term.descending ? QStringLiteral(" DESC") : QString());
    }
    orderBy << QStringLiteral("rowid");
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5")
        .arg(columns.join(QStringLiteral(", ")), SqlText::quoteName(m_table),
             conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
             orderBy.join(QStringLiteral(", ")))
        .arg(limit);
}

void RecordSet::readKeySegment(const QString &seekCondition, const Parameters &seekParameters, int limit,
                               KeyBlock &block) const
{
    sqlite::Statement keys(m_database->d_func()->db, keyQuery(seekCondition, limit));
    Parameters parameters = m_parameters;
    parameters.insert(parameters.end(), seekParameters.begin(), seekParameters.end());
    keys.bind(parameters);
    int given = 0;
    while (keys.step()) {
        ++block.rowsGiven;
        const qint64 rowid = keys.int64(0);
        const qsizetype known = m_keySet.size();
        m_keySet.insert(rowid);
        if (m_keySet.size() > known)
            block.keys.append(rowid);
        // Only a segment that reaches its limit can end a block that is
        // followed by another one. Its sort values are converted for that
        // row alone: for every row they would cost more than the rowids.
        if (++given == limit) {
            block.last.clear();
            for (int i = 1; i <= m_order.size(); ++i)
                block.last.append(keys.value(i));
            block.last.append(Value(rowid));
        }
    }
}

// The rows after `last` in the set's order, as a run of queries that each
// an index can answer directly: first the rows equal to `last` on every
// sort value with a higher rowid, then those equal on all but the last sort
// value and after it on that one, and so on up to those after it on the
// first sort value. SQLite sorts nulls first, so a null is followed by every
// non-null value in ascending order and by nothing in descending order.
void RecordSet::readKeysAfter(const QVector<Value> &last, int limit, KeyBlock &block) const
{
    const int sortCount = int(m_order.size());
    for (int depth = sortCount; depth >= 0; --depth) {
        if (limit >= 0 && block.rowsGiven >= limit)
            return;
        QStringList parts;
        Parameters parameters;
        auto parameter = [&](int i) {
            const QString name = QStringLiteral("gavelry_seek%1").arg(i);
            parameters.emplace_back(name, last[i]);
            return u':' + name;
        };
        for (int i = 0; i < depth; ++i) {
            const QString value = u'(' + m_order[i].expression + u')';
            parts << (last[i].isNull() ? value + QStringLiteral(" IS NULL") : value + QStringLiteral(" = ") + parameter(i));
        }
        if (depth == sortCount) {
            parts << QStringLiteral("rowid > ") + parameter(sortCount);
        } else {
            const QString value = u'(' + m_order[depth].expression + u')';
            if (!m_order[depth].descending)
                parts << (last[depth].isNull() ? value + QStringLiteral(" IS NOT NULL")
                                               : value + QStringLiteral(" > ") + parameter(depth));
            else if (last[depth].isNull())
                continue;
            else
                parts << QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(value, parameter(depth));
        }
        readKeySegment(parts.join(QStringLiteral(" AND ")), parameters,
                       limit < 0 ? -1 : limit - block.rowsGiven, block);
    }
}

// Reads the next `limit` rowids (all that are left for -1). Every query runs
// to its end, so no statement stays open; a failing block changes nothing.
void RecordSet::readMoreKeys(int limit, bool notify) const
{
    if (m_keysComplete)
        return;
    KeyBlock block;
    try {
        if (m_lastKey.isEmpty())
            readKeySegment(QString(), {}, limit, block);
        else
            readKeysAfter(m_lastKey, limit, block);
    } catch (...) {
        for (qint64 rowid : std::as_const(block.keys))
            m_keySet.remove(rowid);
        throw;
    }
    if (limit < 0 || block.rowsGiven < limit)
        m_keysComplete = true;
    if (!block.last.isEmpty())
        m_lastKey = block.last;
    if (block.keys.isEmpty())
        return;
    auto *self = const_cast<RecordSet *>(this);
    const int first = int(m_keys.size());
    if (notify)
        Q_EMIT self->rowsAboutToBeAppended(first, first + int(block.keys.size()) - 1);
    m_keys += block.keys;
    // The last page read may have been cut short by the end of the keys.
    dropPagesFrom(first / PageSize);
    if (notify)
        Q_EMIT self->rowsAppended();
}

void RecordSet::ensureKeysUpTo(int row) const
{
    while (m_keyset && !m_keysComplete && row >= m_keys.size())
        readMoreKeys(NextKeyBlock, true);
}

void RecordSet::ensureAllKeys() const
{
    if (m_keyset)
        readMoreKeys(-1, true);
}

void RecordSet::readMoreRows()
{
    if (m_keyset)
        readMoreKeys(NextKeyBlock, true);
}

bool RecordSet::isLastRow() const
{
    if (absolutePosition() < 0)
        return false;
    ensureKeysUpTo(m_position + 1);
    return m_position == recordCount() - 1;
}

// The statement comes from the connection's cache and goes back to it
// when the copy is read, so a text opened again and again (a report's
// blocks of rows) is prepared once.
void RecordSet::loadCopy()
{
    Database::Private *database = m_database->d_func();
    std::unique_ptr<sqlite::Statement> query = database->statements.take(database->db, m_sql);
    query->bind(m_parameters);
    // The shape is read after the first step: a kept statement is prepared
    // again there if the tables changed since, and only then tells their
    // columns as they are now.
    bool more = query->step();
    if (m_columns.isEmpty()) {
        for (int i = 0; i < query->columnCount(); ++i) {
            Column c;
            c.name = query->columnName(i);
            c.kind = columnKindFromDeclaredType(query->declaredType(i), &c.maxLength);
            m_columns.append(c);
            m_columnWritable.append(false);
        }
    }
    auto cells = std::make_unique<sqlite::CellRows>();
    int rows = 0;
    for (; more; more = query->step()) {
        cells->appendRow(*query, 0, m_columns, database->storesUtf8);
        ++rows;
    }
    database->statements.give(m_sql, std::move(query));
    m_copy = std::move(cells);
    m_copyRows = rows;
}

int RecordSet::recordCount() const
{
    return int(m_keyset ? m_keys.size() : m_copyRows);
}

bool RecordSet::eof() const
{
    if (m_editMode == EditMode::Adding)
        return false;
    ensureKeysUpTo(m_position);
    return recordCount() == 0 || m_position >= recordCount();
}

bool RecordSet::bof() const
{
    if (m_editMode == EditMode::Adding)
        return false;
    return recordCount() == 0 || m_position < 0;
}

int RecordSet::absolutePosition() const
{
    // A deleted current row has no position: the row that followed it now
    // sits at its index, and is not current until the cursor moves there.
    if (m_editMode == EditMode::Adding || m_currentDeleted || m_position < 0 || m_position >= recordCount())
        return -1;
    return m_position;
}

void RecordSet::announce(RecordAction action)
{
    const auto listeners = m_listeners;
    for (RecordSetListener *listener : listeners)
        listener->recordSetWillAct(action);
}

void RecordSet::leaveAddNew()
{
    if (m_editMode == EditMode::Adding) {
        m_editMode = EditMode::None;
        m_buffer.clear();
        m_position = m_positionBeforeAdd;
    } else if (m_editMode == EditMode::Editing) {
        m_editMode = EditMode::None;
        m_buffer.clear();
    }
}

void RecordSet::setPosition(int position)
{
    m_position = position;
    m_currentDeleted = false;
    Q_EMIT currentChanged();
}

void RecordSet::setAbsolutePosition(int position)
{
    ensureKeysUpTo(position);
    if (position < 0 || position >= recordCount())
        raise(ErrorCode::NoCurrentRecord);
    announce(RecordAction::Move);
    leaveAddNew();
    setPosition(position);
}

void RecordSet::moveFirst()
{
    if (recordCount() == 0)
        raise(ErrorCode::NoCurrentRecord);
    announce(RecordAction::MoveFirst);
    leaveAddNew();
    setPosition(0);
}

void RecordSet::moveLast()
{
    if (recordCount() == 0)
        raise(ErrorCode::NoCurrentRecord);
    announce(RecordAction::MoveLast);
    leaveAddNew();
    ensureAllKeys();
    setPosition(recordCount() - 1);
}

void RecordSet::moveNext()
{
    // Leaving a deleted row is allowed even when it was the last one: the
    // cursor then goes to EOF.
    if (m_editMode != EditMode::Adding && !m_currentDeleted && eof())
        raise(ErrorCode::NoCurrentRecord);
    announce(RecordAction::MoveNext);
    leaveAddNew();
    // After a delete the following row has moved into the deleted one's place.
    const int next = m_currentDeleted ? m_position : m_position + 1;
    ensureKeysUpTo(next);
    setPosition(qMin(next, recordCount()));
}

void RecordSet::movePrevious()
{
    if (m_editMode != EditMode::Adding && bof())
        raise(ErrorCode::NoCurrentRecord);
    announce(RecordAction::MovePrevious);
    leaveAddNew();
    setPosition(qMax(m_position - 1, -1));
}

QStringList RecordSet::columnNames() const
{
    QStringList names;
    for (const Column &c : m_columns)
        names.append(c.name);
    return names;
}

int RecordSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int RecordSet::columnIndexOrThrow(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        raise(ErrorCode::ItemNotFound);
    return index;
}

void RecordSet::checkCurrent() const
{
    if (m_editMode == EditMode::Adding)
        return;
    if (m_currentDeleted)
        raise(ErrorCode::RecordDeleted);
    if (m_position < 0 || m_position >= recordCount())
        raise(ErrorCode::NoCurrentRecord);
}

Value RecordSet::field(const QString &name) const
{
    return field(columnIndexOrThrow(name));
}

Value RecordSet::field(int index) const
{
    if (index < 0 || index >= m_columns.size())
        raise(ErrorCode::ItemNotFound);
    checkCurrent();
    if (auto it = m_buffer.constFind(index); it != m_buffer.constEnd())
        return *it;
    if (m_editMode == EditMode::Adding)
        return Value::null();
    return cell(m_position, index);
}

Value RecordSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_columns.size())
        return {};
    return cell(row, column);
}

Value RecordSet::cell(int row, int column) const
{
    if (!m_keyset)
        return m_copy->value(qsizetype(row) * m_columns.size() + column);
    return pageOf(row).value(qsizetype(row % PageSize) * m_columns.size() + column);
}

// A grid or a loop reads a row's cells one by one: the page of the last call
// is kept at hand.
const sqlite::CellRows &RecordSet::pageOf(int row) const
{
    const int page = row / PageSize;
    if (page != m_handyPage) {
        auto it = m_pages.find(page);
        if (it == m_pages.end()) {
            fetchPage(page);
            it = m_pages.find(page);
        }
        m_handyPage = page;
        m_handyCells = it->second.get();
    }
    return *m_handyCells;
}

// One seek by rowid a row, the rows in the order given. (An IN list sorts
// its values into a temporary table every time it runs.)
QString RecordSet::pageFetchSql(int rows) const
{
    const QString oneRow = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid = ?")
                               .arg(m_columnsSql, SqlText::quoteName(m_table));
    return QStringList(rows, oneRow).join(QStringLiteral(" UNION ALL "));
}

// The page, and the pages after it that are not cached yet when the reads
// go on page after page.
void RecordSet::fetchPage(int page) const
{
    m_pagesInARow = page == m_lastFetchedPage + 1 ? m_pagesInARow + 1 : 1;
    const int lastPage = int(m_keys.size() - 1) / PageSize;
    int pages = 1;
    while (m_pagesInARow > ReadAheadAfter && pages < ReadAheadPages && page + pages <= lastPage
           && !m_pages.contains(page + pages))
        ++pages;
    const int first = page * PageSize;
    const int count = qMin(pages * PageSize, int(m_keys.size()) - first);
    QString &sql = m_pageFetchSql[count];
    if (sql.isEmpty())
        sql = pageFetchSql(count);
    // The statement goes back to the connection reset, holding no read lock;
    // one that fails is finalized instead.
    Database::Private *database = m_database->d_func();
    std::unique_ptr<sqlite::Statement> fetch = database->statements.take(database->db, sql);
    for (int i = 0; i < count; ++i)
        fetch->bindAt(i + 1, Value(m_keys[first + i]));
    auto cells = takeOldestPages(pages);
    readPages(*fetch, m_keys.constData() + first, count, cells);
    database->statements.give(sql, std::move(fetch));
    for (int i = 0; i < pages; ++i) {
        m_pages[page + i] = std::move(cells[i]);
        m_pageOrder.append(page + i);
    }
    m_lastFetchedPage = page + pages - 1;
}

// The rows come in the order of their keys, each into its page; one deleted
// by another program since the keyset was read is missing, and shows empty.
void RecordSet::readPages(sqlite::Statement &fetch, const qint64 *keys, int count, const PageList &pages) const
{
    const int columns = int(m_columns.size());
    const bool storesUtf8 = m_database->d_func()->storesUtf8;
    for (const auto &cells : pages)
        cells->reserve(qsizetype(PageSize) * columns, m_pageTextBytes);
    int next = 0;
    const auto appendNullRowsUpTo = [&](int slot) {
        for (; next < slot; ++next)
            pages[next / PageSize]->appendNulls(columns);
    };
    while (fetch.step()) {
        const int slot = int(std::find(keys + next, keys + count, fetch.int64(0)) - keys);
        if (slot == count)
            continue;
        appendNullRowsUpTo(slot);
        pages[slot / PageSize]->appendRow(fetch, 1, m_columns, storesUtf8);
        next = slot + 1;
    }
    appendNullRowsUpTo(count);
    m_pageTextBytes = pages.front()->textBytes();
}

// Frees places in the page cache for the pages about to be read, and hands
// back the memory of the pages that left it: a long read then reuses the
// same blocks instead of freeing a thousand pages' worth at once and
// allocating again.
RecordSet::PageList RecordSet::takeOldestPages(int count) const
{
    PageList pages;
    while (m_pages.size() + count > MaxCachedPages && !m_pageOrder.isEmpty()) {
        const auto it = m_pages.find(m_pageOrder.takeFirst());
        if (it == m_pages.end())
            continue;
        std::unique_ptr<sqlite::CellRows> cells = std::move(it->second);
        m_pages.erase(it);
        m_handyPage = -1;
        cells->clear(); // keeps its memory
        pages.push_back(std::move(cells));
    }
    while (int(pages.size()) < count)
        pages.push_back(std::make_unique<sqlite::CellRows>());
    return pages;
}

void RecordSet::dropPagesFrom(int page) const
{
    std::erase_if(m_pages, [page](const auto &entry) { return entry.first >= page; });
    m_pageOrder.removeIf([page](int p) { return p >= page; });
    m_handyPage = -1;
}

void RecordSet::refreshRow(int row)
{
    m_pages.erase(row / PageSize);
    m_pageOrder.removeAll(row / PageSize);
    m_handyPage = -1;
}

void RecordSet::checkUpdatable() const
{
    if (!m_keyset)
        raise(ErrorCode::NotUpdatable);
}

void RecordSet::addNew()
{
    checkUpdatable();
    announce(RecordAction::AddNew);
    leaveAddNew();
    m_positionBeforeAdd = m_position;
    m_editMode = EditMode::Adding;
    m_buffer.clear();
    m_currentDeleted = false;
    Q_EMIT currentChanged();
}

void RecordSet::edit()
{
    checkUpdatable();
    checkCurrent();
    if (m_editMode == EditMode::None) {
        m_editMode = EditMode::Editing;
        m_buffer.clear();
    }
}

void RecordSet::setField(const QString &name, const Value &value)
{
    setField(columnIndexOrThrow(name), value);
}

void RecordSet::setField(int index, const Value &value)
{
    if (m_editMode == EditMode::None)
        raise(ErrorCode::EngineGeneric, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (index < 0 || index >= m_columns.size())
        raise(ErrorCode::ItemNotFound);
    if (!m_columnWritable.value(index))
        raise(ErrorCode::NotUpdatable,
              QStringLiteral("Field '%1' is not updatable.").arg(m_columns[index].name));
    m_buffer.insert(index, convertForColumn(value, m_columns[index]));
}

void RecordSet::update()
{
    if (m_editMode == EditMode::None)
        raise(ErrorCode::EngineGeneric, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    sqlite3 *db = m_database->d_func()->db;

    QList<int> indexes = m_buffer.keys();
    std::sort(indexes.begin(), indexes.end());

    if (m_editMode == EditMode::Editing) {
        if (!indexes.isEmpty()) {
            QStringList assignments;
            for (int i : indexes)
                assignments.append(SqlText::quoteName(m_columns[i].name) + QStringLiteral(" = ?"));
            sqlite::Statement statement(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                                .arg(SqlText::quoteName(m_table), assignments.join(u", ")));
            int n = 1;
            for (int i : indexes)
                statement.bindAt(n++, m_buffer.value(i));
            statement.bindAt(n, Value(m_keys[m_position]));
            statement.step();
            refreshRow(m_position);
            // Another program deleted the row meanwhile: the edit went
            // nowhere, so it must not pass for saved.
            if (sqlite3_changes(db) == 0)
                raise(ErrorCode::RecordDeleted);
        }
        m_editMode = EditMode::None;
        m_buffer.clear();
        Q_EMIT rowChanged(m_position);
        return;
    }

    // Adding: only the given columns, so the table's defaults fill the rest.
    // The whole keyset is read first: the new row goes after all of it, and
    // no later block can bring it in a second time.
    ensureAllKeys();
    QString sql;
    if (indexes.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SqlText::quoteName(m_table));
    } else {
        QStringList names, marks;
        for (int i : indexes) {
            names.append(SqlText::quoteName(m_columns[i].name));
            marks.append(QStringLiteral("?"));
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(SqlText::quoteName(m_table), names.join(u", "), marks.join(u", "));
    }
    sqlite::Statement statement(db, sql);
    int n = 1;
    for (int i : indexes)
        statement.bindAt(n++, m_buffer.value(i));
    statement.step();

    m_keys.append(sqlite3_last_insert_rowid(db));
    m_keySet.insert(m_keys.last());
    m_editMode = EditMode::None;
    m_buffer.clear();
    const int row = int(m_keys.size()) - 1;
    refreshRow(row);
    Q_EMIT rowInserted(row);
    setPosition(row);
}

void RecordSet::cancelUpdate()
{
    const bool wasAdding = m_editMode == EditMode::Adding;
    leaveAddNew();
    if (wasAdding)
        Q_EMIT currentChanged();
}

void RecordSet::deleteCurrent()
{
    checkUpdatable();
    if (m_editMode == EditMode::Adding)
        raise(ErrorCode::NoCurrentRecord);
    checkCurrent();
    announce(RecordAction::Delete);
    m_editMode = EditMode::None;
    m_buffer.clear();
    sqlite::Statement statement(m_database->d_func()->db,
                                QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(SqlText::quoteName(m_table)));
    statement.bindAt(1, Value(m_keys[m_position]));
    statement.step();
    const int row = m_position;
    // Deleted from here on: a view that moves its selection off the row's
    // line as it goes (a grid does) must not take that for a move of the
    // user's.
    m_currentDeleted = true;
    // Told while the row is still in the set, so that views can see both
    // its neighbours as they were.
    Q_EMIT rowAboutToBeRemoved(row);
    m_keySet.remove(m_keys.takeAt(row));
    // Pages at and after the row have shifted.
    dropPagesFrom(row / PageSize);
    Q_EMIT rowRemoved(row);
}

void RecordSet::requery(Requery place)
{
    announce(RecordAction::Requery);
    const int position = m_position;
    const std::optional<qint64> key = m_keyset && absolutePosition() >= 0 && m_editMode == EditMode::None
                                          ? std::optional<qint64>(m_keys[m_position])
                                          : std::nullopt;
    Q_EMIT aboutToReset();
    m_editMode = EditMode::None;
    m_buffer.clear();
    try {
        load();
        if (place == Requery::KeepRow && recordCount() > 0 && position >= 0) {
            const int row = key ? rowOfKey(*key) : -1;
            if (row >= 0) {
                m_position = row;
            } else {
                // Read without telling: the grids take the new count at the reset.
                while (m_keyset && !m_keysComplete && position >= m_keys.size())
                    readMoreKeys(NextKeyBlock, false);
                m_position = qMin(position, recordCount() - 1);
            }
        }
    } catch (...) {
        // Nothing is left to read until a requery succeeds.
        forgetKeys();
        m_keysComplete = true;
        m_copy->clear();
        m_copyRows = 0;
        m_position = -1;
        Q_EMIT reset();
        Q_EMIT currentChanged();
        throw;
    }
    Q_EMIT reset();
    Q_EMIT currentChanged();
}

// -1 when the query no longer gives the row. Otherwise the keys, which
// come in blocks, are read on until it turns up; asking first spares
// reading every key of a long list for a row that is gone.
int RecordSet::rowOfKey(qint64 key) const
{
    sqlite::Statement given(m_database->d_func()->db,
                            QStringLiteral("SELECT 1 FROM %1 WHERE %2rowid = :gavelry_key")
                                .arg(SqlText::quoteName(m_table),
                                     m_where.isEmpty() ? QString() : u'(' + m_where + QStringLiteral(") AND ")));
    Parameters parameters = m_parameters;
    parameters.emplace_back(QStringLiteral("gavelry_key"), Value(key));
    given.bind(parameters);
    if (!given.step())
        return -1;
    while (!m_keySet.contains(key)) {
        if (m_keysComplete)
            return -1;
        readMoreKeys(NextKeyBlock, false);
    }
    return int(m_keys.indexOf(key));
}

QVector<QVector<Value>> RecordSet::getRows() const
{
    ensureAllKeys();
    QVector<Row> rows;
    rows.reserve(recordCount());
    for (int i = 0; i < recordCount(); ++i) {
        Row row;
        row.reserve(m_columns.size());
        for (int c = 0; c < m_columns.size(); ++c)
            row.append(cell(i, c));
        rows.append(std::move(row));
    }
    return rows;
}

void RecordSet::addListener(RecordSetListener *listener)
{
    if (!m_listeners.contains(listener))
        m_listeners.append(listener);
}

void RecordSet::removeListener(RecordSetListener *listener)
{
    m_listeners.removeAll(listener);
}

} // namespace gavelry
