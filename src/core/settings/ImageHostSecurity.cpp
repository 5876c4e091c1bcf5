/*
 * Converts the image host security choice between the enum and the text the userinfo column
 * stores, and reads it from that row. Parsing tries each value's text without regard to case, so
 * "EXPLICIT tls" gives ExplicitTls. Any other text, the empty string included, ends in raise
 * rather than a default.
 */
#include "ImageHostSecurity.h"
#include "AppContext.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/RuntimeError.h"

namespace gavelry {

QString imageHostSecurityText(ImageHostSecurity security)
{
    return security == ImageHostSecurity::ExplicitTls ? QStringLiteral("explicit TLS") : QStringLiteral("none");
}

ImageHostSecurity imageHostSecurityFromText(const QString &text)
{
    for (ImageHostSecurity security : {ImageHostSecurity::None, ImageHostSecurity::ExplicitTls}) {
        if (text.compare(imageHostSecurityText(security), Qt::CaseInsensitive) == 0)
            return security;
    }
    raise(ErrorCode::InvalidPropertyValue,
          QStringLiteral("The FTP security setting '%1' is not one of none or explicit TLS. "
                         "Choose one in the preferences.")
              .arg(text));
}

ImageHostSecurity loadImageHostSecurity()
{
    const auto rs = AppContext::instance().database()->openRecordSet(
        QStringLiteral("SELECT ImageHostSecurity FROM userinfo"), RecordSetType::Snapshot);
    return imageHostSecurityFromText(rs->field(0).displayText());
}

} // namespace gavelry
