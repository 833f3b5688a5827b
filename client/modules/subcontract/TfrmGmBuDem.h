#pragma once

// "부분책임공사 - 기성청구": the monthly progress billing of one partial-responsibility team at
// one site. The billing lines (one per contracted work-type line, with contract, previous,
// current and cumulative figures and their percentages of the contract), the execution lines
// (one per partial-responsibility class of the site, what the team was paid), the head (person
// in charge carried from the month before, free remarks), the aggregation of the paid amounts
// from payroll, meals and lodging, the statement workbook and its print.
//
// Beyond the old window:
//  - the lines, the cleanup and the head of a month are made in one transaction each time the
//    selection is complete; a refusal changes nothing and is shown;
//  - the cleanup of lines whose class or work type is gone (current or later month only) takes
//    the month on screen alone, so paid amounts of past months are never deleted;
//  - the reset and the ticked boxes of the aggregation run in one transaction;
//  - remarks are read whole (255 characters), so that saving a line never cuts its remark.

#include "Decimal.h"
#include "LedgerWindow.h"
#include "SubcontractCommon.h"
#include "subcontract/GMQ12010.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qx::modules {

class BuDemStatement;
class SubtotalRows;
class TeamSelector;

class TfrmGmBuDem : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kNote =
        QStringLiteral("※ 부분책임 팀이 바뀐경우(회색표시)는    합계에 포함되지 않습니다.");
    static inline const QString kChooseFirst = QStringLiteral("자료를 선택 후 작업을 진행하세요.");
    static inline const QString kNothing = QStringLiteral("작업할 내용이 없습니다.");
    static inline const QString kResetQuestion =
        QStringLiteral("금액 초기화 작업을 하시겠습니까?");
    static inline const QString kResetCaption = QStringLiteral("초기화");
    static inline const QString kDone = QStringLiteral("작업이 완료 되었습니다.");
    static inline const QString kExcelCaption = QStringLiteral("EXCEL 저장");
    static inline const QString kExcelDone =
        QStringLiteral("작업완료!\r\n엑셀 프로그램에서 확인 하세요!");
    static inline const QString kExcelCancelled = QStringLiteral("작업 취소!");

    explicit TfrmGmBuDem(WorkContext &context, QWidget *parent = nullptr);

    static bool isGrey(const data::Record &row);

    // The month before the one on screen, "yyyymm01".
    QString previousMonth() const;
    // The commands, bound to the filter on screen.
    data::Sql billingCommand(bool hideGrey) const;
    data::Sql executionCommand() const;
    QList<data::Sql> resetCommands() const;
    QList<data::Sql> labourCommands() const;     // cb1
    QList<data::Sql> allowanceCommands() const;  // cb4
    QList<data::Sql> mealCommands() const;       // cb2
    QList<data::Sql> lodgingCommands() const;    // cb5

    struct Totals
    {
        Decimal aggconsum, aggsumpre, aggsum, aggsumt;
        Decimal aggprekumk, aggkumk, calcaggsumupr, calcminus;
        QString preper, per, tper;
    };
    Totals totals() const;

    // The statement's figures as on screen; its file name (without folder and extension).
    BuDemStatement statement() const;
    QString statementBaseName() const;
    void btnExcelClick();
    void btnAggClick();
    void btnPrtClick();
    // Saves the head (person in charge, remarks); false when the server refused it.
    bool saveHead();
    // What the printed statement reads (the site row is read here).
    reports::GMQ12010Context reportContext();

    TeamSelector *team;
    RecordSetGrid *dgrdGmBuCon, *dgrdGmBuExe;
    data::RecordSet *cdsGmBuDem, *cdsGmBuExe, *cdsGmBuMast, *cdstSqlExe;
    QLineEdit *edtAggconsum, *edtAggprekumk, *edtAggkumk, *edtCalcaggsumupr, *edtCalcminus;
    QLineEdit *DBEdit7;
    QCheckBox *CheckBox1;
    QPlainTextEdit *DBMemo1;
    QLineEdit *aggconsum, *aggsumpre, *aggsum, *aggsumt, *aggpreper, *aggper, *aggtper;
    QLineEdit *aggprekumk, *aggkumk, *calcaggsumupr;
    QCheckBox *cbkuminit, *cb1, *cb2, *cb5, *cb4;
    QPushButton *btnAgg, *btnPrt, *btnExcel, *bbtnClose;
    SubtotalRows *greyRows;

protected:
    bool canSearch() override;
    QVariantHash extraFilterValues() const override;
    QString filterText() const override;
    void afterRead() override;
    void showTotals() override;

private:
    void readExecution();
    void readHead();
    void readBilling();
    void prepareBilling();
    void prepareExecution();
    void calcBilling(data::RecordSet &rs);
    QList<data::Sql> setPaid(const QString &source, const QString &group,
                             const QString &extraSet = {}) const;
    QString occupationFilter(const QString &column) const;

    ChangeSetWriter *m_exeWriter = nullptr, *m_headWriter = nullptr;
    subcontract::FollowingAmount m_amount{QStringLiteral("bdqty"), QStringLiteral("bcupr"),
                                          QStringLiteral("bdkumk")};
};

} // namespace qx::modules
