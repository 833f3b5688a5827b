/*
 * Builds the paths of the installed program, its backup and the download folder. Each folder is
 * normalised to end with one slash, so file names can simply be appended.
 */
#include "UpgradePaths.h"

#include "WorkRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

namespace qx::upgrade {

namespace {

QString environmentPath(const char *name)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

QString withSlash(QString dir)
{
    dir = QDir::cleanPath(dir);
    // cleanPath drops a trailing slash except on a root such as "/", hence the check: "C:/X/exe"
    // gives "C:/X/exe/", "/" stays "/".
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

} // namespace

UpgradePaths UpgradePaths::make(const QString &installDir, const QString &workDir)
{
#ifdef Q_OS_WIN
    const QString programName = QStringLiteral("qorvanex.exe");
#else
    const QString programName = QStringLiteral("qorvanex");
#endif
    UpgradePaths paths;
    const QString dir = withSlash(installDir);
    paths.program = dir + programName;
    // completeBaseName drops only the last extension: "program.exe" gives "program.OLD", and a
    // name without one just gains ".OLD".
    paths.backup = dir + QFileInfo(programName).completeBaseName() + QStringLiteral(".OLD");
    paths.workDir = withSlash(workDir);
    return paths;
}

UpgradePaths UpgradePaths::fromEnvironment()
{
    // The client's work root: both programs read QORVANEX_HOME the same way.
    const QString home = qx::WorkRootPath();
    QString installDir = environmentPath("QORVANEX_INSTALL_DIR");
    // Without the override, the program folder is "exe" under the work root and downloads go to
    // "Temp" beside it.
    if (installDir.isEmpty())
        installDir = home + QStringLiteral("/exe");
    return make(installDir, home + QStringLiteral("/Temp"));
}

} // namespace qx::upgrade
