#pragma once

// The scanned receipt of a cash-book line (gmdkumkphoto): a pane beside the lines that shows the
// current line's receipt while it is open, an enlarged view over the window (a double click on
// the pane; a click closes it, a drag moves it), and the line menu's "영수증첨부", "영수증삭제"
// and "영수증조회". A line has at most one receipt; JPEG, PNG or bitmap, kept as the file has
// them.
//
//     photo = new ReceiptImagePane(this, "전도금 입력");
//     photo->setCurrentLine([this](ReceiptKey &key) { ...the saved key of the current line... });
//     photo->setPostPending([this] { return postPending(); });
//     addBesideGrid(photo);
//     bindEditable(photo->actAttach);
//     // deleting a line takes its receipt along, in the same transaction:
//     ExecRemote(connection(), {ReceiptImagePane::deleteCommand(member, key), deleteLine});

#include "Sql.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace qx::data {
class RecordSet;
}

namespace qx::modules {

class WorkWindow;

// The saved key of a cash-book line, as the server holds it.
struct ReceiptKey
{
    QString site;
    QString sucode;
    QString date;
    qint64 seq = 0;
};

class ReceiptImagePane : public QLabel
{
    Q_OBJECT

public:
    static inline const QString kPhotoExists =
        QStringLiteral("추가등록할 수 없습니다. 삭제후 등록하세요.");
    static inline const QString kPhotoChoose = QStringLiteral("사진을 선택하여주세요");
    static inline const QString kPhotoSaved = QStringLiteral("사진저장완료");
    static inline const QString kPhotoNone = QStringLiteral("삭제할 영수증이 없습니다.");
    static inline const QString kPhotoUnreadable =
        QStringLiteral("이미지 파일을 읽을 수 없습니다. JPEG, PNG, BMP 파일을 선택하세요.");
    static inline const QString kLineNotSaved =
        QStringLiteral("저장된 라인에만 영수증을 첨부할 수 있습니다.");
    static inline const QString kDeleteQuestion = QStringLiteral("삭제하시겠습니까?");
    static inline const QString kDeleteCaption = QStringLiteral("영수증삭제");

    ReceiptImagePane(WorkWindow *window, const QString &caption);

    // The saved key of the window's current line; false for a line the server does not hold.
    void setCurrentLine(std::function<bool(ReceiptKey &key)> currentLine)
    {
        m_currentLine = std::move(currentLine);
    }
    // Posts and sends the window's pending line (before a receipt is attached to it).
    void setPostPending(std::function<bool()> postPending)
    {
        m_postPending = std::move(postPending);
    }

    bool isOpen() const { return !isHidden(); }
    // "영수증조회" / "영수증닫기".
    void toggle();
    // Reads the current line's receipt (when the pane is open, after a move in the lines).
    void load();
    void attach();
    void remove();
    void showZoom();
    const QImage &photo() const { return m_photo; }

    // The receipt of a saved line, deleted with it.
    static data::Sql deleteCommand(const QString &memberId, const ReceiptKey &key);
    // Every receipt of a site's lines of one date text (the malformed dates).
    static data::Sql deleteDateCommand(const QString &memberId, const QString &site,
                                       const QString &sucode, const QString &date);

    QLabel *pnlZoom;
    QMenu *pmPhoto;
    QAction *actAttach, *actDeletePhoto, *actShowPhoto;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool readReceipt(ReceiptKey &key);
    void display(const QByteArray &bytes);

    QPointer<WorkWindow> m_window;
    QString m_caption;
    std::function<bool(ReceiptKey &)> m_currentLine;
    std::function<bool()> m_postPending;
    data::RecordSet *cdstPic;
    QImage m_photo;
    QPoint m_dragStart;
    bool m_dragged = false;
};

} // namespace qx::modules
