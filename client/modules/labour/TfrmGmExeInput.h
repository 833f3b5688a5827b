#pragma once

// "현장별 실행대비 리스트": for one month, one row per site with its labour contract (계약금액), the
// execution basis of its site accounts (실행금액), its labour claims of all months up to the one
// chosen (투입금액), what is left (잔여금액) and the share claimed (투입/실행금액), for head office
// to approve. Printed as the draft GMQ44010 and written to a spreadsheet from the same rows.

#include "ReportListWindow.h"
#include "labour/GMQ44010.h"

class QLineEdit;

namespace qx::modules {

class TfrmGmExeInput : public ReportListWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장별 실행대비 리스트");

    explicit TfrmGmExeInput(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    // "2026년 03월 현장실행대비표", with "(" PM name ")" when one PM's sites are listed.
    QString reportTitle() const;
    // "2026년 03월_현장실행대비표", likewise.
    QString excelBaseName() const;
    reports::GMQ44010Context reportContext() const;

    QLineEdit *subgkumk, *subekumk, *subndkumk, *subjkumk;
    // The share of the totals claimed, beside them: "12.3 %".
    QLineEdit *edtRatio;

protected:
    void afterRead() override;
};

} // namespace qx::modules
