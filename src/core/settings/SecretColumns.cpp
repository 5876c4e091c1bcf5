/*
 * Names the userinfo columns that hold passwords and reads one of them on demand.
 * loadStoredPassword accepts only a column that isSecretColumn names, so only the four listed
 * names are ever placed into the query text. Any other name gives ItemNotFound before the database
 * is touched.
 */
#include "SecretColumns.h"
#include "AppContext.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/ErrorTrap.h"

#include <QStringList>

namespace gavelry {

bool isSecretColumn(const QString &table, const QString &column)
{
    static const QStringList userinfoSecrets{QStringLiteral("SMTPPassword"), QStringLiteral("ImageHostPassword"),
                                             QStringLiteral("EbayPassword"), QStringLiteral("PushToken")};
    // Names are matched as SQLite matches them: without regard to case.
    return table.compare(QLatin1String("userinfo"), Qt::CaseInsensitive) == 0
           && userinfoSecrets.contains(column, Qt::CaseInsensitive);
}

QString loadStoredPassword(const QString &column)
{
    if (!isSecretColumn(QStringLiteral("userinfo"), column))
        raise(ErrorCode::ItemNotFound, QStringLiteral("'%1' is not a password of the userinfo row.").arg(column));
    const auto rs = AppContext::instance().database()->openRecordSet(
        QStringLiteral("SELECT [%1] FROM userinfo").arg(column), RecordSetType::Snapshot);
    const Value password = rs->field(0);
    // A null column gives an empty string rather than the value's text.
    return password.isNull() ? QString() : password.toText();
}

} // namespace gavelry
