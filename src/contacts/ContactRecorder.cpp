/*
 * Records a trading partner in Contacts: first a snapshot query looks for a row with exactly this
 * name and e-mail, and only when none is found is a row inserted with the name, e-mail and auction
 * id. Both statements run inside one trapped call, so a failure in either is reported and the
 * insert is skipped. The comparison is plain '=', so a name that differs in case or spacing adds a
 * new row.
 */
#include "ContactRecorder.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/ErrorTrap.h"
#include "core/settings/AppContext.h"

namespace gavelry {

void recordContact(const QString &name, const QString &email, const QString &auctionId)
{
    if (name.isEmpty() && email.isEmpty())
        return;
    trapped([&] {
        const auto db = AppContext::instance().database();
        const auto known = db->openRecordSet(
            QStringLiteral("SELECT [Name] FROM Contacts WHERE [Email] = :email AND [Name] = :name"),
            RecordSetType::Snapshot, {{QStringLiteral("email"), Value(email)}, {QStringLiteral("name"), Value(name)}});
        if (known->recordCount() > 0)
            return;
        db->execute(QStringLiteral("INSERT INTO Contacts ([Name], [Email], [Auction ID]) VALUES (:name, :email, :id)"),
                    {{QStringLiteral("name"), Value(name)},
                     {QStringLiteral("email"), Value(email)},
                     {QStringLiteral("id"), Value(auctionId)}});
    });
}

} // namespace gavelry
