#pragma once

#include "MenuTree.h"

#include <QHash>
#include <QList>
#include <QString>

namespace qx::app {

// Level of a menu item for the logged-in person.
enum MenuRight { FullAccess = 0, ReadOnly = 1, NoAccess = 2 };

// One row of menulimit as the rights query returns it.
struct MenuLimitRow
{
    QString memberId;    // puser_member_mid
    QString programCode; // puser_program_prgcode: "61" is this program
    QString userId;      // puser_puid
    QString menuCode;    // mncode: the item name without "mitm"
    QString limit;       // mnlimit: "0", "1", "2"
};

// What the menu shows after the rights are applied: per component name its right (the item's
// tag), whether it is enabled and whether it is visible. Names not in the maps keep the
// design state: enabled, visible, full access.
struct MenuState
{
    QHash<QString, int> right;
    QHash<QString, bool> enabled;
    QHash<QString, bool> visible;

    int rightOf(const QString &name) const { return right.value(name, FullAccess); }
    bool isEnabled(const QString &name) const { return enabled.value(name, true); }
    bool isVisible(const QString &name) const { return visible.value(name, true); }
};

struct Login
{
    QString memberId;
    QString userId;
    QString siteCode; // blank for head office
    bool isAdmin = false;
};

// pMenuChk without the reading: applies the rows to the menu. The administrator gets only the
// users, the audit trail and the exit under 환경설정; a user never gets those two windows,
// whatever the rows say.
MenuState computeMenuRights(const QList<MenuEntry> &menu, const QList<MenuLimitRow> &rows,
                            const Login &login);

} // namespace qx::app
