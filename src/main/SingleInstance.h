#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace gavelry {

// One running copy of Gavelry per database. Two copies on one file would
// both warn of every ending auction and both take a start-up backup; a
// second start brings the first copy's window to the front instead.
//
// The copy that runs holds a lock file named after the database and
// listens on a local socket of the same name; a later start finds the lock
// held and asks the holder, through the socket, to come to the front. A
// lock left by a copy that was killed is taken over (its process is gone),
// and so is the socket's file.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        First,          // this process is the copy that runs
        OtherCopyAsked, // another copy runs and was asked to come forward
        OtherCopySilent // another copy holds the lock but did not answer
    };

    explicit SingleInstance(const QString &databaseFile, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Waits up to `waitMs` for a copy that is still starting to answer.
    Claim claim(int waitMs = 5000);
    // The name of the lock and the socket, the same for every path of the
    // same database file.
    QString name() const { return m_name; }

Q_SIGNALS:
    // A later start asked this copy to come to the front.
    void activationRequested();

private:
    bool askRunningCopy();
    void listen();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace gavelry
