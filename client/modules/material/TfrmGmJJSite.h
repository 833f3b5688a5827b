#pragma once

#include "CrossTabWindow.h"
#include "material/MaterialReports.h"

namespace qx::modules {

// 현장별 자재비 집계: the material cost of the month per supplier (rows) and site (columns),
// with 전회 (earlier months), 금회 (this month) and 합계 per site. Before the material cost
// window closes the month the sites and amounts are the month's purchase orders; once it is
// closed, the entered material costs.
class TfrmGmJJSite : public CrossTabWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장별 자재비 집계");

    explicit TfrmGmJJSite(WorkContext &context, QWidget *parent = nullptr);

    // Whether the month of the last search was closed by the material cost window.
    bool monthClosed() const { return m_closed; }
    data::Sql siteCommand() const;
    data::Sql listCommand() const;
    QString reportTitle() const;
    QString excelBaseName() const;
    reports::MaterialCrossContext reportContext() const;

    data::RecordSet *cdsGmJJSite;

protected:
    bool prepareSearch() override;

private:
    bool m_closed = false;
};

} // namespace qx::modules
