#include "SqlText.h"
#include "../DateText.h"
#include "../RuntimeError.h"

#include <QRegularExpression>

namespace gavelry::SqlText {

QString translateDateLiterals(const QString &sql)
{
    if (!sql.contains(u'#'))
        return sql;
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        QChar closing;
        if (c == u'\'')
            closing = u'\'';
        else if (c == u'"')
            closing = u'"';
        else if (c == u'[')
            closing = u']';
        if (!closing.isNull()) {
            const qsizetype end = sql.indexOf(closing, i + 1);
            const qsizetype stop = end < 0 ? sql.size() - 1 : end;
            out += sql.mid(i, stop - i + 1);
            i = stop;
            continue;
        }
        if (c != u'#') {
            out += c;
            continue;
        }
        const qsizetype end = sql.indexOf(u'#', i + 1);
        const QString literal = end < 0 ? sql.mid(i) : sql.mid(i, end - i + 1);
        const auto date = end < 0 ? std::nullopt : DateText::parse(literal.mid(1, literal.size() - 2));
        if (!date)
            raise(ErrorCode::SyntaxError,
                  QStringLiteral("Syntax error in date in query expression '%1'.").arg(literal));
        out += u'\'' + DateText::stored(*date) + u'\'';
        i = end;
    }
    return out;
}

std::optional<SimpleSelect> parseSimpleSelect(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+(.+?)\\s+FROM\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return std::nullopt;

    const QString columns = m.captured(1).trimmed();
    static const QRegularExpression plainList(
        QStringLiteral("^(\\*|(?:\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)(?:\\s*,\\s*(?:\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*))*)$"));
    if (!plainList.match(columns).hasMatch())
        return std::nullopt;

    const QString tail = m.captured(3);
    // A tail may only start with WHERE or ORDER BY (or be empty).
    static const QRegularExpression allowedStart(QStringLiteral("^\\s*($|WHERE\\b|ORDER\\s+BY\\b|;)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (!allowedStart.match(tail).hasMatch())
        return std::nullopt;
    static const QRegularExpression grouped(QStringLiteral("\\bGROUP\\s+BY\\b|\\bUNION\\b|\\bLIMIT\\b|\\bHAVING\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (grouped.match(tail).hasMatch())
        return std::nullopt;

    QString table = m.captured(2);
    if (table.startsWith(u'[') || table.startsWith(u'"'))
        table = table.mid(1, table.size() - 2);
    QString cleanTail = tail;
    while (cleanTail.endsWith(u';') || cleanTail.endsWith(u' ') || cleanTail.endsWith(u'\n'))
        cleanTail.chop(1);
    return SimpleSelect{columns, table, cleanTail};
}

QString quoteName(const QString &name)
{
    return u'[' + name + u']';
}

} // namespace gavelry::SqlText
