#pragma once

// "현장별 간접비 청구현황": per site the contract amounts of the four indirect-cost items claimed
// from the client separately (안전관리비, 국민연금, 건강/장기, 퇴직공제) on the tab "계 약", and
// on "기성청구" the month's claims with the earlier claims and what remains of the contract.
// Querying a month gives every contract its claim row of the month. "삭제" removes a site's
// contract with every claim of it, after a question, in one transaction.

#include "Decimal.h"
#include "ReportRegistry.h"
#include "WorkWindow.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
class Sql;
} // namespace data
} // namespace qx

namespace qx::modules {

class ChangeSetWriter;
class GridKeys;
class PeriodSelector;
class PrintAction;
class StaleFilterCheck;

class TfrmGmSafeAgr : public WorkWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장별 간접비 청구현황");
    static inline const QString kChooseSite = QStringLiteral("현장을 선택 해주십시오.");
    static inline const QString kDuplicate = QStringLiteral("이미 등록되어있는 현장 코드입니다.");
    static inline const QString kDuplicateCaption = QStringLiteral("입력오류");
    static inline const QString kInUse = QStringLiteral(
        "기성청구에서 사용중 입니다. 기성청구에서 삭제 후 작업하시기 바랍니다.");
    static inline const QString kInUseCaption = QStringLiteral("삭제오류");
    static inline const QString kDeleteQuestion = QStringLiteral("삭제하시겠습니까?");
    static inline const QString kDeleteCaption = QStringLiteral("삭제");
    static inline const QString kDeleted = QStringLiteral("삭제가 완료되었습니다.");

    explicit TfrmGmSafeAgr(WorkContext &context, QWidget *parent = nullptr);

    void search();
    // "삭제": the contract and every claim of the current line's site.
    void deleteSite();
    static QString deleteSiteQuestion(const QString &siteName);

    data::RecordSet *cdstGmnmsafeagr;
    data::RecordSet *cdstGMnmsafedem;
    RecordSetGrid *dgrdAgr;
    RecordSetGrid *dgrdDem;
    ChangeSetWriter *agrWriter;
    ChangeSetWriter *demWriter;
    GridKeys *agrKeys;
    GridKeys *demKeys;
    PeriodSelector *period;
    QTabWidget *tabs;
    QComboBox *cbOrder;
    QButtonGroup *rgDem;
    QButtonGroup *rgAgr;
    QPushButton *btnExe, *btnDelete, *btnPrint, *btnClose;
    PrintAction *print;
    StaleFilterCheck *stale;
    QString reportTitle() const;
    // The rows and columns the report prints: the grid as it is on screen.
    reports::ReportArguments reportArguments() const;
    QHash<QString, QLineEdit *> totals;

private:
    data::Sql bound(const QString &text) const;
    void readContracts();
    void readClaims();
    void showTotals();
    void setOrder(int index);
    void appendContract();
    void deleteContract();
    void deleteClaim();
    void chooseSite();
    bool postAll();
    QString m_searched;
};

} // namespace qx::modules
