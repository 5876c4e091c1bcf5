#include "ScriptedPlatform.h"
#include "core/RuntimeError.h"

namespace gavelry::test {

MsgAnswer ScriptedPlatform::messageBox(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                                       QObject *)
{
    const Message message{text, title, icon, buttons};
    messages.append(message);
    if (onMessage)
        onMessage(message);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
}

void ScriptedPlatform::shellOpen(const QString &target, QObject *)
{
    opened.append(target);
}

void ScriptedPlatform::showHelpContents(const QString &helpFile, QObject *)
{
    if (!helpFailure.isEmpty())
        raise(ErrorCode::FileNotFound, helpFailure);
    helpShown.append(helpFile);
}

void ScriptedPlatform::beep()
{
    ++beeps;
}

void ScriptedPlatform::setBusyPointer(bool b)
{
    if (b != busy)
        ++busyChanges;
    busy = b;
}

ScriptedPlatform *ScriptedPlatform::install()
{
    auto platform = std::make_unique<ScriptedPlatform>();
    ScriptedPlatform *raw = platform.get();
    Platform::install(std::move(platform));
    return raw;
}

QStringList ScriptedPlatform::messageTexts() const
{
    QStringList texts;
    for (const Message &m : messages)
        texts.append(m.text);
    return texts;
}

void ScriptedPlatform::clear()
{
    messages.clear();
    opened.clear();
    helpShown.clear();
    beeps = 0;
    busyChanges = 0;
    m_answers.clear();
}

} // namespace gavelry::test
