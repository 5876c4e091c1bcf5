#include "SecretColumns.h"

#include <QStringList>

namespace gavelry {

bool isSecretColumn(const QString &table, const QString &column)
{
    static const QStringList userinfoSecrets{QStringLiteral("SMTPPassword"), QStringLiteral("ImageHostPassword"),
                                             QStringLiteral("EbayPassword")};
    // Names are matched as SQLite matches them: without regard to case.
    return table.compare(QLatin1String("userinfo"), Qt::CaseInsensitive) == 0
           && userinfoSecrets.contains(column, Qt::CaseInsensitive);
}

} // namespace gavelry
