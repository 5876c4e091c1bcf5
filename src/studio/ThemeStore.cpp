/*
 * Reads and writes rows of the database's themes table, keyed by theme name. Each public call runs
 * its database work inside trapped, and the result tells whether that work ran through. A failure
 * gives a partial name list, a theme marked invalid, or false. Values are written as text through
 * themeText and read back exactly as the columns deliver them. replaceTheme deletes and inserts
 * under one transaction.
 */
#include "ThemeStore.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/db/Transaction.h"
#include "core/errors/ErrorTrap.h"
#include "core/settings/AppContext.h"

namespace gavelry {

namespace {

QString namesSql()
{
    return QStringLiteral("select ThemeName  from themes");
}

QString loadSql()
{
    return QStringLiteral("SELECT * FROM themes WHERE ThemeName = :name");
}

QString insertSql()
{
    // Only these ten columns are written; an insert stores no other theme property.
    return QStringLiteral(
        "INSERT INTO themes (ThemeName, ImageTop, ImageBottom, BackgroundColor, DescriptionFont, TitleFont, "
        "DescriptionFontColor, TitleFontColor, DescriptionFontSize, TitleFontSize) "
        "VALUES (:ThemeName, :ImageTop, :ImageBottom, :BackgroundColor, :DescriptionFont, :TitleFont, "
        ":DescriptionFontColor, :TitleFontColor, :DescriptionFontSize, :TitleFontSize)");
}

QString deleteSql()
{
    return QStringLiteral("DELETE FROM themes WHERE ThemeName = :name");
}

Parameters nameParameter(const QString &name)
{
    // Bound as :name in both the load and the delete statements.
    return {{QStringLiteral("name"), Value(name)}};
}

// Every column as text, in the order of the statement.
Parameters rowParameters(const Theme &theme)
{
    // Null, empty and numeric values all become text: a null colour is stored as empty text, and a
    // colour of 255 as "255".
    const auto text = [](const Value &v) { return Value(themeText(v)); };
    return {
        {QStringLiteral("ThemeName"), text(theme.Name)},
        {QStringLiteral("ImageTop"), text(theme.ImageTop)},
        {QStringLiteral("ImageBottom"), text(theme.ImageBottom)},
        {QStringLiteral("BackgroundColor"), text(theme.BackgroundColor)},
        {QStringLiteral("DescriptionFont"), text(theme.DescriptionFont)},
        {QStringLiteral("TitleFont"), text(theme.TitleFont)},
        {QStringLiteral("DescriptionFontColor"), text(theme.DescFontColor)},
        {QStringLiteral("TitleFontColor"), text(theme.TitleFontColor)},
        {QStringLiteral("DescriptionFontSize"), text(theme.DescFontSize)},
        {QStringLiteral("TitleFontSize"), text(theme.TitleFontSize)},
    };
}

// Columns as the row delivers them: a null column gives a null property.
void copyRow(const RecordSet &row, Theme &theme)
{
    const auto column = [&](const char *name) { return row.field(QString::fromLatin1(name)); };
    // Name and IsValidTheme are not set here; loadTheme keeps the name it was asked for.
    theme.BackgroundColor = column("BackgroundColor");
    theme.BackgroundImage = column("BackgroundImage");
    theme.ImageBottom = column("ImageBottom");
    theme.ImageTop = column("ImageTop");
    theme.ImageLeft = column("ImageLeft");
    theme.ImageRight = column("ImageRight");
    theme.TitleFont = column("TitleFont");
    theme.DescriptionFont = column("DescriptionFont");
    theme.DescFontColor = column("DescriptionFontColor");
    theme.TitleFontColor = column("TitleFontColor");
    theme.DescFontSize = column("DescriptionFontSize");
    theme.TitleFontSize = column("TitleFontSize");
}

void removeRows(Database &db, const QString &name)
{
    db.execute(deleteSql(), nameParameter(name));
}

void addRow(Database &db, const Theme &theme)
{
    db.execute(insertSql(), rowParameters(theme));
}

} // namespace

QStringList getThemeNames()
{
    QStringList names;
    trapped([&] {
        const auto rows = AppContext::instance().database()->openRecordSet(namesSql(), RecordSetType::Snapshot);
        for (const auto &row : rows->getRows())
            names.append(themeText(row.at(0)));
    });
    return names;
}

Theme loadTheme(const QString &name)
{
    Theme found;
    found.Name = Value(name);
    const bool ran = trapped([&] {
        const auto rows =
            AppContext::instance().database()->openRecordSet(loadSql(), RecordSetType::Snapshot, nameParameter(name));
        // When no row matches, the theme stays named but invalid, which callers can see in
        // IsValidTheme.
        if (rows->recordCount() == 0)
            return;
        found.IsValidTheme = true;
        copyRow(*rows, found);
    });
    if (ran)
        return found;
    // A half-copied theme must not pass for a stored one.
    Theme missing;
    missing.Name = Value(name);
    return missing;
}

bool insertTheme(const Theme &theme)
{
    // A row is added without removing any row of the same name; replaceTheme is the call that
    // replaces.
    return trapped([&] { addRow(*AppContext::instance().database(), theme); });
}

void deleteTheme(const QString &name)
{
    // The caller is not told whether the delete failed, because the result of trapped is dropped.
    trapped([&] { removeRows(*AppContext::instance().database(), name); });
}

bool replaceTheme(const Theme &theme)
{
    return trapped([&] {
        const auto db = AppContext::instance().database();
        // commit is reached only when both the delete and the insert succeed.
        Transaction transaction(db);
        removeRows(*db, themeText(theme.Name));
        addRow(*db, theme);
        transaction.commit();
    });
}

} // namespace gavelry
