/*
 * Prepares the program's query texts for the engine. Date literals between hash marks become
 * quoted stored text. A query is also tested for being a single-table select that can be paged,
 * and if so it is split into columns, table, condition and sort terms. Quoted strings and
 * bracketed names are skipped throughout. The splitting works on a masked copy from topLevelOnly,
 * whose positions match the original text.
 */
#include "SqlText.h"
#include "core/errors/RuntimeError.h"
#include "core/values/DateText.h"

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
        // A quoted string or bracketed name is copied whole through its closing mark, so the hash
        // in [Lot #] is never taken for a date; an unclosed one is copied to the end of the text.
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
        // The literal runs to the next hash mark. With no closing mark, or when what lies between
        // the marks is no wall-clock date, a syntax error naming the literal is raised.
        const qsizetype end = sql.indexOf(u'#', i + 1);
        const QString literal = end < 0 ? sql.mid(i) : sql.mid(i, end - i + 1);
        const auto date = end < 0 ? std::nullopt : DateText::parseWallClock(literal.mid(1, literal.size() - 2));
        if (!date)
            raise(ErrorCode::SyntaxError,
                  QStringLiteral("Syntax error in date in query expression '%1'.").arg(literal));
        out += u'\'' + DateText::stored(*date) + u'\'';
        i = end;
    }
    return out;
}

namespace {

// The text with everything inside quotes, brackets and parentheses blanked
// out, so that keywords and commas found in it are the statement's own.
QString topLevelOnly(const QString &sql)
{
    // The copy keeps the length of sql, so indexes found in it point into sql too. For a(b,c),d it
    // gives a, five spaces, then ,d: the parentheses are blanked along with their contents,
    // leaving only the outer comma to split on.
    QString masked = sql;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        QChar closing;
        if (c == u'\'' || c == u'"' || c == u'`')
            closing = c;
        else if (c == u'[')
            closing = u']';
        if (!closing.isNull()) {
            qsizetype end = sql.indexOf(closing, i + 1);
            if (end < 0)
                end = sql.size() - 1;
            for (qsizetype j = i; j <= end; ++j)
                masked[j] = u' ';
            i = end;
            continue;
        }
        if (c == u'(')
            ++depth;
        if (depth > 0)
            masked[i] = u' ';
        if (c == u')' && depth > 0)
            --depth;
    }
    return masked;
}

// Splits an ORDER BY list into its terms.
std::optional<QVector<OrderTerm>> orderTerms(const QString &list)
{
    static const QRegularExpression direction(QStringLiteral("\\s+(ASC|DESC)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\s*$"));
    QVector<OrderTerm> terms;
    const QString masked = topLevelOnly(list);
    qsizetype start = 0;
    // For [Close Date] DESC, Lot this yields [Close Date] descending and Lot ascending; the last
    // term runs to the end of the list.
    while (start <= list.size()) {
        qsizetype comma = masked.indexOf(u',', start);
        if (comma < 0)
            comma = list.size();
        QString term = list.mid(start, comma - start);
        OrderTerm t;
        // The direction is sought in the masked term, so an ASC or DESC inside parentheses stays
        // part of the expression.
        if (const auto m = direction.match(topLevelOnly(term)); m.hasMatch()) {
            t.descending = m.captured(1).compare(u"DESC", Qt::CaseInsensitive) == 0;
            term.truncate(m.capturedStart(1));
        }
        t.expression = term.trimmed();
        // A bare column number rejects the whole select; empty terms, as after a trailing comma,
        // are skipped.
        if (number.match(t.expression).hasMatch())
            return std::nullopt;
        if (!t.expression.isEmpty())
            terms.append(t);
        start = comma + 1;
    }
    return terms;
}

} // namespace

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
    // Only * or a comma list of plain or bracketed names passes; expressions, aliases and calls
    // make the query not simple.
    if (!plainList.match(columns).hasMatch())
        return std::nullopt;

    const QString tail = m.captured(3);
    // A tail may only start with WHERE or ORDER BY (or be empty).
    static const QRegularExpression allowedStart(QStringLiteral("^\\s*($|WHERE\\b|ORDER\\s+BY\\b|;)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    if (!allowedStart.match(tail).hasMatch())
        return std::nullopt;
    // These words are sought in the raw tail, not the masked one, so they count even inside a
    // quoted text.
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
    SimpleSelect select{columns, table, cleanTail, {}, {}};
    const QString masked = topLevelOnly(cleanTail);
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto order = orderBy.match(masked);
    // The condition runs from WHERE to the first ORDER BY found outside quotes and parentheses, or
    // to the end. For " WHERE Sold = 0 ORDER BY Lot DESC" the condition is Sold = 0 and the sort
    // is Lot descending.
    const qsizetype whereEnd = order.hasMatch() ? order.capturedStart() : cleanTail.size();
    static const QRegularExpression where(QStringLiteral("^\\s*WHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    if (const auto w = where.match(masked); w.hasMatch())
        select.where = cleanTail.mid(w.capturedEnd(), whereEnd - w.capturedEnd()).trimmed();
    if (order.hasMatch()) {
        const auto terms = orderTerms(cleanTail.mid(order.capturedEnd()));
        if (!terms)
            return std::nullopt;
        select.orderBy = *terms;
    }
    return select;
}

QString quoteName(const QString &name)
{
    return u'[' + name + u']';
}

} // namespace gavelry::SqlText
