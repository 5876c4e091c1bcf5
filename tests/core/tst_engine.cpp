// The database engine on a fresh copy of the delivered database: cursors,
// editing, bound parameters, error codes, locking, record sources and the
// grid model.
#include "support/ErrorCodeOf.h"

#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"

#include "core/db/Database.h"
#include "core/db/Database_p.h"
#include "core/db/RecordSet.h"
#include "core/db/RecordSetModel.h"
#include "core/db/RecordSource.h"
#include "core/values/DateText.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <functional>
#include <optional>

using namespace gavelry;
using test::errorCodeOf;

namespace {

// Builds a local date-time from its parts, with the time defaulting to midnight; for example,
// at(2026, 12, 14, 23, 59, 30) is 14 December 2026 at 23:59:30. Tests compare read-back dates
// against values built the same way, so both sides use the same time zone.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Wraps a column name in square brackets so that names with spaces can be used as identifiers in
// SQL text; for example, "Close Date" becomes "[Close Date]". The name is not changed in any other
// way.
QString bracketed(const QString &name)
{
    return u'[' + name + u']';
}

// A detail view: boxes bound to some columns of buying.
struct Form
{
    // The source that opens and owns the record set the boxes show; rs() reaches that set through
    // it.
    RecordSource source;
    // The ID, Item and bid boxes are single-line edits; Remarks is a multi-line box, so its text
    // can differ from the stored text in line ends.
    QLineEdit id;
    QLineEdit item;
    QLineEdit bid;
    QPlainTextEdit remarks;
    // Codes the source reported through its error signal rather than by throwing, such as a failed
    // save while navigating, kept in order so a test can check exactly which errors were raised.
    QList<int> errors;
    // Actions passed to the validate signal; a test clears this list after construction and then
    // checks which action set off the save.
    QList<RecordAction> validated;

    // The order matters: database, then SQL, then the bindings and signal handlers, and refresh
    // last. This way the boxes already show the first row when a test starts, and no error or
    // validation from the first fill is missed. The error handler ignores the show-default flag,
    // so a test that wants to suppress the message connects its own handler.
    Form(const QString &databasePath, const QString &sql)
    {
        source.setDatabaseName(databasePath);
        source.setRecordSource(sql);
        source.bind(&id, QStringLiteral("ID"));
        source.bind(&item, QStringLiteral("Item"));
        source.bind(&bid, QStringLiteral("bid"));
        source.bind(&remarks, QStringLiteral("Remarks"));
        // Using the source as the context object ties the connection's lifetime to the source,
        // which is a member of this Form and is destroyed with it.
        QObject::connect(&source, &RecordSource::error, &source,
                         [this](int code, const QString &, bool *) { errors.append(code); });
        QObject::connect(&source, &RecordSource::validate, &source,
                         [this](RecordAction action) { validated.append(action); });
        source.refresh();
    }
    // Dereferences the set the source holds, which assumes refresh found one; every test that
    // calls it has built the Form on a readable query.
    RecordSet &rs() { return *source.recordset(); }
};

// Runs an action once, as another program would, right after the first
// statement that reads a keyset block's rowids has given its last row and
// before the connection runs its next statement; the action gets the number
// of rows that statement gave.
class AfterKeyQuery
{
public:
    // Reaches through the Database's private data to the raw SQLite handle and hooks a trace
    // callback on it. The handle is not owned, so the Database must outlive this object. SQLite
    // keeps only one trace callback per connection, so this replaces any callback already set.
    AfterKeyQuery(const Database &database, std::function<void(int)> action)
        : m_db(database.d_func()->db)
        , m_action(std::move(action))
    {
        // With ROW events the callback sees each row a statement produces; the PROFILE event comes
        // once, when the statement has finished. Together these give the row count at the moment
        // the key read ends.
        sqlite3_trace_v2(m_db, SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE, &AfterKeyQuery::traced, this);
    }
    // Passing a zero mask removes the callback, so statements run after this object is gone are no
    // longer watched. The test resets its optional right after the set is opened.
    ~AfterKeyQuery() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // The action is emptied just before it runs, so an empty function means it has run.
    bool ran() const { return !m_action; }

private:
    // Only statements whose SQL starts with "SELECT rowid" and contains " LIMIT " are counted,
    // which are the block reads of rowids; every other statement passes through untouched. Rows
    // are counted on ROW events. On the first PROFILE event the action is moved out with
    // std::exchange and then called, so it runs at most once even if the action itself leads to
    // more traced statements. For example, a block that gave 1000 rowids calls the action with
    // 1000.
    static int traced(unsigned type, void *context, void *statement, void *)
    {
        auto *self = static_cast<AfterKeyQuery *>(context);
        // sqlite3_sql gives the statement text as it was prepared, with parameter marks left in,
        // so the prefix test matches whatever values are bound.
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        if (!self->m_action || !sql.startsWith(u"SELECT rowid") || !sql.contains(u" LIMIT "))
            return 0;
        if (type == SQLITE_TRACE_ROW)
            ++self->m_rows;
        else // SQLITE_TRACE_PROFILE: the statement has run to its end
            std::exchange(self->m_action, {})(self->m_rows);
        // Trace callbacks in SQLite must return 0.
        return 0;
    }

    sqlite3 *m_db;
    std::function<void(int)> m_action;
    // Counts ROW events of matching statements until the action runs; it is never reset, because
    // the object handles just one statement.
    int m_rows = 0;
};

} // namespace

// Each test function, and each data row, gets a fresh copy of the delivered database opened as the
// application, plus a scripted platform that records the messages that would have been shown. This
// is set up in init and taken down in cleanup.
class EngineTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestAppFolder> m_folder;
    // Opened as the application, so this is the handle that Database::findOpen returns for the
    // file (see registrySharesTheHandle).
    std::shared_ptr<Database> m_db;
    // Set by ScriptedPlatform::install in init; tests read its messages to see whether a default
    // error message would have been shown.
    test::ScriptedPlatform *m_platform = nullptr;

    QString dbPath() const { return m_folder->databasePath(); }

    // Adds a buying row with an ID, an Item and any other columns.
    void addBuying(const QString &id, const QString &item, const Parameters &more = {})
    {
        // Column names and parameter marks are built side by side: ID and Item always take :p0 and
        // :p1, and each extra column takes the next number. For example, more = {{"Close Date",
        // d}} gives INSERT INTO buying ([ID],[Item],[Close Date]) VALUES (:p0,:p1,:p2). Values are
        // always bound, never spliced into the text.
        QStringList names{QStringLiteral("[ID]"), QStringLiteral("[Item]")};
        QStringList marks{QStringLiteral(":p0"), QStringLiteral(":p1")};
        Parameters parameters{{QStringLiteral("p0"), id}, {QStringLiteral("p1"), item}};
        int n = 2;
        // Parameters is iterated as name and value pairs, in the order they were given, which
        // keeps each :pN lined up with its column.
        for (const auto &[column, value] : more) {
            names << bracketed(column);
            marks << QStringLiteral(":p%1").arg(n);
            parameters.emplace_back(QStringLiteral("p%1").arg(n), value);
            ++n;
        }
        // QString::arg with two strings fills %1 and %2 in a single pass, so a percent sign inside
        // a column name is not read as a second placeholder.
        m_db->execute(QStringLiteral("INSERT INTO buying (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')),
                      parameters);
    }
    // Each row's Item is "Item " followed by its ID, which later checks rely on; for example, ID
    // "B" gets "Item B".
    void addBuyingRows(const QStringList &ids)
    {
        for (const QString &id : ids)
            addBuying(id, QStringLiteral("Item ") + id);
    }

    // A column of the buying row with that ID as the file holds it now.
    Value stored(const QString &id, const QString &column)
    {
        // Reads through a new snapshot, so the value is what the file holds now, not what any open
        // keyset has cached. When the ID matches anything other than exactly one row, it returns a
        // text such as "<0 rows>", so that a failed QCOMPARE shows the count.
        auto rs = m_db->openRecordSet(
            QStringLiteral("SELECT %1 FROM buying WHERE [ID] = :id").arg(bracketed(column)), RecordSetType::Snapshot,
            {{QStringLiteral("id"), id}});
        if (rs->recordCount() != 1)
            return Value(QStringLiteral("<%1 rows>").arg(rs->recordCount()));
        return rs->field(0);
    }

    // Takes every row through getRows and returns one column's display text; the column is found
    // by fieldIndex, which ignores case.
    static QStringList columnValues(const RecordSet &rs, const QString &column)
    {
        QStringList values;
        const int c = rs.fieldIndex(column);
        for (const auto &row : rs.getRows())
            values << row.at(c).displayText();
        return values;
    }

    // End of file is checked before beginning of file, so an empty set, where both are true,
    // reports "EOF".
    static QString currentId(const RecordSet &rs)
    {
        if (rs.eof())
            return QStringLiteral("EOF");
        if (rs.bof())
            return QStringLiteral("BOF");
        return rs.field(QStringLiteral("ID")).toText();
    }

    // Rows K1..Kn, "Item i" with the quantity i.
    void addNumberedRows(int n)
    {
        // A recursive CTE counts from 1 to n in one statement, so even tens of thousands of rows
        // take one commit. Row i gets ID 'K'||i, Item 'Item '||i and Quantity i; for example, n =
        // 3 gives K1/Item 1/1, K2/Item 2/2 and K3/Item 3/3.
        m_db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO buying ([ID], [Item], [Quantity]) SELECT 'K' || i, 'Item ' || i, i FROM n")
                          .arg(n));
    }

    // Many equal and null sort values, so that blocks end inside runs of
    // equal keys.
    void addRowsForBlocks(int n)
    {
        // Worked example for i = 33: 33 % 3 = 0 gives the lowercase 'item ' and 33 % 7 = 5, so
        // Item is 'item 5'. 33 % 11 = 0 gives a NULL Quantity. 33 % 13 = 7 is not 0 and 33 % 40 =
        // 33, so Close Date is 2026-12-02 09:00:00. Only forty distinct dates and five quantities
        // repeat across all rows, and the two spellings of Item are equal under NOCASE.
        m_db->execute(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO buying ([ID], [Item], [Quantity], [Close Date]) "
            "SELECT 'K' || i, CASE i % 3 WHEN 0 THEN 'item ' ELSE 'Item ' END || (i % 7), "
            "CASE WHEN i % 11 = 0 THEN NULL ELSE i % 5 END, "
            "CASE WHEN i % 13 = 0 THEN NULL ELSE datetime('2026-12-01', '+' || (i % 40) || ' hours') END FROM n")
                          .arg(n));
    }

    // Rows whose ID reads as null are skipped: a row deleted after its key was read shows as null
    // cells, and such rows are not part of the list being checked.
    static QStringList idsOf(const RecordSet &rs)
    {
        QStringList ids;
        const int c = rs.fieldIndex(QStringLiteral("ID"));
        for (const auto &row : rs.getRows()) {
            if (!row.at(c).isNull())
                ids << row.at(c).toText();
        }
        return ids;
    }

private Q_SLOTS:
    // Runs before every test function and data row. The platform is installed before the database
    // opens, so messages from the start of the test are recorded as well.
    void init()
    {
        m_platform = test::ScriptedPlatform::install();
        m_folder = std::make_unique<test::TestAppFolder>();
        m_db = m_folder->openAsApplication();
    }
    // The connection is released before the folder, so the file is closed before the temporary
    // folder holding it is removed.
    void cleanup()
    {
        m_db.reset();
        m_folder.reset();
    }

    // ---- change stamp ----------------------------------------------------

    // The stamp moves with a write, through this connection or another one,
    // and stays where it is while nothing is written.
    void changeStampMovesWithWrites()
    {
        // A read, even one that goes through every row, must leave the stamp equal.
        const Database::ChangeStamp start = m_db->changeStamp();
        m_db->openRecordSet(QStringLiteral("SELECT * FROM buying"), RecordSetType::Snapshot)->getRows();
        QVERIFY(m_db->changeStamp() == start);
        addBuying(QStringLiteral("S1"), QStringLiteral("Lamp"));
        const Database::ChangeStamp own = m_db->changeStamp();
        QVERIFY(own != start);
        // The write comes from a separate connection, so the stamp has to notice changes this
        // connection did not make itself.
        m_folder->openSecondConnection()->execute(QStringLiteral("UPDATE buying SET [Item] = 'Vase'"));
        const Database::ChangeStamp other = m_db->changeStamp();
        QVERIFY(other != own);
        // Asking twice with no write in between gives the same stamp.
        QVERIFY(m_db->changeStamp() == other);
    }

    // A reopen (a restore has put another file in the database's place)
    // moves it too, though this connection wrote nothing before it.
    void changeStampMovesOnReopen()
    {
        const Database::ChangeStamp before = m_db->changeStamp();
        // Reopening with the same password on the same file still counts as a change.
        m_db->reopen(QString::fromLatin1(test::TestAppFolder::Password));
        QVERIFY(m_db->changeStamp() != before);
    }

    // ---- cursor ----------------------------------------------------------

    void emptySet()
    {
        // Both cursor kinds must behave the same on no rows: beginning and end of file are both
        // set, the position is -1, every move and field read fails with NoCurrentRecord, and
        // getRows returns an empty list instead of failing.
        for (const auto type : {RecordSetType::Dynaset, RecordSetType::Snapshot}) {
            auto rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying"), type);
            QCOMPARE(rs->recordCount(), 0);
            QVERIFY(rs->eof());
            QVERIFY(rs->bof());
            QCOMPARE(rs->absolutePosition(), -1);
            QCOMPARE(errorCodeOf([&] { rs->moveFirst(); }), ErrorCode::NoCurrentRecord);
            QCOMPARE(errorCodeOf([&] { rs->moveLast(); }), ErrorCode::NoCurrentRecord);
            QCOMPARE(errorCodeOf([&] { rs->moveNext(); }), ErrorCode::NoCurrentRecord);
            QCOMPARE(errorCodeOf([&] { rs->movePrevious(); }), ErrorCode::NoCurrentRecord);
            QCOMPARE(errorCodeOf([&] { rs->setAbsolutePosition(0); }), ErrorCode::NoCurrentRecord);
            QCOMPARE(errorCodeOf([&] { rs->field(QStringLiteral("Item")); }), ErrorCode::NoCurrentRecord);
            QVERIFY(rs->getRows().isEmpty());
        }
        // A bare table name opens the default, updatable kind of set, so edit and delete reach the
        // no-current-row check instead of failing as not updatable.
        auto rs = m_db->openRecordSet(QStringLiteral("buying"));
        QCOMPARE(errorCodeOf([&] { rs->edit(); }), ErrorCode::NoCurrentRecord);
        QCOMPARE(errorCodeOf([&] { rs->deleteCurrent(); }), ErrorCode::NoCurrentRecord);
    }

    // Three rows are read in descending order, so the first row is C, the last is A, and positions
    // run from 0 to 2.
    void walkingThroughRows()
    {
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        for (const auto type : {RecordSetType::Dynaset, RecordSetType::Snapshot}) {
            // Query order, not insertion order.
            auto rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [ID] DESC"), type);
            QCOMPARE(rs->recordCount(), 3);
            QCOMPARE(currentId(*rs), QStringLiteral("C"));
            QCOMPARE(rs->absolutePosition(), 0);
            QVERIFY(!rs->bof() && !rs->eof());

            // Stepping before the first row sets beginning of file with position -1; a second step
            // back fails, and one step forward returns to the first row.
            rs->movePrevious();
            QVERIFY(rs->bof());
            QVERIFY(!rs->eof());
            QCOMPARE(rs->absolutePosition(), -1);
            QCOMPARE(errorCodeOf([&] { rs->field(QStringLiteral("ID")); }), ErrorCode::NoCurrentRecord);
            QCOMPARE(errorCodeOf([&] { rs->movePrevious(); }), ErrorCode::NoCurrentRecord);
            rs->moveNext();
            QCOMPARE(currentId(*rs), QStringLiteral("C"));

            rs->moveNext();
            rs->moveNext();
            QCOMPARE(currentId(*rs), QStringLiteral("A"));
            QCOMPARE(rs->absolutePosition(), 2);
            rs->moveNext();
            QVERIFY(rs->eof());
            QVERIFY(!rs->bof());
            QCOMPARE(rs->absolutePosition(), -1);
            QCOMPARE(errorCodeOf([&] { rs->field(QStringLiteral("ID")); }), ErrorCode::NoCurrentRecord);
            QCOMPARE(errorCodeOf([&] { rs->moveNext(); }), ErrorCode::NoCurrentRecord);
            rs->movePrevious();
            QCOMPARE(currentId(*rs), QStringLiteral("A"));

            // Positions are 0-based, and an out-of-range request (3 or -1 with three rows) fails
            // and leaves the cursor on the row it was on, here B.
            rs->setAbsolutePosition(1);
            QCOMPARE(currentId(*rs), QStringLiteral("B"));
            QCOMPARE(errorCodeOf([&] { rs->setAbsolutePosition(3); }), ErrorCode::NoCurrentRecord);
            QCOMPARE(errorCodeOf([&] { rs->setAbsolutePosition(-1); }), ErrorCode::NoCurrentRecord);
            QCOMPARE(currentId(*rs), QStringLiteral("B"));
            rs->moveLast();
            QCOMPARE(currentId(*rs), QStringLiteral("A"));
            rs->moveFirst();
            QCOMPARE(currentId(*rs), QStringLiteral("C"));
        }
    }

    // Rows A to D are at positions 0 to 3. Deleting row 2, which is C, and then moving next lands
    // on D, while moving previous lands on B. At the ends, moving goes past to BOF or EOF.
    void deleteThenMove_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("lands"); // ID, EOF or BOF
        QTest::newRow("first, next") << 0 << "next" << "B";
        QTest::newRow("first, previous") << 0 << "previous" << "BOF";
        QTest::newRow("middle, next") << 2 << "next" << "D";
        QTest::newRow("middle, previous") << 2 << "previous" << "B";
        QTest::newRow("last, next") << 3 << "next" << "EOF";
        QTest::newRow("last, previous") << 3 << "previous" << "C";
    }
    void deleteThenMove()
    {
        QFETCH(int, row);
        QFETCH(QString, move);
        QFETCH(QString, lands);
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        rs->setAbsolutePosition(row);
        const QString deleted = currentId(*rs);
        // After the delete the cursor stays on the deleted row: the count drops at once, and
        // reading, editing or deleting it again fails with RecordDeleted until the cursor moves.
        rs->deleteCurrent();

        QCOMPARE(rs->recordCount(), 3);
        QCOMPARE(errorCodeOf([&] { rs->field(QStringLiteral("Item")); }), ErrorCode::RecordDeleted);
        QCOMPARE(errorCodeOf([&] { rs->field(0); }), ErrorCode::RecordDeleted);
        QCOMPARE(errorCodeOf([&] { rs->edit(); }), ErrorCode::RecordDeleted);
        QCOMPARE(errorCodeOf([&] { rs->deleteCurrent(); }), ErrorCode::RecordDeleted);
        QCOMPARE(stored(deleted, QStringLiteral("ID")).toText(), QStringLiteral("<0 rows>"));

        // Moving off a deleted row is always allowed, even off the last one.
        QCOMPARE(errorCodeOf([&] {
                     if (move == u"next")
                         rs->moveNext();
                     else
                         rs->movePrevious();
                 }),
                 0);
        // The move is counted from the deleted row's old place. For example, deleting C at
        // position 2 and moving next gives D, which now sits at position 2.
        QCOMPARE(currentId(*rs), lands);
        // Landing past the last row leaves a normal end of file, where a further move fails.
        if (lands == u"EOF")
            QCOMPARE(errorCodeOf([&] { rs->moveNext(); }), ErrorCode::NoCurrentRecord);
        QStringList remaining{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        remaining.removeOne(deleted);
        // The set's own rows, read from the start, no longer hold the deleted ID, and the others
        // keep their order.
        QCOMPARE(columnValues(*rs, QStringLiteral("ID")), remaining);
    }

    // The cap of five stops the loop if end of file never comes, so the test fails on the count
    // instead of hanging. Two rows should take exactly two passes.
    void deletingEveryRow()
    {
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B")});
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        // The usual loop: delete, move on, until the end.
        int deleted = 0;
        while (!rs->eof() && deleted < 5) {
            rs->deleteCurrent();
            QCOMPARE(errorCodeOf([&] { rs->moveNext(); }), 0);
            ++deleted;
        }
        QCOMPARE(deleted, 2);
        QCOMPARE(rs->recordCount(), 0);
        QVERIFY(rs->bof() && rs->eof());
        QCOMPARE(m_db->openRecordSet(QStringLiteral("buying"))->recordCount(), 0);
    }

    // The delivered userinfo table has a row with ID 1 that the set opens on. Names match whatever
    // their case, while the column keeps its declared spelling.
    void fieldNamesIgnoreCase()
    {
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM userinfo"));
        QCOMPARE(rs->fieldIndex(QStringLiteral("zip")), rs->columnNames().indexOf(QStringLiteral("Zip")));
        QCOMPARE(rs->column(rs->fieldIndex(QStringLiteral("FIRST NAME"))).name, QStringLiteral("First Name"));
        rs->edit();
        rs->setField(QStringLiteral("zip"), QStringLiteral("02134"));
        rs->setField(QStringLiteral("CITY"), QStringLiteral("Boston"));
        rs->update();
        QCOMPARE(rs->field(QStringLiteral("Zip")).toText(), QStringLiteral("02134"));
        QCOMPARE(rs->field(QStringLiteral("city")).toText(), QStringLiteral("Boston"));
        QCOMPARE(rs->field(QStringLiteral("ID")).toInt64(), 1);
        // A longer name that only starts like a column is not a match.
        QCOMPARE(errorCodeOf([&] { rs->field(QStringLiteral("Zip Code")); }), ErrorCode::ItemNotFound);
        // Table names also ignore case, and a new snapshot reads what the edit stored.
        auto again = m_db->openRecordSet(QStringLiteral("SELECT [zip] FROM USERINFO"), RecordSetType::Snapshot);
        QCOMPARE(again->field(QStringLiteral("ZIP")).toText(), QStringLiteral("02134"));
    }

    // Money::fromUnits counts ten-thousandths, so 125000 units is 12.5. A has no Quantity, so its
    // cell is null, and B has no bid.
    void getRows()
    {
        addBuying(QStringLiteral("A"), QStringLiteral("Lamp"), {{QStringLiteral("bid"), Money::fromUnits(125000)}});
        addBuying(QStringLiteral("B"), QStringLiteral("Vase"), {{QStringLiteral("Quantity"), 3}});
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT [ID], [Item], [bid], [Quantity] FROM buying ORDER BY [ID]"));
        rs->moveLast();
        const auto rows = rs->getRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].size(), 4);
        QCOMPARE(rows[0][1], Value(QStringLiteral("Lamp")));
        QCOMPARE(rows[0][2], Value(Money::fromUnits(125000)));
        QVERIFY(rows[0][3].isNull());
        QCOMPARE(rows[1][3], Value(3));
        // getRows reads every row without moving the cursor, which stays where moveLast put it.
        QCOMPARE(rs->absolutePosition(), 1); // the cursor stays
        QCOMPARE(rs->valueAt(0, 2), Value(Money::fromUnits(125000)));
        // A row past the end gives an empty Value, which is not null, and does not throw.
        QVERIFY(rs->valueAt(2, 0).isEmpty());
    }

    // A snapshot's statement is kept for the next open of the same text. It
    // must come back with the new values, hold no lock in between, follow a
    // table changed meanwhile by another program, and a value taken from
    // the set must outlive it.
    void snapshotTextOpenedAgain()
    {
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B")});
        const QString byId = QStringLiteral("SELECT * FROM buying WHERE [ID] = :id");
        const auto itemOf = [&](const QString &id) {
            auto rs = m_db->openRecordSet(byId, RecordSetType::Snapshot, {{QStringLiteral("id"), id}});
            return rs->recordCount() == 1 ? rs->field(QStringLiteral("Item")) : Value();
        };
        // Opening with a null id matches no row but gives the column count from before the table
        // is altered.
        const int columns = m_db->openRecordSet(byId, RecordSetType::Snapshot, {{QStringLiteral("id"), QString()}})
                                ->columnCount();
        QCOMPARE(itemOf(QStringLiteral("A")).toText(), QStringLiteral("Item A"));
        const Value itemB = itemOf(QStringLiteral("B"));
        // The same text opened without its parameter fails with the generic code, as in the "too
        // few parameters" error case.
        QCOMPARE(errorCodeOf([&] { m_db->openRecordSet(byId, RecordSetType::Snapshot); }), ErrorCode::EngineGeneric);

        auto other = m_folder->openSecondConnection();
        // With a 50 ms busy timeout, BEGIN EXCLUSIVE fails quickly if this connection's kept
        // statement still holds a read lock, so its success shows that no lock is held between
        // opens.
        other->setBusyTimeout(50);
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        other->execute(QStringLiteral("ALTER TABLE buying ADD COLUMN [Gift Note] TEXT DEFAULT 'none'"));
        other->execute(QStringLiteral("COMMIT"));

        // The kept statement must not go on with the old column list: the added column, with its
        // default 'none', is there on the next open.
        auto rs = m_db->openRecordSet(byId, RecordSetType::Snapshot, {{QStringLiteral("id"), QStringLiteral("B")}});
        QCOMPARE(rs->columnCount(), columns + 1);
        QCOMPARE(rs->field(QStringLiteral("Gift Note")).toText(), QStringLiteral("none"));
        // The set is destroyed before the earlier value is read again, so the value must not
        // depend on the set or its statement.
        rs.reset();
        QCOMPARE(itemB.toText(), QStringLiteral("Item B"));
    }

    // A keyset reads its rowids in blocks. Walking, a delete before the rest
    // is read, and an insert must neither skip nor repeat a row, and a grid
    // sees the rows arrive as ordinary insertions.
    void keysetReadsInBlocks()
    {
        // Quantity equals i, so in Quantity order row r holds Quantity r + 1 and ID 'B'||(r+1).
        const int n = 7500;
        m_db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO buying ([ID], [Quantity]) SELECT 'B' || i, i FROM n")
                          .arg(n));
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [Quantity]"));
        const int quantity = rs->fieldIndex(QStringLiteral("Quantity"));
        // recordCount counts only the rows read so far, which here is the first block.
        const int firstBlock = rs->recordCount();
        QVERIFY(firstBlock > 1 && firstBlock < n);
        QVERIFY(!rs->allRowsRead());
        // The last row of the first block, at position firstBlock - 1, holds Quantity firstBlock.
        QCOMPARE(rs->valueAt(firstBlock - 1, quantity).toInt64(), qint64(firstBlock));

        // Walking past the first block reads on.
        rs->setAbsolutePosition(firstBlock - 1);
        // More rows exist than have been read, so the last row read is not the last row.
        QVERIFY(!rs->isLastRow());
        rs->moveNext();
        QCOMPARE(rs->field(QStringLiteral("Quantity")).toInt64(), qint64(firstBlock + 1));
        QVERIFY(!rs->allRowsRead());

        // A delete among the rows read does not make the next block skip one,
        // and a grid sees the rest arrive as ordinary insertions.
        rs->setAbsolutePosition(0);
        rs->deleteCurrent();
        RecordSetModel model;
        model.setRecordset(rs);
        // (The tester fetches more itself; it cannot watch a reset that does.)
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // fetchMore is repeated until the model reports nothing more, while the tester checks
        // every row insertion the model signals.
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(rs->recordCount(), n - 1);
        QCOMPARE(model.rowCount(), n - 1);
        for (int row = 0; row < n - 1; ++row)
            QCOMPARE(rs->valueAt(row, quantity).toInt64(), qint64(row + 2));

        // An insert into a set only partly read reads the rest first, so the
        // new row is there once.
        auto partial = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [Quantity]"));
        partial->addNew();
        partial->setField(QStringLiteral("Quantity"), Value(qint64(0)));
        partial->update();
        QCOMPARE(partial->recordCount(), n);
        QVERIFY(partial->allRowsRead());
        QCOMPARE(partial->absolutePosition(), n - 1);
        QCOMPARE(partial->field(QStringLiteral("Quantity")).toInt64(), qint64(0));
    }

    void keysetAcrossPages()
    {
        // More rows than the set keeps pages of, read in an order that is not
        // the rowid order.
        const int n = 17000;
        addNumberedRows(n);
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT [ID], [Quantity] FROM buying ORDER BY [Quantity] DESC"));
        QVERIFY(rs->isUpdatable());
        // A large set opens with its first rows; the last row reads the rest.
        QVERIFY(rs->recordCount() >= 1 && rs->recordCount() < n);
        QVERIFY(!rs->allRowsRead());
        const Value firstId = rs->valueAt(0, 0);
        rs->moveLast();
        QCOMPARE(rs->recordCount(), n);
        QVERIFY(rs->allRowsRead());
        // The probed rows run from the first row to the last and include neighbouring positions
        // such as 63, 64 and 65, so rows on either side of the same spot are checked.
        const QList<int> probes{0, 63, 64, 65, 127, 128, 200, 8191, 16383, 16384, n - 2, n - 1};
        for (int row : probes) {
            // valueAt reads by position without moving, and the cursor's field is read after
            // setAbsolutePosition, so both ways of reaching a row are checked against n - row.
            QCOMPARE(rs->valueAt(row, 1).toInt64(), qint64(n - row));
            rs->setAbsolutePosition(row);
            QCOMPARE(rs->field(QStringLiteral("ID")).toText(), QStringLiteral("K%1").arg(n - row));
        }

        // A delete shifts every row after it, in pages already read too.
        rs->setAbsolutePosition(64);
        rs->deleteCurrent();
        const auto quantityAfterOneDelete = [&](int row) { return qint64(row < 64 ? n - row : n - row - 1); };
        // The last probe is left out, because after one delete row n - 1 no longer exists.
        for (int row : probes.mid(0, probes.size() - 1))
            QCOMPARE(rs->valueAt(row, 1).toInt64(), quantityAfterOneDelete(row));

        // A full read goes past what the set keeps and stays right.
        const auto rows = rs->getRows();
        QCOMPARE(rows.size(), n - 1);
        for (int row = 0; row < n - 1; ++row)
            QCOMPARE(rows[row][1].toInt64(), quantityAfterOneDelete(row));
        // A cell taken before its page left the cache is still the same.
        QCOMPARE(firstId.toText(), QStringLiteral("K%1").arg(n));
        QCOMPARE(rs->valueAt(0, 0).toText(), QStringLiteral("K%1").arg(n));

        // Each delete uses positions as they stand after the previous one. Traced through: the
        // rows deleted are originally 64, 63, 0, 16386 and one near the end. Row 0 then holds
        // original row 1 (n - 1), row 61 holds original 62, row 62 holds original 65, and row 63
        // holds original 66 (K(n - 66)).
        for (int row : {63, 0, 16383, n - 5}) {
            rs->setAbsolutePosition(row);
            rs->deleteCurrent();
        }
        QCOMPARE(rs->recordCount(), n - 5);
        QCOMPARE(rs->valueAt(0, 1).toInt64(), qint64(n - 1));
        QCOMPARE(rs->valueAt(61, 1).toInt64(), qint64(n - 62));
        QCOMPARE(rs->valueAt(62, 1).toInt64(), qint64(n - 65));
        rs->setAbsolutePosition(63);
        QCOMPARE(rs->field(QStringLiteral("ID")).toText(), QStringLiteral("K%1").arg(n - 66));
        // A new snapshot of the same SQL must give exactly the rows the edited keyset now holds.
        auto fresh = m_db->openRecordSet(rs->sql(), RecordSetType::Snapshot);
        QCOMPARE(rs->getRows(), fresh->getRows());
    }

    // A cell comes back in its column's kind, whichever way it is read: a
    // keyset's pages and a snapshot's copy read their statements apart.
    // A read that goes on row after row reads pages ahead, several in one
    // statement. Each row still lands on its own row: around the pages'
    // edges, where a page read before stops the reading ahead, at the
    // list's end, and where rows deleted since the keys were read leave
    // empty rows.
    void pagesReadAheadInKeyOrder()
    {
        // Two hundred rows in descending Quantity order, so row r holds Quantity n - r and Item
        // "Item " followed by that number.
        const int n = 200;
        addNumberedRows(n);
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT [Item], [Quantity] FROM buying ORDER BY [Quantity] DESC"));
        rs->moveLast();
        QCOMPARE(rs->recordCount(), n);
        // For example, row 85 holds Quantity 115.
        const auto quantityAt = [&](int row) { return n - row; };
        // A row read on its own first, in the middle of what is read ahead.
        QCOMPARE(rs->valueAt(85, 1).toInt64(), qint64(quantityAt(85)));
        // The rows are deleted by Quantity through the same connection after all the keys have
        // been read, so the set still has a key for each of them. The list includes neighbouring
        // rows and the last row.
        const QList<int> deleted{15, 16, 48, 63, 64, 111, 112, 150, 199};
        for (int row : deleted)
            m_db->execute(QStringLiteral("DELETE FROM buying WHERE [Quantity] = %1").arg(quantityAt(row)));
        // Every position must show its own row's values, or nulls in both columns where the row is
        // gone; it must never show a neighbour's values.
        for (int row = 0; row < n; ++row) {
            const Value item = rs->valueAt(row, 0);
            const Value quantity = rs->valueAt(row, 1);
            if (deleted.contains(row)) {
                QVERIFY2(item.isNull() && quantity.isNull(), qPrintable(QString::number(row)));
            } else {
                QCOMPARE(quantity.toInt64(), qint64(quantityAt(row)));
                QCOMPARE(item.toText(), QStringLiteral("Item %1").arg(quantityAt(row)));
            }
        }
    }

    void cellsReadInTheirColumnsKind_data()
    {
        // The cell is written as a kind name and display text joined by a colon, which is compared
        // against what describe builds.
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("cell"); // kind:display text

        // The expected display of a date comes from Value itself, so the row checks the kind and
        // the instant, not a fixed date format.
        const auto general = [](const QDateTime &d) { return QStringLiteral("date:") + Value(d).displayText(); };
        QTest::newRow("text") << "TEXT" << "'Hello, w\u00f6rld'" << "text:Hello, w\u00f6rld";
        // The declared column type decides the kind: 12 in a VARCHAR column reads as text, while
        // the same digits in a MONEY column read as an amount.
        QTest::newRow("number in a text column") << "VARCHAR(20)" << "12" << "text:12";
        QTest::newRow("empty text") << "TEXT" << "''" << "text:";
        QTest::newRow("long text") << "LONGTEXT" << "'two' || char(10) || 'lines'" << "text:two\nlines";
        QTest::newRow("text, untyped") << "" << "'abc'" << "text:abc";
        QTest::newRow("number, untyped") << "" << "3.25" << "double:3.25";
        QTest::newRow("whole amount") << "MONEY" << "12" << "money:12";
        QTest::newRow("amount stored as text") << "MONEY" << "'1234.5678'" << "money:1234.5678";
        // A MONEY column holding text that is not an amount gives back that text, as the date
        // column does with 'soon'.
        QTest::newRow("no amount") << "MONEY" << "'abc'" << "text:abc";
        QTest::newRow("stored date") << "DATETIME" << "'2026-12-14 23:59:30'"
                                     << general(at(2026, 12, 14, 23, 59, 30));
        QTest::newRow("stored date in the spring gap") << "DATETIME" << "'2026-03-08 02:30:00'"
                                                       << general(at(2026, 3, 8, 2, 30));
        // '3/5/2026' is read month first, giving 5 March 2026.
        QTest::newRow("typed date") << "DATETIME" << "'3/5/2026'" << general(at(2026, 3, 5));
        // A stored-form date naming a day that does not exist comes back as text, not as a shifted
        // date.
        QTest::newRow("stored form, no such day") << "DATETIME" << "'2026-02-30 10:00:00'"
                                                  << "text:2026-02-30 10:00:00";
        QTest::newRow("no date") << "DATETIME" << "'soon'" << "text:soon";
        QTest::newRow("whole number") << "SMALLINT" << "-7" << "int:-7";
        QTest::newRow("fraction") << "REAL" << "-0.125" << "double:-0.125";
        QTest::newRow("yes") << "YESNO" << "1" << "bool:True";
        QTest::newRow("null") << "TEXT" << "NULL" << "null:";
    }
    // A one-column table is created with the declared type, and a single literal is stored. The
    // keyset and the snapshot must describe the cell the same way and compare equal.
    void cellsReadInTheirColumnsKind()
    {
        QFETCH(QString, declared);
        QFETCH(QString, literal);
        QFETCH(QString, cell);
        m_db->execute(QStringLiteral("CREATE TABLE cells (c %1)").arg(declared));
        m_db->execute(QStringLiteral("INSERT INTO cells (c) VALUES (%1)").arg(literal));
        const auto describe = [](const Value &v) {
            // The list is indexed by int(v.kind()), so it must follow the order of Value::Kind;
            // for example, the yes row's kind is bool, which displays "True".
            static const QStringList kinds{"empty", "null", "bool", "int", "double", "money", "text", "date", "object"};
            return kinds.at(int(v.kind())) + u':' + v.displayText();
        };
        auto keyset = m_db->openRecordSet(QStringLiteral("SELECT c FROM cells"));
        auto snapshot = m_db->openRecordSet(QStringLiteral("SELECT c FROM cells"), RecordSetType::Snapshot);
        QVERIFY(keyset->isUpdatable());
        QCOMPARE(describe(keyset->valueAt(0, 0)), cell);
        QCOMPARE(describe(snapshot->valueAt(0, 0)), cell);
        QVERIFY(keyset->valueAt(0, 0) == snapshot->valueAt(0, 0));
    }

    // Texts are read as the file stores them when that is UTF-8; a file
    // another program made in UTF-16 reads the same.
    void textsOfAUtf16File()
    {
        // The text mixes Latin-1 letters, a character outside Latin-1 and one outside the Basic
        // Multilingual Plane, so a UTF-16 surrogate pair must survive the round trip.
        const QString path = m_folder->file(QStringLiteral("Wide.mdb"));
        const QString text = QStringLiteral("Gr\u00fc\u00dfe \u20ac 5 \U0001F528");
        {
            auto db = Database::create(path, QString::fromLatin1(test::TestAppFolder::Password));
            db->execute(QStringLiteral("PRAGMA encoding = 'UTF-16le'"));
            db->execute(QStringLiteral("CREATE TABLE notes (n TEXT, d DATETIME)"));
            db->execute(QStringLiteral("INSERT INTO notes (n, d) VALUES (:n, '2026-12-14 23:59:30')"), {{QStringLiteral("n"), text}});
            // The second row has an empty text and no date, to check that an empty string is not
            // read as null and a missing date reads as null.
            db->execute(QStringLiteral("INSERT INTO notes (n) VALUES ('')"));
        }
        Database::OpenOptions options;
        options.password = QString::fromLatin1(test::TestAppFolder::Password);
        auto db = Database::open(path, options);
        for (auto type : {RecordSetType::Dynaset, RecordSetType::Snapshot}) {
            auto rs = db->openRecordSet(QStringLiteral("SELECT n, d FROM notes ORDER BY rowid"), type);
            // Only the keyset can be updated, even on a file another program made.
            QCOMPARE(rs->isUpdatable(), type == RecordSetType::Dynaset);
            QCOMPARE(rs->valueAt(0, 0).toText(), text);
            QCOMPARE(rs->valueAt(0, 1).toDateTime(), at(2026, 12, 14, 23, 59, 30));
            QCOMPARE(rs->valueAt(1, 0).toText(), QString());
            QVERIFY(rs->valueAt(1, 1).isNull());
        }
    }

    // ---- editing ---------------------------------------------------------

    // ---- later blocks continue from the last key read ----------------------

    // Read block by block, a list holds the rows of the query in its order,
    // rows with equal sort values in rowid order.
    void blocksFollowTheQueryOrder_data()
    {
        // expectedSql is the list's query with rowid appended as the last sort key; a snapshot of
        // it gives the reference order that block reads must follow.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expectedSql");
        const QString all = QStringLiteral("SELECT * FROM buying");
        QTest::newRow("close date") << all + QStringLiteral(" ORDER BY [Close Date]")
                                    << all + QStringLiteral(" ORDER BY [Close Date], rowid");
        // The trailing space, lowercase desc and a collation all have to be kept when the key is
        // extended.
        QTest::newRow("descending") << all + QStringLiteral(" ORDER BY [Close Date] DESC ")
                                    << all + QStringLiteral(" ORDER BY [Close Date] DESC, rowid");
        QTest::newRow("two keys, mixed") << QStringLiteral("SELECT [ID], [Quantity] FROM buying ORDER BY [Quantity], [Close Date] desc")
                                         << all + QStringLiteral(" ORDER BY [Quantity], [Close Date] DESC, rowid");
        QTest::newRow("collation") << all + QStringLiteral(" ORDER BY [Item] COLLATE NOCASE, Quantity DESC")
                                   << all + QStringLiteral(" ORDER BY [Item] COLLATE NOCASE, Quantity DESC, rowid");
        QTest::newRow("no order") << all << all + QStringLiteral(" ORDER BY rowid");
        // The literal holding ORDER BY must not be taken for the clause. No row has that Item, so
        // the expected query can leave the condition out and still hold the same rows.
        QTest::newRow("condition") << all + QStringLiteral(" WHERE ([Item] <> 'Item 1' OR [Quantity] IS NULL) "
                                                           "AND [Item] <> 'x ORDER BY y'  ORDER BY [Close Date] ")
                                   << all + QStringLiteral(" WHERE ([Item] <> 'Item 1' OR [Quantity] IS NULL) "
                                                           "ORDER BY [Close Date], rowid");
    }

    // With 12000 rows, at least two further blocks are needed; each later block has to start right
    // after the last key read, even inside runs of equal or null sort values.
    void blocksFollowTheQueryOrder()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expectedSql);
        addRowsForBlocks(12000);
        const auto rs = m_db->openRecordSet(sql);
        QVERIFY(rs->isUpdatable());
        QVERIFY(!rs->allRowsRead());
        int blocks = 1;
        // readMoreRows is called until everything has been read; more than two blocks are required
        // so that continuing from a later block is tested as well.
        while (!rs->allRowsRead()) {
            rs->readMoreRows();
            ++blocks;
        }
        QVERIFY(blocks > 2);
        // Comparing the whole list in order catches both skipped and repeated rows.
        const QStringList ids = idsOf(*rs);
        const QStringList expected = idsOf(*m_db->openRecordSet(expectedSql, RecordSetType::Snapshot));
        QCOMPARE(ids.size(), expected.size());
        QCOMPARE(ids, expected);
    }

    // Between two blocks, a saved edit, a delete or another program's
    // change must not make a row of the list vanish or come twice.
    void changesBetweenBlocks_data()
    {
        // Every row K1..K1100 falls in December 2026, so both queries start with the same rows.
        // The second query has a WHERE clause that an edit can make a row fail.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("change");
        const QString all = QStringLiteral("SELECT * FROM buying ORDER BY [Close Date]");
        const QString december = QStringLiteral("SELECT * FROM buying WHERE [Close Date] > #11/30/2026 11:59 PM# "
                                                "AND [Close Date] < #01/01/2027# ORDER BY [Close Date]");
        QTest::newRow("edit moves the row behind the block") << all << QStringLiteral("later");
        QTest::newRow("edit moves the row ahead") << all << QStringLiteral("earlier");
        // Row 500 has already been read, so moving its date out of December must neither remove it
        // from the list nor bring it back.
        QTest::newRow("edit takes the row out of the list") << december << QStringLiteral("earlier");
        QTest::newRow("deleted here") << all << QStringLiteral("delete");
        QTest::newRow("deleted by another program") << all << QStringLiteral("other delete");
        QTest::newRow("edited by another program") << all << QStringLiteral("other later");
        QTest::newRow("added by another program") << december << QStringLiteral("other insert");
    }

    void changesBetweenBlocks()
    {
        QFETCH(QString, list);
        QFETCH(QString, change);
        // More rows than the first block holds, as the allRowsRead check below shows.
        const int n = 1100;
        QStringList expected;
        // One transaction: a thousand commits, each waiting for the disk,
        // took over ten seconds a row on a busy machine.
        m_db->execute(QStringLiteral("BEGIN"));
        for (int i = 1; i <= n; ++i) {
            addBuying(QStringLiteral("K%1").arg(i), QString(),
                      {{QStringLiteral("Close Date"), Value(at(2026, 12, 1).addSecs(60 * i))}});
            expected << QStringLiteral("K%1").arg(i);
        }
        m_db->execute(QStringLiteral("COMMIT"));
        auto rs = m_db->openRecordSet(list);
        QVERIFY(!rs->allRowsRead());
        auto other = m_folder->openSecondConnection();
        const auto setCloseDate = [&](const QDateTime &date) {
            rs->edit();
            rs->setField(QStringLiteral("Close Date"), Value(date));
            rs->update();
        };
        // K1, the current row, moves behind every unread row; K501 moves ahead of all of them. K1
        // is deleted here, while K3 and K4 are deleted by the other connection. K2 is moved to
        // 2030 as text. 'New' sorts after every existing row, so it arrives in a later block.
        if (change == u"later") {
            setCloseDate(at(2030, 1, 1));
        } else if (change == u"earlier") {
            rs->setAbsolutePosition(500);
            setCloseDate(at(2025, 1, 1));
        } else if (change == u"delete") {
            rs->deleteCurrent();
            expected.removeOne(QStringLiteral("K1"));
        } else if (change == u"other delete") {
            other->execute(QStringLiteral("DELETE FROM buying WHERE [ID] IN ('K3', 'K4')"));
            expected.removeOne(QStringLiteral("K3"));
            expected.removeOne(QStringLiteral("K4"));
        } else if (change == u"other later") {
            other->execute(QStringLiteral("UPDATE buying SET [Close Date] = '2030-01-01 00:00:00' WHERE [ID] = 'K2'"));
        } else if (change == u"other insert") {
            other->execute(QStringLiteral("INSERT INTO buying ([ID], [Close Date]) "
                                          "VALUES ('New', '2026-12-31 10:00:00')"));
            expected << QStringLiteral("New");
        }
        // Moving to the last row reads every remaining block.
        rs->moveLast();
        QStringList ids = idsOf(*rs);
        // No ID may appear twice, and the sorted lists must match, so no row may be missing
        // either. Order is not checked here.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        ids.sort();
        expected.sort();
        QCOMPARE(ids, expected);
    }

    // A later block starts after the sort values and rowid of the last row
    // read, not at a count of rows: with OFFSET, another program's delete
    // before the read position would make the next block skip a row, and its
    // insert there would make the block start on a row already read (which
    // the set drops, as it drops every rowid it holds).
    void keysetSeekSurvivesConcurrentChanges_data()
    {
        // Each row sets the sort direction, whether the sort key has ties, which change is made,
        // where it lands relative to the read position, and when it is made.
        QTest::addColumn<bool>("descending");
        QTest::addColumn<bool>("ties");
        QTest::addColumn<QString>("change");
        // The row changed, or the one the new row goes right before: the
        // first unread row plus `at` (-1 is the last row read).
        QTest::addColumn<int>("at");
        // Made while the first block is read, right after the statement that
        // gave its rowids, instead of after the block.
        QTest::addColumn<bool>("whileRead");
        const QString insert = QStringLiteral("insert");
        const QString remove = QStringLiteral("delete");
        // The row's sort value moves it 10 rows further on in the list.
        const QString later = QStringLiteral("move later");
        // at = -1 is the last row read, 0 is the first unread row, and -10 is ten rows back inside
        // the block.
        QTest::newRow("insert before the read position") << false << false << insert << -1 << false;
        QTest::newRow("insert after the read position") << false << false << insert << 0 << false;
        QTest::newRow("delete before the read position") << false << false << remove << -10 << false;
        QTest::newRow("delete of the last row read") << false << false << remove << -1 << false;
        QTest::newRow("delete of the next unread row") << false << false << remove << 0 << false;
        QTest::newRow("descending, insert before the read position") << true << false << insert << -1 << false;
        QTest::newRow("descending, delete before the read position") << true << false << remove << -10 << false;
        QTest::newRow("ties in the sort key, insert before") << false << true << insert << -1 << false;
        QTest::newRow("ties in the sort key, insert after") << false << true << insert << 0 << false;
        QTest::newRow("ties in the sort key, delete before") << false << true << remove << -10 << false;
        QTest::newRow("ties in the sort key, delete of the last row read") << false << true << remove << -1 << false;
        QTest::newRow("ties, descending, insert after") << true << true << insert << 0 << false;
        QTest::newRow("last row read moved later while read") << false << false << later << -1 << true;
        QTest::newRow("descending, last row read moved later while read") << true << false << later << -1 << true;
        QTest::newRow("ties, last row read moved later while read") << false << true << later << -1 << true;
        QTest::newRow("last row read deleted while read") << false << false << remove << -1 << true;
        QTest::newRow("ties, last row read deleted while read") << false << true << remove << -1 << true;
    }

    void keysetSeekSurvivesConcurrentChanges()
    {
        QFETCH(bool, descending);
        QFETCH(bool, ties);
        QFETCH(QString, change);
        QFETCH(int, at);
        QFETCH(bool, whileRead);
        // Rowids 2, 4, 6, ... leave room for a row between any two; with ties,
        // all but the first and last few rows share one Quantity, so the end
        // of the first block falls inside the run in either order.
        const int n = 1500;
        // Row i gets rowid 2i, ID 'B'||i and Quantity 2i, or 1000 when ties are on and 5 <= i <=
        // 1495. For example, with ties, i = 4 gives 8, i = 5 gives 1000 and i = 1496 gives 2992.
        // The doubled rowids and quantities leave odd values free for a row in between.
        m_db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO buying (rowid, [ID], [Quantity]) SELECT 2 * i, 'B' || i, "
                                     "CASE WHEN %2 AND i BETWEEN 5 AND %1 - 5 THEN 1000 ELSE 2 * i END FROM n")
                          .arg(n)
                          .arg(ties ? 1 : 0));
        const QString order = QStringLiteral(" ORDER BY [Quantity]") + (descending ? QStringLiteral(" DESC") : QString());
        // The expected order comes from a snapshot with rowid as the tie breaker, the order a
        // keyset's blocks should follow.
        const auto inOrder = [&] {
            return idsOf(*m_db->openRecordSet(QStringLiteral("SELECT [ID] FROM buying") + order + QStringLiteral(", rowid"),
                                              RecordSetType::Snapshot));
        };
        // Reads only positions below recordCount, which are the rows read so far. Display text
        // turns a deleted row's null into an empty string, matching the empty entry placed in
        // expectedFirst.
        const auto idsReadFrom = [](const RecordSet &rs, int first) {
            QStringList ids;
            const int c = rs.fieldIndex(QStringLiteral("ID"));
            for (int row = first; row < rs.recordCount(); ++row)
                ids << rs.valueAt(row, c).displayText();
            return ids;
        };
        const QStringList before = inOrder();

        auto other = m_folder->openSecondConnection();
        // The change is always made by the other connection, so the keyset's connection learns of
        // it only by reading the file again.
        const auto makeChange = [&](const QString &target) {
            const Parameters id{{QStringLiteral("id"), target}};
            if (change == u"delete") {
                other->execute(QStringLiteral("DELETE FROM buying WHERE [ID] = :id"), id);
            } else if (change == u"move later") {
                // Past the next 10 rows (all the rest of the run with ties).
                other->execute(QStringLiteral("UPDATE buying SET [Quantity] = [Quantity] %1 21 WHERE [ID] = :id")
                                   .arg(descending ? QStringLiteral("-") : QStringLiteral("+")),
                               id);
            } else {
                // Right before the target: its Quantity and a rowid one lower
                // with ties, else the Quantity value next to its own.
                other->execute(QStringLiteral("INSERT INTO buying (rowid, [ID], [Quantity]) "
                                              "SELECT rowid - 1, 'New', [Quantity] + :step FROM buying WHERE [ID] = :id"),
                               {{QStringLiteral("step"), Value(qint64(ties ? 0 : descending ? 1 : -1))},
                                {QStringLiteral("id"), target}});
            }
        };

        // When the change is made while the block is read, the trace hook fires as soon as the
        // first key read ends, before its values are read. The target is before.at(rows - 1), the
        // last row that read gave.
        std::optional<AfterKeyQuery> meanwhile;
        if (whileRead)
            meanwhile.emplace(*m_db, [&](int rows) { makeChange(before.at(rows - 1)); });
        std::shared_ptr<RecordSet> rs;
        // The first block is read inside openRecordSet, so the hook's action has to have run by
        // the time this returns.
        QCOMPARE(errorCodeOf([&] { rs = m_db->openRecordSet(QStringLiteral("SELECT [ID], [Quantity] FROM buying") + order); }),
                 0);
        QVERIFY(!meanwhile || meanwhile->ran());
        // The hook is removed before anything else runs on the connection, so later block reads
        // are not traced.
        meanwhile.reset();
        const int firstBlock = rs->recordCount();
        // At least ten rows are needed so that at = -10 still names a row in the first block.
        QVERIFY(firstBlock > 10 && firstBlock < n);
        QVERIFY(!rs->allRowsRead());
        // For example, if the first block is 1000 rows, at = -1 names before[999], the last row
        // read, and at = 0 names before[1000], the first unread row.
        const QString target = before.at(firstBlock + at);
        const QStringList firstIds = idsReadFrom(*rs, 0);
        QStringList expectedFirst = before.mid(0, firstBlock);
        // The key of a row deleted during the read was taken before the delete, so the row stays
        // in the set but its values read as empty.
        if (whileRead && change == u"delete")
            expectedFirst.replace(firstBlock + at, QString()); // a row deleted since its block was read shows empty
        QCOMPARE(firstIds, expectedFirst);
        const int quantity = rs->fieldIndex(QStringLiteral("Quantity"));
        // With ties, the row ten places before the end of the block is still in the run of 1000,
        // which shows that the block ended inside the run.
        if (ties)
            QCOMPARE(rs->valueAt(firstBlock - 10, quantity), Value(qint64(1000)));

        if (!whileRead)
            makeChange(target);
        const QStringList after = inOrder();
        if (change == u"insert")
            QCOMPARE(after.indexOf(QStringLiteral("New")) + 1, after.indexOf(target));
        if (change == u"move later")
            QVERIFY(after.indexOf(target) >= before.indexOf(target) + 10);

        // Every row there at the start, not read yet and not deleted, once and
        // in order; the new row only when it sorts after the last row read
        // (at >= 0), where the seek goes on, not when it sorts before it.
        const QSet<QString> read(firstIds.begin(), firstIds.end());
        QStringList expected;
        for (const QString &id : after) {
            if (!read.contains(id) && (id != u"New" || at >= 0))
                expected << id;
        }
        // Reading to the end has to finish and give exactly the expected rows, in order, after the
        // first block.
        rs->moveLast();
        QVERIFY(rs->allRowsRead());
        QCOMPARE(idsReadFrom(*rs, firstBlock), expected);
    }

    // A requery that fails leaves an empty set with nothing more to read,
    // until one succeeds.
    void failedRequeryLeavesNothingToRead()
    {
        // The first block is smaller than 1100 rows. The 50 ms busy timeout makes the lock error
        // come quickly instead of after a long wait.
        addRowsForBlocks(1100);
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [Close Date]"));
        QVERIFY(!rs->allRowsRead());
        m_db->setBusyTimeout(50);
        auto other = m_folder->openSecondConnection();
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // The re-run cannot read while the other connection holds the exclusive lock. It fails
        // with Locked and leaves an empty set at both ends, marked as fully read, so nothing tries
        // to read more.
        QCOMPARE(errorCodeOf([&] { rs->requery(); }), ErrorCode::Locked);
        QCOMPARE(rs->recordCount(), 0);
        QVERIFY(rs->eof() && rs->bof());
        QVERIFY(rs->allRowsRead());
        // Asking for more rows on that set is quiet: no error and no rows.
        rs->readMoreRows();
        QCOMPARE(rs->recordCount(), 0);
        other->execute(QStringLiteral("ROLLBACK"));
        // Once the lock is gone, a requery starts block reading again, and moving to the last row
        // reads all 1100 rows.
        rs->requery();
        QVERIFY(!rs->allRowsRead());
        rs->moveLast();
        QCOMPARE(rs->recordCount(), 1100);
    }

    void boundParametersRoundTrip_data()
    {
        // Each text holds something that would change the statement if it were pasted into the
        // SQL: quotes, a date literal, brackets, a statement, a parameter name or non-ASCII
        // letters. Bound, each must be stored and matched exactly.
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << "O'Brien";
        QTest::newRow("double quote") << "12\" ruler";
        QTest::newRow("both") << "it's a \"mix\"";
        QTest::newRow("date literal stays text") << "#12/14/2026#";
        QTest::newRow("brackets") << "[Close Date]";
        QTest::newRow("statement") << "x'); DELETE FROM buying; --";
        QTest::newRow("parameter name") << ":item";
        QTest::newRow("non-ASCII") << QStringLiteral("Gr\u00fc\u00dfe \u20ac5");
    }
    void boundParametersRoundTrip()
    {
        QFETCH(QString, text);
        addBuying(QStringLiteral("Z"), QStringLiteral("other"));
        // The parameter name may be given with its leading colon.
        m_db->execute(QStringLiteral("INSERT INTO buying ([ID], [Item], [Remarks]) VALUES (:id, :item, :remarks)"),
                      {{QStringLiteral("id"), QStringLiteral("P")},
                       {QStringLiteral(":item"), text},
                       {QStringLiteral("remarks"), QStringLiteral("Remarks: ") + text}});
        QCOMPARE(m_db->rowsAffected(), 1);

        auto rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying WHERE [Item] = :item"),
                                      RecordSetType::Dynaset, {{QStringLiteral("item"), text}});
        // Only P matches; Z's Item is different. This shows that the bound text is compared as a
        // whole value.
        QCOMPARE(rs->recordCount(), 1);
        QCOMPARE(rs->field(QStringLiteral("Item")).toText(), text);
        QCOMPARE(rs->field(QStringLiteral("Remarks")).toText(), QStringLiteral("Remarks: ") + text);

        QueryDef update = m_db->createQueryDef(QStringLiteral("UPDATE buying SET [Remarks] = :r WHERE [Item] = :i"));
        update.setParameter(QStringLiteral("r"), QStringLiteral("placeholder"));
        // Parameter names ignore case, so "R" replaces the value set for "r", and the stored
        // remark is the test text, not "placeholder".
        update.setParameter(QStringLiteral("R"), text); // the same parameter, set again
        update.setParameter(QStringLiteral("i"), text);
        update.execute();
        QCOMPARE(m_db->rowsAffected(), 1);
        QCOMPARE(stored(QStringLiteral("P"), QStringLiteral("Remarks")).toText(), text);
        // Still two rows, so a text that looks like a DELETE statement was stored as data and
        // never run.
        QCOMPARE(m_db->openRecordSet(QStringLiteral("buying"))->recordCount(), 2);
    }

    void parameterNames()
    {
        addBuyingRows({QStringLiteral("P"), QStringLiteral("Q")});
        // With or without the leading mark, in any case, used more than once.
        for (const char *name : {"id", ":id", "ID", ":Id", "@id"}) {
            std::shared_ptr<RecordSet> rs;
            QCOMPARE(errorCodeOf([&] {
                         rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying WHERE [ID] = :id OR [Item] = :id"),
                                                  RecordSetType::Dynaset,
                                                  {{QString::fromLatin1(name), QStringLiteral("P")}});
                     }),
                     0);
            QCOMPARE(columnValues(*rs, QStringLiteral("ID")), QStringList{QStringLiteral("P")});
        }
        // The same case rule holds for a QueryDef: :Wanted is set as "wanted".
        QueryDef query = m_db->createQueryDef(QStringLiteral("SELECT * FROM buying WHERE [ID] = :Wanted"));
        query.setParameter(QStringLiteral("wanted"), QStringLiteral("Q"));
        std::shared_ptr<RecordSet> rs;
        QCOMPARE(errorCodeOf([&] { rs = query.openRecordSet(RecordSetType::Snapshot); }), 0);
        QCOMPARE(columnValues(*rs, QStringLiteral("ID")), QStringList{QStringLiteral("Q")});
    }

    void quotedTextInQueries()
    {
        // The stored Item holds an apostrophe, a date literal and double quotes. In the query the
        // apostrophe is doubled by SQL's own quoting, and the #...# inside the quotes must stay
        // text.
        addBuying(QStringLiteral("Q"), QStringLiteral("O'Brien #1/2/2026# \"x\""));
        // A date literal inside a quoted string is text, not a date.
        auto rs = m_db->openRecordSet(
            QStringLiteral("SELECT * FROM buying WHERE [Item] = 'O''Brien #1/2/2026# \"x\"'"));
        QCOMPARE(rs->recordCount(), 1);
        // The same holds in an action statement: the quoted #not a date# is stored as written.
        m_db->execute(QStringLiteral("UPDATE buying SET [Remarks] = '#not a date#' WHERE [ID] = 'Q'"));
        QCOMPARE(stored(QStringLiteral("Q"), QStringLiteral("Remarks")).toText(), QStringLiteral("#not a date#"));
    }

    void typedTextThatDoesNotConvert_data()
    {
        // Each column is given text its type cannot hold, and the code it must fail with. 99999 is
        // too large for Quantity, and 51 characters is too long for Item, so these give Overflow
        // and FieldTooLong instead of DataConversion.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("money") << "bid" << "abc" << ErrorCode::DataConversion;
        QTest::newRow("money, two points") << "Shipping Cost" << "1.2.3" << ErrorCode::DataConversion;
        QTest::newRow("small number too large") << "Quantity" << "99999" << ErrorCode::Overflow;
        QTest::newRow("small number, letters") << "Alarm" << "soon" << ErrorCode::DataConversion;
        QTest::newRow("date") << "Close Date" << "13/45/2026" << ErrorCode::DataConversion;
        QTest::newRow("yes/no") << "Alarm Enabled" << "maybe" << ErrorCode::DataConversion;
        QTest::newRow("text too long") << "Item" << QString(51, u'x') << ErrorCode::FieldTooLong;
    }
    void typedTextThatDoesNotConvert()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(int, code);
        // Row A starts with remarks, a bid of 5 and a close date, so any partial write would show
        // in the before-and-after comparison.
        addBuying(QStringLiteral("A"), QStringLiteral("Original"),
                  {{QStringLiteral("Remarks"), QStringLiteral("old remarks")},
                   {QStringLiteral("bid"), Money::fromWhole(5)},
                   {QStringLiteral("Close Date"), at(2026, 5, 1, 12, 0)}});
        const auto before = m_db->openRecordSet(QStringLiteral("buying"), RecordSetType::Snapshot)->getRows();

        Form form(dbPath(), QStringLiteral("SELECT * FROM buying"));
        // An extra box bound to the column under test; updateControls fills it from the current
        // row before the bad text is typed.
        QLineEdit box;
        form.source.bind(&box, column);
        form.source.updateControls();
        // The remarks edit is valid, and the box's is not, so the save must fail as a whole: the
        // good remarks must not be written either.
        form.remarks.setPlainText(QStringLiteral("new remarks"));
        box.setText(text);
        QCOMPARE(errorCodeOf([&] { form.source.updateRecord(); }), code);

        // Nothing was written, not even the box that was fine; the edits stay.
        QCOMPARE(m_db->openRecordSet(QStringLiteral("buying"), RecordSetType::Snapshot)->getRows(), before);
        QCOMPARE(box.text(), text);
        QCOMPARE(form.remarks.toPlainText(), QStringLiteral("new remarks"));
        QVERIFY(form.source.isDirty());
        // After the failure, the set is no longer in edit mode, but the boxes keep the edits and
        // the source stays dirty for another try.
        QCOMPARE(form.rs().editMode(), EditMode::None);

        // The same through the set itself: the value is refused when given.
        form.rs().edit();
        // setField itself refuses the value, so the update that follows has nothing to write.
        QCOMPARE(errorCodeOf([&] { form.rs().setField(column, text); }), code);
        form.rs().update();
        QCOMPARE(m_db->openRecordSet(QStringLiteral("buying"), RecordSetType::Snapshot)->getRows(), before);
    }

    void moneyIsExact_data()
    {
        // typed is the text given to a MONEY field, and shown is its display after the save. A
        // currency sign and thousands separators are dropped, trailing zeros are not shown, and
        // parentheses mean a negative amount, so "(3.25)" shows as -3.25.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0.1") << "0.1" << "0.1";
        QTest::newRow("0.2") << "0.2" << "0.2";
        QTest::newRow("four decimals") << "1234.5678" << "1234.5678";
        QTest::newRow("sign and separators") << "$1,234.50" << "1234.5";
        QTest::newRow("whole") << "28.00" << "28";
        QTest::newRow("negative") << "(3.25)" << "-3.25";
        QTest::newRow("smallest") << "0.0001" << "0.0001";
        QTest::newRow("large") << "99999999.9999" << "99999999.9999";
    }
    // A text value given to a MONEY field is converted when set; the stored cell must read back as
    // Money equal to the parsed display, with no binary rounding.
    void moneyIsExact()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto rs = m_db->openRecordSet(QStringLiteral("buying"));
        rs->addNew();
        rs->setField(QStringLiteral("ID"), QStringLiteral("M"));
        rs->setField(QStringLiteral("bid"), typed);
        rs->update();
        QCOMPARE(rs->field(QStringLiteral("bid")).displayText(), shown);
        const Value back = stored(QStringLiteral("M"), QStringLiteral("bid"));
        QCOMPARE(back.kind(), Value::Kind::Money);
        QCOMPARE(back.toMoney(), *Money::parse(shown));
    }

    void moneySumsAreExact()
    {
        // Three rows, each with a bid of 1000 units (0.1) and shipping of 2000 units (0.2), all
        // through the set.
        auto rs = m_db->openRecordSet(QStringLiteral("buying"));
        for (const char *id : {"S1", "S2", "S3"}) {
            rs->addNew();
            rs->setField(QStringLiteral("ID"), QString::fromLatin1(id));
            rs->setField(QStringLiteral("bid"), Money::fromUnits(1000));           // 0.1
            rs->setField(QStringLiteral("Shipping Cost"), Money::fromUnits(2000)); // 0.2
            rs->update();
        }
        auto sum = m_db->openRecordSet(
            QStringLiteral("SELECT [bid] + [Shipping Cost] AS total, (SELECT sum([bid]) FROM buying) AS bids "
                           "FROM buying WHERE [ID] = 'S1'"));
        // 0.1 + 0.2 must be exactly 3000 units, which displays as 0.3, not the nearby value binary
        // doubles give. The sum of the three bids, 3 × 1000 units, is 0.3 too.
        QCOMPARE(sum->field(QStringLiteral("total")).toMoney().units(), qint64(3000));
        QCOMPARE(sum->field(QStringLiteral("total")).displayText(), QStringLiteral("0.3"));
        QCOMPARE(sum->field(QStringLiteral("bids")).toMoney().units(), qint64(3000));
    }

    void dateLiteralsInQueries_data()
    {
        // Rows are LATE at 23:59:30, EDGE at 23:59:00, NEXT at midnight on 15 December, and HASH,
        // which has no date and an Item that looks like a date literal. A literal with a minute
        // and no seconds means :00 seconds, so EDGE equals #12/14/2026 11:59 PM# and LATE is after
        // it. A date alone means midnight, so NEXT is not below #12/15/2026#.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("after the minute") << "[Close Date] > #12/14/2026 11:59 PM#"
                                          << QStringList{"LATE", "NEXT"};
        QTest::newRow("up to the minute") << "[Close Date] <= #12/14/2026 11:59 PM#" << QStringList{"EDGE"};
        QTest::newRow("on the minute") << "[Close Date] = #12/14/2026 11:59 PM#" << QStringList{"EDGE"};
        QTest::newRow("within the day") << "[Close Date] > #12/14/2026# AND [Close Date] < #12/15/2026#"
                                        << QStringList{"EDGE", "LATE"};
        QTest::newRow("midnight") << "[Close Date] >= #12/15/2026 12:00 AM#" << QStringList{"NEXT"};
        QTest::newRow("quoted text") << "[Item] = '#12/14/2026#'" << QStringList{"HASH"};
    }
    // Both cursor kinds must return the same IDs in ID order.
    void dateLiteralsInQueries()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, ids);
        addBuying(QStringLiteral("LATE"), QStringLiteral("late"),
                  {{QStringLiteral("Close Date"), at(2026, 12, 14, 23, 59, 30)}});
        addBuying(QStringLiteral("EDGE"), QStringLiteral("edge"),
                  {{QStringLiteral("Close Date"), at(2026, 12, 14, 23, 59, 0)}});
        addBuying(QStringLiteral("NEXT"), QStringLiteral("next"), {{QStringLiteral("Close Date"), at(2026, 12, 15)}});
        addBuying(QStringLiteral("HASH"), QStringLiteral("#12/14/2026#"));
        const QString sql = QStringLiteral("SELECT * FROM buying WHERE %1 ORDER BY [ID]").arg(where);
        for (const auto type : {RecordSetType::Dynaset, RecordSetType::Snapshot})
            QCOMPARE(columnValues(*m_db->openRecordSet(sql, type), QStringLiteral("ID")), ids);
        // The same condition in an action statement must touch exactly the rows the query found,
        // so literals are handled the same way in UPDATE.
        m_db->execute(QStringLiteral("UPDATE buying SET [Remarks] = 'hit' WHERE ") + where);
        QCOMPARE(m_db->rowsAffected(), int(ids.size()));
    }

    void insertAppliesDefaults()
    {
        // While a row is being added, column defaults are not shown yet: Alarm reads null until
        // the update.
        auto rs = m_db->openRecordSet(QStringLiteral("buying"));
        rs->addNew();
        QVERIFY(rs->field(QStringLiteral("Alarm")).isNull());
        rs->setField(QStringLiteral("ID"), QStringLiteral("N"));
        rs->setField(QStringLiteral("Item"), QStringLiteral("New"));
        // After the update, the new row is current at position 0 and holds the table's defaults,
        // 15 and false; Quantity has no default and stays null.
        rs->update();
        QCOMPARE(rs->recordCount(), 1);
        QCOMPARE(rs->absolutePosition(), 0);
        QCOMPARE(rs->field(QStringLiteral("Alarm")), Value(15));
        QCOMPARE(rs->field(QStringLiteral("Alarm Enabled")), Value(false));
        QVERIFY(rs->field(QStringLiteral("Quantity")).isNull());
        QCOMPARE(stored(QStringLiteral("N"), QStringLiteral("Alarm")), Value(15));

        // A record source adding a row writes only the boxes typed into.
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        QLineEdit alarm, enabled;
        form.source.bind(&alarm, QStringLiteral("Alarm"));
        form.source.bind(&enabled, QStringLiteral("Alarm Enabled"));
        form.rs().addNew();
        QCOMPARE(form.item.text(), QString());
        QCOMPARE(alarm.text(), QString());
        form.id.setText(QStringLiteral("R"));
        form.item.setText(QStringLiteral("Typed"));
        form.source.updateRecord();
        QCOMPARE(stored(QStringLiteral("R"), QStringLiteral("Alarm")), Value(15));
        QCOMPARE(stored(QStringLiteral("R"), QStringLiteral("Alarm Enabled")), Value(false));
        // After the save, the boxes show the stored row, so the Alarm box now shows the default.
        QCOMPARE(alarm.text(), QStringLiteral("15"));
        QCOMPARE(form.rs().field(QStringLiteral("ID")).toText(), QStringLiteral("R"));

        // Saving a new row nobody typed into still adds it.
        form.rs().addNew();
        form.source.updateRecord();
        QCOMPARE(m_db->openRecordSet(QStringLiteral("buying"))->recordCount(), 3);
    }

    // ---- errors ----------------------------------------------------------

    void errorCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("missing file") << ErrorCode::DatabaseFileNotFound;
        QTest::newRow("wrong password") << ErrorCode::NotADatabase;
        QTest::newRow("no password") << ErrorCode::NotADatabase;
        QTest::newRow("not a database") << ErrorCode::NotADatabase;
        QTest::newRow("missing table") << ErrorCode::TableNotFound;
        QTest::newRow("missing table in a query") << ErrorCode::TableNotFound;
        QTest::newRow("action on a missing table") << ErrorCode::TableNotFound;
        QTest::newRow("missing stored query") << ErrorCode::TableNotFound;
        QTest::newRow("table as stored query") << ErrorCode::TableNotFound;
        QTest::newRow("missing column") << ErrorCode::ItemNotFound;
        QTest::newRow("unknown field") << ErrorCode::ItemNotFound;
        QTest::newRow("unknown parameter") << ErrorCode::ItemNotFound;
        QTest::newRow("too few parameters") << ErrorCode::EngineGeneric;
        QTest::newRow("syntax error") << ErrorCode::SyntaxError;
        QTest::newRow("bad date literal") << ErrorCode::SyntaxError;
        QTest::newRow("unclosed date literal") << ErrorCode::SyntaxError;
        QTest::newRow("edit a snapshot") << ErrorCode::NotUpdatable;
        QTest::newRow("add to a stored query") << ErrorCode::NotUpdatable;
        QTest::newRow("update without edit") << ErrorCode::EngineGeneric;
        QTest::newRow("too long for the table's rule") << ErrorCode::FieldTooLong;
        QTest::newRow("source on a file not open") << ErrorCode::CannotOpenFile;
    }
    void errorCodes()
    {
        QFETCH(int, code);
        // The data tag names the case, and run performs the call that case is about; each case
        // must fail with the listed code.
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        Database::OpenOptions options;
        options.password = QString::fromLatin1(test::TestAppFolder::Password);
        const auto run = [&] {
            if (name == u"missing file") {
                Database::open(m_folder->file(QStringLiteral("Missing.mdb")), options);
            } else if (name == u"wrong password") {
                // The file is encrypted, so a wrong password and no password at all both make it
                // read as something that is not a database.
                options.password = QStringLiteral("tst123");
                Database::open(dbPath(), options);
            } else if (name == u"no password") {
                options.password.clear();
                Database::open(dbPath(), options);
            } else if (name == u"not a database") {
                QFile file(m_folder->file(QStringLiteral("Notes.mdb")));
                QVERIFY(file.open(QIODevice::WriteOnly));
                // A plain text file of several kilobytes that must be refused as not a database,
                // with no attempt to read it further.
                file.write(QByteArray("These are notes, not a database.\n").repeated(200));
                file.close();
                Database::open(file.fileName(), options);
            } else if (name == u"missing table") {
                m_db->openRecordSet(QStringLiteral("Bidding"));
            } else if (name == u"missing table in a query") {
                m_db->openRecordSet(QStringLiteral("SELECT [ID] FROM Bidding WHERE [ID] = 'x'"), RecordSetType::Snapshot);
            } else if (name == u"action on a missing table") {
                m_db->execute(QStringLiteral("DELETE FROM Bidding"));
            } else if (name == u"missing stored query") {
                m_db->openStoredQuery(QStringLiteral("AuctionsEnded"));
            } else if (name == u"table as stored query") {
                // openStoredQuery does not open tables: an existing table name fails like a
                // missing stored query.
                m_db->openStoredQuery(QStringLiteral("buying"));
            } else if (name == u"missing column") {
                m_db->openRecordSet(QStringLiteral("SELECT [Bid Amount] FROM buying"));
            } else if (name == u"unknown field") {
                m_db->openRecordSet(QStringLiteral("userinfo"))->field(QStringLiteral("Phone"));
            } else if (name == u"unknown parameter") {
                // The extra "item" parameter does not occur in the statement, and that is an error
                // of its own, not something silently ignored.
                m_db->execute(QStringLiteral("DELETE FROM buying WHERE [ID] = :id"),
                              {{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("item"), QStringLiteral("y")}});
            } else if (name == u"too few parameters") {
                m_db->openRecordSet(QStringLiteral("SELECT * FROM buying WHERE [ID] = :id"));
            } else if (name == u"syntax error") {
                m_db->openRecordSet(QStringLiteral("SELEC * FROM buying"));
            } else if (name == u"bad date literal") {
                m_db->openRecordSet(QStringLiteral("SELECT * FROM buying WHERE [Close Date] > #13/45/2026#"));
            } else if (name == u"unclosed date literal") {
                m_db->execute(QStringLiteral("DELETE FROM buying WHERE [Close Date] > #12/14/2026"));
            } else if (name == u"edit a snapshot") {
                m_db->openRecordSet(QStringLiteral("userinfo"), RecordSetType::Snapshot)->edit();
            } else if (name == u"add to a stored query") {
                m_db->openStoredQuery(QStringLiteral("AuctionsEnding"))->addNew();
            } else if (name == u"update without edit") {
                m_db->openRecordSet(QStringLiteral("userinfo"))->update();
            } else if (name == u"too long for the table's rule") {
                m_db->execute(QStringLiteral("INSERT INTO buying ([Item]) VALUES (:item)"),
                              {{QStringLiteral("item"), QString(51, u'x')}});
            } else if (name == u"source on a file not open") {
                // The source is given a path that no connection has open, so refreshing fails with
                // CannotOpenFile.
                RecordSource source;
                source.setDatabaseName(m_folder->file(QStringLiteral("Other.mdb")));
                source.setRecordSource(QStringLiteral("buying"));
                source.refresh();
            } else {
                QFAIL("unknown case");
            }
        };
        QCOMPARE(errorCodeOf(run), code);
        // Opening never makes a file.
        QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("Missing.mdb"))));
        // The application's connection must still work after each failure, and buying must still
        // be empty.
        QCOMPARE(m_db->openRecordSet(QStringLiteral("buying"))->recordCount(), 0);
    }

    void registrySharesTheHandle()
    {
        // The lookup normalizes the path, so a form with "/./" in it finds the same handle.
        QCOMPARE(Database::findOpen(dbPath()), m_db);
        QCOMPARE(Database::findOpen(m_folder->path() + QStringLiteral("/./Biddery.mdb")), m_db);
        // A second connection does not take over the shared handle.
        auto second = m_folder->openSecondConnection();
        // Opening a second connection leaves the registered handle as it is.
        QCOMPARE(Database::findOpen(dbPath()), m_db);
        // A path that no connection has open gives no handle.
        QVERIFY(!Database::findOpen(m_folder->file(QStringLiteral("Other.mdb"))));
    }

    void lockedByAnotherConnection()
    {
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B")});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        // The short busy timeout makes each attempt against the exclusive lock fail after about 50
        // ms.
        m_db->setBusyTimeout(50);
        auto other = m_folder->openSecondConnection();
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));

        form.item.setText(QStringLiteral("Edited"));
        // The save fails with Locked. The typed text stays in its box, the source stays dirty and
        // the set is out of edit mode, ready for another try.
        QCOMPARE(errorCodeOf([&] { form.source.updateRecord(); }), ErrorCode::Locked);
        QCOMPARE(form.item.text(), QStringLiteral("Edited"));
        QVERIFY(form.source.isDirty());
        QCOMPARE(form.rs().editMode(), EditMode::None);

        // Nor can the navigator leave the row.
        form.source.navigate(RecordAction::MoveNext);
        QCOMPARE(form.errors, QList<int>{ErrorCode::Locked});
        QCOMPARE(form.rs().absolutePosition(), 0);
        QCOMPARE(form.item.text(), QStringLiteral("Edited"));
        // While the exclusive lock is held, even opening a set for reading fails.
        QCOMPARE(errorCodeOf([&] { m_db->openRecordSet(QStringLiteral("buying")); }), ErrorCode::Locked);

        other->execute(QStringLiteral("ROLLBACK"));
        QCOMPARE(stored(QStringLiteral("A"), QStringLiteral("Item")).toText(), QStringLiteral("Item A"));
        // After the rollback, nothing has been written yet, and the same pending edit saves
        // normally.
        form.source.updateRecord();
        QCOMPARE(stored(QStringLiteral("A"), QStringLiteral("Item")).toText(), QStringLiteral("Edited"));
        QVERIFY(!form.source.isDirty());
    }

    // ---- record sources --------------------------------------------------

    void sourcesShareOneSet()
    {
        // Both sources are given the same set, so they share one cursor and one current row.
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        RecordSource list, detail;
        QLineEdit listItem, detailItem;
        list.bind(&listItem, QStringLiteral("Item"));
        detail.bind(&detailItem, QStringLiteral("Item"));
        list.setRecordset(rs);
        detail.setRecordset(rs);
        QCOMPARE(detailItem.text(), QStringLiteral("Item A"));

        // Moving through one source moves the shared cursor and refreshes the other source's
        // boxes.
        list.navigate(RecordAction::MoveNext);
        QCOMPARE(detail.recordset()->absolutePosition(), 1);
        QCOMPARE(detailItem.text(), QStringLiteral("Item B"));

        detailItem.setText(QStringLiteral("Changed in detail"));
        // Saving through the detail writes the file and updates the list's box as well.
        detail.updateRecord();
        QCOMPARE(listItem.text(), QStringLiteral("Changed in detail"));
        QCOMPARE(stored(QStringLiteral("B"), QStringLiteral("Item")).toText(), QStringLiteral("Changed in detail"));

        // One source moving the shared row saves what is pending in the other.
        listItem.setText(QStringLiteral("Changed in list"));
        detail.navigate(RecordAction::MoveNext);
        QCOMPARE(stored(QStringLiteral("B"), QStringLiteral("Item")).toText(), QStringLiteral("Changed in list"));
        QCOMPARE(listItem.text(), QStringLiteral("Item C"));
        QCOMPARE(detailItem.text(), QStringLiteral("Item C"));
    }

    // Another connection changes Remarks after the view has read the row; only the box that was
    // typed into may be written.
    void onlyDirtyControlsAreWritten()
    {
        addBuying(QStringLiteral("A"), QStringLiteral("Lamp"), {{QStringLiteral("Remarks"), QStringLiteral("as shown")}});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying"));
        QCOMPARE(form.remarks.toPlainText(), QStringLiteral("as shown"));
        QVERIFY(!form.source.isDirty());

        // Another program changes the remarks; this view still shows the old ones.
        auto other = m_folder->openSecondConnection();
        other->execute(QStringLiteral("UPDATE buying SET [Remarks] = 'changed elsewhere' WHERE [ID] = 'A'"));
        form.item.setText(QStringLiteral("Brass lamp"));
        // Setting a box to the text it already shows is not an edit, so bid stays null. The source
        // is still dirty because of the Item box.
        form.bid.setText(form.bid.text()); // set to what it shows: not an edit
        QVERIFY(form.source.isDirty());
        form.source.updateRecord();

        QCOMPARE(stored(QStringLiteral("A"), QStringLiteral("Item")).toText(), QStringLiteral("Brass lamp"));
        QCOMPARE(stored(QStringLiteral("A"), QStringLiteral("Remarks")).toText(), QStringLiteral("changed elsewhere"));
        QVERIFY(stored(QStringLiteral("A"), QStringLiteral("bid")).isNull());
        QVERIFY(!form.source.isDirty());

        // Text the view's own code puts in a box counts as an edit.
        form.bid.setText(QStringLiteral("12.5"));
        form.source.updateRecord();
        QCOMPARE(stored(QStringLiteral("A"), QStringLiteral("bid")), Value(Money::fromUnits(125000)));
    }

    void leavingTheRowSaves_data()
    {
        // validated is the RecordAction that must reach the validate signal: setting the position
        // gives Move, and closing gives Unload.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("validated");
        QTest::newRow("next") << "next" << int(RecordAction::MoveNext);
        QTest::newRow("previous") << "previous" << int(RecordAction::MovePrevious);
        QTest::newRow("first") << "first" << int(RecordAction::MoveFirst);
        QTest::newRow("last") << "last" << int(RecordAction::MoveLast);
        QTest::newRow("position") << "position" << int(RecordAction::Move);
        QTest::newRow("requery") << "requery" << int(RecordAction::Requery);
        QTest::newRow("new row") << "addNew" << int(RecordAction::AddNew);
        QTest::newRow("close") << "close" << int(RecordAction::Unload);
    }
    void leavingTheRowSaves()
    {
        QFETCH(QString, action);
        QFETCH(int, validated);
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        form.rs().setAbsolutePosition(1);
        // Building the Form and moving to row B may already have sent validate, so the list is
        // cleared and only the action under test is checked.
        form.validated.clear();

        form.item.setText(QStringLiteral("Saved"));
        form.bid.setText(QStringLiteral("7.25"));
        // Every action must save the pending edits of B without throwing, reporting an error or
        // showing a message: Item becomes "Saved" and the bid 72500 units, while A is not touched.
        QCOMPARE(errorCodeOf([&] { perform(form, action); }), 0);
        QCOMPARE(form.errors, QList<int>());
        QVERIFY(form.validated.contains(RecordAction(validated)));
        QCOMPARE(stored(QStringLiteral("B"), QStringLiteral("Item")).toText(), QStringLiteral("Saved"));
        QCOMPARE(stored(QStringLiteral("B"), QStringLiteral("bid")), Value(Money::fromUnits(72500)));
        QCOMPARE(stored(QStringLiteral("A"), QStringLiteral("Item")).toText(), QStringLiteral("Item A"));
        QVERIFY(!form.source.isDirty());
        QVERIFY(m_platform->messages.isEmpty());
    }

    void failedSaveKeepsTheRowAndTheEdits_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("next") << "next";
        QTest::newRow("previous") << "previous";
        QTest::newRow("first") << "first";
        QTest::newRow("last") << "last";
        QTest::newRow("position") << "position";
        QTest::newRow("requery") << "requery";
        QTest::newRow("new row") << "addNew";
        QTest::newRow("close") << "close";
    }
    void failedSaveKeepsTheRowAndTheEdits()
    {
        QFETCH(QString, action);
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        form.rs().setAbsolutePosition(1);

        form.item.setText(QStringLiteral("Not saved"));
        form.bid.setText(QStringLiteral("ten dollars"));
        // Some actions throw and others report through the error signal, depending on how perform
        // reaches them; whichever way it comes, the code must be DataConversion.
        int code = errorCodeOf([&] { perform(form, action); });
        if (code == 0 && !form.errors.isEmpty())
            code = form.errors.first();
        QCOMPARE(code, ErrorCode::DataConversion);

        // The failed save keeps the cursor on row B, leaves the set out of edit mode, keeps both
        // boxes' text and writes nothing. For the new-row action, no row is added either.
        QCOMPARE(form.rs().absolutePosition(), 1);
        QCOMPARE(form.rs().editMode(), EditMode::None);
        QCOMPARE(form.item.text(), QStringLiteral("Not saved"));
        QCOMPARE(form.bid.text(), QStringLiteral("ten dollars"));
        QVERIFY(form.source.isDirty());
        QCOMPARE(stored(QStringLiteral("B"), QStringLiteral("Item")).toText(), QStringLiteral("Item B"));
        QCOMPARE(m_db->openRecordSet(QStringLiteral("buying"))->recordCount(), 3);

        // Once the box is put right the same action goes through.
        form.bid.setText(QStringLiteral("10"));
        form.errors.clear();
        QCOMPARE(errorCodeOf([&] { perform(form, action); }), 0);
        QCOMPARE(form.errors, QList<int>());
        QCOMPARE(stored(QStringLiteral("B"), QStringLiteral("Item")).toText(), QStringLiteral("Not saved"));
    }

    void errorEvent_data()
    {
        QTest::addColumn<bool>("suppress");
        QTest::newRow("default message") << false;
        QTest::newRow("handler suppresses it") << true;
    }
    void errorEvent()
    {
        QFETCH(bool, suppress);
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B")});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        QString described;
        // Connected after the Form's own handler. It receives the description and the flag for
        // whether the default message is shown; clearing the flag means the platform shows
        // nothing.
        connect(&form.source, &RecordSource::error, this, [&](int, const QString &description, bool *showDefault) {
            described = description;
            if (suppress)
                *showDefault = false;
        });
        form.bid.setText(QStringLiteral("abc"));
        form.source.navigate(RecordAction::MoveNext);
        QCOMPARE(form.errors, QList<int>{ErrorCode::DataConversion});
        // The description names the column whose box failed.
        QVERIFY(described.contains(QStringLiteral("bid")));
        if (suppress) {
            QVERIFY(m_platform->messages.isEmpty());
        } else {
            QCOMPARE(m_platform->messageTexts(), QStringList{described});
        }
        // A save before close that fails returns false and reports a second error, which shows a
        // second message unless it is suppressed.
        QVERIFY(!form.source.saveBeforeClose());
        QCOMPARE(form.errors.size(), 2);
        QCOMPARE(m_platform->messages.size(), suppress ? 0 : 2);
    }

    void deletingDropsTheRowsEdits()
    {
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B")});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        // The bid box holds text that cannot be saved. Deleting the row drops the edits instead of
        // trying to save them, so no conversion error is reported.
        form.bid.setText(QStringLiteral("not a number"));
        form.rs().deleteCurrent();
        QCOMPARE(form.errors, QList<int>());
        QVERIFY(!form.source.isDirty());
        // After the delete, moving next shows B, and only B is left in the file.
        form.source.navigate(RecordAction::MoveNext);
        QCOMPARE(form.item.text(), QStringLiteral("Item B"));
        QCOMPARE(columnValues(*m_db->openRecordSet(QStringLiteral("buying")), QStringLiteral("ID")),
                 QStringList{QStringLiteral("B")});
    }

    // A delete that fails leaves the row and what was typed into it.
    void failedDeleteKeepsTheEdits()
    {
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B")});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        form.item.setText(QStringLiteral("Edited"));
        // The exclusive lock on another connection makes the delete fail with Locked after about
        // 50 ms.
        m_db->setBusyTimeout(50);
        auto other = m_folder->openSecondConnection();
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // The failed delete keeps the row current, and the typed text stays pending until the lock
        // is released.
        QCOMPARE(errorCodeOf([&] { form.rs().deleteCurrent(); }), ErrorCode::Locked);
        QCOMPARE(form.item.text(), QStringLiteral("Edited"));
        QVERIFY(form.source.isDirty());
        QCOMPARE(currentId(form.rs()), QStringLiteral("A"));
        other->execute(QStringLiteral("ROLLBACK"));
        form.source.updateRecord();
        QCOMPARE(stored(QStringLiteral("A"), QStringLiteral("Item")).toText(), QStringLiteral("Edited"));
    }

    // Each save of a new row is built from the boxes alone: what a failed
    // attempt converted is not stored by the next one.
    void retryingAFailedNewRow()
    {
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        form.rs().addNew();
        form.id.setText(QStringLiteral("X"));
        form.bid.setText(QStringLiteral("abc"));
        // The first attempt fails on the bid but has already converted the ID. The set stays in
        // adding mode so the row can be saved again.
        QCOMPARE(errorCodeOf([&] { form.source.updateRecord(); }), ErrorCode::DataConversion);
        QCOMPARE(form.rs().editMode(), EditMode::Adding);
        form.id.clear();
        form.bid.setText(QStringLiteral("5"));
        // The second save is built only from the boxes: with the ID box cleared, the stored ID is
        // null, not the X from the failed attempt, and 5 becomes 50000 units.
        form.source.updateRecord();
        const auto rows = m_db->openRecordSet(QStringLiteral("SELECT [ID], [bid] FROM buying"), RecordSetType::Snapshot)
                              ->getRows();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows[0][0].isNull(), qPrintable(rows[0][0].displayText()));
        QCOMPARE(rows[0][1].toMoney(), Money::fromUnits(50000));
    }

    void newRows()
    {
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B")});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        // Counts rows through a new set, so it reads the file, not the Form's set.
        const auto count = [&] { return m_db->openRecordSet(QStringLiteral("buying"))->recordCount(); };
        form.rs().setAbsolutePosition(1);

        // Given up: back on the row it left, nothing added.
        form.rs().addNew();
        QCOMPARE(form.rs().absolutePosition(), -1);
        QVERIFY(!form.rs().eof() && !form.rs().bof());
        QCOMPARE(form.item.text(), QString());
        form.rs().cancelUpdate();
        QCOMPARE(form.rs().absolutePosition(), 1);
        QCOMPARE(form.item.text(), QStringLiteral("Item B"));

        // Left without typing: nothing added.
        form.rs().addNew();
        form.source.navigate(RecordAction::MoveFirst);
        QCOMPARE(currentId(form.rs()), QStringLiteral("A"));
        QCOMPARE(count(), 2);

        // Typed into, then left: saved.
        form.rs().addNew();
        form.id.setText(QStringLiteral("C"));
        form.item.setText(QStringLiteral("Typed"));
        // Leaving a typed-into new row saves it without an error.
        form.source.navigate(RecordAction::MovePrevious);
        QCOMPARE(form.errors, QList<int>());
        QCOMPARE(count(), 3);
        QCOMPARE(stored(QStringLiteral("C"), QStringLiteral("Item")).toText(), QStringLiteral("Typed"));
        QVERIFY(!form.source.isDirty());
    }

    void rowDeletedByAnotherConnection()
    {
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B")});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying ORDER BY [ID]"));
        auto other = m_folder->openSecondConnection();
        // The other connection deletes the row the Form is showing, so the Form's set still holds
        // it.
        other->execute(QStringLiteral("DELETE FROM buying WHERE [ID] = 'A'"));

        // The typing is not silently lost: the save fails and the boxes keep it.
        form.item.setText(QStringLiteral("Typed into a vanished row"));
        // The save finds the row gone and fails with RecordDeleted; the typed text stays in its
        // box and the source stays dirty.
        QCOMPARE(errorCodeOf([&] { form.source.updateRecord(); }), ErrorCode::RecordDeleted);
        QCOMPARE(form.item.text(), QStringLiteral("Typed into a vanished row"));
        QVERIFY(form.source.isDirty());
        QCOMPARE(form.rs().editMode(), EditMode::None);
        QCOMPARE(columnValues(*m_db->openRecordSet(QStringLiteral("buying")), QStringLiteral("ID")),
                 QStringList{QStringLiteral("B")});
    }

    void multiLineTextIsNotAnEdit()
    {
        // What a multi-line box does to line ends is not an edit.
        addBuying(QStringLiteral("A"), QStringLiteral("Lamp"),
                  {{QStringLiteral("Remarks"), QStringLiteral("first line\r\nsecond line\n")}});
        Form form(dbPath(), QStringLiteral("SELECT * FROM buying"));
        QVERIFY(form.remarks.toPlainText().contains(QStringLiteral("second line")));
        QVERIFY(!form.source.isDirty());
    }

    // ---- grid model ------------------------------------------------------

    void modelFollowsTheSet()
    {
        addBuyingRows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT [ID], [Item] FROM buying ORDER BY [ID]"));
        RecordSetModel model;
        model.setRecordset(rs);
        // The tester checks that every row change the model signals is consistent with its data.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto idAt = [&](int row) { return model.data(model.index(row, 0)).toString(); };

        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Item"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Item B"));

        // The row is added through the same connection but outside the set; the set sees it only
        // after the requery, sorted in at position 1 by ID.
        addBuying(QStringLiteral("AA"), QStringLiteral("added elsewhere"));
        rs->requery();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(idAt(1), QStringLiteral("AA"));

        // A row added through the set is appended as the last row, position 5, regardless of sort
        // order.
        rs->addNew();
        rs->setField(QStringLiteral("ID"), QStringLiteral("E"));
        rs->update();
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(idAt(5), QStringLiteral("E"));

        // Deleting B at position 2 removes one model row; AA stays at 1 and C moves up to 2.
        rs->setAbsolutePosition(2);
        rs->deleteCurrent();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(idAt(1), QStringLiteral("AA"));
        QCOMPARE(idAt(2), QStringLiteral("C"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        rs->moveFirst();
        rs->edit();
        rs->setField(QStringLiteral("Item"), QStringLiteral("renamed"));
        rs->update();
        // An edit saved through the set gives exactly one dataChanged signal.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("renamed"));

        // Deleting E, the last row, and then A, the first, leaves AA, C and D.
        rs->moveLast();
        rs->deleteCurrent();
        rs->moveFirst();
        rs->deleteCurrent();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(idAt(0), QStringLiteral("AA"));

        // Switching the model to a stored query with no rows gives zero rows and that query's four
        // columns.
        model.setRecordset(m_db->openStoredQuery(QStringLiteral("AuctionsEnding")));
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 4);
    }

    // A grid asks for rows from paint and timer events: a read that fails
    // there shows empty cells, stops fetching and is told once, later.
    void modelSurvivesFailedReads()
    {
        // The first block is smaller than the 1100 rows, so the model can fetch more.
        addRowsForBlocks(1100);
        auto rs = m_db->openRecordSet(QStringLiteral("SELECT [ID], [Item] FROM buying ORDER BY [Close Date]"));
        RecordSetModel model;
        model.setRecordset(rs);
        QSignalSpy failed(&model, &RecordSetModel::readFailed);
        QVERIFY(model.canFetchMore({}));
        m_db->setBusyTimeout(50);
        auto other = m_folder->openSecondConnection();
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));

        // The exclusive lock makes reading row 100's cells fail; the model returns an empty
        // QVariant instead of throwing from a paint call.
        QCOMPARE(model.data(model.index(100, 0)), QVariant());
        // After a failed read the model stops offering rows, and a further fetchMore does nothing.
        QVERIFY(!model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(model.data(model.index(230, 1)), QVariant());
        // The failure is not signalled during the read. It is signalled once, from a later event,
        // and further events do not repeat it.
        QCOMPARE(failed.size(), 0);
        QTRY_COMPARE(failed.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toInt(), ErrorCode::Locked);

        // A re-run that fails leaves nothing to show and nothing to fetch.
        QCOMPARE(errorCodeOf([&] { rs->requery(); }), ErrorCode::Locked);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.canFetchMore({}));

        other->execute(QStringLiteral("ROLLBACK"));
        // After the rollback, a requery brings rows back; row 100 reads again, and one fetchMore
        // reaches all 1100 rows.
        rs->requery();
        QVERIFY(model.canFetchMore({}));
        QVERIFY(model.data(model.index(100, 0)).toString().startsWith(u'K'));
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 1100);
    }

private:
    // Maps an action name to its call. Setting the position and adding a row go straight to the
    // set; the other actions go through the source. The result of saveBeforeClose is not used
    // here; a failure shows in the Form's error list.
    void perform(Form &form, const QString &action)
    {
        if (action == u"next")
            form.source.navigate(RecordAction::MoveNext);
        else if (action == u"previous")
            form.source.navigate(RecordAction::MovePrevious);
        else if (action == u"first")
            form.source.navigate(RecordAction::MoveFirst);
        else if (action == u"last")
            form.source.navigate(RecordAction::MoveLast);
        else if (action == u"position")
            form.rs().setAbsolutePosition(2);
        else if (action == u"requery")
            form.source.requery();
        else if (action == u"addNew")
            form.rs().addNew();
        else if (action == u"close")
            form.source.saveBeforeClose();
        else
            QFAIL("unknown action");
    }
};

// QLineEdit and QPlainTextEdit need a QApplication; QTEST_MAIN creates one when the test is built
// with Qt Widgets.
QTEST_MAIN(EngineTest)
#include "tst_engine.moc"
