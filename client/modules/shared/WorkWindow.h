#pragma once

// The base of every work window (a child window of the main window's workspace), and the one
// place that decides whether the window may change data.
//
// How a window uses it:
//
//     class TfrmGmJunInOut : public qx::modules::WorkWindow
//     {
//     public:
//         TfrmGmJunInOut(WorkContext &context, QWidget *parent = nullptr)
//             : WorkWindow(context, QStringLiteral("TfrmGmJunInOut"), parent)
//         {
//             setWindowTitle("전도금 입력");
//             // ... build the controls; the parts below live on the window:
//             site = new SiteSelector(this, pnlTop);          // SiteSelector.h
//             period = new PeriodSelector(pnlTop);            // PeriodSelector.h
//             lock = new MonthLockGuard(this, "GMJUNINOUT");  // MonthLockGuard.h
//             writer = new ChangeSetWriter(this, cdstGmJunInOut, "gmdkumk",
//                                          {"dkmid", "dkscode", "dkdate", "dkseq"}, dgrdList);
//             bindEditable(dgrdList);    // read-only unless the window is editable
//             bindEditable(btnAgg);      // enabled only when the window is editable
//             site->applySession();      // a site-bound user gets the own site, fixed
//         }
//         void btnExeClick() { guarded([&] { lock->check(site->siteCode(), period->yyyymm()); ...
//         }); }
//     };
//
// What the base does for every window:
//  - it works with the WorkContext the window registry handed it (WorkContext.h): the session,
//    the member's server, the menu rights, the month lock, the error handler; never with the
//    main window itself;
//  - it knows its menu item (the item of the main menu that opens its class) and takes the
//    item's right from the context: 0 full access, 1 read only, 2 no access. A window that
//    tests another item's right names it with setRightMenuItem();
//  - editable = right != read only && month not closed && unlocked (where the window needs the
//    administrator unlock) && no panel open. Grids, buttons and actions bound with
//    bindEditable() follow it; nothing else switches them;
//  - Enter moves to the next control like Tab (grids move to the next column themselves;
//    multi-line text boxes and controls marked with keepEnter() keep Enter);
//  - on close it runs the close steps (ChangeSetWriter registers one: post the pending row and
//    send the change set); a step that fails keeps the window open;
//  - it gives the lookups the session's connection when nobody has done so yet;
//  - guarded() runs an action with its errors reported through the context.

#include "WorkContext.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;

namespace qx {
class RecordSetGrid;
namespace data {
class Connection;
}
} // namespace qx

namespace qx::modules {

class WorkWindow : public QWidget
{
    Q_OBJECT

public:
    enum Right
    {
        FullAccess = 0,
        ReadOnly = 1,
        NoAccess = 2
    };

    // windowClass is the class name the window registry knows ("TfrmBaseGongTy"); the window's
    // object name starts as the component name ("frmBaseGongTy"), as the main window names it.
    // The context must outlive the window (the main window owns both).
    WorkWindow(WorkContext &context, const QString &windowClass, QWidget *parent = nullptr);
    ~WorkWindow() override;

    const QString &windowClass() const { return m_windowClass; }
    // The class name without its leading "T".
    QString componentName() const;

    // ---- menu right ----------------------------------------------------------------------
    // The main menu's item whose right the window takes: by default the item that opens the
    // window's class ("mitmBaseNmChIt" for TfrmBaseNmChItem).
    QString rightMenuItem() const { return m_rightMenuItem; }
    // For windows that test another item's right. Reads the right again.
    void setRightMenuItem(const QString &menuItemName);
    // Reads the item's right from the context (full access without an item).
    void refreshRight();
    int right() const { return m_right; }
    void setRight(int right);
    bool hasReadOnlyRight() const { return m_right == ReadOnly; }

    // ---- editability ---------------------------------------------------------------------
    static bool computeEditable(int right, bool monthClosed, bool unlocked, bool panelOpen);
    bool isEditable() const;

    void setMonthClosed(bool closed);
    bool isMonthClosed() const { return m_monthClosed; }
    // Windows behind the administrator unlock say so once; until setUnlocked(true) they are
    // not editable.
    void setNeedsUnlock(bool needs);
    bool needsUnlock() const { return m_needsUnlock; }
    void setUnlocked(bool unlocked);
    bool isUnlocked() const { return !m_needsUnlock || m_unlocked; }
    // A print or aggregation panel is open over the window.
    void setPanelOpen(bool open);
    bool isPanelOpen() const { return m_panelOpen; }

    // The grid is read-only unless the window is editable.
    void bindEditable(RecordSetGrid *grid);
    // Enabled only while the window is editable (saving and aggregation buttons, menus).
    void bindEditable(QWidget *control);
    void bindEditable(QAction *action);
    // Anything else that follows the editability; called at once and on every change.
    void bindEditable(std::function<void(bool editable)> apply);

    // ---- what the window works with ----------------------------------------------------------
    WorkContext &context() const { return *m_context; }
    const UserSession &session() const { return m_context->session(); }
    // The member's server.
    data::Connection &connection() const { return m_context->connection(); }

    // ---- keyboard and input method ---------------------------------------------------------
    // Code boxes switch the input method to alphanumeric, name and text boxes to Hangul.
    static void setCodeInput(QWidget *control);
    static void setTextInput(QWidget *control);
    // This control keeps Enter (a memo, a control whose Enter starts something).
    static void keepEnter(QWidget *control);

    // ---- closing -------------------------------------------------------------------------
    // Steps run in order when the window is asked to close; one returning false keeps it open.
    void addCloseStep(std::function<bool()> step);
    // Runs the steps (errors go to the application's handler and keep the window open).
    bool runCloseSteps();

    // Runs an action of the window with its errors handed to the context's handler; false when
    // it failed.
    bool guarded(const std::function<void()> &action) const;

signals:
    void editableChanged(bool editable);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateEditable();

    WorkContext *m_context;
    QString m_windowClass;
    QString m_rightMenuItem;
    int m_right = FullAccess;
    bool m_monthClosed = false;
    bool m_needsUnlock = false;
    bool m_unlocked = false;
    bool m_panelOpen = false;
    bool m_lastEditable = true;
    QList<std::function<void(bool)>> m_editableBindings;
    QList<std::function<bool()>> m_closeSteps;
};

// The work window a widget belongs to, or nullptr.
WorkWindow *WorkWindowOf(QObject *object);

} // namespace qx::modules
