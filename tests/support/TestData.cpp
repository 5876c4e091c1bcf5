#include "TestData.h"
#include "core/db/Database.h"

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
    if (names.isEmpty())
        QTest::newRow("no cases found") << casesFolder;
}

void insertRow(Database &db, const QString &table, const Parameters &columns)
{
    QStringList names, marks;
    Parameters parameters;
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
    return QStringLiteral("Gavelry 2.1 Error # %1:").arg(code) + description;
}

} // namespace gavelry::test
