#include "FuzzInput.h"

#include <QtGlobal>

namespace gavelry::fuzz {

void silenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace gavelry::fuzz
