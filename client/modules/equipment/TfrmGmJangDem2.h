#pragma once

// "장비/외주공사비 청구금액2": the month's equipment and outsourcing claims per site, kind and
// supplier as a cross table: "합계" (the claim less what was paid otherwise, deducted and
// retained), the direct payments in one column per site of the month, the month's payments in
// one column per payment date set, "잔액" and "비고", with the grand total. Printed as GMQ56010,
// 15 − k sites to a page (k the payment columns shown), the payments on the last page.

#include "CrossTabWindow.h"
#include "equipment/EquipmentReports.h"

namespace qx::modules {

class TfrmGmJangDem2 : public CrossTabWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("장비/외주공사비 청구금액2");

    explicit TfrmGmJangDem2(WorkContext &context, QWidget *parent = nullptr);

    data::Sql listCommand() const;
    // The row query once per page group, numbered in gubn, in the order chosen.
    data::Sql printCommand() const;
    int printPages() const;
    QString reportTitle() const;
    QString excelBaseName() const;
    reports::GMQ56010Context reportContext();

    // The payment columns of the last search: (field "jdkumk" + slot, title).
    const QList<QPair<QString, QString>> &paymentColumns() const { return m_payments; }
    // "2026-11-25 현금": a slot's title from its date and kind.
    static QString paymentTitle(const QString &date, const QString &kind);

    data::RecordSet *cdsGmJangDem2;
    data::RecordSet *cdsGmJangDem2P;

protected:
    bool prepareSearch() override;

private:
    QString rowSelect() const;
    void bindSites(data::Sql &sql) const;

    QList<QPair<QString, QString>> m_payments;
};

} // namespace qx::modules
