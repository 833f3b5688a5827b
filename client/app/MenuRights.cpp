#include "MenuRights.h"


using namespace Qt::StringLiterals;

namespace qx::app {

namespace {

const QString kProgramCode = u"61"_s;

// Shown to head office only: approval lists, cost management and the member-wide code tables.
const QStringList kHeadOfficeOnly = {u"N37"_s,          u"N38"_s,         u"mitmBaseNmChTy"_s,
                                     u"mitmBaseNmChIt"_s, u"mitmBaseJunTy"_s, u"mitmBaseJunIte"_s,
                                     u"mitmGmBeList"_s};

// The administrator's own windows: the users with their rights, and the audit trail. No user
// right opens them; the server lets only the administrator's role write accounts and rights
// or read the trail.
const QStringList kAdministratorOnly = {u"mitmBaseUser"_s, u"mitmBaseAudit"_s};

bool isBlank(const QString &s)
{
    return s.trimmed().isEmpty();
}

} // namespace

MenuState computeMenuRights(const QList<MenuEntry> &menu, const QList<MenuLimitRow> &rows,
                            const Login &login)
{
    MenuState state;
    // Rights name their item without regard to case: the member's catalogue may hold
    // "GMJUNINOUT" for the item mitmGmJunInOut.
    QHash<QString, QString> names;
    for (const auto &e : menu)
        names.insert(e.name.toLower(), e.name);

    if (login.isAdmin) {
        // The administrator maintains users; the member's work is done by users.
        bool inBase = false;
        for (const auto &e : menu) {
            if (e.kind == MenuEntry::Kind::Top) {
                inBase = e.name == u"mitmGmBase"_s;
                if (inBase) {
                    state.enabled[e.name] = true;
                    state.right[e.name] = FullAccess;
                }
                continue;
            }
            if (!inBase || e.kind != MenuEntry::Kind::Item)
                continue;
            const bool allowed = kAdministratorOnly.contains(e.name) || e.name == u"mitmExit"_s;
            state.enabled[e.name] = allowed;
            state.right[e.name] = allowed ? FullAccess : NoAccess;
        }
        return state;
    }

    for (const auto &row : rows) {
        if (row.memberId != login.memberId || row.programCode != kProgramCode ||
            row.userId != login.userId)
            continue;
        const QString name = names.value((u"mitm"_s + row.menuCode.trimmed()).toLower());
        if (name.isEmpty())
            continue; // a right for an item this program does not have
        bool ok = false;
        int limit = row.limit.trimmed().toInt(&ok);
        // A limit that is not a number must not leave the item wide open: treat it as no access.
        if (!ok || limit < FullAccess || limit > NoAccess)
            limit = NoAccess;
        state.right[name] = limit;
        state.enabled[name] = limit != NoAccess;
    }

    for (const auto &name : kAdministratorOnly) {
        state.right[name] = NoAccess;
        state.enabled[name] = false;
    }

    if (isBlank(login.siteCode))
        return state;
    for (const auto &name : kHeadOfficeOnly)
        state.visible[name] = false;
    return state;
}

} // namespace qx::app
