/*
 * Picks the work root: a non-blank QORVANEX_HOME wins, otherwise a per-platform default.
 */
#include "WorkRoot.h"

#include <QDir>
#include <QtGlobal>

namespace qx {

QString WorkRootPath()
{
    // A value of only spaces counts as unset.
    const QString home = qEnvironmentVariable("QORVANEX_HOME").trimmed();
    if (!home.isEmpty())
        return QDir::cleanPath(home);
#ifdef Q_OS_WIN
    return QStringLiteral("C:/QORVANEX");
#else
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/QORVANEX"));
#endif
}

} // namespace qx
