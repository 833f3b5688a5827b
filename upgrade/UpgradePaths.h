#pragma once

#include <QString>

namespace qx::upgrade {

// The files the upgrade program works on.
struct UpgradePaths
{
    QString program; // the installed main program
    QString backup;  // the same path with the extension ".OLD"
    QString workDir; // where the version ini and the package are downloaded; ends with '/'

    // The installed program `qorvanex` (".exe" on Windows) in `installDir`.
    static UpgradePaths make(const QString &installDir, const QString &workDir);

    // C:\QORVANEX\exe\qorvanex.exe and C:\QORVANEX\Temp\ on Windows; elsewhere the same below
    // ~/QORVANEX. QORVANEX_HOME moves the work root, QORVANEX_INSTALL_DIR the program's folder.
    static UpgradePaths fromEnvironment();
};

} // namespace qx::upgrade
