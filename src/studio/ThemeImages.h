#pragma once

#include <QString>

namespace gavelry::ThemeImages {

// Theme pictures are referred to as "\theme\images\<file>", relative to the
// application folder, and lie in its theme/images folder. Every path is
// turned into slashes before the file system sees it.

// The theme images folder of the application folder.
QString folder();
// The stored reference of a picture of that name in the folder.
QString reference(const QString &fileName);
// A path as stored or as a dialog gave it, with backslashes made slashes.
QString localPath(const QString &path);
// The file name without its folder.
QString fileTitle(const QString &path);
// The name a theme picture has on the image host: its file name alone.
// The upload sends it under that name into the upload folder and the
// remote page points there; a remote name with the reference's
// backslashes would be a file the page's address can never reach.
QString remoteName(const QString &reference);

// Copies a picture into the folder under its own name, replacing a picture
// of that name; makes the folder when it is missing. A picture that is
// already the one in the folder is left as it is. The copy is written
// beside the target and renamed over it, so a failure leaves the old
// picture whole. Throws a RuntimeError on failure.
void copyIn(const QString &sourcePath);

} // namespace gavelry::ThemeImages
