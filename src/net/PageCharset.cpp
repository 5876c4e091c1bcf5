#include "PageCharset.h"
#include "HtmlTags.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace gavelry {

namespace {

// How far into the page a declaration is looked for.
constexpr qsizetype DeclarationWindow = 4 * 1024;

// The charset parameter of a Content-Type value: "text/html; charset=x".
QString charsetParameter(const QString &contentType)
{
    static const QRegularExpression parameter(QStringLiteral(R"(charset\s*=\s*["']?([^"';\s]+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    return parameter.match(contentType).captured(1);
}

// The name Qt knows, or empty.
QByteArray known(const QString &name)
{
    if (name.isEmpty())
        return {};
    const QStringDecoder decoder(name.toLatin1().constData());
    return decoder.isValid() ? QByteArray(decoder.name()) : QByteArray();
}

QString declaredCharset(const QByteArray &body)
{
    // Any of the encodings a page may declare itself in reads its ASCII
    // markup alike; Latin-1 reads every byte.
    const QString head = QString::fromLatin1(body.left(DeclarationWindow));
    for (const HtmlTag &tag : startTags(head)) {
        if (tag.name != u"meta")
            continue;
        if (const HtmlAttribute *charset = tag.attribute(u"charset"))
            return charset->value.trimmed();
        const HtmlAttribute *equiv = tag.attribute(u"http-equiv");
        const HtmlAttribute *content = tag.attribute(u"content");
        if (equiv && content && equiv->value.trimmed().compare(u"content-type", Qt::CaseInsensitive) == 0) {
            const QString charset = charsetParameter(content->value);
            if (!charset.isEmpty())
                return charset;
        }
    }
    return {};
}

} // namespace

QByteArray pageCharset(const QByteArray &contentType, const QByteArray &body)
{
    const QByteArray fromHeader = known(charsetParameter(QString::fromLatin1(contentType)));
    if (!fromHeader.isEmpty())
        return fromHeader;
    const QByteArray declared = known(declaredCharset(body));
    if (declared.startsWith("UTF-16"))
        return QByteArrayLiteral("UTF-8");
    return declared.isEmpty() ? QByteArrayLiteral("UTF-8") : declared;
}

} // namespace gavelry
