/*
 * Shared test helpers. insertRow and addBuyingRows fill a database through bound parameters.
 * tableDigest and integrityCheck read a file back through their own read-only connection, using
 * the test password by default. addDaylightSavingRows and addCaseFolderRows declare QTest data
 * columns and rows, so they must be called from a data function. LocalTimeZone swaps TZ for a
 * scope, and zeroMiddle damages a file on purpose.
 */
#include "TestData.h"
#include "TestAppFolder.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <ctime>

namespace gavelry::test {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

LocalTimeZone::LocalTimeZone(const QByteArray &zone)
    : m_before(qgetenv("TZ"))
    , m_wasSet(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    // Makes the C library reread TZ, so local-time conversions follow the new zone immediately.
    tzset();
}

LocalTimeZone::~LocalTimeZone()
{
    if (m_wasSet)
        qputenv("TZ", m_before);
    else
        qunsetenv("TZ");
    tzset();
}

void addDaylightSavingRows()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("general");
    const QByteArray newYork("America/New_York");
    const QByteArray berlin("Europe/Berlin");
    // The general form has no leading zeros on month, day or hour and uses a 12-hour clock with
    // AM/PM, whereas the stored form is zero-padded and 24-hour.
    QTest::newRow("New York, skipped hour") << newYork << "2024-03-10 02:30:00" << "3/10/2024 2:30:00 AM";
    QTest::newRow("New York, skipped hour's first second") << newYork << "2024-03-10 02:00:00" << "3/10/2024 2:00:00 AM";
    QTest::newRow("New York, first second after it") << newYork << "2024-03-10 03:00:00" << "3/10/2024 3:00:00 AM";
    QTest::newRow("New York, repeated hour") << newYork << "2024-11-03 01:30:00" << "11/3/2024 1:30:00 AM";
    QTest::newRow("Berlin, skipped hour") << berlin << "2024-03-31 02:30:00" << "3/31/2024 2:30:00 AM";
    QTest::newRow("Berlin, skipped hour's last second") << berlin << "2024-03-31 02:59:59" << "3/31/2024 2:59:59 AM";
    QTest::newRow("Berlin, repeated hour") << berlin << "2024-10-27 02:30:00" << "10/27/2024 2:30:00 AM";
}

void addCaseFolderRows(const QString &casesFolder)
{
    QTest::addColumn<QString>("folder");
    const QDir cases(casesFolder);
    const QStringList names = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << cases.filePath(name);
    // The placeholder row passes casesFolder itself as the folder, so the test runs once and fails
    // there.
    if (names.isEmpty())
        QTest::newRow("no cases found") << casesFolder;
}

void insertRow(Database &db, const QString &table, const Parameters &columns)
{
    QStringList names, marks;
    Parameters parameters;
    // For example, columns {("Item", "x"), ("bid", 5)} give "INSERT INTO t ([Item], [bid]) VALUES
    // (:p0, :p1)" with p0 bound to "x" and p1 to 5; the table name goes in unbracketed.
    for (size_t i = 0; i < columns.size(); ++i) {
        names.append(u'[' + columns[i].first + u']');
        marks.append(QStringLiteral(":p%1").arg(i));
        parameters.emplace_back(QStringLiteral("p%1").arg(i), columns[i].second);
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u", "), marks.join(u", ")),
               parameters);
}

QString reportedError(int code, const QString &description)
{
    // There is no space after the colon: reportedError(13, "Type mismatch") gives "Gavelry 2.1
    // Error # 13:Type mismatch".
    return QStringLiteral("Gavelry 2.1 Error # %1:").arg(code) + description;
}

} // namespace gavelry::test

namespace gavelry::test {

void addBuyingRows(Database &db, int rows, const QString &item)
{
    const QDateTime close(QDate(2027, 1, 15), QTime(20, 0));
    // Every insert runs inside one explicit transaction. The ID pads i to seven digits (42 becomes
    // "B0000042"), seller names repeat every 977 rows, bids every 500, and close times step one
    // minute per row.
    db.execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < rows; ++i) {
        db.execute(QStringLiteral("INSERT INTO buying ([ID], [Item], [Seller Name], [bid], [Close Date]) "
                                  "VALUES (:id, :item, :seller, :bid, :close)"),
                   {{QStringLiteral("id"), Value(QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0')))},
                    {QStringLiteral("item"), Value(item)},
                    {QStringLiteral("seller"), Value(QStringLiteral("Seller %1").arg(i % 977))},
                    {QStringLiteral("bid"), Value(qint64(i % 500))},
                    {QStringLiteral("close"), Value(close.addSecs(qint64(i) * 60))}});
    }
    db.execute(QStringLiteral("COMMIT"));
}

namespace {

std::shared_ptr<Database> openReading(const QString &file, const QString &password)
{
    Database::OpenOptions options;
    options.readOnly = true;
    // An empty password stands for the test password.
    options.password = password.isEmpty() ? QString::fromLatin1(TestAppFolder::Password) : password;
    return Database::open(file, options);
}

} // namespace

QByteArray tableDigest(const QString &file, const QString &table, const QString &password)
{
    // ORDER BY rowid fixes the row order, so two files with the same rows in the same order digest
    // equally.
    const auto rs = openReading(file, password)->openRecordSet(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table),
                                                     RecordSetType::Snapshot);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const auto &row : rs->getRows()) {
        for (const Value &value : row)
            digest.addData(value.displayText().toUtf8().append('\x1f'));
        digest.addData(QByteArrayView("\x1e"));
    }
    return digest.result().toHex();
}

QString integrityCheck(const QString &file, const QString &password)
{
    // SQLite returns a single "ok" row for a sound file; otherwise there is one row per problem
    // found.
    const auto rs = openReading(file, password)->openRecordSet(QStringLiteral("PRAGMA integrity_check"), RecordSetType::Snapshot);
    QStringList lines;
    for (const auto &row : rs->getRows())
        lines << row.value(0).displayText();
    return lines.join(u'\n');
}

void zeroMiddle(const QString &path, int bytes)
{
    QFile file(path);
    // A failing QVERIFY marks the current test failed and returns from this function only, so the
    // caller goes on unless it checks.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The write starts 100 bytes past the midpoint; for a 409600-byte file and the default 2048,
    // bytes 204900 through 206947 become zero.
    QVERIFY(file.seek(file.size() / 2 + 100));
    QVERIFY(file.write(QByteArray(bytes, '\0')) == bytes);
}

} // namespace gavelry::test
