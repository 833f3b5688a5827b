#pragma once

#include <QString>

#include <stdexcept>

namespace qx::app {

// The work root and its folders: REPORT for spreadsheets and reports, temp for the version ini,
// the upgrade program and the session ini. The root is C:\QORVANEX on Windows and ~/QORVANEX
// elsewhere; QORVANEX_HOME moves it. Paths use '/' and never end with one.
struct WorkFolders
{
    QString root;

    QString report() const { return root + QStringLiteral("/REPORT"); }
    QString temp() const { return root + QStringLiteral("/temp"); }
    QString tempFile(const QString &name) const { return temp() + u'/' + name; }
    // The per-PC list of who is logged in here.
    QString sessionIni() const { return tempFile(QStringLiteral("QORVANEX_AUTH.INI")); }

    static WorkFolders current();
};

// A work folder that cannot be made. The message names the real path, as the user's machine
// spells it.
class WorkFolderError : public std::runtime_error
{
public:
    explicit WorkFolderError(const QString &path);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// Makes the root, REPORT and temp when missing; throws WorkFolderError.
void PrepareWorkFolders(const WorkFolders &folders = WorkFolders::current());
// Makes one folder (and its parents) when missing; throws WorkFolderError.
void EnsureFolder(const QString &path);

// The session ini: one empty-valued key per person logged in on this PC, in section USER for
// users and ADMIN for administrator logins. Two people on one PC leave two keys.
class SessionIni
{
public:
    static inline const QString userSection = QStringLiteral("USER");
    static inline const QString adminSection = QStringLiteral("ADMIN");

    explicit SessionIni(const QString &path) : m_path(path) {}

    void add(const QString &section, const QString &id);
    void remove(const QString &section, const QString &id);
    bool contains(const QString &section, const QString &id) const;
    // On Windows the file is hidden at exit; other systems have no such attribute.
    void hide();

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace qx::app
