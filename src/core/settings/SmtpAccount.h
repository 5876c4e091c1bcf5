#pragma once

#include <QString>

namespace gavelry {

// How the connection to the outgoing mail server is protected.
enum class SmtpSecurity { None, StartTls, SslTls };

// The sign-in to the outgoing mail server, kept in the userinfo row beside
// the SMTP host. With no user name and no security the mail goes out as
// plain, unauthenticated SMTP.
struct SmtpAccount
{
    QString userName;
    QString password;
    SmtpSecurity security = SmtpSecurity::None;
};

// Reads the account from the userinfo row; failures are reported and give
// the plain account.
SmtpAccount loadSmtpAccount();
// The same, throwing what the engine or the security setting throws: for
// what must not show a message of its own.
SmtpAccount readSmtpAccount();

// The security choice as the SMTPSecurity column holds it: "none",
// "STARTTLS" or "SSL/TLS".
QString smtpSecurityText(SmtpSecurity security);
// Any case; unknown text fails with 380 rather than falling back to an
// unprotected connection.
SmtpSecurity smtpSecurityFromText(const QString &text);

} // namespace gavelry
