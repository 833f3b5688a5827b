#pragma once

#include "CrossTabWindow.h"
#include "material/MaterialReports.h"

namespace qx::modules {

// 거래처/현장별 자재비 청구: the claims of the month per supplier (rows) with the direct payments
// per site (columns), the payments of the slots that have a date or kind, and the balance.
class TfrmGmJJInDemInq1 : public CrossTabWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("거래처/현장별 자재비 청구");

    explicit TfrmGmJJInDemInq1(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    QString reportTitle() const;
    QString excelBaseName() const;
    reports::MaterialCrossContext reportContext() const;
    // The payment columns shown after the last search (fields and titles, in slot order).
    const QStringList &paymentFields() const { return m_paymentFields; }
    const QStringList &paymentTitles() const { return m_paymentTitles; }
    // The title of a payment slot from a date "yyyymmdd" and a kind ('0' 현금, '1' 어음).
    static QString slotLabel(const QString &date, const QString &kind);

    data::RecordSet *cdsGmJJInDemInq1;

protected:
    void afterRead() override;
    QList<GridColumn> trailingColumns() const override;

private:
    QStringList m_paymentFields, m_paymentTitles;
};

} // namespace qx::modules
