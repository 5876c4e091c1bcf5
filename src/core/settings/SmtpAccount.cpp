/*
 * Maps the SMTP security choice to and from the text the SMTPSecurity column holds, and reads the
 * sign-in from the userinfo row. readSmtpAccount lets every failure through, an unknown security
 * text included. loadSmtpAccount runs it under trapped and keeps the default account unless the
 * whole read returns.
 */
#include "SmtpAccount.h"
#include "AppContext.h"
#include "core/db/Database.h"
#include "core/db/RecordSet.h"
#include "core/errors/ErrorTrap.h"

namespace gavelry {

QString smtpSecurityText(SmtpSecurity security)
{
    switch (security) {
    case SmtpSecurity::StartTls: return QStringLiteral("STARTTLS");
    case SmtpSecurity::SslTls: return QStringLiteral("SSL/TLS");
    case SmtpSecurity::None: break;
    }
    // None, and any value the switch does not name, fall through to "none".
    return QStringLiteral("none");
}

SmtpSecurity smtpSecurityFromText(const QString &text)
{
    // Any case matches, so "starttls" gives StartTls; text with no match reaches raise.
    for (SmtpSecurity security : {SmtpSecurity::None, SmtpSecurity::StartTls, SmtpSecurity::SslTls}) {
        if (text.compare(smtpSecurityText(security), Qt::CaseInsensitive) == 0)
            return security;
    }
    raise(ErrorCode::InvalidPropertyValue,
          QStringLiteral("The SMTP security setting '%1' is not one of none, STARTTLS or SSL/TLS. "
                         "Choose one in the preferences.")
              .arg(text));
}

SmtpAccount readSmtpAccount()
{
    const auto rs = AppContext::instance().database()->openRecordSet(
        QStringLiteral("SELECT SMTPUser, SMTPPassword, SMTPSecurity FROM userinfo"), RecordSetType::Snapshot);
    SmtpAccount account;
    account.userName = rs->field(QStringLiteral("SMTPUser")).displayText();
    account.password = rs->field(QStringLiteral("SMTPPassword")).displayText();
    account.security = smtpSecurityFromText(rs->field(QStringLiteral("SMTPSecurity")).displayText());
    return account;
}

SmtpAccount loadSmtpAccount()
{
    SmtpAccount account;
    // Only a row read whole counts: half an account would send the
    // password over a connection the user did not choose.
    trapped([&] { account = readSmtpAccount(); });
    return account;
}

} // namespace gavelry
