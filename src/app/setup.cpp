// Lays out an application folder: copies the deployment settings and makes
// the delivered database, each only when it is missing. A user's database
// is never touched.
#include "core/DeliveredDatabase.h"
#include "core/FileWriter.h"
#include "core/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

using namespace gavelry;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: gavelry-setup APP_FOLDER GAVELRY_INI_TEMPLATE\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.absolutePath());

    const QString ini = folder.filePath(QStringLiteral("Gavelry.ini"));
    if (!QFile::exists(ini)) {
        QFile iniTemplate(QString::fromLocal8Bit(argv[2]));
        try {
            if (!iniTemplate.open(QIODevice::ReadOnly))
                raiseFileAccess(iniTemplate.fileName(), iniTemplate.errorString());
            // One that another run of this tool made meanwhile is as good.
            writeNewFile(ini, iniTemplate.readAll(), iniTemplate.permissions());
        } catch (const RuntimeError &e) {
            err << "cannot write " << ini << ": " << e.description << "\n";
            return 1;
        }
    }

    const QString database = folder.filePath(QStringLiteral("Biddery.mdb"));
    if (QFile::exists(database))
        return 0;
    const QString password = DeploymentSettings::databasePassword(folder.absolutePath());
    if (password.isEmpty()) {
        err << "no [Database] Password in " << ini << "\n";
        return 1;
    }
    try {
        if (!DeliveredDatabase::createIfMissing(database, password))
            return 0; // made meanwhile by another run
    } catch (const RuntimeError &e) {
        err << "cannot make " << database << ": " << e.description << "\n";
        return 1;
    }
    QTextStream(stdout) << "Made the delivered database " << database << "\n";
    return 0;
}
