// Menu rights: what each kind of login may open.
#include "MenuRights.h"

#include <gtest/gtest.h>

using namespace qx::app;
using namespace Qt::StringLiterals;

namespace {

// Builds one limit row for the demo member, with the demo user and program as defaults, so that
// each case below spells out only what it changes; the braces fill MenuLimitRow's fields in the
// order the struct declares them.
MenuLimitRow row(const QString &code, const QString &limit, const QString &user = u"KIM"_s,
                 const QString &program = u"61"_s)
{
    return {u"QVDEMO"_s, program, user, code, limit};
}

// Three logins of the same member: a head-office user with an empty site code, a site user with a
// site code, and the administrator, the only one whose last field is true.
const Login kHeadOffice{u"QVDEMO"_s, u"KIM"_s, u""_s, false};
const Login kSiteUser{u"QVDEMO"_s, u"KIM"_s, u"S001"_s, false};
const Login kAdmin{u"QVDEMO"_s, u"ADMIN"_s, u""_s, true};

} // namespace

// Walks the whole menu tree and requires each item that has a window class to name a class no
// other item uses, and to carry a component name, since windows are found again by that name.
TEST(MenuTree, HoldsEveryWorkWindowOnce)
{
    int items = 0;
    QStringList classes;
    for (const auto &e : mainMenuEntries()) {
        if (e.kind != MenuEntry::Kind::Item || e.windowClass.isEmpty())
            continue;
        ++items;
        EXPECT_FALSE(classes.contains(e.windowClass)) << e.windowClass.toStdString();
        classes << e.windowClass;
        EXPECT_FALSE(e.componentName.isEmpty()) << e.name.toStdString();
    }
    // The item count is pinned, so adding or dropping a work window must change this number as
    // well.
    EXPECT_EQ(items, 58);
    // ASSERT rather than EXPECT: a null entry stops the test here instead of being dereferenced on
    // the next line.
    ASSERT_NE(findMenuEntry(u"mitmGmJunInOut"_s), nullptr);
    EXPECT_EQ(findMenuEntry(u"mitmGmJunInOut"_s)->menuCode(), u"GmJunInOut"_s);
    EXPECT_EQ(findMenuEntry(u"mitmExit"_s)->shortcut, u"Alt+X"_s);
    // The caption keeps its padding blanks; the shell's menu must show it with them.
    EXPECT_EQ(findMenuEntry(u"mitmGMJajae"_s)->caption, u"   자재   "_s);
}

// With no limit rows at all, nothing is restricted: every item but the administrator's two has
// full access for a head-office login, and a site login keeps everything enabled but loses a fixed
// set of head-office menus.
TEST(MenuRights, UserWithoutRowsHasEverythingAndSiteUserLosesHeadOfficeMenus)
{
    const auto head = computeMenuRights(mainMenuEntries(), {}, kHeadOffice);
    const auto site = computeMenuRights(mainMenuEntries(), {}, kSiteUser);
    for (const auto &e : mainMenuEntries()) {
        if (e.name == u"mitmBaseUser"_s || e.name == u"mitmBaseAudit"_s)
            continue; // the administrator's, below
        EXPECT_TRUE(head.isEnabled(e.name));
        EXPECT_EQ(head.rightOf(e.name), FullAccess);
        EXPECT_TRUE(head.isVisible(e.name));
        EXPECT_TRUE(site.isEnabled(e.name));
    }
    // These items stay enabled for the site user but are hidden; the cash-book item below stays
    // visible.
    for (const QString &name : {u"N37"_s, u"N38"_s, u"mitmBaseNmChTy"_s, u"mitmBaseNmChIt"_s,
                               u"mitmBaseJunTy"_s, u"mitmBaseJunIte"_s, u"mitmGmBeList"_s})
        EXPECT_FALSE(site.isVisible(name)) << name.toStdString();
    EXPECT_TRUE(site.isVisible(u"mitmGmJunInOut"_s));
}

TEST(MenuRights, LimitsApplyToTheirOwnUserAndProgramOnly)
{
    // Each case is one limit row and what it must do to one item: the expected right and whether
    // the item is enabled. Limit "0" leaves full access, "1" gives read-only, and "2" or an
    // unreadable value gives no access.
    struct Case
    {
        MenuLimitRow row;
        QString item;
        int right;
        bool enabled;
    } cases[] = {
        {row(u"GmJunInOut"_s, u"1"_s), u"mitmGmJunInOut"_s, ReadOnly, true},
        {row(u"GmPay"_s, u"2"_s), u"mitmGmPay"_s, NoAccess, false},
        {row(u"GmEtc"_s, u"0"_s), u"mitmGmEtc"_s, FullAccess, true},
        {row(u"GMJUNINOUT"_s, u"1"_s), u"mitmGmJunInOut"_s, ReadOnly, true}, // any case
        {row(u"GmInputTotal"_s, u"2"_s), u"mitmGmInputTotal"_s, NoAccess, false},
        {row(u"GmPay"_s, u"2"_s, u"LEE"_s), u"mitmGmPay"_s, FullAccess, true},          // other user
        {row(u"GmPay"_s, u"2"_s, u"KIM"_s, u"20"_s), u"mitmGmPay"_s, FullAccess, true}, // other program
        {row(u"GmPay"_s, u"x"_s), u"mitmGmPay"_s, NoAccess, false}, // unreadable: fail closed
    };
    for (const auto &c : cases) {
        // Every case also carries a row for an item that does not exist, which must be ignored
        // without disturbing the real row.
        const auto state = computeMenuRights(mainMenuEntries(), {row(u"NoSuchItem"_s, u"2"_s), c.row},
                                             kHeadOffice);
        EXPECT_EQ(state.rightOf(c.item), c.right) << c.row.limit.toStdString();
        EXPECT_EQ(state.isEnabled(c.item), c.enabled) << c.row.limit.toStdString();
    }
}

// Both kinds of non-administrator login are tried, with no rows and with rows granting full
// access, and the users and audit-trail items stay closed in all four runs.
TEST(MenuRights, UsersAndAuditTrailAreTheAdministratorsWhateverTheRows)
{
    // Not even a read/write row of the member's catalogue opens them to a user.
    const QList<MenuLimitRow> rows = {row(u"BaseUser"_s, u"0"_s), row(u"BaseAudit"_s, u"0"_s)};
    for (const Login &login : {kHeadOffice, kSiteUser}) {
        for (const QList<MenuLimitRow> &given : {QList<MenuLimitRow>{}, rows}) {
            const auto state = computeMenuRights(mainMenuEntries(), given, login);
            for (const QString &item : {u"mitmBaseUser"_s, u"mitmBaseAudit"_s}) {
                EXPECT_FALSE(state.isEnabled(item)) << item.toStdString();
                EXPECT_EQ(state.rightOf(item), NoAccess) << item.toStdString();
            }
            // Exit stays enabled whatever rows are given.
            EXPECT_TRUE(state.isEnabled(u"mitmExit"_s));
        }
    }
    ASSERT_NE(findMenuEntry(u"mitmBaseAudit"_s), nullptr);
    EXPECT_EQ(findMenuEntry(u"mitmBaseAudit"_s)->menuCode(), u"BaseAudit"_s);
    EXPECT_EQ(findMenuEntry(u"mitmBaseAudit"_s)->caption, u"변경이력"_s);
}

// Under the base menu the administrator keeps only users, audit trail and exit; the limit row
// given for the administrator's own id must change nothing.
TEST(MenuRights, AdministratorKeepsOnlyUsersAuditTrailAndExitUnderBaseMenu)
{
    const auto state = computeMenuRights(mainMenuEntries(), {row(u"GmJunInOut"_s, u"2"_s, u"ADMIN"_s)},
                                         kAdmin);
    EXPECT_TRUE(state.isEnabled(u"mitmGmBase"_s));
    EXPECT_TRUE(state.isEnabled(u"mitmBaseUser"_s));
    EXPECT_TRUE(state.isEnabled(u"mitmBaseAudit"_s));
    EXPECT_EQ(state.rightOf(u"mitmBaseAudit"_s), FullAccess);
    EXPECT_TRUE(state.isEnabled(u"mitmExit"_s));
    // Another item under the base menu is closed to the administrator, both in its right and its
    // enabled state.
    EXPECT_FALSE(state.isEnabled(u"mitmBaseSite"_s));
    EXPECT_EQ(state.rightOf(u"mitmBaseSite"_s), NoAccess);
    // Other menus keep their design state; the administrator's rows are not applied.
    EXPECT_TRUE(state.isEnabled(u"mitmGmJunInOut"_s));
    EXPECT_TRUE(state.isVisible(u"N37"_s));
}
