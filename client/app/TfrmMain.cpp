/*
 * Runs the main window. It builds the menu from the menu table, applies menu rights after login,
 * opens work windows into the MDI workspace through the window registry, and shows the session in
 * the status bar. The work windows get a WorkContext whose callbacks lead back into this window.
 * sckiTotal serves the shared record sets, lookups, notices, the keep-alive and month locks. The
 * first show queues a version check that may end the session, close the window and start an
 * upgrade program. g_main lets the free functions at the end reach the live main window; without
 * one, most of them return a neutral answer.
 */
#include "TfrmMain.h"

#include "AppErrors.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "FindCode.h"
#include "LoadMsg.h"
#include "MenuRights.h"
#include "Prompter.h"
#include "Remote.h"
#include "Session.h"
#include "ShellSettings.h"
#include "TfrmAbout.h"
#include "TfrmNotice.h"
#include "UpgradeSettings.h"
#include "VersionCheck.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::app {

using qx::data::RecordSet;
using qx::data::Sql;

namespace {

// Set by the constructor and cleared by the destructor. QPointer also becomes null if the window
// is deleted in any other way, so instance() never hands out a dangling pointer.
QPointer<TfrmMain> g_main;

// Pixel widths of the five status panels, in the order fillStatusBar writes them: member, business
// unit, user, site, date.
const int kPanelWidths[] = {250, 150, 170, 300, 200};

// Each shared record set reads through the window's sckiTotal under the given provider name.
RecordSet *sharedRecordSet(TfrmMain *owner, const QString &name, const QString &provider)
{
    auto *set = new RecordSet(name, owner);
    set->setConnection(&owner->sckiTotal);
    set->setProviderName(provider);
    return set;
}

// Keeps a workspace frame together with its window. A window that closes itself ("작업종료",
// Esc) is freed on its own and leaves its frame behind, empty; the next open of its menu item
// would then add a second frame beside that one. So a frame that has lost its window closes too.
class FrameFollowsWindow final : public QObject
{
public:
    using QObject::QObject;

protected:
    // ChildRemoved reaches a frame when its widget leaves it. A frame left with no widget is
    // closed, and because addChildWindow gives frames WA_DeleteOnClose, it is then deleted.
    // Returning false lets the frame handle the event as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildRemoved) {
            auto *frame = qobject_cast<QMdiSubWindow *>(watched);
            // Queued: the window is still in the middle of its own destruction here.
            if (frame && !frame->widget())
                QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

TfrmMain::TfrmMain(const Environment &environment, QWidget *parent)
    : QMainWindow(parent), m_env(environment)
{
    // Settings are required: the about box, the home page and the version check all read from
    // them.
    Q_ASSERT(m_env.settings);
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kCaption);
    // The program's own icon on all its windows (the login, the messages, the child windows),
    // not the window system's blank one.
    QApplication::setWindowIcon(ProgramIcon());
    setWindowIcon(QApplication::windowIcon());
    QFont font(QStringLiteral("굴림체"));
    font.setPointSize(9);
    setFont(font);
    // From here on, instance() and the free functions below reach this window.
    g_main = this;

    // An injected network manager, program starter and URL opener are kept. Missing ones get
    // defaults: a manager owned by this window, a detached process start, and the desktop's URL
    // handler.
    m_network = m_env.network ? m_env.network : new QNetworkAccessManager(this);
    if (!m_env.startProgram) {
        m_env.startProgram = [](const QString &program) {
            return QProcess::startDetached(program, {});
        };
    }
    if (!m_env.openUrl)
        m_env.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    cdstSiteMagam =
        sharedRecordSet(this, QStringLiteral("cdstSiteMagam"), QStringLiteral("dstpFind2"));
    cdsTmenuL = sharedRecordSet(this, QStringLiteral("cdsTmenuL"), QStringLiteral("dstpHMenuL"));
    cdstMember = sharedRecordSet(this, QStringLiteral("cdstMember"), QStringLiteral("dstpMember"));
    cdstPrtopt =
        sharedRecordSet(this, QStringLiteral("cdstPrtopt"), QStringLiteral("dstpPrtoptFind"));
    cdstSign1 = sharedRecordSet(this, QStringLiteral("cdstSign1"), QStringLiteral("dstpSignFind1"));
    cdstSign2 = sharedRecordSet(this, QStringLiteral("cdstSign2"), QStringLiteral("dstpSignFind2"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(107);
    Memo1->setVisible(false);
    prsbWork = new QProgressBar(central);
    prsbWork->setObjectName(QStringLiteral("prsbWork"));
    prsbWork->setTextVisible(false);
    prsbWork->setMaximumHeight(12);
    prsbWork->setValue(0);
    layout->addWidget(mdiArea, 1);
    layout->addWidget(Memo1);
    layout->addWidget(prsbWork);
    setCentralWidget(central);

    // The reads OpenRemote cannot open leave their command here, where a developer looks, and
    // the user is told why the list stays empty.
    sckiTotal.setReadRefusalReport(
        [](const qx::data::DataError &error) { HandleApplicationError(&error); });
    // QPointer guards the memo: if a connection reports after the text box is gone, the lambda
    // does nothing.
    sckiTotal.setCommandMemo([memo = QPointer<QPlainTextEdit>(Memo1)](const QString &text) {
        if (memo)
            memo->setPlainText(text);
    });
    sckiBase.setCommandMemo([memo = QPointer<QPlainTextEdit>(Memo1)](const QString &text) {
        if (memo)
            memo->setPlainText(text);
    });

    buildMenu();
    buildStatusBar();

    // These are the services every work window reaches through its WorkContext. Each one calls
    // back into this window, which is why the destructor frees the work windows before anything
    // else.
    qx::WorkContext::Shell services;
    // Maps a window class to the first menu item that opens it, or to an empty string when no item
    // does.
    services.menuItemOf = [](const QString &windowClass) {
        for (const MenuEntry &entry : mainMenuEntries()) {
            if (entry.kind == MenuEntry::Kind::Item && entry.windowClass == windowClass)
                return entry.name;
        }
        return QString();
    };
    services.rightOf = [this](const QString &item) { return menuTag(item); };
    services.monthClosed = [this](const QString &site, const QString &menu, const QString &ym) {
        return fbMagamChk(site, menu, ym);
    };
    services.reportError = HandleApplicationError;
    services.openWindow = [this](const QString &windowClass, const QString &componentName,
                                 const QString &progressText) {
        return OpenChildForm(windowClass, componentName, progressText);
    };
    services.findWindow = [this](const QString &componentName) { return childForm(componentName); };
    // Built once; every window that OpenChildForm creates receives this same context, wrapping the
    // run's Session and sckiTotal.
    m_context = std::make_unique<qx::WorkContext>(Session::current(), sckiTotal, services);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Runs only between startMemberRefresh and endSession or the destructor.
    Timer1->setInterval(kMemberRefreshMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::refreshMember);

    // The creation step: no control starts in an input mode of its own, the first show is
    // still to come, errors reach the user, until the server says otherwise today is this
    // machine's day, and dates show as the program writes them everywhere.
    qx::ClearImeNames(this);
    m_firstShowPending = true;
    InstallApplicationErrorHandler();
    // fillStatusBar and loginCompleted read today as yyyyMMdd text.
    Session::current().today = qx::LocalToday();
    qx::data::setDateDisplayFormat(kShortDateFormat);
}

TfrmMain::~TfrmMain()
{
    // Stopped first so no keep-alive fires while the window is torn down.
    Timer1->stop();
    // The work windows hold this window's context and connection: they go before either.
    qDeleteAll(mdiArea->subWindowList());
    // Lookups must not keep reading through a connection that goes away with this window.
    if (qx::CurrentLookupEnvironment().connection == &sckiTotal)
        qx::SetLookupEnvironment({});
    // The pointer is only cleared if it still refers to this window.
    if (g_main == this)
        g_main = nullptr;
}

TfrmMain *TfrmMain::instance()
{
    return g_main;
}

// ---- menu -------------------------------------------------------------------------------

void TfrmMain::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuIgm"));
    // Items and separators attach to the last Top menu seen; any that come before the first Top
    // are dropped.
    QMenu *current = nullptr;
    for (const MenuEntry &entry : mainMenuEntries()) {
        switch (entry.kind) {
        case MenuEntry::Kind::Top: {
            current = bar->addMenu(entry.caption);
            current->setObjectName(entry.name + QStringLiteral("Menu"));
            current->setToolTipsVisible(true);
            QAction *action = current->menuAction();
            action->setObjectName(entry.name);
            // Every action carries its right in the dynamic property "tag", starting at
            // FullAccess; menuTag reads it back.
            action->setProperty("tag", int(FullAccess));
            m_actions.insert(entry.name, action);
            break;
        }
        case MenuEntry::Kind::Separator:
            if (current)
                current->addSeparator()->setObjectName(entry.name);
            break;
        case MenuEntry::Kind::Item: {
            if (!current)
                break;
            QAction *action = current->addAction(entry.caption);
            action->setObjectName(entry.name);
            action->setProperty("tag", int(FullAccess));
            if (!entry.shortcut.isEmpty()) {
                action->setShortcut(QKeySequence(entry.shortcut));
                // With WindowShortcut, Alt+X works while focus is anywhere in the main window, its
                // workspace children included.
                action->setShortcutContext(Qt::WindowShortcut);
            }
            m_actions.insert(entry.name, action);
            const QString name = entry.name;
            // Captures the name and looks the entry up again on each trigger.
            connect(action, &QAction::triggered, this, [this, name] {
                if (const MenuEntry *e = findMenuEntry(name))
                    menuItemClick(*e);
            });
            break;
        }
        }
    }
    // Gives the new actions their availability and tooltips.
    resetMenuToDesignState();
}

// Entries that open no window (exit, About, home page, top menus) are always available. Others are
// available only when their class is registered.
bool TfrmMain::windowAvailable(const MenuEntry &entry) const
{
    return entry.windowClass.isEmpty() ||
           qx::WindowRegistry::instance().contains(entry.windowClass);
}

// Undoes an earlier login's rights: every action goes back to FullAccess and visible. It is
// enabled only when its window can be made, and an unavailable one explains itself in its tooltip.
void TfrmMain::resetMenuToDesignState()
{
    for (const MenuEntry &entry : mainMenuEntries()) {
        QAction *action = m_actions.value(entry.name);
        if (!action)
            continue;
        action->setProperty("tag", int(FullAccess));
        action->setVisible(true);
        const bool available = windowAvailable(entry);
        action->setEnabled(available);
        action->setToolTip(available ? QString() : kNotAvailableYet);
    }
}

QAction *TfrmMain::menuAction(const QString &name) const
{
    return m_actions.value(name);
}

int TfrmMain::menuTag(const QString &name) const
{
    QAction *action = m_actions.value(name);
    // Unknown names answer FullAccess, the same as an item with no restriction.
    return action ? action->property("tag").toInt() : int(FullAccess);
}

void TfrmMain::pMenuChk()
{
    const Session &session = Session::current();
    // Every lookup of this login reads through this login's connection.
    qx::SetLookupEnvironment({&sckiTotal, session.showFullResidentNo});
    QList<MenuLimitRow> rows;
    // An administrator's menu comes from computeMenuRights alone, so no rows are read.
    if (!session.isAdmin) {
        // A direct read: should it fail, the login fails rather than leave every item open.
        cdsTmenuL->close();
        cdsTmenuL->setConnection(&sckiTotal);
        cdsTmenuL->setProviderName(QStringLiteral("dstpHMenuL"));
        // Bound parameters select this member and user. All their rows, other programs' codes
        // included, go to computeMenuRights, sorted by program code and then menu code.
        cdsTmenuL->setCommandText(Sql("select * from menulimit "
                                      " where puser_member_mid = :mid "
                                      "   and puser_puid   = :uid "
                                      "order by puser_program_prgcode, mncode")
                                      .bind("mid", session.memberId)
                                      .bind("uid", session.userId));
        cdsTmenuL->open();
        for (cdsTmenuL->first(); !cdsTmenuL->eof(); cdsTmenuL->next()) {
            rows.append({cdsTmenuL->fieldByName(QStringLiteral("puser_member_mid")).asString(),
                         cdsTmenuL->fieldByName(QStringLiteral("puser_program_prgcode")).asString(),
                         cdsTmenuL->fieldByName(QStringLiteral("puser_puid")).asString(),
                         cdsTmenuL->fieldByName(QStringLiteral("mncode")).asString(),
                         cdsTmenuL->fieldByName(QStringLiteral("mnlimit")).asString()});
        }
    }
    const Login login{session.memberId, session.userId, session.siteCode, session.isAdmin};
    const MenuState state = computeMenuRights(mainMenuEntries(), rows, login);

    // The loop below sets tag, enabled and visible for every action. The reset before it is what
    // brings each tooltip back in line with availability.
    resetMenuToDesignState();
    for (const MenuEntry &entry : mainMenuEntries()) {
        QAction *action = m_actions.value(entry.name);
        if (!action)
            continue;
        action->setProperty("tag", state.rightOf(entry.name));
        // An item stays disabled while its window class is unregistered, whatever the rights
        // grant.
        action->setEnabled(state.isEnabled(entry.name) && windowAvailable(entry));
        action->setVisible(state.isVisible(entry.name));
    }
}

void TfrmMain::menuItemClick(const MenuEntry &entry)
{
    Guarded([&] {
        // Exit, About and the home page return here, before the right checks, so their tag and
        // enabled state never block them.
        if (entry.name == QLatin1String("mitmExit")) {
            mitmExitClick();
            return;
        }
        if (entry.name == QLatin1String("About1")) {
            About1Click();
            return;
        }
        if (entry.name == QLatin1String("N7")) {
            N7Click();
            return;
        }
        QAction *action = m_actions.value(entry.name);
        if (entry.onlyWhenNotAdmin && Session::current().isAdmin)
            return;
        if (!action || !action->isEnabled() || menuTag(entry.name) == NoAccess)
            return; // a disabled item does nothing, whichever way it was reached
        if (entry.windowClass.isEmpty())
            return;
        // Opens the item's window, or brings forward one that is already open.
        OpenChildForm(entry.windowClass, entry.componentName, entry.progressText);
    });
}

void TfrmMain::mitmExitClick()
{
    // Asks first. close() then runs closeEvent, which can still refuse when a work window stays
    // open.
    if (qx::MsgBox(QStringLiteral("프로그램을 종료하시겠습니까?"), QStringLiteral("프로그램종료!"),
                   qx::mbYesNo | qx::mbIconQuestion) == qx::idYes)
        close();
}

void TfrmMain::About1Click()
{
    const ShellSettings shell = ShellSettings::read(*m_env.settings);
    // The installed version; an installation that never had one written (the default product
    // version is not) still has a version to show: the program's own.
    QString version =
        qx::upgrade::readSetting(*m_env.settings, QStringLiteral("Ver")).toString().trimmed();
    if (version.isEmpty())
        version = m_env.productVersion.trimmed();
    if (version.isEmpty())
        version = QStringLiteral("0");
    TfrmAbout about(version, shell.homePage, this);
    // Runs modally through the Prompter; the dialog lives on this stack frame.
    Prompter::instance().runDialog(about);
}

void TfrmMain::N7Click()
{
    // Reads the settings afresh on each click, so a changed HomePage takes effect without a
    // restart.
    m_env.openUrl(QUrl(ShellSettings::read(*m_env.settings).homePage));
}

// ---- status bar -------------------------------------------------------------------------

void TfrmMain::buildStatusBar()
{
    stsbWork = new QStatusBar(this);
    stsbWork->setObjectName(QStringLiteral("stsbWork"));
    stsbWork->setSizeGripEnabled(false);
    // Status panels draw in the system's proportional font, not the window's fixed-pitch one:
    // the date panel's trailing blanks are meant to be narrow.
    QFont panelFont(QStringLiteral("굴림"));
    panelFont.setPointSize(9);
    stsbWork->setFont(panelFont);
    for (int i = 0; i < int(std::size(kPanelWidths)); ++i) {
        auto *panel = new QLabel(stsbWork);
        panel->setObjectName(QStringLiteral("stsbWorkPanel%1").arg(i));
        // Names come from the server as they were typed: "<b>" in one is text, not markup.
        panel->setTextFormat(Qt::PlainText);
        panel->setFixedWidth(kPanelWidths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const bool last = i == int(std::size(kPanelWidths)) - 1;
        // Only the date panel, the last one, is right-aligned.
        panel->setAlignment((last ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        stsbWork->addWidget(panel);
        m_panels.append(panel);
    }
    setStatusBar(stsbWork);
}

QString TfrmMain::statusPanelText(int panel) const
{
    // A panel number out of range answers an empty string instead of failing.
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TfrmMain::fillStatusBar()
{
    const Session &s = Session::current();
    // Expects the five labels from buildStatusBar.
    m_panels[0]->setText(QStringLiteral(" 회원 : ") + s.memberId + QStringLiteral("  [ ") +
                         s.memberName + QStringLiteral(" ]"));
    m_panels[1]->setText(QStringLiteral(" 사업부 : [") + s.businessUnitCode + QStringLiteral("] ") +
                         s.businessUnitName);
    m_panels[2]->setText(QStringLiteral(" 사용자 : [") + s.userId + QStringLiteral("] ") +
                         s.userName);
    // An empty site code leaves the site panel holding a single blank.
    m_panels[3]->setText(!s.siteCode.isEmpty() ? QStringLiteral(" 현장 : [") + s.siteCode +
                                                     QStringLiteral("] ") + s.siteName
                                               : QStringLiteral(" "));
    // Positions 0–3 are the year, 4–5 the month and 6–7 the day; a shorter string leaves those
    // parts blank.
    m_panels[4]->setText(QStringLiteral(" ") + s.today.mid(0, 4) + QStringLiteral(" 년 ") +
                         s.today.mid(4, 2) + QStringLiteral(" 월 ") + s.today.mid(6, 2) +
                         QStringLiteral(" 일                 "));
}

// ---- login and session ------------------------------------------------------------------

void TfrmMain::loginCompleted()
{
    // Clears the flag so endSession can run once more for this login.
    m_sessionEnded = false;
    const Session &s = Session::current();
    setWindowTitle(kCaption + QStringLiteral(" ") + s.memberName);
    // Code asking for today gets the session's day, or the machine's day when the session's value
    // does not form a valid date.
    qx::SetSessionTodayProvider([] {
        const QDate day = qx::YmdToDate(Session::current().today);
        return day.isValid() ? day : QDate::currentDate();
    });
}

void TfrmMain::startMemberRefresh()
{
    Timer1->start();
}

void TfrmMain::refreshMember()
{
    try {
        sckiTotal.keepAlive();
    } catch (const std::exception &) {
        // Nobody asked for this read; a lost server shows at the user's next request.
    }
}

void TfrmMain::showNotices()
{
    const Session &s = Session::current();
    RecordSet cdsNotice(QStringLiteral("cdsNotice"));
    // Selects notices still current on the session's day for the listed program codes, ordered by
    // date ascending and then by number descending. The \r and \t characters are only whitespace
    // in the SQL text.
    const Sql command = Sql("select *\r\rfrom notice\r\rwhere ntedate >= :today"
                            "\r\r"
                            "\tand\t((program_prgcode='01') or (program_prgcode='20') or "
                            "(program_prgcode='30') or (program_prgcode='40')) "
                            "\r\r"
                            "order by ntdate, ntno desc")
                            .bind("today", s.today);
    // A failed read or an empty result shows nothing.
    if (!qx::data::OpenRemote(sckiTotal, cdsNotice, QStringLiteral("dstpFind1"), command) ||
        cdsNotice.isEmpty())
        return;
    QList<NoticeRow> rows;
    for (cdsNotice.first(); !cdsNotice.eof(); cdsNotice.next()) {
        rows.append({cdsNotice.fieldByName(QStringLiteral("ntdate")).asString(),
                     cdsNotice.fieldByName(QStringLiteral("ntdesc")).asString()});
    }
    auto *notice = new TfrmNotice;
    QMdiSubWindow *sub = addChildWindow(notice);
    // Placed at a fixed point in the workspace and filled line by line before it is shown.
    sub->move(230, 150);
    for (const QString &line : qx::SplitLines(NoticeText(rows), QStringLiteral("\n")))
        notice->addLine(line);
    sub->show();
}

void TfrmMain::endSession()
{
    // Runs once per login. For example, after an upgrade's endSession, the later ShutdownApp and
    // closeEvent calls return here.
    if (m_sessionEnded)
        return;
    m_sessionEnded = true;
    Timer1->stop();
    Session &s = Session::current();
    // Without a login there is nothing to log out or remove.
    if (!s.isLoggedIn())
        return;
    SessionIni ini(m_env.folders.sessionIni());
    ini.hide();
    try {
        sckiTotal.logout();
    } catch (const std::exception &) {
        // The server clears an idle session itself; the program is leaving either way.
    }
    // This login's entry is taken out of the session file even when the logout call failed.
    ini.remove(s.isAdmin ? SessionIni::adminSection : SessionIni::userSection, s.userId);
    ini.hide();
}

void TfrmMain::ShutdownApp()
{
    mdiArea->closeAllSubWindows();
    // Closes load messages one at a time until none remains.
    while (qx::LoadMsgWindow())
        qx::CloseLoadMsg();
    endSession();
}

// ---- month-closing lock -----------------------------------------------------------------

bool TfrmMain::fbMagamChk(const QString &siteCode, const QString &menuCode, const QString &yyyymm)
{
    // The month-closed read goes through the shared cdstSiteMagam set for the session's member.
    return qx::ReadMonthClosed(sckiTotal, *cdstSiteMagam, Session::current().memberId, siteCode,
                               menuCode, yyyymm);
}

// ---- child windows ----------------------------------------------------------------------

QMdiSubWindow *TfrmMain::subWindowOf(const QString &componentName) const
{
    QMdiSubWindow *found = nullptr;
    // Scans in creation order and keeps the last match, so the newest frame wins. Names compare
    // without regard to case, and frames without a widget are skipped.
    for (QMdiSubWindow *sub : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->widget() &&
            sub->widget()->objectName().compare(componentName, Qt::CaseInsensitive) == 0)
            found = sub;
    }
    return found;
}

int TfrmMain::FindFormIndex(const QString &componentName) const
{
    const auto list = mdiArea->subWindowList(QMdiArea::CreationOrder);
    // Searching from the end returns the same frame subWindowOf finds. The result is its position
    // in creation order, or -1 when there is none.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (list[i]->widget() &&
            list[i]->widget()->objectName().compare(componentName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QWidget *TfrmMain::childForm(const QString &componentName) const
{
    QMdiSubWindow *sub = subWindowOf(componentName);
    return sub ? sub->widget() : nullptr;
}

QMdiSubWindow *TfrmMain::addChildWindow(QWidget *window)
{
    QMdiSubWindow *sub = mdiArea->addSubWindow(window);
    // The frame deletes itself on close. The filter, parented to the frame, goes with it, and it
    // closes any frame whose window has gone.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->installEventFilter(new FrameFollowsWindow(sub));
    return sub;
}

QWidget *TfrmMain::OpenChildForm(const QString &windowClass, const QString &componentName,
                                 const QString &progressText)
{
    // A window already open under that name is restored if minimised, then activated and returned
    // instead of a second copy.
    if (QMdiSubWindow *open = subWindowOf(componentName)) {
        if (open->isMinimized())
            open->showNormal();
        mdiArea->setActiveSubWindow(open);
        open->raise();
        return open->widget();
    }
    QWidget *window = nullptr;
    {
        // The progress message stays up while the window is created and goes away when this scope
        // ends, on any return.
        qx::LoadMsgScope progress(progressText + QStringLiteral(".. 실행중..."));
        window = qx::WindowRegistry::instance().create(windowClass, *m_context, this);
        // An unregistered class gives nullptr and opens nothing.
        if (!window)
            return nullptr;
        // Named after the menu's component name, so the next open of the item finds it.
        window->setObjectName(componentName);
        if (!qobject_cast<QDialog *>(window)) {
            // Window and frame are both freed when the window closes.
            window->setAttribute(Qt::WA_DeleteOnClose);
            QMdiSubWindow *sub = addChildWindow(window);
            sub->show();
            // A window wider than the workspace is placed partly off its left or top edge;
            // keep its title bar and first columns in view.
            if (sub->x() < 0 || sub->y() < 0)
                sub->move(std::max(0, sub->x()), std::max(0, sub->y()));
            return window;
        }
    }
    // A window made as a dialog is run modally and freed when it returns.
    auto *dialog = static_cast<QDialog *>(window);
    Prompter::instance().runDialog(*dialog);
    delete dialog;
    // A dialog is already gone, so callers get nullptr.
    return nullptr;
}

// ---- version check ----------------------------------------------------------------------

bool TfrmMain::CheckVersion()
{
    // The status bar shows the session, not the check's outcome: it is filled first, so that a
    // check that fails on the way (no temp folder, say) does not leave it empty.
    fillStatusBar();

    VersionCheckContext context;
    context.settings = m_env.settings;
    context.folders = m_env.folders;
    context.network = m_network;
    context.defaultServerDir = m_env.defaultServerDir;
    context.builtinPublicKey = m_env.builtinPublicKey;
    context.productVersion = m_env.productVersion;
    // The status bar is filled above, before the check runs. Any problem the check reports only
    // goes to the log.
    const VersionCheck::Result result = VersionCheck(context).run();
    if (!result.problem.isEmpty())
        qInfo("qorvanex: version check: %s", qUtf8Printable(result.problem));

    // true tells firstShow to end. Stop closes the window here. Upgrade ends the session and
    // leaves the upgrade program's path in the Session.
    switch (result.decision) {
    case VersionCheck::Decision::GoOn:
        return false;
    case VersionCheck::Decision::Stop:
        close();
        return true;
    case VersionCheck::Decision::UpgradeUnavailable:
        // Without its verified upgrade program a newer release cannot be installed; working on
        // with this version beats ending the program at every start.
        qx::MsgBox(QStringLiteral("새 버전의 업그레이드 프로그램을 받지 못했습니다.\r") +
                       QStringLiteral("현재 버전으로 계속 작업합니다."),
                   kApplicationTitle, qx::mbOk | qx::mbIconWarning);
        return false;
    case VersionCheck::Decision::Upgrade:
        endSession();
        Session::current().upgradeProgram = result.upgradeProgram;
        return true;
    }
    return false;
}

void TfrmMain::firstShow()
{
    Guarded([this] {
        // false (go on, or no upgrade program available) leaves the program running.
        if (!CheckVersion())
            return;
        ShutdownApp();
        // ShutdownApp has already ended the session and closed the work windows before the upgrade
        // program starts. The path is read before close(), whose closeEvent calls ShutdownApp
        // again harmlessly.
        const QString program = Session::current().upgradeProgram;
        close();
        if (!program.isEmpty())
            m_env.startProgram(program);
    });
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show queues the check; later shows, such as a restore from minimised, do
    // nothing.
    if (!m_firstShowPending)
        return;
    m_firstShowPending = false;
    // After the window has come up maximised, not inside its show.
    QMetaObject::invokeMethod(this, &TfrmMain::firstShow, Qt::QueuedConnection);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Each work window may refuse to close; any frame left visible cancels the whole exit.
    mdiArea->closeAllSubWindows();
    const auto children = mdiArea->subWindowList();
    if (std::any_of(children.cbegin(), children.cend(),
                    [](const QMdiSubWindow *sub) { return sub->isVisible(); })) {
        event->ignore(); // a child window kept itself open (an edit it could not post)
        return;
    }
    ShutdownApp();
    event->accept();
}

// ---- the same operations for the work windows -------------------------------------------

QWidget *OpenChildForm(const QString &windowClass, const QString &componentName,
                       const QString &progressText)
{
    // These free functions give work code the main window's operations without a pointer to it.
    // Without a main window they answer nullptr, -1 or FullAccess, except fbMagamChk, which
    // throws.
    TfrmMain *main = TfrmMain::instance();
    return main ? main->OpenChildForm(windowClass, componentName, progressText) : nullptr;
}

int FindFormIndex(const QString &componentName)
{
    TfrmMain *main = TfrmMain::instance();
    return main ? main->FindFormIndex(componentName) : -1;
}

QObject *FindChildByName(QObject *owner, const QString &name)
{
    if (!owner)
        return nullptr;
    // Searches all descendants, not only direct children, and returns the first whose name matches
    // ignoring case.
    const auto children = owner->findChildren<QObject *>();
    for (QObject *child : children) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

bool fbMagamChk(const QString &siteCode, const QString &menuCode, const QString &yyyymm)
{
    TfrmMain *main = TfrmMain::instance();
    if (!main)
        throw std::logic_error("fbMagamChk before the main window exists");
    return main->fbMagamChk(siteCode, menuCode, yyyymm);
}

int MenuTag(const QString &menuItemName)
{
    TfrmMain *main = TfrmMain::instance();
    return main ? main->menuTag(menuItemName) : int(FullAccess);
}

} // namespace qx::app
