/*
 * Builds and runs the address book's INSERT, UPDATE and DELETE statements on the database held by
 * AppContext. Every text is bound as a named parameter: :f0 to :f8 for the nine fields and :key
 * for the name match. Column lists come from fieldNames in the same order as the parameter
 * indexes, so field i of the caller's list always lands in column names[i]. Update and remove
 * share one WHERE clause that treats a NULL name like an empty one.
 */
#include "ContactBook.h"
#include "core/db/Database.h"
#include "core/settings/AppContext.h"

namespace gavelry::ContactBook {

namespace {

constexpr int FieldCount = 9;

// The row a blank name stands for: stored empty or stored without one.
const char *const NameMatches = "ifnull([Name], '') = :key";

// Entries past the end of the list are bound as empty text rather than null, and texts beyond the
// ninth are ignored. For example, {"Ann", "a@x"} binds f0 and f1 and leaves f2 to f8 empty.
Parameters fieldParameters(const QStringList &fields)
{
    Parameters parameters;
    for (int i = 0; i < FieldCount; ++i)
        parameters.emplace_back(QStringLiteral("f%1").arg(i), Value(fields.value(i, QStringLiteral(""))));
    return parameters;
}

} // namespace

QStringList fieldNames()
{
    return {QStringLiteral("Name"),  QStringLiteral("Email"), QStringLiteral("Address"),
            QStringLiteral("Address2"), QStringLiteral("City"), QStringLiteral("State"),
            QStringLiteral("Zip"), QStringLiteral("Comments"), QStringLiteral("URL")};
}

void add(const QStringList &fields)
{
    QStringList columns, marks;
    const QStringList names = fieldNames();
    for (int i = 0; i < FieldCount; ++i) {
        // Each column and its mark are built in the same pass, so the i-th column always pairs
        // with :fi.
        columns << u'[' + names[i] + u']';
        marks << QStringLiteral(":f%1").arg(i);
    }
    AppContext::instance().database()->execute(QStringLiteral("INSERT INTO Contacts (%1) VALUES (%2)")
                                                   .arg(columns.join(u", "), marks.join(u", ")),
                                               fieldParameters(fields));
}

int update(const QStringList &fields)
{
    QStringList assignments;
    const QStringList names = fieldNames();
    for (int i = 0; i < FieldCount; ++i)
        assignments << QStringLiteral("[%1] = :f%2").arg(names[i]).arg(i);
    Parameters parameters = fieldParameters(fields);
    // The match key is the same text as f0, so the Name column is set to the value it was matched
    // on. Update therefore never renames a contact, and a changed name matches no row.
    parameters.emplace_back(QStringLiteral("key"), Value(fields.value(0, QStringLiteral(""))));
    const auto db = AppContext::instance().database();
    db->execute(QStringLiteral("UPDATE Contacts SET %1 WHERE %2")
                    .arg(assignments.join(u", "), QString::fromLatin1(NameMatches)),
                parameters);
    // Rows matched by the name; zero means no contact has that name, and the detail window reports
    // that case.
    return db->rowsAffected();
}

// Every row with the name goes, duplicates included.
void remove(const QString &name)
{
    AppContext::instance().database()->execute(
        QStringLiteral("DELETE FROM Contacts WHERE %1").arg(QString::fromLatin1(NameMatches)),
        {{QStringLiteral("key"), Value(name)}});
}

} // namespace gavelry::ContactBook
