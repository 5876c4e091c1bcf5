#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace gavelry::test {

// Opens a local page in headless Chromium (package chromium) and returns the
// JSON that the page's own script leaves in <pre id="report">, once the page
// has loaded. Fails the running test, never skips it, when Chromium is
// missing, cannot start or the page reports nothing. `profile` is an empty
// folder for the browser's own files.
QJsonObject runChromium(const QString &page, const QString &profile);
// The same for a page at any address (one on a test's web server).
QJsonObject runChromiumAt(const QUrl &address, const QString &profile);

// A text as its code points, as the pages report texts: compared as
// numbers, non-ASCII letters cannot be hidden by an encoding on the way.
QJsonArray codePoints(const QString &text);

} // namespace gavelry::test
