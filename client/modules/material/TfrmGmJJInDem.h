#pragma once

#include "WorkWindow.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qx {
class RecordSetGrid;
namespace data {
class RecordSet;
class Sql;
} // namespace data
} // namespace qx

namespace qx::modules {

class ChangeSetWriter;
class PeriodSelector;

// 자재비 청구: the month's claim and payment sheet per supplier: the supplier's lines per site
// with what was owed from earlier months (전월미지급), this month's material cost (금회금액),
// what was paid, deducted and retained, the direct payment and ten payment slots, and the
// balances; one payment schedule (ten dates and kinds) for the whole month.
class TfrmGmJJInDem : public WorkWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("자재비 청구");
    static inline const QString kReseed = QStringLiteral("기존 자료 삭제후 다시 집계하시겠습니까?");
    static inline const QString kDeleteAll = QStringLiteral("전체 자료를 삭제 하시겠습니까?");
    static inline const QString kBalanceToPayment =
        QStringLiteral("모든 거래처의 잔액을 지급금액1에 집계하시겠습니까?\r(기존 지급금액1은 바뀝니다)");
    static inline const QString kSupplierExists =
        QStringLiteral("자료가 존재합니다. 다른 거래처를 추가해주세요");
    static inline const QString kSiteExists =
        QStringLiteral("자료가 존재합니다. 다른 현장을 추가해주세요");
    static inline const QString kHasSites =
        QStringLiteral("작업된 내용이 존재합니다.\r우측의 내역을 삭제 한뒤 삭제 하세요");

    explicit TfrmGmJJInDem(WorkContext &context, QWidget *parent = nullptr);

    QString month() const;     // M, "yyyymm01"
    QString previous() const;  // P

    void search();                          // "조회"
    bool pullLines();                       // "전월잔액/당월업체  끌어오기"
    bool deleteMonth();                     // "전체 삭제"
    bool balanceToPayment();                // "잔액->지급금액1 집계"
    bool applySchedule();                   // "적용/조회"
    bool addSupplier(const QString &code);
    bool addSite(const QString &code);
    void readLines();

    PeriodSelector *period;
    QPushButton *btnExe;
    QComboBox *cbCustOrder, *cbSiteOrder;
    QLineEdit *edtCustSearch, *edtSiteSearch;
    QList<QLineEdit *> edtDates;   // 지급일자 1 … 10
    QList<QComboBox *> cbKinds;    // 구분 1 … 10
    QPushButton *btnApply;
    RecordSetGrid *dgrdSelect, *dgrdGmJJInDem, *dgrdGmJJInDemSum;
    data::RecordSet *cdsSelect, *cdsGmJJInDem, *cdsGmJJInDemSum;
    QPushButton *btnPull, *btnDeleteAll, *btnBalance, *btnClose;

private:
    data::Sql bound(data::Sql command) const;
    QString supplier() const;
    void readTotal();
    void showSchedule();
    void showPaymentColumns();
    QString scheduleDate(int slot) const;
    QString scheduleKind(int slot) const;
    bool lookupSupplier();
    bool lookupSite();
    void prepareLines(data::RecordSet &set);

    ChangeSetWriter *m_writer = nullptr;
    bool m_reading = false;
};

} // namespace qx::modules
