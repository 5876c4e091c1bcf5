#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>

namespace gavelry::test {

// Makes a file or folder unwritable for as long as it lives. Permissions do
// not stop root, so there the path is made immutable instead.
class WriteProtect
{
public:
    explicit WriteProtect(const QString &path)
        : m_path(path)
        , m_permissions(QFile::permissions(path))
    {
        QFile::setPermissions(path, m_permissions & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                      | QFileDevice::WriteGroup | QFileDevice::WriteOther));
        if (::geteuid() == 0)
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    ~WriteProtect()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, m_permissions);
    }
    WriteProtect(const WriteProtect &) = delete;
    WriteProtect &operator=(const WriteProtect &) = delete;

private:
    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_immutable = false;
};

} // namespace gavelry::test
