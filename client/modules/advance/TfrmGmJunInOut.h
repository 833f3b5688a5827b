#pragma once

// "전도금 입력": the cash book of a site's advance fund. For one site and one month the user
// records each receipt and payment as a line (gmdkumk), may attach a scanned receipt to a line
// (ReceiptImagePane), sees the month's totals and the balance, prints the month through GMQ31010
// and writes it to a spreadsheet. Lines with a malformed date are found and removed in their own
// panel (MalformedDatePanel).
//
// The balance is never stored: the balance brought forward is summed from all earlier lines of
// the site on every search. A corporate-card payment counts as a receipt of the same amount as
// well (dkinput2), so it leaves the site's cash unchanged.
//
// What this window does beyond the old cash book, because the old one lost data or let the
// wrong people change it:
//  - a line is deleted only after "삭제하시겠습니까?", and the line and its receipt image go in
//    one transaction, so a refused delete keeps both;
//  - deleting the lines of a malformed date asks first, respects the month lock and takes their
//    images along;
//  - a read-only right leaves lines and receipts unchangeable, not only the site panel;
//  - a line the server refuses stays in edit with the server's message (the duplicate-key
//    message for a taken sequence number), instead of being dropped.

#include "LedgerWindow.h"
#include "MalformedDatePanel.h"
#include "ReceiptImagePane.h"
#include "advance/GMQ31010.h"

class QComboBox;
class QLabel;
class QRadioButton;

namespace qx::modules {

class TfrmGmJunInOut : public LedgerWindow
{
    Q_OBJECT

public:
    // Messages of the line checks and of the window.
    static inline const QString kDateBlank =
        QStringLiteral("날짜가 비어 있습니다. 입력하여 주세요");
    static inline const QString kDateInvalid = QStringLiteral("날짜를 확인하십시오.");
    static inline const QString kDateOtherMonth =
        QStringLiteral("해당월만 자료입력가능합니다\r년월을 다시 지정해주세요.");
    static inline const QString kCodeBlank =
        QStringLiteral("경비코드가 비어 있습니다. 입력하여 주세요");
    static inline const QString kProofInvalid =
        QStringLiteral("영수증 1 ~ 3 사이의 값을 선택해주세요.");
    static inline const QString kKindInvalid =
        QStringLiteral("구분 0 ~ 2 사이의 값을 선택해주세요.");
    static inline const QString kInputError = QStringLiteral("입력오류");
    static inline const QString kDuplicate =
        QStringLiteral("작업내용이 중복되었습니다. 다시 작업해 주시기 바랍니다.");
    static inline const QString kDeleteQuestion = QStringLiteral("삭제하시겠습니까?");
    static inline const QString kDeleteCaption = QStringLiteral("삭제");
    static inline const QString kChooseSite = QStringLiteral("현장을 선택하세요.");
    static inline const QString kPhotoExists = ReceiptImagePane::kPhotoExists;
    static inline const QString kPhotoChoose = ReceiptImagePane::kPhotoChoose;
    static inline const QString kPhotoSaved = ReceiptImagePane::kPhotoSaved;
    static inline const QString kPhotoNone = ReceiptImagePane::kPhotoNone;
    static inline const QString kPhotoUnreadable = ReceiptImagePane::kPhotoUnreadable;
    static inline const QString kLineNotSaved = ReceiptImagePane::kLineNotSaved;
    static inline const QString kMonthClosedDelete = MalformedDatePanel::kMonthClosed;
    static inline const QString kStatusText =
        QStringLiteral("※ 코드는 더블클릭하여 코드를 선택하여 주세요. (마우스 오른쪽 클릭하면 "
                       "영수증을 첨부 할 수 있습니다.)");
    static inline const QString kSiteOwn = QStringLiteral("##########");

    // The payment-kind filter, in the order of its radio buttons.
    enum KindFilter
    {
        AllKinds = 0,
        Cash,
        PersonalCard,
        CorporateCard,
        AnyCard
    };

    explicit TfrmGmJunInOut(WorkContext &context, QWidget *parent = nullptr);

    // ---- actions (the buttons and menus call these) ----------------------------------------
    // "조 회": lock, balance row and lines of the site and month on screen.
    void btnExeClick() { search(); }
    // Reads the balance row again and shows the totals.
    void readBalance();
    // The account lookup into the current line ("코드" double-click).
    bool chooseAccount();
    // The next free sequence number of a month ("yyyymmdd" of a line), from 1.
    int nextSeq(const QString &date);
    // A new line takes the next free number once its account is known.
    void renumberNewLine();
    // The kind and the order the lines on screen are shown in. Changing either posts the
    // pending line first; when that is refused, the lines and the controls stay as they were.
    void setKindFilter(KindFilter filter);
    KindFilter kindFilter() const;
    void setOrder(int index);
    int order() const { return m_order; }

    // Receipt images of the current line (ReceiptImagePane).
    void togglePhotoPane() { photoPane->toggle(); }
    bool isPhotoPaneOpen() const { return photoPane->isOpen(); }
    void attachPhoto() { photoPane->attach(); }
    void deletePhoto() { photoPane->remove(); }
    bool hasPhoto() const { return !photoPane->photo().isNull(); }
    const QImage &photo() const { return photoPane->photo(); }
    void showZoom() { photoPane->showZoom(); }

    // "날짜오류조회" and its "삭제하기" of the current error line's date; "닫기".
    void showDateErrors();
    void deleteErrorDate() { datePanel->deleteCurrentDate(); }
    void closeDateErrors() { datePanel->closePanel(); }

    void btnPrintClick() { printList(); }
    void btnExcelClick() { excelList(); }

    // What GMQ31010 prints: site, month on screen, brought forward and the lines as shown.
    reports::GMQ31010Context reportContext() const;
    // The spreadsheet's base name: site name + "_" + yyyy + "년 " + mm + "월_전도금출납관리".
    QString excelBaseName() const;
    QString searchedMonth() const { return searchedYyyymm(); }

    // ---- components, under the names the window has always had ----------------------------
    QComboBox *cbOrder;
    QPushButton *btnExe;
    QRadioButton *rbAll, *rbCash, *rbPersonal, *rbCorporate, *rbCards;
    QPushButton *btnDateError;

    RecordSetGrid *dgrdList;
    ReceiptImagePane *photoPane;
    QLabel *imgPhoto;
    QLabel *pnlZoom;

    QLabel *lblPreKumk, *lblMInkk, *lblMoutkk, *lblJkumk;
    QLineEdit *edtTotalIn, *edtTotalOut, *edtTotalMargin;
    QPushButton *btnExcel, *btnPrint;

    QMenu *pmPhoto;
    QAction *actAttach, *actDeletePhoto, *actShowPhoto;

    MalformedDatePanel *datePanel;
    QFrame *pnlError;
    RecordSetGrid *dgrdError;
    QAction *actErrorDelete;
    QPushButton *btnErrorClose;

    data::RecordSet *cdstGmJunInOut;
    data::RecordSet *cdstGmdsum;
    data::RecordSet *cdstGmdseq;
    data::RecordSet *cdstGmJunInOuterror;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void afterRead() override;
    void showTotals() override;

private:
    void applyKindFilter();
    KindFilter checkedKind() const;
    void checkLine(data::RecordSet &rs);
    void newLineDefaults(data::RecordSet &rs);
    void onCurrentCellChanged(int previousColumn);
    // The line's key as read from the server; false for a line the server does not hold yet.
    bool savedKey(ReceiptKey &key) const;
    // The line and its receipt, in one transaction.
    void deleteSavedLine();

    KindFilter m_kind = AllKinds; // applied to the lines
    int m_order = 0;
};

} // namespace qx::modules
