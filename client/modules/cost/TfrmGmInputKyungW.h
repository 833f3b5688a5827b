#pragma once

// "현장경비 투입 입력": the month's site-expense amounts of every site (the site-expense lines of
// 현장 투입관리, gminpd), typed per site and item, and the four social-insurance items filled from
// the month's payroll, for every site or the current row's site. Printed as GMQ61020 from this
// window's own lines, and written to a spreadsheet.
//
// Beyond the old window: the print shows this window's lines (it used to print whatever the
// other window, 현장별 현장경비 투입현황, had read last, or nothing); the insurance aggregation of
// all sites runs in one transaction, so a refused update leaves every site as it was.

#include "LedgerWindow.h"
#include "cost/GMQ61020.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qx::modules {

class TfrmGmInputKyungW : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장경비 투입 입력");
    static inline const QString kAggregateQuestion =
        QStringLiteral("국민연금/건강보험/장기요양/고용보험을 집계\r전체 현장을 집계하시려면 "
                       "<Yes>\r선택된 현장을 집계하시려면 <No>");
    static inline const QString kAggregateCaption = QStringLiteral("집계");
    static inline const QString kAggregated = QStringLiteral("집계가 완료 되었습니다");

    explicit TfrmGmInputKyungW(WorkContext &context, QWidget *parent = nullptr);

    // "집계작업": the insurance items of every site (Yes) or of the current row's site (No).
    void aggregate();
    // The payroll updates of one site's month.
    QList<data::Sql> insuranceCommands(const QString &siteCode) const;
    // "순서": 0 현장코드순, 1 현장명칭순; the box moves to the nearest row.
    void setOrder(int index);
    void searchNearest(const QString &text);

    QString reportTitle() const;
    QString excelBaseName() const;
    reports::GMQ61020Context reportContext() const;

    QComboBox *cbOrder;
    QLineEdit *edtSearch;
    QPushButton *btnExe, *btnAgg, *btnExcel, *btnPrint;
    data::RecordSet *cdsGmInptW;
    RecordSetGrid *dgrdInptW;

protected:
    void afterRead() override;
};

} // namespace qx::modules
