#pragma once

#include "core/Platform.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace gavelry::test {

// Records what the program would have shown or opened, and answers message
// boxes from a queue (Ok, or No for Yes/No questions, when it is empty).
class ScriptedPlatform : public Platform
{
public:
    struct Message
    {
        QString text;
        QString title;
        MsgIcon icon;
        MsgButtons buttons;
    };

    MsgAnswer messageBox(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons,
                         QObject *owner) override;
    void shellOpen(const QString &target, QObject *owner) override;
    void showHelpContents(const QString &helpFile, QObject *owner) override;
    void beep() override;
    void setBusyPointer(bool busy) override;

    // Installs a fresh scripted platform and returns it (owned by Platform).
    static ScriptedPlatform *install();

    void setNextAnswer(MsgAnswer answer) { m_answers.append(answer); }
    // Runs while a message box "is shown" (for example to check what a
    // timer does meanwhile).
    std::function<void(const Message &)> onMessage;
    // When set, showing help fails with this description.
    QString helpFailure;

    QList<Message> messages;
    QStringList opened;
    QStringList helpShown;
    int beeps = 0;
    bool busy = false;
    int busyChanges = 0;

    QStringList messageTexts() const;
    void clear();

private:
    QList<MsgAnswer> m_answers;
};

} // namespace gavelry::test
