#pragma once

// "장비/외주공사비 기성청구/대금지급": every equipment and outsourcing claim line of a month at
// every site with its contract, claim and payment figures, a subtotal per site and kind, a
// total per site and the grand total, printed as GMQ54010.
//
// Beyond the old window: only the stored amounts of a claim line ("금회기성", "유보금액") and its
// remark are typed, and they are written to that claim line by its key (site, kind, supplier,
// work name) at once, the statement's totals following; the derived columns ("전회 지급누계",
// "실제예정 지급금액") and the total rows, whose change was sent as a change set of no table and
// lost, are not typed; a refused write is shown.

#include "ReportListWindow.h"

namespace qx::modules {

class TfrmGmJangDemSel : public ReportListWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("장비/외주공사비 기성청구/대금지급");

    explicit TfrmGmJangDemSel(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    QString reportTitle() const;
    QString excelBaseName() const;

    data::RecordSet *cdsGmJangDemSel;

private:
    void writeLine(data::RecordSet &rs);
};

} // namespace qx::modules
