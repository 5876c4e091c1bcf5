/*
 * Rebuilds the application's preferences from the userinfo row. loadPreferences installs a fresh
 * empty instance first, then fills it through its own non-const pointer, so readers see each value
 * as it is set. When the read fails, the fields set before the failure keep their values and the
 * rest stay empty.
 */
#include "UserPreferences.h"
#include "AppContext.h"
#include "core/db/RecordSet.h"
#include "core/errors/ErrorTrap.h"

namespace gavelry {

namespace {

// Used for the fields typed as QString, which hold no null: a null becomes an empty string.
QString textOrEmpty(const Value &v)
{
    return v.isNull() ? QString() : v.toText();
}

} // namespace

void loadPreferences()
{
    auto prefs = std::make_shared<UserPreferences>();
    // Installed before the read, so a database that is not open leaves empty preferences instead
    // of the previous ones.
    AppContext::instance().preferences = prefs;
    trapped([&] {
        const auto rs = AppContext::instance().database()->openRecordSet(
            QStringLiteral("SELECT EbayID, SMTPHost, ImageHost, Address, Address2, City, State, "
                           "[First Name], [Last Name], Email, ImageHostUsername, "
                           "ImageHostDirectory, ImageHostURL FROM userinfo"),
            RecordSetType::Snapshot);
        prefs->EbayUserID = rs->field(QStringLiteral("EbayID"));
        prefs->ImageHost = rs->field(QStringLiteral("ImageHost"));
        prefs->SMTPHost = rs->field(QStringLiteral("SMTPHost"));
        prefs->Address = rs->field(QStringLiteral("Address"));
        prefs->Address2 = rs->field(QStringLiteral("Address2"));
        prefs->City = rs->field(QStringLiteral("City"));
        prefs->State = rs->field(QStringLiteral("State"));
        prefs->FirstName = rs->field(QStringLiteral("First Name"));
        prefs->LastName = rs->field(QStringLiteral("Last Name"));
        prefs->Email = rs->field(QStringLiteral("Email"));
        prefs->ImageHostUsername = textOrEmpty(rs->field(QStringLiteral("ImageHostUsername")));
        prefs->ImageHostDirectory = textOrEmpty(rs->field(QStringLiteral("ImageHostDirectory")));
        prefs->ImageHostURL = textOrEmpty(rs->field(QStringLiteral("ImageHostURL")));
    });
}

} // namespace gavelry
