#pragma once

// "현장별 현장경비 투입현황": the month's site-expense inputs as a cross table, one row per site
// and one column per expense item (the member's items of the class "03"), with each site's total
// and a total row. Printed as GMQ61020 and written to a spreadsheet from the rows on screen.
//
// Beyond the old window: every expense item gets its column and counts in "합계" (the old one
// used the first twenty and left the others out without a word), and the print carries every
// item, six to a page.

#include "CrossTabWindow.h"
#include "cost/GMQ61020.h"

namespace qx::modules {

class TfrmGmInputKyung : public CrossTabWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장별 현장경비 투입현황");

    explicit TfrmGmInputKyung(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    QString reportTitle() const;
    QString excelBaseName() const;
    reports::GMQ61020Context reportContext() const;

    data::RecordSet *cdstGmInputKyung;
};

} // namespace qx::modules
