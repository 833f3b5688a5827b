#pragma once

// What a work window works with, handed to it by the window registry when the main window
// opens it: the logged-in session, the member's server, the menu right of an item, the
// month-closing lock, the report of errors and the main window's child windows. Windows ask
// this, never the main window or a global; a test builds one over its own session and
// connection.
//
//     TfrmGmJunGian::TfrmGmJunGian(WorkContext &context, QWidget *parent)
//         : ReportListWindow(context, "TfrmGmJunGian", parent) { ... }
//     context.session().memberId;                      // the tenant key of every command
//     context.rightOf("mitmGmJunInOut");               // 0 full, 1 read only, 2 no access
//     context.isMonthClosed(site, "GMJUNINOUT", "202610");
//     context.guarded([&] { readLines(); });           // errors reach the user

#include "ErrorReport.h"
#include "UserSession.h"

#include <QString>

#include <functional>

class QWidget;

namespace qx::data {
class Connection;
class RecordSet;
} // namespace qx::data

namespace qx {

class WorkContext
{
public:
    enum Right
    {
        FullAccess = 0,
        ReadOnly = 1,
        NoAccess = 2
    };

    // What the main window offers; a service left empty falls back as its method says.
    struct Shell
    {
        std::function<QString(const QString &windowClass)> menuItemOf;
        std::function<int(const QString &menuItem)> rightOf;
        std::function<bool(const QString &site, const QString &menuCode, const QString &yyyymm)>
            monthClosed;
        ErrorReporter reportError;
        std::function<QWidget *(const QString &windowClass, const QString &componentName,
                                const QString &progressText)>
            openWindow;
        std::function<QWidget *(const QString &componentName)> findWindow;
    };

    // The session and the connection must outlive the context (the main window owns all three).
    WorkContext(const UserSession &session, data::Connection &connection, Shell shell = {});

    const UserSession &session() const { return *m_session; }
    data::Connection &connection() const { return *m_connection; }

    // The main menu's item that opens a window class ("TfrmBaseNmChItem" -> "mitmBaseNmChIt");
    // empty when none does (or without a main window).
    QString menuItemOf(const QString &windowClass) const;
    // The right of a menu item for the logged-in person; full access without a main window or
    // an item.
    int rightOf(const QString &menuItem) const;
    // Whether that month of that site is closed for that ledger (menu code in capitals, month
    // "yyyymm"): the main window's lock (fbMagamChk), or the closing marks read directly. A read
    // that fails raises, so that the asking action stops rather than open a closed month.
    bool isMonthClosed(const QString &siteCode, const QString &menuCode,
                       const QString &yyyymm) const;

    // Hands an error to the main window's handler (ShowError without one).
    void reportError(const std::exception *error) const;
    // Runs an action with its errors reported; false when it failed.
    bool guarded(const std::function<void()> &action) const;

    // The main window's child windows: opens one (or brings the open one to the front) and
    // finds one by its component name. nullptr without a main window.
    QWidget *openWindow(const QString &windowClass, const QString &componentName,
                        const QString &progressText) const;
    QWidget *findWindow(const QString &componentName) const;

private:
    const UserSession *m_session;
    data::Connection *m_connection;
    Shell m_shell;
};

// The month-closing lock as the main window keeps it: reads the closing mark of a site, ledger
// and month into `lock` (provider dstpFind2). True when the mark says closed ("1"); a missing
// or blank mark is open. Raises when the read fails.
bool ReadMonthClosed(data::Connection &connection, data::RecordSet &lock, const QString &memberId,
                     const QString &siteCode, const QString &menuCode, const QString &yyyymm);

} // namespace qx
