#pragma once

// "현장별 전도금 지급 리스트": for one month, one row per site with the month's advance-fund
// payments (전도금), their corporate-card part (법인카드), the month's receipts (선지급금) and what
// is left to settle (전도금정산 = 전도금 − 법인카드 − 선지급금), for head office to approve.
// Printed as the draft GMQ46010 and written to a spreadsheet from the same rows.

#include "ReportListWindow.h"
#include "labour/GMQ46010.h"

class QLineEdit;

namespace qx::modules {

class TfrmGmJunGian : public ReportListWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장별 전도금 지급 리스트");

    explicit TfrmGmJunGian(WorkContext &context, QWidget *parent = nullptr);

    // The rows of a month, with the filter on screen.
    data::Sql listCommand() const;
    // "2026년 03월 전도금 기안지", with "(" PM name ")" when one PM's sites are listed.
    QString reportTitle() const;
    // "2026년 03월_전도금기안지", likewise.
    QString excelBaseName() const;
    reports::GMQ46010Context reportContext() const;

    QLineEdit *subkumk1, *subkumk2, *subkumk3, *subkumk4;

protected:
    void afterRead() override;
};

} // namespace qx::modules
