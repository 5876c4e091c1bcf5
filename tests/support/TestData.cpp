#include "TestData.h"
#include "core/db/Database.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

namespace gavelry::test {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
