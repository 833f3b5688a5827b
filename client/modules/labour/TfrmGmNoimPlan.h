#pragma once

// "잔여예상 투입": the remaining input plan of a site for a month (gmnoimplan). The lines are those
// of the execution basis (without the head-office accounts), each with its budget, the claims
// of the months before, this month's claim from the cover sheet, and the input still expected
// until completion (typed, with a remark); the remaining budget and the projected over- or
// under-run follow on the client. The month's memo (gmnoimmeno.nmmemo1) is kept under the grid.
// It prints as GMQ22010 and writes a workbook whose total and memo rows are made here from the
// rows on screen.

#include "LedgerWindow.h"
#include "labour/GMQ22010.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qx::modules {

class TfrmGmNoimPlan : public LedgerWindow
{
    Q_OBJECT

public:
    explicit TfrmGmNoimPlan(WorkContext &context, QWidget *parent = nullptr);

    // "03월 투입" for March.
    static QString monthTitle(int month);

    data::Sql listCommand() const;
    // The month's memo to the server (inserted or replaced); false when refused (the user was
    // told). Nothing is sent when the memo is as stored.
    bool saveMemo();

    reports::GMQ22010Context reportContext() const;
    QString reportTitle() const;
    QString excelBaseName() const;
    // The workbook's rows: the lines, "현장계" and "비고", sorted as the plan's keys.
    void buildWorkRows();

    RecordSetGrid *dgrdGmNoimPlan;
    data::RecordSet *cdsGmNoimPlan;
    data::RecordSet *cdsGmNoimMemo;
    data::RecordSet *cdstWork;
    RecordSetGrid *dgrdWork; // hidden: the workbook is written through it
    QPlainTextEdit *DBMemo1;
    QLineEdit *aggee, *aggpre, *aggndkumk, *aggsum, *aggexejan, *aggnpkumk, *aggtotal1,
        *aggtotal2;
    QPushButton *btnPrint, *btnExcel, *bbtnClose;

protected:
    void afterRead() override;
    void showTotals() override;
    bool canSearch() override;

private:
    void readMemo();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QString m_memoStored;
    QString m_memoSite, m_memoMonth;
};

} // namespace qx::modules
