#pragma once

#include "WorkWindow.h"

class QComboBox;
class QFrame;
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
class GridKeys;
class PeriodSelector;

// 자재비 관리: the material cost that each supplier billed each site in a month, with the
// invoices where one supplier billed one site several times. Suppliers on the left, the
// selected supplier's sites in the middle, the selected site's invoices on the right. The month
// can be seeded from the purchase orders, closed for this window, and re-opened with the
// member's administrator password, which the server checks (and requires for the re-opening).
class TfrmGmJJCust : public WorkWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("자재비 관리");
    static inline const QString kMenu = QStringLiteral("GmJJCust");
    static inline const QString kSupplierFirst =
        QStringLiteral("업체를 먼저 작업하신후에 작업을 진행하세요");
    static inline const QString kSiteFirst =
        QStringLiteral("업체/현장을 먼저 작업하신후에 작업을 진행하세요");
    static inline const QString kSiteExists =
        QStringLiteral("자료가 존재합니다. 다른 현장을 추가해주세요");
    static inline const QString kSupplierExists =
        QStringLiteral("자료가 존재합니다. 다른 거래처를 추가해주세요");
    static inline const QString kHasSites =
        QStringLiteral("작업된 내용이 존재합니다.\r우측의 내역을 삭제 한뒤 삭제 하세요");
    static inline const QString kReseed = QStringLiteral("기존 자료 삭제후 다시 집계하시겠습니까?");
    static inline const QString kClose = QStringLiteral("마감하시겠습니까? ");
    static inline const QString kReopen = QStringLiteral("마감을 해지 하시겠습니까? ");
    static inline const QString kIdMissing = QStringLiteral("아이디를 입력하세요");
    static inline const QString kPasswordMissing = QStringLiteral("패스워드를 입력하세요");
    static inline const QString kIdWrong = QStringLiteral("아이디가 틀립니다.");
    static inline const QString kPasswordWrong = QStringLiteral("패스워드가 틀립니다.");

    explicit TfrmGmJJCust(WorkContext &context, QWidget *parent = nullptr);

    QString month() const; // "yyyymm01"
    bool monthClosed() const { return isMonthClosed(); }

    // ---- actions, as the buttons and keys reach them
    void search();                 // "조회"
    bool addSupplier(const QString &code);  // a supplier row for the month (its placeholder)
    bool addSite(const QString &code);      // a site row of the selected supplier, after the check
    bool addInvoice();                      // a new invoice line, numbered after the largest
    void sumInvoices();            // "집계"
    bool seedFromOrders();         // "발주 집계"
    bool closeMonth();             // "마감"
    void showReopen();             // "마감 해제"
    bool confirmReopen();          // "확 인"
    void readSites();
    void readInvoices();

    PeriodSelector *period;
    QPushButton *btnExe;
    QComboBox *cbCustOrder, *cbSiteOrder;
    QLineEdit *edtCustSearch, *edtSiteSearch;
    RecordSetGrid *dgrdSelect, *dgrdGmJJCust, *dgrdGmJJCustD;
    data::RecordSet *cdsSelect, *cdsGmJJCust, *cdsGmJJCustD;
    QLineEdit *edtAggKum, *edtAggKum1, *edtAggSum, *edtAggKumD;
    QPushButton *btnAgg, *btnOrder, *btnMagam, *btnMagamClear, *btnClose;
    QFrame *pnlAdmin;
    QLineEdit *edtAdminId, *edtAdminPw;
    QPushButton *btnAdminOk, *btnAdminCancel;

private:
    data::Sql bound(data::Sql command) const;
    QString supplier() const;
    QString siteOfRow() const;
    void showTotals();
    void showClosing();
    void findNearest(data::RecordSet *set, QComboBox *order, const QString &text);
    bool lookupSupplier();
    bool lookupSite();
    void beforeSupplierPost();
    void beforeSupplierDelete();
    void beforeSiteDelete();

    ChangeSetWriter *m_siteWriter = nullptr;
    ChangeSetWriter *m_invoiceWriter = nullptr;
    bool m_siteWritten = false;
    bool m_reading = false;
};

} // namespace qx::modules
