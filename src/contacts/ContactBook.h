#pragma once

#include <QStringList>

namespace gavelry {

// The address book's statements. A contact is identified by its name; the
// nine texts are Name, Email, Address, Address2, City, State, Zip, Comments
// and URL in that order. Every text is bound, so quotes in a name are data.
// A name left empty matches the rows stored without a name as well, since
// the list shows both the same way.
namespace ContactBook {

QStringList fieldNames();
// Inserts one contact.
void add(const QStringList &fields);
// Sets the nine columns of every contact named fields[0]; returns how many.
int update(const QStringList &fields);
// Deletes every contact with this name.
void remove(const QString &name);

} // namespace ContactBook

} // namespace gavelry
