#pragma once

// "전도금 입력": the cash book of a site's advance fund. For one site and one month the user
// records each receipt and payment as a line (gmdkumk), may attach a scanned receipt to a line
// (gmdkumkphoto), sees the month's totals and the balance, prints the month through GMQ31010
// and writes it to a spreadsheet.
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

#include "WorkWindow.h"
#include "advance/GMQ31010.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace qx {
class PrintPanel;
class RecordSetGrid;
namespace data {
class RecordSet;
}
} // namespace qx

namespace qx::modules {

class ChangeSetWriter;
class ExcelAction;
class MonthLockGuard;
class PeriodSelector;
class PrintAction;
class SiteSelector;
class StaleFilterCheck;

class TfrmGmJunInOut : public WorkWindow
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
    static inline const QString kPhotoExists =
        QStringLiteral("추가등록할 수 없습니다. 삭제후 등록하세요.");
    static inline const QString kPhotoChoose = QStringLiteral("사진을 선택하여주세요");
    static inline const QString kPhotoSaved = QStringLiteral("사진저장완료");
    static inline const QString kPhotoNone = QStringLiteral("삭제할 영수증이 없습니다.");
    static inline const QString kPhotoUnreadable =
        QStringLiteral("이미지 파일을 읽을 수 없습니다. JPEG, PNG, BMP 파일을 선택하세요.");
    static inline const QString kLineNotSaved =
        QStringLiteral("저장된 라인에만 영수증을 첨부할 수 있습니다.");
    static inline const QString kMonthClosedDelete =
        QStringLiteral("마감된 월의 자료는 삭제할 수 없습니다.");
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
    ~TfrmGmJunInOut() override;

    // ---- actions (the buttons and menus call these) ----------------------------------------
    // "조 회": lock, balance row and lines of the site and month on screen.
    void btnExeClick();
    // Reads the balance row again and shows the totals.
    void readBalance();
    // The account lookup into the current line ("코드" double-click).
    bool chooseAccount();
    // A new line at the end, with the defaults of the filter.
    void appendLine();
    // The current line and its receipt image, after the question.
    void deleteLine();
    // The next free sequence number of a month ("yyyymmdd" of a line), from 1.
    int nextSeq(const QString &date);
    // A new line takes the next free number once its account is known.
    void renumberNewLine();
    void setKindFilter(KindFilter filter);
    KindFilter kindFilter() const;
    void setOrder(int index);

    // Receipt images of the current line.
    void togglePhotoPane();
    bool isPhotoPaneOpen() const;
    void attachPhoto();
    void deletePhoto();
    bool hasPhoto() const { return !m_photo.isNull(); }
    const QImage &photo() const { return m_photo; }
    void showZoom();

    // "날짜오류조회" and its "삭제하기" of the current error line's date; "닫기".
    void showDateErrors();
    void deleteErrorDate();
    void closeDateErrors();

    void btnPrintClick();
    void btnExcelClick();

    // What GMQ31010 prints: site, month on screen, brought forward and the lines as shown.
    reports::GMQ31010Context reportContext() const;
    // The spreadsheet's base name: site name + "_" + yyyy + "년 " + mm + "월_전도금출납관리".
    QString excelBaseName() const;
    QString searchedMonth() const { return m_searchedYm; }

    // ---- components ------------------------------------------------------------------------
    QFrame *pnlTop;
    SiteSelector *site;
    PeriodSelector *period;
    QComboBox *cbOrder;
    QPushButton *btnExe;
    QRadioButton *rbAll, *rbCash, *rbPersonal, *rbCorporate, *rbCards;
    QPushButton *btnDateError;

    RecordSetGrid *dgrdList;
    QLabel *imgPhoto;
    QLabel *pnlZoom;

    QLabel *lblPreKumk, *lblMInkk, *lblMoutkk, *lblJkumk;
    QLineEdit *edtTotalIn, *edtTotalOut, *edtTotalMargin;
    QPushButton *btnExcel, *btnPrint, *btnClose;
    QLabel *lblStatus;
    QFrame *pnlButtons;

    QMenu *pmPhoto;
    QAction *actAttach, *actDeletePhoto, *actShowPhoto;

    QFrame *pnlError;
    RecordSetGrid *dgrdError;
    QMenu *pmError;
    QAction *actErrorDelete;
    QPushButton *btnErrorClose;

    PrintPanel *pnlPrint;

    data::RecordSet *cdstGmJunInOut;
    data::RecordSet *cdstGmdsum;
    data::RecordSet *cdstGmdseq;
    data::RecordSet *cdstGmJunInOuterror;
    data::RecordSet *cdstGmJunInOutFind1;
    data::RecordSet *cdstPic;

    ChangeSetWriter *writer;
    MonthLockGuard *lock;
    StaleFilterCheck *stale;
    PrintAction *print;
    ExcelAction *excel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void readLines();
    void formatLineFields();
    void applyKindFilter();
    void showTotals();
    void checkLine(data::RecordSet &rs);
    void newLineDefaults(data::RecordSet &rs);
    void onCurrentCellChanged(int previousColumn);
    void loadPhoto();
    void showPhoto(const QByteArray &bytes);
    // The line's key as read from the server; false for a line the server does not hold yet.
    bool savedKey(QString &sucode, QString &date, qint64 &seq) const;
    bool postPendingLine();
    void readDateErrors();
    void setDateErrorPanelOpen(bool open);
    QString filterText() const;

    QString m_searchedYm;
    QString m_searchedSite;
    QImage m_photo;
    int m_lastColumn = -1;
};

} // namespace qx::modules
