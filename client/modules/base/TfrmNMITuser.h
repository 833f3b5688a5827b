#pragma once

// "사용자정보": the member's administrator maintains the program users (name, business unit,
// bound site, whether they see the site-management menus, their password) and, per user, the
// right on each menu of this program. The rights written here (menulimit: "0" read/write,
// "1" read only, "2" no access; a menu without a row is read/write) are what the main window
// applies at the user's next login and what the server enforces.
//
// Only the administrator's login opens the window, and it edits nothing before the
// administrator unlock. Passwords never come to the client: the column shows the server's mask,
// and a new password goes from the set-password dialog straight to the server, which stores
// its hash. A user with the administrator's ID would take over the administrator's login, so
// that code is refused.

#include "WorkWindow.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QRadioButton;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
class Sql;
} // namespace data
} // namespace qx

namespace qx::modules {

class AdminUnlock;
class ChangeSetWriter;
class GridEditors;
class GridKeys;

class TfrmNMITuser : public WorkWindow
{
    Q_OBJECT

public:
    // This program's code in prgmenu and menulimit.
    static inline const QString kProgramCode = QStringLiteral("61");

    static inline const QString kCodeFixed =
        QStringLiteral("사용자코드는 수정할 수 없습니다.\r삭제 후 다시 만드세요.");
    static inline const QString kCodeFixedCaption = QStringLiteral("사용권한 확인");
    static inline const QString kSameAsAdmin =
        QStringLiteral("관리자ID와 동일한 사용자코드는 사용할 수 없습니다.");
    static inline const QString kCodeCaption = QStringLiteral("사용자코드 오류");
    static inline const QString kCodeFormat =
        QStringLiteral("사용자코드는 숫자나 영문으로 구성해야 합니다.");
    static inline const QString kNoUserId = QStringLiteral("사용자 ID를 입력해 주세요");
    static inline const QString kNoPassword = QStringLiteral("비밀번호를 입력해 주세요");
    static inline const QString kPasswordChanged = QStringLiteral("비밀번호가 변경되었습니다.");
    static inline const QString kDeleteQuestion = QStringLiteral("삭제하시겠습니까?");
    static inline const QString kDeleteCaption = QStringLiteral("삭제");
    static inline const QString kDeleteErrorCaption = QStringLiteral("삭제오류");
    static inline const QString kGridHint =
        QStringLiteral("더블클릭하여 코드나 상태를 조정하세요.");
    static inline const QString kLimitHint =
        QStringLiteral("오른쪽 마우스를 클릭하여 권한을 조정하세요");

    // What a right shows as ("읽기/쓰기", "조회만가능", "접근불가").
    static QString limitText(const QString &limit);

    explicit TfrmNMITuser(WorkContext &context, QWidget *parent = nullptr);
    ~TfrmNMITuser() override;

    // ---- the actions, as the keys, the mouse and the menus reach them ----------------------
    bool insertUser();
    bool deleteUser();
    // Writes the open cell editor and posts the user row; false when a check refused it.
    bool postUser();
    // The set-password dialog for the current user.
    void setPassword();
    void findBusinessUnit();
    void findSite();
    // "공무" double-clicked: the site-management menus on or off.
    void toggleSiteMenus();
    // "현장Clear".
    void clearSite();
    // A choice of the rights grid's menu: "0", "1" or "2".
    void setLimit(const QString &limit);
    // "공무메뉴보기".
    void rdGongClick();

private:
    void buildWindow();
    void buildRecordSets();
    void buildUserGrid();
    void buildLimitGrid();

    void readCompanies();
    void readMenus();
    void fitMenuColumn();
    void readUsers();
    void readRights();
    // Gives every user (or the one named) a read/write row for each menu that has none.
    void completeRights(const QString &userId = {});
    // Removes the current user's rows of menus that are no longer in the catalogue.
    void pruneRights();
    void updateGongButton();

    QString currentUserId() const;
    bool currentUserIsNew() const;
    data::Sql bound(data::Sql command, const QString &userId = {}) const;
    bool isAdministratorCode(const QString &code) const;
    void focusUserField(const QString &field);

    void onNewUser();
    bool canEditUserCell(int row, const QString &field);
    bool checkUserCell(const QString &field, QString &value);
    void beforeUserPost();
    void beforeUserDelete();
    // Sends a new user with its password in one change set; throws Abort when refused.
    void sendNewUser();
    // Sends a new password of a stored user; false when the server refused it (told).
    bool sendPassword(const QString &password);
    // Makes a change to the current user row that the server has already taken, and posts it
    // without sending it again.
    void postWritten(const std::function<void()> &change);

    AdminUnlock *m_unlock = nullptr;
    RecordSetGrid *m_userGrid = nullptr;
    RecordSetGrid *m_limitGrid = nullptr;
    QRadioButton *m_gong = nullptr;
    QPushButton *m_close = nullptr;
    QMenu *m_userMenu = nullptr;
    QMenu *m_limitMenu = nullptr;
    QAction *m_clearSite = nullptr;
    QAction *m_password = nullptr;

    data::RecordSet *m_users = nullptr;     // cdsTuser
    data::RecordSet *m_rights = nullptr;    // cdsTMenuLimit
    data::RecordSet *m_menus = nullptr;     // cdsPrgMenu
    data::RecordSet *m_companies = nullptr; // cdsComp
    GridEditors *m_editors = nullptr;
    GridKeys *m_keys = nullptr;
    ChangeSetWriter *m_userWriter = nullptr;
    ChangeSetWriter *m_rightsWriter = nullptr;

    QString m_programCode = kProgramCode;
    // The password typed for the new user row, until the row goes to the server with it.
    QString m_newPassword;
    // The window has written what the post or deletion carries: nothing is left to send.
    bool m_written = false;
    bool m_reading = false;
};

} // namespace qx::modules
