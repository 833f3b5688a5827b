/*
 * Asks the month lock through a checker bound to the window's context and copies the answer into
 * the window's closed state.
 */
#include "MonthLockGuard.h"

#include "WorkWindow.h"

namespace qx::modules {

MonthLockGuard::MonthLockGuard(WorkWindow *window, const QString &menuCode)
    : QObject(window), m_window(window), m_menuCode(menuCode.toUpper())
{
    if (window)
        m_checker = [context = &window->context()](const QString &site, const QString &menu,
                                                   const QString &yyyymm) {
            return context->isMonthClosed(site, menu, yyyymm);
        };
}

bool MonthLockGuard::check(const QString &siteCode, const QString &yyyymm)
{
    m_closed = false;
    // Sessions not bound to a site, or with no window or checker, are never locked; left(6) cuts a
    // month key "yyyymm01" to "yyyymm".
    if (m_window && m_window->session().isSiteBound() && m_checker)
        m_closed = m_checker(siteCode.trimmed(), m_menuCode, yyyymm.left(6));
    if (m_window)
        m_window->setMonthClosed(m_closed);
    return m_closed;
}

void MonthLockGuard::clear()
{
    m_closed = false;
    if (m_window)
        m_window->setMonthClosed(false);
}

} // namespace qx::modules
