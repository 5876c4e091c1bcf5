#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace gavelry {
class Database;
}

namespace gavelry::test {

// A fresh application folder in a temporary directory: Gavelry.ini and a
// delivered database (copied from one made once per test process, so the
// key is derived once) and the report definitions of data/, with the
// per-user settings redirected into it.
class TestAppFolder
{
public:
    static constexpr const char *Password = "Tst123";

    TestAppFolder();
    ~TestAppFolder();

    QString path() const;
    QString file(const QString &name) const;
    QString databasePath() const;

    // Points the application at this folder and opens its database as
    // start-up does (application context's handle and database path).
    std::shared_ptr<Database> openAsApplication();

    // A second connection to the same file, as another program would have.
    std::shared_ptr<Database> openSecondConnection() const;

private:
    QTemporaryDir m_dir;
};

} // namespace gavelry::test
