#pragma once

// "전도금 을지": the detailed statement of a site's advance fund for one month. Every line of the
// month, grouped by advance-fund classification, with a "소계" per classification, a "합계" per
// kind (site execution 실행, head office 본사) and the "총계" of the month; below the grid the
// totals of the two kinds and of the whole month. Printed through GMQ31020 and written to a
// spreadsheet from the same rows. Nothing here is editable.
//
// A line's receipt is what the cash book counts as one: the cash received and, for a payment by
// the corporate card, the same amount once more (the column says "선금및법인카드"). So the
// statement's receipts, payments and difference are the cash book's for the same site and month.

#include "LedgerWindow.h"
#include "advance/GMQ31020.h"

class QLineEdit;

namespace qx::modules {

class TfrmGmJunInOutVw : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("전도금 을지");

    explicit TfrmGmJunInOutVw(WorkContext &context, QWidget *parent = nullptr);

    // The rows of the site and month searched.
    data::Sql listCommand() const;
    // "2026년 03월 전도금 출금내역조회".
    QString reportTitle() const;
    // site name + "_" + yyyy + "년 " + mm + "월_전도금출금내역조회".
    QString excelBaseName() const;
    reports::GMQ31020Context reportContext() const;

    // "조회", "출력", "엑셀저장".
    void btnExeClick() { search(); }
    void btnPrintClick() { printList(); }
    void btnExcelClick() { excelList(); }

    // The three total rows under the grid: receipts, payments, difference.
    QLineEdit *kumkh11, *kumkh12, *kumkh13;     // 실행합계
    QLineEdit *kumkb21, *kumkb22, *kumkb23;     // 본사합계
    QLineEdit *dkinputT, *dkOutputT, *dkInOutT; // 합계
    QPushButton *btnExe, *btnPrint, *btnExcel;
    RecordSetGrid *dgrdList;
    data::RecordSet *cdstGmJunInOutVw;

protected:
    void showTotals() override;
};

} // namespace qx::modules
