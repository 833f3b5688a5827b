#pragma once

// "현장별 부분책임 집계표": for one work month, every site in progress with its partial-
// responsibility teams: the teams' execution and direct/partial budgets, what they were paid up
// to two months before, last month and this month, the cumulative paid amount and its rate to
// the direct/partial budget, with a total row ("ZZZ") per site. Narrowed to a PM's or a team's
// sites; printed and written to a spreadsheet.

#include "ReportListWindow.h"

namespace qx::modules {

class TfrmGmBuSite : public ReportListWindow
{
    Q_OBJECT

public:
    explicit TfrmGmBuSite(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    QString excelBaseName() const;
};

} // namespace qx::modules
