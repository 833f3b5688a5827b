#pragma once

// "현장별 노무비 지급 리스트": for one month, one row per site with what is paid for labour: the
// man-days and pay of the workers (직영/외주 노임), the pay of the management staff, allowances
// and lodging charged to labour (노임외), the deductions, what is paid, the meals (VAT
// included, the corporate card's left out) and the average pay per man-day. Read from the
// month's payroll, lodging and meal sheets; printed as the draft GMQ45010 and written to a
// spreadsheet from the same rows.

#include "ReportListWindow.h"
#include "labour/GMQ45010.h"

class QLabel;
class QLineEdit;

namespace qx::modules {

class TfrmGmNmGian : public ReportListWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장별 노무비 지급 리스트");

    explicit TfrmGmNmGian(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    // "2026년 03월 노무비 기안지", with "(" PM name ")" when one PM's sites are listed.
    QString reportTitle() const;
    // "2026년 03월_노무비기안지", likewise.
    QString excelBaseName() const;
    reports::GMQ45010Context reportContext() const;

    QLineEdit *subkumk1, *subkumk2, *subkumk3, *subkumk4, *subkumk5, *subkumk6, *subkumk7;
    // The average pay per man-day of the totals, in whole thousands.
    QLineEdit *edtAverage;
    // What 노임외 holds, beside the buttons.
    QLabel *lblNote;

protected:
    void afterRead() override;
};

} // namespace qx::modules
