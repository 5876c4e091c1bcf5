#pragma once

// A known data set for the reports and the means to read a report back:
// the text of a PDF through pdftotext, the pages of a report window.

#include "support/TestAppFolder.h"
#include "support/TestData.h"

#include "core/db/Database.h"
#include "core/db/Transaction.h"
#include "core/values/Money.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest>

namespace gavelry::test {

// The buying rows: three status groups (one of them without a status),
// quotes and non-ASCII letters in the names, amounts whose sum a double
// would not keep exact.
inline void insertBoughtItems(Database &db)
{
    struct Bought { const char *id; const char *item; const char *seller; const char *status; qint64 bid;
                    qint64 shipping; int quantity; const char *close; };
    const Bought rows[] = {
        {"1001", "Brass \"Ship's\" Lamp", "O'Brien & Sons", "Auction Won", 125000, 32500, 1, "2024-05-01 10:00:00"},
        {"1002", "Kaffeemühle", "Jürgen Weiß", "Auction Won", 1001000, 2000, 2, "2024-05-03 09:30:00"},
        {"1003", "Tea set", "Ann", "Pending", 1000, 1000, 3, "2024-05-02 12:00:00"},
        {"1004", "Plate", "Ann", "Pending", 2000, 2000, 1, "2024-05-04 12:00:00"},
        {"1005", "Clock", "Zoë", nullptr, 10000, 0, 1, "2024-05-05 08:00:00"},
    };
    for (const Bought &b : rows) {
        insertRow(db, QStringLiteral("buying"),
                  {{QStringLiteral("ID"), QString::fromUtf8(b.id)},
                   {QStringLiteral("Item"), QString::fromUtf8(b.item)},
                   {QStringLiteral("Seller Name"), QString::fromUtf8(b.seller)},
                   {QStringLiteral("Status"), b.status ? Value(QString::fromUtf8(b.status)) : Value::null()},
                   {QStringLiteral("bid"), Value(Money::fromUnits(b.bid))},
                   {QStringLiteral("Shipping Cost"), Value(Money::fromUnits(b.shipping))},
                   {QStringLiteral("Quantity"), Value(b.quantity)},
                   {QStringLiteral("Close Date"), QString::fromLatin1(b.close)}});
    }
}

// A buying table of 450 rows full of ties and nulls in what reports group
// and sort by, so that the blocks of the order begin amid equal values:
// Item "r<i>" names the row, bid is i + 1 ten-thousandths.
inline void insertTiedRows(const std::shared_ptr<Database> &db)
{
    Transaction transaction(db);
    for (int i = 0; i < 450; ++i) {
        const Value status = i % 5 == 0 ? Value::null() : Value(i % 2 ? QStringLiteral("Won") : QStringLiteral("Lost"));
        const Value close = i % 7 == 0 ? Value::null() : Value(QStringLiteral("2024-05-0%1 10:00:00").arg(1 + i % 3));
        const Value id = i % 11 == 0 ? Value::null() : Value(QString::number(i % 4));
        db->execute(QStringLiteral("INSERT INTO buying ([Item], [Status], [Close Date], [ID], [bid]) "
                                   "VALUES (:item, :status, :close, :id, :bid)"),
                    {{QStringLiteral("item"), QStringLiteral("r%1").arg(i)},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("close"), close},
                     {QStringLiteral("id"), id},
                     {QStringLiteral("bid"), Value(Money::fromUnits(i + 1))}});
    }
    transaction.commit();
}

inline void insertSoldItem(Database &db, const QString &id, const QString &buyer, const QString &site, qint64 sold)
{
    insertRow(db, QStringLiteral("selling"),
              {{QStringLiteral("ID"), id},
               {QStringLiteral("Item"), QStringLiteral("Lot ") + id},
               {QStringLiteral("Buyer Name"), buyer},
               {QStringLiteral("Auctioneer"), site},
               {QStringLiteral("Sold Price"), Value(Money::fromUnits(sold))},
               {QStringLiteral("Shipping Cost"), Value(Money::fromUnits(45000))},
               {QStringLiteral("Quantity"), Value(1)},
               {QStringLiteral("Close Date"), QStringLiteral("2024-06-01 10:00:00")}});
}

inline void insertContact(Database &db, const QString &name, const QString &email, const QString &city)
{
    insertRow(db, QStringLiteral("Contacts"),
              {{QStringLiteral("Name"), name}, {QStringLiteral("Email"), email}, {QStringLiteral("City"), city}});
}

// The text of a PDF, laid out as on the page (one report line a text line),
// blanks between cells squeezed to one. Fails the test when pdftotext does.
inline QStringList pdfLines(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("pdftotext failed on %1: %2")
                                    .arg(path, QString::fromLocal8Bit(process.readAllStandardError()))),
                     __FILE__, __LINE__);
        return {};
    }
    QStringList lines;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

// The first page's size as pdfinfo gives it ("792 x 612 pts (letter)").
inline QString pdfPageSize(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("pdfinfo failed on %1").arg(path)), __FILE__, __LINE__);
        return {};
    }
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Page size:")))
            return line.mid(10).trimmed();
    }
    return {};
}

} // namespace gavelry::test
