#pragma once

// The month-closing lock of the monthly ledgers, asked at every load of a site and month.
//
//     lock = new MonthLockGuard(this, "GMJUNINOUT");     // on a WorkWindow
//     lock->check(site->siteCode(), period->yyyymm());   // before reading the month
//
// Only users bound to a site are held by the lock (head office closes and reopens months); for
// them a closed month makes the window read-only through WorkWindow::setMonthClosed, and an
// open month lifts only the lock: the menu right and the unlock still count. A failed read of
// the lock raises, so the window's action stops rather than open a closed month.

#include <QObject>
#include <QString>

#include <functional>

namespace qx::modules {

class WorkWindow;

class MonthLockGuard : public QObject
{
    Q_OBJECT

public:
    // (site, menu code in capitals, "yyyymm") -> closed.
    using Checker = std::function<bool(const QString &, const QString &, const QString &)>;

    MonthLockGuard(WorkWindow *window, const QString &menuCode);

    const QString &menuCode() const { return m_menuCode; }
    // The context's month lock (the main window's fbMagamChk) by default.
    void setChecker(Checker checker) { m_checker = std::move(checker); }

    // Asks the lock for a site and a month ("yyyymm", or the month key "yyyymm01") and sets the
    // window's closed state. True when the month is closed for this session.
    bool check(const QString &siteCode, const QString &yyyymm);
    bool isClosed() const { return m_closed; }
    // Forgets the lock (no month loaded).
    void clear();

private:
    WorkWindow *m_window;
    QString m_menuCode;
    Checker m_checker;
    bool m_closed = false;
};

} // namespace qx::modules
