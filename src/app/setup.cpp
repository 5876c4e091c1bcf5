// Lays out an application folder: writes the deployment settings from the
// template with a database password generated for this folder, and makes
// the delivered database, each only when it is missing. A user's database
// is never touched.
#include "core/errors/RuntimeError.h"
#include "core/platform/FileWriter.h"
#include "core/settings/UserFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <sys/stat.h>

using namespace gavelry;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: gavelry-setup APP_FOLDER GAVELRY_INI_TEMPLATE\n";
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString database = QDir(folder).filePath(QStringLiteral("Biddery.mdb"));
    try {
        const bool newSettings = !QFile::exists(QDir(folder).filePath(QStringLiteral("Gavelry.ini")));
        makeOwnerOnlyFolder(folder);
        // The folder of new settings is new to Gavelry (the build may have
        // made it, for the program): only its owner may look into it.
        if (newSettings)
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        if (!UserFolder::makeSettingsAndDatabase(folder, QString::fromLocal8Bit(argv[2])))
            return 0; // there already, or made meanwhile by another run
    } catch (const RuntimeError &e) {
        err << "cannot lay out " << folder << ": " << e.description << "\n";
        return 1;
    }
    QTextStream(stdout) << "Made the delivered database " << database << "\n";
    return 0;
}
