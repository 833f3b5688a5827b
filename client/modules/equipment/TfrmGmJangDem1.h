#pragma once

// "장비/외주공사비 청구금액1": the month's equipment and outsourcing claims per site, kind and
// supplier (the work names of one supplier added together) with what was left unpaid, the
// amount claimed, the deductions and the total to pay, and the grand total; printed as
// GMQ55010.
//
// Beyond the old window: "공제금액" and "비고" are written at once to the claim line of the row
// (they were sent as a change set of grouped rows when the window closed, and lost when it
// failed); a row that adds several work names together is not typed, since its figures belong
// to several claim lines, and the total row is not typed.

#include "ReportListWindow.h"

namespace qx::modules {

class TfrmGmJangDem1 : public ReportListWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("장비/외주공사비 청구금액1");
    static inline const QString kSeveralWorks = QStringLiteral(
        "여러 공종이 합쳐진 행은 수정할 수 없습니다. 장비/외주공사비 기성청구에서 수정하십시오.");

    explicit TfrmGmJangDem1(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    QString reportTitle() const;
    QString excelBaseName() const;

    data::RecordSet *cdsGmJangDem1;

private:
    void writeLine(data::RecordSet &rs);
};

} // namespace qx::modules
