/*
 * Locates the work root and creates its folders on demand, throwing WorkFolderError with the
 * native path when a folder cannot be made. SessionIni opens the ini file anew on every call and
 * syncs after each write, so every call sees the file's current contents. hide marks the file
 * hidden, and it does so only on Windows.
 */
#include "WorkFolders.h"

#include "WorkRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace qx::app {

WorkFolders WorkFolders::current()
{
    // The upgrade program works below the same root (WorkRoot.h).
    return WorkFolders{qx::WorkRootPath()};
}

WorkFolderError::WorkFolderError(const QString &path)
    : std::runtime_error(
          (QStringLiteral("Cannot create ") + QDir::toNativeSeparators(path)).toStdString()),
      m_path(path)
{
}

void EnsureFolder(const QString &path)
{
    // A folder that already exists returns early; mkpath creates any missing parents.
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw WorkFolderError(path);
}

void PrepareWorkFolders(const WorkFolders &folders)
{
    EnsureFolder(folders.root);
    EnsureFolder(folders.report());
    EnsureFolder(folders.temp());
}

void SessionIni::add(const QString &section, const QString &id)
{
    // An empty id is ignored, so a bare "USER/" key is never written.
    if (id.isEmpty())
        return;
    QSettings ini(m_path, QSettings::IniFormat);
    // QSettings reads '/' as a group separator, so the id becomes a key in the section's group.
    // Only the key's presence matters, because contains never reads the value.
    ini.setValue(section + u'/' + id, QString());
    ini.sync();
}

void SessionIni::remove(const QString &section, const QString &id)
{
    if (id.isEmpty())
        return;
    QSettings ini(m_path, QSettings::IniFormat);
    ini.remove(section + u'/' + id);
    ini.sync();
}

bool SessionIni::contains(const QString &section, const QString &id) const
{
    QSettings ini(m_path, QSettings::IniFormat);
    return ini.contains(section + u'/' + id);
}

void SessionIni::hide()
{
#ifdef Q_OS_WIN
    const std::wstring native = QDir::toNativeSeparators(m_path).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    // When the attributes cannot be read, for example because the file is missing, the file is
    // left untouched.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(native.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
#endif
}

} // namespace qx::app
