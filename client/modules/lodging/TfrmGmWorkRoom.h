#pragma once

// "현장숙소현황": what each lodging of a site cost in one month (the four cost items of the
// lodging master and their VAT), with the total of the earlier months, the deposit and the crew
// using it. A month is started by copying the lodging master or the previous month, corrected by
// hand, printed through GMQ42010 and written to a spreadsheet. For lodgings charged through the
// advance fund the window writes the payments into the site's cash book (gmdkumk) and links them
// (gmworkroomdkumk), so that generating again replaces them and deleting the month's row may
// take them along.
//
// Where this window differs from the older one, because that one lost or doubled money:
//  - the generated payments of a lodging are found again by lodging, month, description and
//    account whatever date they were written with, so generating twice (even for another day)
//    never books a payment twice; lines typed in the cash book are never touched;
//  - the whole generation is one transaction, and it is refused for a month the cash book has
//    closed: nothing half-written stays behind;
//  - the commission of a "현금영수증" lodging is booked as the commission itself (VAT included),
//    not as the deposit; with "세금계산서" the commission is split into its net amount and its VAT.

#include "LedgerWindow.h"

#include <QList>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qx::modules {

class TfrmGmWorkRoom : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("현장숙소현황");
    static inline const QString kNoData = QStringLiteral("자료를 선택후 작업을 진행하세요.");
    static inline const QString kCopyQuestion = QStringLiteral("복사작업을 하시겠습니까?");
    static inline const QString kCopyReplace =
        QStringLiteral("작업한 내용이 존재합니다. 작업한 내용 삭제후 ");
    static inline const QString kCopyDone = QStringLiteral("작업완료.");
    static inline const QString kGenerated = QStringLiteral("작업이 완료되었습니다.");
    static inline const QString kDeleteLinked =
        QStringLiteral("전도금 생성이 된 항목입니다. 같이 삭제 하시겠습니까?");
    static inline const QString kCashBookClosed =
        QStringLiteral("전도금 출납관리가 마감된 월입니다. 전도금 생성을 할 수 없습니다.");
    static inline const QString kSiteOwn = QStringLiteral("##########");
    static inline const QString kCrewOwn = QStringLiteral("####");

    explicit TfrmGmWorkRoom(WorkContext &context, QWidget *parent = nullptr);

    // One advance-fund payment as the generation writes it.
    struct Payment
    {
        QString room;
        QString trade; // dksang
        QString description;
        QString account;
        Decimal amount;
    };

    // ---- actions ----------------------------------------------------------------------------
    // "복사작업" panel: fromMaster true for "숙소정보 복사", false for "현장숙소현황 전월 복사".
    void openCopy();
    bool runCopy();
    // "전도금 생성" panel and its run.
    void openGenerate();
    bool runGenerate();
    // The payments the generation would write for the rows on screen and the panel's choices.
    QList<Payment> payments() const;
    // "사용자 삭제": clears the crew of the current row and posts it.
    void clearCrew();
    // The lodging lookup into the current row ("코드" double-click), and the crew lookup.
    bool chooseRoom();
    bool chooseCrew();
    // The site's item names (rpname2 ... rpname5); empty without lodgings.
    QStringList itemNames() const { return m_itemNames; }

    QString excelBaseName() const;

    // ---- components --------------------------------------------------------------------------
    RecordSetGrid *dgrdGmWorkRoom;
    data::RecordSet *cdsGmWorkRoom;
    QLineEdit *aggdeposit = nullptr, *aggpresum = nullptr, *aggpay2 = nullptr, *aggvat2 = nullptr,
              *aggpay3 = nullptr, *aggvat3 = nullptr, *aggpay4 = nullptr, *aggvat4 = nullptr,
              *aggpay5 = nullptr, *aggvat5 = nullptr, *calcaggsumpay = nullptr,
              *calcaggsumvat = nullptr, *calcaggtotal = nullptr;
    QPushButton *btnCopy, *btnGenerate, *btnPrint, *btnExcel;
    QAction *actClearCrew;

    QFrame *pnlCopy;
    QRadioButton *rbCopyRoom, *rbCopyPrev;
    QPushButton *btnCopyRun, *btnCopyClose;

    QFrame *pnlGenerate;
    QDateEdit *dtpDate;
    QCheckBox *cbDeposit = nullptr, *cbCommission = nullptr, *cbItems = nullptr;
    QRadioButton *rbCashReceipt, *rbTaxInvoice;
    QPushButton *btnGenerateRun, *btnGenerateClose;

protected:
    void afterRead() override;
    void showTotals() override;

private:
    void readItemNames();
    void applyTitles();
    void newRowDefaults(data::RecordSet &rs);
    void deleteSavedRow();
    void closePanel(QFrame *panel);
    QList<data::Sql> paymentCommands(const Payment &p, const QString &date) const;

    QStringList m_itemNames;
};

} // namespace qx::modules
