#pragma once

// "숙소 기초정보": the lodgings a site rents for its workers, with their lease data, the names of
// their money items, the advance-fund account of each item (once per member), and up to three
// attached documents kept on the file server (AttachmentStore).
//
// Where this window differs from the older one, because that one could lose a file or write
// outside its folder:
//  - a replaced attachment is uploaded first and takes the old one's place only once it all
//    arrived, and its row is replaced in one transaction: a failed upload leaves the earlier
//    file and row as they were;
//  - a deleted attachment loses its row first (the server checks the user's right and site
//    there) and its file after;
//  - a downloaded file keeps only the last part of its stored name and always lands in the
//    download folder;
//  - deleting a lodging takes its attachment rows along in the same transaction.

#include "AttachmentStore.h"
#include "LedgerWindow.h"

#include <QDialog>
#include <QList>

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qx::modules {

// "사진크게보기": a downloaded image, stretched and centred; a double click closes it.
class TfrmGMworkPhoto : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kTitle =
        QStringLiteral("확 대 사 진(이미지를 더블클릭하면 닫힘니다.)");
    explicit TfrmGMworkPhoto(const QImage &image, QWidget *parent = nullptr);
    QLabel *imgPhoto;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
};

class TfrmBaseRoom : public LedgerWindow
{
    Q_OBJECT

public:
    static inline const QString kCaption = QStringLiteral("숙소 기초정보");
    static inline const QString kInputError = QStringLiteral("입력오류");
    static inline const QString kCodeInvalid =
        QStringLiteral("거래처코드는 숫자나 영문으로 구성해야 합니다.");
    static inline const QString kBizNoWrong =
        QStringLiteral("사업자등록번호가 틀렸습니다.\r\r수정하시겠습니까?");
    static inline const QString kBizNoDuplicate =
        QStringLiteral("이미 등록되어있는 사업자 번호입니다.");
    static inline const QString kNoSiteSave = QStringLiteral("현장 선택 후 입력해 주세요");
    static inline const QString kNoSiteClick = QStringLiteral("현장 선택 후 클릭해 주세요");
    static inline const QString kNoBizNo = QStringLiteral("사업자등록번호를 입력해 주세요");
    static inline const QString kSaved = QStringLiteral("숙소정보가 저장되었습니다.");
    static inline const QString kSaveFailed = QStringLiteral("숙소정보 저장 중 오류가 발생했습니다.");
    static inline const QString kBadDate = QStringLiteral("잘못된 날짜입니다!");
    static inline const QString kAccountQuestion =
        QStringLiteral("전도금계정 저장 작업을 하시겠습니까?");
    static inline const QString kDone = QStringLiteral("작업 완료하였습니다.");
    static inline const QString kUploadQuestion = QStringLiteral(
        "이미지파일, 텍스트파일(pdf,excel,hwp,word)\r\n5M 이하만 업로드 가능합니다.\r\n파일업로드를 "
        "진행 하시겠습니까?");
    static inline const QString kUploadCancelled =
        QStringLiteral("첨부파일 업로드를 취소하였습니다");
    static inline const QString kReplaceQuestion = QStringLiteral(
        "이미 업로드된 파일이 있습니다. \r\r 삭제후 다시 업로드하시겠습니까?");
    static inline const QString kChooseFile = QStringLiteral("업로드할 파일을 선택하십시오.");
    static inline const QString kTooLarge = QStringLiteral("5M 이상의 파일은 업로드할 수 없습니다.");
    static inline const QString kUploadFailed =
        QStringLiteral(" 업로드가 정상적으로 이루어지지 않았습니다.");
    static inline const QString kNothingToDelete = QStringLiteral("삭제할파일이 존재하지 않습니다.");
    static inline const QString kDeleteQuestion =
        QStringLiteral("업로드된 파일을  삭제하시겠습니까? ");
    static inline const QString kDownloaded = QStringLiteral(" 다운로드를 완료하였습니다. ");
    static inline const QString kNoConnection = QStringLiteral(" 연결할 수 없습니다. ");
    static inline const QString kDownloadFailed =
        QStringLiteral(" 다운로드가 정상적으로 이루어지지 않았습니다.");
    static inline const QString kViewOnly = QStringLiteral(
        " 확장자가 pdf, jpg, jpeg, bmp, png 일 경우만 화면으로 조회할 수 있습니다. ");
    static inline const QString kViewFailed =
        QStringLiteral("조회가 정상적으로 이루어지지 않았습니다.");
    static inline const QString kNotConfigured =
        QStringLiteral("첨부파일 서버가 설정되어 있지 않습니다. 관리자에게 문의하세요.");
    static constexpr qint64 kMaxUpload = 5000000;

    explicit TfrmBaseRoom(WorkContext &context, QWidget *parent = nullptr);

    // ---- what the tests and the shell may replace ------------------------------------------
    // The file dialog "업로드 파일선택" (returns the chosen path or an empty text).
    static inline std::function<QString(QWidget *)> chooseUploadFile;
    // Opens a downloaded PDF with the desktop's application.
    static inline std::function<bool(const QString &path)> openExternally;

    // ---- actions -----------------------------------------------------------------------------
    bool save();
    void openNames();
    bool saveNames();
    void openAccounts();
    bool saveAccounts();
    // Business registration number left: the checks of a new lodging and the duplicate check.
    void checkBizNo();
    bool chooseCrew();
    bool chooseBank();
    void clearBank();
    bool choosePostalCode();
    // Attachment slot 1 ... 3.
    bool upload(int slot);
    bool removeAttachment(int slot);
    bool download(int slot);
    bool view(int slot);
    QString downloadFolder() const;
    // The item captions on screen: "보증금" and rpname2 ... rpname5.
    QStringList itemCaptions() const;

    // ---- components --------------------------------------------------------------------------
    RecordSetGrid *dgrdRoom;
    data::RecordSet *cdstGmRoom;
    QWidget *pnlRight;
    QLineEdit *edtRjuno, *edtRowner, *edtRzip, *edtRaddr1, *edtRaddr2, *edtRtel, *edtRhp,
        *edtRagrman, *edtRusergroup, *edtRuser, *edtRdate1, *edtRdate2, *edtRcdate1, *edtRcdate2,
        *edtRtype, *edtRbank, *edtRbranch, *edtRbankno, *edtRbankname, *edtRbigo, *edtRvat;
    QLabel *lblRusername, *lblBankName;
    QLineEdit *edtRpay[6] = {}; // 1 ... 5
    QLabel *lblRpay[6] = {};
    QRadioButton *rbInwon0, *rbInwon1, *rbSum0, *rbSum1, *rbPay0, *rbPay1;
    QPushButton *btnZip, *btnCrew, *btnBank, *btnBankClear, *btnSave, *btnNames, *btnAccounts;
    struct Slot
    {
        QLineEdit *name;
        QLabel *time;
        QPushButton *upload, *remove, *download, *view;
        QString storedName;
    };
    Slot attach[4];

    QFrame *pnlNames;
    QLineEdit *edtName[4];
    QPushButton *btnNamesSave, *btnNamesClose;

    QFrame *pnlAccounts;
    QLineEdit *edtAccount[7];
    QLabel *lblAccount[7];
    QPushButton *btnAccountsSave, *btnAccountsClose;

protected:
    void afterRead() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadDetail();
    void clearDetail();
    void loadAttachments();
    void newRoomDefaults(data::RecordSet &rs);
    void checkRoom(data::RecordSet &rs);
    void deleteSavedRoom();
    QString currentRoom() const;
    bool isStoredRoom() const;
    AttachmentStore store() const;
    QString amountText(QLineEdit *box) const;
    void closePanel(QFrame *panel);
    void showPanel(QFrame *panel);
    bool fetch(int slot, QString &localPath);

    QString m_storedBizNo;
    QStringList m_captions;
};

} // namespace qx::modules
