#pragma once

// What the work-window tests run against: a fresh copy of the demo member's database, a real
// tenant server over it on loopback, and the program's main window logged in as one of the demo
// users (the Session filled as the login dialog fills it, the menu rights applied), shown
// offscreen. Windows are opened through their menu items, as a user opens them.
//
//     ModuleShell shell("codetables");
//     shell.login("PARKJS");
//     auto *window = shell.openFromMenu("TfrmBaseGongTy");

#include "AppErrors.h"
#include "CommonProcs.h"
#include "Connection.h"
#include "FindCode.h"
#include "LoadMsg.h"
#include "MenuTree.h"
#include "PgConn.h"
#include "PgTestDb.h"
#include "Remote.h"
#include "ServerProcess.h"
#include "Session.h"
#include "TfrmMain.h"
#include "WorkFolders.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::test {

class ModuleShell
{
public:
    static inline const QString member = QStringLiteral("QVDEMO");
    static inline const QString memberPassword = QStringLiteral("demo1234");
    static inline const QString userPassword = QStringLiteral("pass1234");
    static inline const QString adminId = QStringLiteral("ADMIN");
    static inline const QString adminPassword = QStringLiteral("admin1234");

    explicit ModuleShell(const std::string &tag)
        : db("qx_tmpl_demo_qvdemo", tag), server(options(db))
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        qputenv("QORVANEX_HOME", dir.filePath("home").toUtf8());
        settings = std::make_unique<QSettings>(dir.filePath("qorvanex.ini"), QSettings::IniFormat);
        // Nothing answers there: the version check goes on without a version file.
        settings->setValue("ServerDir", "http://127.0.0.1:9/upgrade/");
        settings->sync();
        QApplication::setApplicationDisplayName(qx::app::kApplicationTitle);
    }

    ~ModuleShell() { logout(); }

    // A main window logged in as `user` (any earlier one is closed first).
    qx::app::TfrmMain &login(const QString &user, const QString &password = userPassword)
    {
        logout();
        qx::app::TfrmMain::Environment env;
        env.settings = settings.get();
        env.folders = qx::app::WorkFolders{dir.filePath("home")};
        env.defaultServerDir = QStringLiteral("http://127.0.0.1:9/upgrade/");
        env.startProgram = [](const QString &) { return true; };
        env.openUrl = [](const QUrl &) { return true; };
        main = std::make_unique<qx::app::TfrmMain>(env);
        data::Connection &tenant = main->sckiTotal;
        tenant.setAddress(QString::fromStdString(server.address()));
        const data::LoginResult r = tenant.login(member, memberPassword, user, password);
        if (!r.ok())
            throw std::runtime_error("demo login failed");

        // As the login dialog fills it.
        qx::app::Session &s = qx::app::Session::current();
        s.clear();
        s.memberId = member;
        s.memberName = r.session.memberName;
        s.hasBusinessUnits = r.session.hasBusinessUnits;
        s.isAdmin = r.outcome == data::LoginOutcome::OkAdmin;
        s.adminId = r.session.adminId;
        s.userId = user.trimmed();
        s.userName = r.session.userName;
        s.siteCode = r.session.siteCode;
        s.siteName = r.session.siteName;
        s.businessUnitCode = r.session.businessUnitCode;
        s.showFullResidentNo = r.session.showFullResidentNo;
        s.today = data::ServerToday(tenant);
        main->loginCompleted();
        main->pMenuChk();
        SetLookupEnvironment({&tenant, s.showFullResidentNo});
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            throw std::runtime_error("the main window was not shown");
        return *main;
    }

    void logout()
    {
        if (!main)
            return;
        const auto subs = main->mdiArea->subWindowList();
        for (QMdiSubWindow *sub : subs)
            delete sub; // no close steps: the test has checked what it wanted
        main->endSession();
        main.reset();
        SetLookupEnvironment({});
        qx::app::Session::current().clear();
        while (LoadMsgWindow())
            CloseLoadMsg();
    }

    // What the logged-in main window hands its work windows.
    qx::WorkContext &context() { return main->workContext(); }

    // Opens the window of a class through its menu item; nullptr when nothing opened.
    QWidget *openFromMenu(const QString &windowClass)
    {
        for (const qx::app::MenuEntry &e : qx::app::mainMenuEntries()) {
            if (e.windowClass != windowClass)
                continue;
            QAction *action = main->menuAction(e.name);
            if (!action)
                return nullptr;
            action->trigger();
            QWidget *window = main->childForm(e.componentName);
            if (window) {
                main->mdiArea->setActiveSubWindow(
                    qobject_cast<QMdiSubWindow *>(window->parentWidget()));
                window->activateWindow();
            }
            return window;
        }
        return nullptr;
    }

    // Closes a work window as the user does (its close steps run); true when it closed.
    static bool closeWindow(QWidget *window)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        return sub ? sub->close() : window->close();
    }

    void exec(const std::string &sql) const { db::PgConn(db.dsn()).exec(sql); }
    std::string scalar(const std::string &sql, const std::vector<std::string> &params = {}) const
    {
        return db::PgConn(db.dsn()).scalar(sql, params);
    }
    int count(const std::string &sql, const std::vector<std::string> &params = {}) const
    {
        return std::stoi(scalar(sql, params));
    }

    TestDatabase db;
    ServerProcess server;
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<qx::app::TfrmMain> main;

private:
    static ServerProcess::Options options(const TestDatabase &db)
    {
        auto o = ServerProcess::tenant({{member.toStdString(), db.name()}});
        // The tests try wrong administrator passwords on purpose.
        o.settings["login_burst"] = "1000";
        return o;
    }
};

} // namespace qx::test
