#pragma once

// "노임서류 갑지": the monthly labour cost cover sheet of a site. For every labour billing account
// the execution and spent amounts of the site's basis (gmnoimexe), what earlier months claimed,
// this month's claim and the cumulative total, in three tabs by the account's class: site
// ("현장(실행)"), head office ("본사") and deductions ("공제"), with the totals below and the
// actual progress rate ("실공정율") of the month's memo row.
//
// The lines are the window's: choosing a site and month makes the missing ones (ordinary
// accounts, partial-responsibility accounts per subcontractor, head-office VAT accounts per
// head-office account of the site) and the month's memo row. A claim is typed, or filled by the
// aggregation from the month's payroll, subcontract billing, meal tables, lodgings, advance fund
// and payroll taxes. Saving a core- or rental-equipment line sets its head-office VAT line to a
// tenth of it.
//
// Beyond the old window:
//  - the reset and every ticked box run as one request in one transaction; a refused statement
//    leaves the sheet as it was and says so (before, the updates already run stayed);
//  - the month's memo row is made with the lines, so that "실공정율" can be typed in any month;
//  - a meal table of the management crew without detail lines counts its own amounts.

#include "Decimal.h"
#include "LedgerWindow.h"
#include "labour/GMQ21010.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qx::modules {

class TfrmGmNoimDem : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kNoSheet = QStringLiteral("자료를 선택후 작업을 진행하세요.");
    static inline const QString kNoExcelData = QStringLiteral("작업할 내용이 없습니다.");
    static inline const QString kResetCaption = QStringLiteral("모든 금액 초기화");
    static inline const QString kResetQuestion = QStringLiteral("금액 초기화 작업을 하시겠습니까?");
    static inline const QString kResetTitle = QStringLiteral("초기화");
    static inline const QString kMonthlyPay = QStringLiteral("관리 노임집계");
    static inline const QString kSubcontract = QStringLiteral("부분책임 기성청구 집행금액");
    static inline const QString kMeals = QStringLiteral("식대(회식+간식+식비 포함, 부가세X)");
    static inline const QString kVat = QStringLiteral("부가세(식대, 숙소)");
    static inline const QString kFundSite = QStringLiteral("전도금(실행=현장)");
    static inline const QString kFundHead = QStringLiteral("전도금(본사)");
    static inline const QString kFundTotal = QStringLiteral("전도금 정산(당월출금총액)");
    static inline const QString kTax = QStringLiteral("세액");

    // The management groups of the payroll and the account kinds they fill.
    static const QList<QPair<QString, QString>> &payGroups();

    explicit TfrmGmNoimDem(WorkContext &context, QWidget *parent = nullptr);

    // The commands of the window, with the member, site and month bound.
    data::Sql sectionCommand(const QString &classification) const;
    data::Sql printCommand() const;
    data::Sql resetCommand() const;
    QList<data::Sql> monthlyPayCommands() const;
    QList<data::Sql> subcontractCommands(); // reads the site's billing items first
    QList<data::Sql> mealCommands() const;
    QList<data::Sql> vatCommands() const;
    data::Sql fundCommand(const QString &itemGroup, const QString &kind) const; // "" = every item
    data::Sql taxCommand() const;

    reports::GMQ21010Context reportContext();
    QString excelBaseName() const;
    void btnExcelClick();
    void btnAggClick();

    // Sums of a section: execution, spent, previous, this month, cumulative.
    struct Sums
    {
        Decimal ee, ea, pre, now, sum;
    };
    static Sums sumsOf(const data::RecordSet &rs);

    // The parts under the names the window has always had.
    QTabWidget *tabSections;
    RecordSetGrid *dgrdGmNoimDem1, *dgrdGmNoimDem2, *dgrdGmNoimDem3;
    data::RecordSet *cdsGmNoimDem1, *cdsGmNoimDem2, *cdsGmNoimDem3;
    data::RecordSet *cdsGmNoimMemo;
    data::RecordSet *cdstWork;
    RecordSetGrid *dgrdExcel; // hidden: the print query as the workbook's columns
    QTableWidget *dgrdFoot;
    QLineEdit *edtSakumk, *edtAggee, *edtAggsum, *edtExeJan, *edtRate;
    QPushButton *btnExe, *btnExcel, *btnPrt, *bbtnClose;

protected:
    void afterRead() override;
    void showTotals() override;
    bool canSearch() override;

private:
    void readSection(data::RecordSet &rs, const QString &classification);
    RecordSetGrid *makeSectionGrid(const QString &name, data::RecordSet *rs, const QString &title2);
    void prepareSection(data::RecordSet &rs);
    void beforePostSite(data::RecordSet &rs);
    void postRate();
    bool postMemo();
    void readSiteInfo();

    ChangeSetWriter *m_writer2 = nullptr, *m_writer3 = nullptr, *m_memoWriter = nullptr;
    QString m_siteName, m_manager, m_start, m_end;
    Decimal m_contract;
};

} // namespace qx::modules
