#pragma once

#include <QString>

namespace qx::upgrade {

// Opens a verified release package the way the desktop opens a file the user double-clicks.
// Tests put a recorder in its place.
class PackageOpener
{
public:
    virtual ~PackageOpener() = default;
    // False, with a reason in `error`, when the package could not be started.
    virtual bool open(const QString &path, QString *error) = 0;
};

// Windows: the shell's "open" verb, which runs an installer and opens anything else with its
// program. Elsewhere an executable package (a script with "#!" or an ELF program) is made
// executable and started on its own, as the file manager would; other files go to the desktop's
// opener. Only call it for a package whose signature has been verified.
class ShellPackageOpener : public PackageOpener
{
public:
    bool open(const QString &path, QString *error) override;
};

} // namespace qx::upgrade
