/*
 * Creates once per process the application object Qt needs and silences all Qt message output.
 */
#include "FuzzInput.h"

#include <QCoreApplication>

namespace gavelry::fuzz {

void initialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace gavelry::fuzz
