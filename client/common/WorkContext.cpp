/*
 * Serves a work window's requests by forwarding to the Shell's function objects, falling back when
 * a service is empty: no menu item, full access, no window, ShowError, or a direct read of the
 * closing mark. ReadMonthClosed does that read of the sitemagam flag through a RecordSet that the
 * caller may reuse.
 */
#include "WorkContext.h"

#include "CommonProcs.h"
#include "RecordSet.h"
#include "Sql.h"

namespace qx {

// Only pointers are kept, so the session and the connection must stay alive as long as the
// context.
WorkContext::WorkContext(const UserSession &session, data::Connection &connection, Shell shell)
    : m_session(&session), m_connection(&connection), m_shell(std::move(shell))
{
}

QString WorkContext::menuItemOf(const QString &windowClass) const
{
    return m_shell.menuItemOf ? m_shell.menuItemOf(windowClass) : QString();
}

int WorkContext::rightOf(const QString &menuItem) const
{
    // Without a rights service or with an empty item the answer is FullAccess (0), so windows
    // opened in tests are never locked.
    if (!m_shell.rightOf || menuItem.isEmpty())
        return FullAccess;
    return m_shell.rightOf(menuItem);
}

bool WorkContext::isMonthClosed(const QString &siteCode, const QString &menuCode,
                                const QString &yyyymm) const
{
    if (m_shell.monthClosed)
        return m_shell.monthClosed(siteCode, menuCode, yyyymm);
    // Without the shell's lock, a fresh record set is read against the context's own connection
    // and member on every call.
    data::RecordSet lock(QStringLiteral("cdstSiteMagam"));
    return ReadMonthClosed(*m_connection, lock, m_session->memberId, siteCode, menuCode, yyyymm);
}

void WorkContext::reportError(const std::exception *error) const
{
    if (m_shell.reportError) {
        m_shell.reportError(error);
        return;
    }
    if (error)
        ShowError(*error);
    else
        ShowUnknownError();
}

bool WorkContext::guarded(const std::function<void()> &action) const
{
    // Failures go through reportError, so the shell's handler sees them when one is set.
    return Guarded(action, [this](const std::exception *error) { reportError(error); });
}

QWidget *WorkContext::openWindow(const QString &windowClass, const QString &componentName,
                                 const QString &progressText) const
{
    return m_shell.openWindow ? m_shell.openWindow(windowClass, componentName, progressText)
                              : nullptr;
}

QWidget *WorkContext::findWindow(const QString &componentName) const
{
    return m_shell.findWindow ? m_shell.findWindow(componentName) : nullptr;
}

bool ReadMonthClosed(data::Connection &connection, data::RecordSet &lock, const QString &memberId,
                     const QString &siteCode, const QString &menuCode, const QString &yyyymm)
{
    // Closing first lets a reused record set take the new connection, provider and command before
    // it reads again.
    lock.close();
    lock.setConnection(&connection);
    lock.setProviderName(QStringLiteral("dstpFind2"));
    // coalesce turns a null flag into '0', which is open.
    lock.setCommandText(data::Sql(" select coalesce(flag, '0')::varchar(1) flag "
                                  " from sitemagam  "
                                  " where member_mid = :mid "
                                  "    and scode = :site "
                                  "    and menucode = :menu "
                                  "    and yyyymm = :yyyymm ")
                            .bind("mid", memberId)
                            .bind("site", siteCode)
                            .bind("menu", menuCode)
                            .bind("yyyymm", yyyymm));
    lock.open();
    // No closing row for that site, ledger and month means the month is open.
    if (lock.isEmpty())
        return false;
    const QString flag = lock.fieldByName(QStringLiteral("flag")).asString();
    if (IsBlank(flag))
        return false;
    // Only exactly "1" counts as closed; "0" or any other mark is open.
    return flag == QLatin1String("1");
}

} // namespace qx
