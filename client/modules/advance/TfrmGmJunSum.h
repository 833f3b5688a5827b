#pragma once

// "전도금 갑지": the summary statement of a site's advance fund for one month. One row per
// advance-fund classification: its execution budget (gmdkumkexe, kept by "전도금 실행내역"), the
// payments of the months before, this month's receipts and payments and the payments so far;
// the totals of the two kinds (실행, 본사) and of all; above the grid the month's cash figures.
// Printed through GMQ32010 (with the month's payments other than by corporate card) and written
// to a spreadsheet. Nothing here is editable.
//
// Receipts and balances are the cash book's: a payment by the corporate card counts once more
// as a receipt, in the months before as in this one, so the balance here is the cash book's.

#include "Decimal.h"
#include "LedgerWindow.h"
#include "advance/GMQ31020.h"

class QLineEdit;

namespace qx::modules {

class TfrmGmJunSum : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("전도금 갑지");

    explicit TfrmGmJunSum(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    data::Sql cashCommand() const;
    // "2026년 03월 전도금 정산집계표".
    QString reportTitle() const;
    // site name + "_" + yyyy + "년 " + mm + "월_전도금 정산집계표".
    QString excelBaseName() const;
    reports::GMQ32010Context reportContext() const;

    void btnExeClick() { search(); }
    void btnPrintClick() { printList(); }
    void btnExcelClick() { excelList(); }

    // The month's cash, as read (전회잔액 and 잔액 are not shown).
    struct Cash
    {
        Decimal preKumk, mInkk, mInkk2, moutkk, jan;
    };
    Cash cash() const { return m_cash; }

    // 실행합계, 본사합계, 합계: budget, earlier payments, receipts, payments, cumulative.
    QLineEdit *kumkh[5];
    QLineEdit *kumkb[5];
    QLineEdit *kumkt[5];
    QLineEdit *edtMInkk, *edtMInkk2, *edtMoutkk; // 수입금액, 법인카드, 당월출금
    QPushButton *btnExe, *btnPrint, *btnExcel;
    RecordSetGrid *dgrdList;
    data::RecordSet *cdstGmJunSum;
    data::RecordSet *cdstGmJunSumB;

protected:
    void afterRead() override;
    void showTotals() override;

private:
    Cash m_cash;
    Decimal m_executionLeft;
};

} // namespace qx::modules
