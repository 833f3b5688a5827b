#pragma once

#include "Connection.h"
#include "MenuTree.h"
#include "RecordSet.h"
#include "WorkContext.h"
#include "WorkFolders.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QNetworkAccessManager;
class QPlainTextEdit;
class QProgressBar;
class QSettings;
class QStatusBar;
class QTimer;

namespace qx::app {

// The main window: the workspace of child windows, the menu with the user's rights, the status
// bar, the two server connections and the record sets other windows share. Created before the
// login and shown maximised after it; closing it ends the session and the program.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("건설 통합 ERP 프로그램(QORVANEX)");
    static inline const QString kNotAvailableYet =
        QStringLiteral("이 화면은 아직 준비되지 않아 사용할 수 없습니다.");
    static constexpr int kMemberRefreshMs = 280000;

    // What the main window reaches outside the program, so that tests can replace it.
    struct Environment
    {
        QSettings *settings = nullptr; // the per-user settings; not owned, must outlive the window
        WorkFolders folders = WorkFolders::current();
        QNetworkAccessManager *network = nullptr; // the window makes its own when null
        QString defaultServerDir;                 // download folder when the settings name none
        QString builtinPublicKey;                 // release key when the settings name none
        QString productVersion;                   // written to VER when not the default
        // Starts the verified upgrade program; the default starts it detached.
        std::function<bool(const QString &program)> startProgram;
        // Opens an address in the default browser.
        std::function<bool(const QUrl &url)> openUrl;
    };

    explicit TfrmMain(const Environment &environment, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The main window of the run, for the work windows; nullptr before it exists.
    static TfrmMain *instance();

    const Environment &environment() const { return m_env; }
    // What the work windows get when they are opened: this login's session and server, the
    // menu rights, the month lock, the error handler and the child windows.
    qx::WorkContext &workContext() { return *m_context; }

    // ---- connections and shared record sets ----------------------------------------------
    qx::data::Connection sckiTotal{QStringLiteral("sckiTotal")}; // the member's own server
    qx::data::Connection sckiBase{QStringLiteral("sckiBase")};   // the base server (login only)

    qx::data::RecordSet *cdstSiteMagam; // month-closing lock
    qx::data::RecordSet *cdsTmenuL;     // menu rights of the logged-in user
    qx::data::RecordSet *cdstMember;    // member refresh
    qx::data::RecordSet *cdstPrtopt;    // print options of the current report
    qx::data::RecordSet *cdstSign1;     // approval lines
    qx::data::RecordSet *cdstSign2;

    // ---- widgets -------------------------------------------------------------------------
    QMdiArea *mdiArea;
    QStatusBar *stsbWork;
    QProgressBar *prsbWork;
    QPlainTextEdit *Memo1; // command memo: the text of the last read that could not be opened
    QTimer *Timer1;        // member refresh

    // A menu item or top menu by component name ("mitmGmJunInOut", "N37"); nullptr if none.
    QAction *menuAction(const QString &name) const;
    // The item's right: 0 full access, 1 read only, 2 no access.
    int menuTag(const QString &name) const;
    QString statusPanelText(int panel) const;

    // ---- login and session ---------------------------------------------------------------
    // Applies the logged-in person's menu rights (pMenuChk). A failed read of the rights
    // raises: a user must not get every menu because the read failed.
    void pMenuChk();
    // After a successful login: caption with the customer's name, the session's today.
    void loginCompleted();
    void startMemberRefresh();
    // The member refresh: keeps the session on the server alive. Failures are left to the next
    // request the user makes.
    void refreshMember();
    // The notices of the service after an administrator login.
    void showNotices();
    // Ends the login on the server (which clears the row's session marker) and takes the
    // person's key out of the session ini. Errors are ignored: the program is leaving.
    void endSession();

    // ---- month-closing lock --------------------------------------------------------------
    // True when that month of that site is closed for that menu (menu code in capitals, month
    // "yyyymm"). A failed read raises; the calling window's action stops.
    bool fbMagamChk(const QString &siteCode, const QString &menuCode, const QString &yyyymm);

    // ---- child windows -------------------------------------------------------------------
    // Opens the window of that class as a child window named componentName, or brings the
    // open one to the front (restoring it when minimised). Returns the window (nullptr for a
    // modal one, which is freed when it returns, and for a class nobody registered).
    QWidget *OpenChildForm(const QString &windowClass, const QString &componentName,
                           const QString &progressText);
    // Index among the open child windows of the last one with that name (any case), or -1.
    int FindFormIndex(const QString &componentName) const;
    QWidget *childForm(const QString &componentName) const;

    // ---- version check -------------------------------------------------------------------
    // Reads the download server's version ini and fills the status bar. True when the program
    // must stop: the server stopped it (the window is closed) or the upgrade is handed over
    // (the session is ended and Session.upgradeProgram names the program to start).
    bool CheckVersion();
    // What the first show does: the version check, and on a hand-over closing the window and
    // starting the upgrade program.
    void firstShow();

    // Closes the child windows and ends the session.
    void ShutdownApp();

    // ---- menu actions --------------------------------------------------------------------
    void mitmExitClick();
    void About1Click();
    void N7Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildStatusBar();
    void menuItemClick(const MenuEntry &entry);
    void resetMenuToDesignState();
    bool windowAvailable(const MenuEntry &entry) const;
    void fillStatusBar();
    QMdiSubWindow *subWindowOf(const QString &componentName) const;
    // Puts the window into the workspace in a frame that is freed with it.
    QMdiSubWindow *addChildWindow(QWidget *window);

    Environment m_env;
    std::unique_ptr<qx::WorkContext> m_context;
    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, QAction *> m_actions;
    QList<QLabel *> m_panels;
    bool m_firstShowPending = true;
    bool m_sessionEnded = false;
};

// The same operations for the work windows, on the main window of the run.
QWidget *OpenChildForm(const QString &windowClass, const QString &componentName,
                       const QString &progressText);
int FindFormIndex(const QString &componentName);
// The first object below owner (in creation order) with that name, compared without case.
QObject *FindChildByName(QObject *owner, const QString &name);
bool fbMagamChk(const QString &siteCode, const QString &menuCode, const QString &yyyymm);
// The right of a menu item for the logged-in person (0 full, 1 read only, 2 no access); a work
// window asks it for its own item ("mitmGmJunInOut") to know whether it opens read only.
int MenuTag(const QString &menuItemName);

} // namespace qx::app
