#pragma once

// "월별 부분책임집계표": for one site and a range of work months, one amount column per month:
// each team's classes, the team total ("합계") and its work count ("공수"), then the site's
// labour-claim accounts, and the grand total. Read only; written to a spreadsheet.

#include "Sql.h"
#include "WorkWindow.h"

#include <QStringList>

class QPushButton;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class PeriodSelector;
class SiteSelector;

class TfrmGmBuMonth : public WorkWindow
{
    Q_OBJECT

public:
    static inline const QString kStartAfterEnd =
        QStringLiteral("작업년월의 시작이 끝보다 뒤입니다.");

    explicit TfrmGmBuMonth(WorkContext &context, QWidget *parent = nullptr);

    // The months of the range on screen, "yyyymm", in order (empty when the start lies after
    // the end).
    QStringList months() const;
    data::Sql listCommand(const QStringList &months) const;
    // "조회": false when the range is empty (the user was told).
    bool search();
    void btnExcelClick();

    SiteSelector *site;
    PeriodSelector *periodFrom, *periodTo;
    QPushButton *btnSearch, *btnExcel, *bbtnClose;
    RecordSetGrid *dgrdGmBuMon;
    data::RecordSet *cdsGmBuMon;

private:
    void buildColumns(const QStringList &months);
};

} // namespace qx::modules
