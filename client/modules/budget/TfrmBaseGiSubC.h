#pragma once

// "실행입력": the three-level work-type breakdown of a site. Level 1 (main work types) and level 3
// (the finest types under a level-2 type) live in gmsubconstup, level 2 (detailed types, each
// with its partial-responsibility team) in gmsubconst. The three grids are a master-detail
// chain: moving in a parent grid reads its child grid again.
//
// The ledgers that book against the breakdown (overall execution gmdemexe, contracts gmbucon,
// progress billing gmbudem) are kept consistent from here:
//  - a work type with children cannot be deleted;
//  - deleting a work type with ledger rows asks first and then deletes the rows and the type in
//    one transaction, so a failure leaves both as they were;
//  - changing the team of a level-2 type with existing work moves the old team's contracts,
//    execution and billing (from the team base month on) to the new team, together with the
//    row itself, in one transaction. The old team is the row's team as it was read, never a
//    value remembered from another row.

#include "LinkedGridsWindow.h"

#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
class Sql;
} // namespace data
} // namespace qx

namespace qx::modules {

class TfrmBaseGiSubC : public LinkedGridsWindow
{
    Q_OBJECT

public:
    explicit TfrmBaseGiSubC(WorkContext &context, QWidget *parent = nullptr);

    // The site, as the lookup sets it.
    void setSite(const QString &code, const QString &name);
    QString siteCode() const;

    // Double-click on the current cell of a grid (the lookups).
    void gridDoubleClick(int level);
    // "팀 초기화" on the current level-2 row.
    void resetTeam();

    // The team base month of the spinners, "yyyymm".
    QString teamBaseMonth() const;

    QComboBox *cbSearch = nullptr;
    QLineEdit *edtSearch = nullptr;
    QLabel *lblSub2Parent = nullptr;
    QLabel *lblSub3Parent = nullptr;
    QSpinBox *spedYYf = nullptr;
    QSpinBox *spedMMf = nullptr;
    RecordSetGrid *dgrdsub1 = nullptr;
    RecordSetGrid *dgrdsub2 = nullptr;
    RecordSetGrid *dgrdsub3 = nullptr;
    QMenu *mnuSub2 = nullptr;
    QAction *mitmTeamReset = nullptr;

    data::RecordSet *cdstGmSub1 = nullptr;
    data::RecordSet *cdstGmSub2 = nullptr;
    data::RecordSet *cdstGmSub3 = nullptr;
    data::RecordSet *cdstSql = nullptr;
    data::RecordSet *cdstSql2 = nullptr;

    // Messages and captions of the window.
    static inline const QString kCodeFormat =
        QStringLiteral("공종코드는 숫자나 영문으로 구성해야 합니다.");
    static inline const QString kCodeChange =
        QStringLiteral("공종코드는 수정 불가능. 삭제 후 다시 입력하세요.");
    static inline const QString kInputError = QStringLiteral("입력오류");
    static inline const QString kDeleteError = QStringLiteral("삭제오류");
    static inline const QString kHasLevel2 =
        QStringLiteral("2단계에서 해당 공종코드를 사용하여 삭제할 수 없습니다.");
    static inline const QString kHasLevel3 =
        QStringLiteral("3단계에서 해당 공종코드를 사용하여 삭제할 수 없습니다.");
    static inline const QString kAskDelete1 =
        QStringLiteral("기성현황보고실행 내용도 같이 삭제됩니다.\r\n\r\n삭제 하시겠습니까?");
    static inline const QString kAskDelete2 =
        QStringLiteral("기성현황보고 실행/ 부분책임 계약 / 부분책임 기성 내용도 같이 "
                       "삭제됩니다.\r\n\r\n 삭제 하시겠습니까?");
    static inline const QString kAskDelete3 = QStringLiteral(
        "부분책임 계약 / 부분책임 기성 내용도 같이 삭제됩니다.\r\n\r\n삭제 하시겠습니까?");
    static inline const QString kDelete1Failed = QStringLiteral("기성현황보고실행 삭제중 오류!");
    static inline const QString kDelete2Failed =
        QStringLiteral("기성현황보고 실행/ 부분책임 계약 / 부분책임 기성삭제중 오류!");
    static inline const QString kDelete3Failed =
        QStringLiteral("부분책임 계약 / 부분책임 기성삭제중 오류!");
    static inline const QString kTransferFailed =
        QStringLiteral("부분책임(팀) 일괄 변경중 오류! 변경된 내용이 없습니다.");
    static inline const QString kRowChangedMeanwhile =
        QStringLiteral("다른 사용자가 이 행을 먼저 변경했거나 삭제했습니다. 다시 조회하십시오.");
    static inline const QString kDeleteClosedMonth =
        QStringLiteral("부분책임 기성이 마감된 월이 있어 삭제할 수 없습니다.");
    static inline const QString kTransferClosedMonth =
        QStringLiteral("부분책임 기성이 마감된 월이 있어 팀을 변경할 수 없습니다.");
    static inline const QString kTeamHint =
        QStringLiteral("마우스 오른쪽 클릭으로 팀을 초기화 할 수 있습니다.");
    // The caption of a level's messages: "1단계 입력오류", "1단계삭제".
    static QString levelCaption(int level, const QString &what);
    // Letters A-Z, a-z and digits only.
    static bool isValidCode(const QString &code);
    // The notice shown before a team's work is moved.
    static QString transferNotice(int year, int month);

protected:
    bool writeRow(int level) override;
    DeleteRule deleteRule(int level) override;
    void bindMore(data::Sql &command) const override;
    void afterLevelRead(int level) override;
    void levelsChanged() override;

private:
    LinkedLevel levelDefinition(int number);
    // True when the transfer ran (the row itself was written with it); throws Abort when it
    // failed.
    bool transferTeam();
    // Runs the transfer's commands in one transaction; a conflict on the row (its first
    // command) or a refusal is told and refuses the post.
    bool writeTransfer(const QList<data::Sql> &commands);
    bool hasRows(const data::Sql &command);
    // Whether billing of this site and work type (a condition on bdsucode1..3) falls in a month
    // closed for the user.
    bool billingMonthClosed(const QString &workType);
    bool openLookup(int number, int lookup);
    void orderLevel1(int comboIndex, bool chosen);
    void searchLevel1(const QString &text);
};

} // namespace qx::modules
