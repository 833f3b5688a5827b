/*
 * Starts a package file. Outside Windows, an executable image is made executable for its owner and
 * started detached from its own folder. Anything else, and every file on Windows, goes to the
 * desktop's opener as a local file URL.
 */
#include "PackageOpener.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace qx::upgrade {

namespace {

[[maybe_unused]] bool isExecutableImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first four bytes are read; a file shorter than four bytes cannot match the ELF
    // test.
    const QByteArray head = file.read(4);
    return head.startsWith("#!") || head == QByteArray("\x7f" "ELF", 4);
}

} // namespace

bool ShellPackageOpener::open(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("파일이 없습니다.");
        return false;
    }
#ifndef Q_OS_WIN
    if (isExecutableImage(path)) {
        // Owner execute and read are added to the existing permissions before the start.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOwner);
        QProcess process;
        process.setProgram(info.absoluteFilePath());
        process.setWorkingDirectory(info.absolutePath());
        // Standard input comes from the null device, so the started program never waits for input
        // from this one.
        process.setStandardInputFile(QProcess::nullDevice());
        if (process.startDetached())
            return true;
        if (error)
            *error = process.errorString();
        return false;
    }
#endif
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return true;
    if (error)
        *error = QStringLiteral("파일을 열 프로그램이 없습니다.");
    return false;
}

} // namespace qx::upgrade
