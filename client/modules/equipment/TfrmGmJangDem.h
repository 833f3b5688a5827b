#pragma once

// "장비/외주공사비 기성청구": the month's progress claims and payments of a site's equipment and
// outsourcing contracts (gmjangdem), one line per contract of "장비/외주공사비 계약": the amount
// claimed, the tax invoice, deductions, retention, direct payment and up to ten payments, with
// the earlier months' claims and payments beside them and the totals per kind under the list.
// The lines of the month are made from the contracts when the site and month are read (taking
// the month's payment dates from another site's lines), and the lines of contracts that are
// gone are removed. The ten payment dates and kinds of the month are set in the payment panel;
// "적용/조회" writes them and fills a newly dated payment with each line's open balance.
//
// Beyond the old window: "적용/조회" asks first, writes the site on screen only (it rewrote the
// dates and emptied payments at every site of the member) and, like every writing action, is
// not offered to a read-only user; the schedule, the emptied payments and the filled payment
// are written in one transaction. A line the server refuses is shown with its message and kept.
// The search box moves to the nearest line as in the contract window.

#include "LedgerWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qx::modules {

class TfrmGmJangDem : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("장비/외주공사비 기성청구");
    static inline const QString kApplyQuestion =
        QStringLiteral("지급일자와 구분을 이 현장의 기성청구 내역에 적용하시겠습니까?");
    static inline const QString kApplyCaption = QStringLiteral("적용/조회");
    static inline const QString kBadDate = QStringLiteral("지급일자를 확인하세요.");
    static constexpr int kSlots = 10;

    explicit TfrmGmJangDem(WorkContext &context, QWidget *parent = nullptr);

    // The commands of the window, with the filter's values bound.
    data::Sql listCommand() const;
    data::Sql totalsCommand() const;
    data::Sql excelCommand() const;
    QString excelBaseName() const;
    // "적용/조회": the schedule of the panel for the site and month searched.
    QList<data::Sql> applyCommands(int newSlot) const;
    // The first slot whose date box is filled while the current line has no date there; 0
    // when there is none.
    int newSlot() const;

    void btnApplyClick();
    void btnExcelClick();
    void setOrder(int index);
    void searchNearest(const QString &text);

    QComboBox *cbOrder;
    QLineEdit *edtSearch;
    QList<QLineEdit *> edtDates;   // edtDate1 ... edtDate10
    QList<QComboBox *> cbKinds;    // cbGubn1 ... cbGubn10
    QPushButton *btnExe, *btnApply, *btnExcel;
    RecordSetGrid *dgrdGmJangDem;
    RecordSetGrid *dgrdGmJangDemT;
    RecordSetGrid *dgrdExcel;
    data::RecordSet *cdsGmJangDem;
    data::RecordSet *cdsGmJangDemT;
    data::RecordSet *cdsGmJangDemExcell;
    data::RecordSet *cdstSql;

    // The date of a slot's box as "yyyymmdd" ("" when empty; `ok` false when it is no date).
    QString slotDate(int slot, bool *ok = nullptr) const;
    // The kind of a slot: "0", "1" or "".
    QString slotKind(int slot) const;

protected:
    void afterRead() override;
    void showTotals() override;

private:
    void showSchedule();
    void showPaymentColumns();
};

} // namespace qx::modules
