#pragma once

#include <QString>

namespace gavelry::test {

// A loopback port that nobody listens on (for a refused connection).
quint16 closedLoopbackPort();

// Makes a self-signed certificate for IP 127.0.0.1 and its key (PEM), for a
// test server to present and the client under test to trust as a CA file.
// False with `error` set when openssl fails.
bool makeLoopbackCertificate(const QString &certificateFile, const QString &keyFile, QString *error);

} // namespace gavelry::test
