/*
 * Smoke check for the delivered database: a TestAppFolder opens it with openAsApplication, and its
 * userinfo record set must hold exactly one record whose ID field converts to 1.
 */
#include "support/ScriptedPlatform.h"
#include "support/TestAppFolder.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"

#include <QtTest>

using namespace gavelry;

class SmokeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deliveredDatabaseOpens()
    {
        test::TestAppFolder folder;
        auto db = folder.openAsApplication();
        auto rs = db->openRecordSet(QStringLiteral("userinfo"));
        QCOMPARE(rs->recordCount(), 1);
        QCOMPARE(rs->field(QStringLiteral("ID")).toInt64(), 1);
    }
};

QTEST_MAIN(SmokeTest)
#include "tst_smoke.moc"
