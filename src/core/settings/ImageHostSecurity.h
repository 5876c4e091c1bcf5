#pragma once

#include <QString>

namespace gavelry {

// How the connection to the user's image host is protected: plain FTP, or
// FTP over explicit TLS (AUTH TLS on the usual port, control and data
// encrypted, the server's certificate verified).
enum class ImageHostSecurity { None, ExplicitTls };

// The choice as the ImageHostSecurity column holds it: "none" or
// "explicit TLS".
QString imageHostSecurityText(ImageHostSecurity security);
// Any case; unknown text fails with 380 rather than falling back to an
// unprotected connection.
ImageHostSecurity imageHostSecurityFromText(const QString &text);

// Reads the choice from the userinfo row. A failure propagates: an upload
// must not go out unprotected because the setting could not be read.
ImageHostSecurity loadImageHostSecurity();

} // namespace gavelry
