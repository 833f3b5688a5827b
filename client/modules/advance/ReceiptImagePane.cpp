/*
 * Shows, attaches and deletes the receipt image of the window's current cash-book line. It uses a
 * fixed-width label beside the lines and an enlarged label over the window. The window supplies
 * the current line's saved key through setCurrentLine and a way to save its pending line through
 * setPostPending. readReceipt asks for that key and opens cdstPic on it, load hands the stored
 * bytes to display, and attach and remove write through ExecRemote and then reload. The two static
 * commands only build delete statements for other callers' transactions, and the event filter
 * serves the double click on the pane and the click or drag on the zoom.
 */
#include "ReceiptImagePane.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "Prompter.h"
#include "RecordSet.h"
#include "Remote.h"
#include "WorkWindow.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>

namespace qx::modules {

using data::Sql;

namespace {

// Every read and write of this pane goes through this provider.
const QString kProvider = QStringLiteral("dstpGmJunInOutP");

} // namespace

ReceiptImagePane::ReceiptImagePane(WorkWindow *window, const QString &caption)
    : QLabel(window), m_window(window), m_caption(caption)
{
    setObjectName(QStringLiteral("imgPhoto"));
    setFixedWidth(180);
    setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    setFrameShape(QFrame::Box);
    // Lets eventFilter take the double click on the pane itself.
    installEventFilter(this);
    // The pane starts closed; isOpen and toggle go by its hidden state.
    QLabel::hide();

    cdstPic = new data::RecordSet(QStringLiteral("cdstPic"), this);

    // The enlarged receipt floats over the window; a click closes it, a drag moves it.
    pnlZoom = new QLabel(window);
    pnlZoom->setObjectName(QStringLiteral("pnlZoom"));
    pnlZoom->setFrameShape(QFrame::Box);
    pnlZoom->setAutoFillBackground(true);
    pnlZoom->installEventFilter(this);
    pnlZoom->hide();

    pmPhoto = new QMenu(window);
    actAttach = pmPhoto->addAction(QStringLiteral("영수증첨부"));
    actDeletePhoto = pmPhoto->addAction(QStringLiteral("영수증삭제"));
    actShowPhoto = pmPhoto->addAction(QStringLiteral("영수증조회"));
    connect(actAttach, &QAction::triggered, this,
            [this] { m_window->guarded([this] { attach(); }); });
    connect(actDeletePhoto, &QAction::triggered, this,
            [this] { m_window->guarded([this] { remove(); }); });
    connect(actShowPhoto, &QAction::triggered, this,
            [this] { m_window->guarded([this] { toggle(); }); });
}

// Builds the statement only. The caller sends it with its own commands, so the receipt and its
// line go in one request.
Sql ReceiptImagePane::deleteCommand(const QString &memberId, const ReceiptKey &key)
{
    return Sql(" delete from gmdkumkphoto where dkpmid   = :mid "
               "   and dkpscode = :site and dkpsucode = :sucode "
               "   and dkpdate  = :date and dkpseq   = :seq ")
        .bind("mid", memberId)
        .bind("site", key.site)
        .bind("sucode", key.sucode)
        .bind("date", key.date)
        .bind("seq", key.seq);
}

// Without the sequence, this matches every receipt of the site's lines with that date text.
Sql ReceiptImagePane::deleteDateCommand(const QString &memberId, const QString &site,
                                        const QString &sucode, const QString &date)
{
    return Sql(" delete from gmdkumkphoto where dkpmid = :mid "
               "   and dkpscode = :site and dkpsucode = :sucode "
               "   and dkpdate = :date ")
        .bind("mid", memberId)
        .bind("site", site)
        .bind("sucode", sucode)
        .bind("date", date);
}

// The new state comes from the current visibility. Opening reads the current line's receipt;
// closing also hides the zoom, so it does not stay over the window without the pane.
void ReceiptImagePane::toggle()
{
    const bool open = !isOpen();
    setVisible(open);
    actShowPhoto->setText(open ? QStringLiteral("영수증닫기") : QStringLiteral("영수증조회"));
    if (open)
        load();
    else
        pnlZoom->hide();
}

// cdstPic is closed first, so on a false return it stays closed and load shows nothing. False
// means no window, no callback, or a line the callback reports as unsaved. True means the query
// ran, whether or not a receipt row came back.
bool ReceiptImagePane::readReceipt(ReceiptKey &key)
{
    cdstPic->close();
    if (!m_window || !m_currentLine || !m_currentLine(key))
        return false;
    data::OpenRemote(m_window->connection(), *cdstPic, kProvider,
                     Sql("select * from gmdkumkphoto where dkpmid   = :mid "
                         "   and dkpscode = :site "
                         "   and dkpsucode= :sucode "
                         "   and dkpdate  = :date "
                         "   and dkpseq   = :seq ")
                         .bind("mid", m_window->session().memberId)
                         .bind("site", key.site)
                         .bind("sucode", key.sucode)
                         .bind("date", key.date)
                         .bind("seq", key.seq));
    return true;
}

// The result of readReceipt is not needed here: an unsaved line leaves cdstPic closed, and display
// gets empty bytes.
void ReceiptImagePane::load()
{
    ReceiptKey key;
    readReceipt(key);
    display(cdstPic->isActive() && !cdstPic->isEmpty()
                ? cdstPic->fieldByName(QStringLiteral("dkpphoto")).asBytes()
                : QByteArray());
}

void ReceiptImagePane::display(const QByteArray &bytes)
{
    // Cleared first, so empty or undecodable bytes leave a null photo, which clears the pane and
    // keeps showZoom from opening.
    m_photo = QImage();
    if (!bytes.isEmpty()) {
        // JPEG, PNG or bitmap, whichever the bytes are; anything else is not shown.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Applies the orientation stored in the image, so rotated photos show upright.
        reader.setAutoTransform(true);
        m_photo = reader.read();
    }
    if (m_photo.isNull()) {
        clear();
        return;
    }
    // Large scans are drawn down to the pane; the enlarged view shows them whole.
    setPixmap(QPixmap::fromImage(m_photo.scaledToWidth(width() - 4, Qt::SmoothTransformation)));
}

// The checks run in order before anything is written: the window must be editable, and the line
// must be saved (postPending first, so a new line gets a saved key). The line must also hold no
// receipt yet, and the chosen file must decode as an image.
void ReceiptImagePane::attach()
{
    if (!m_window || !m_window->isEditable())
        return;
    if (m_postPending && !m_postPending())
        return;
    ReceiptKey key;
    if (!readReceipt(key)) {
        MsgBox(kLineNotSaved, m_caption, mbOk);
        return;
    }
    // An existing receipt is shown before the refusal, so the user sees which one is stored.
    if (cdstPic->isActive() && !cdstPic->isEmpty()) {
        load();
        MsgBox(kPhotoExists, m_caption, mbOk);
        return;
    }
    const QString fileName = Prompter::instance().openFileName(
        {QStringLiteral("사진찾기"), QString(),
         QStringLiteral("그림 파일 (*.jpg *.jpeg *.png *.bmp);;모든 파일 (*)"), m_window});
    if (fileName.isEmpty()) {
        MsgBox(kPhotoChoose, m_caption, mbOk);
        return;
    }
    QFile file(fileName);
    QByteArray bytes;
    // A file that cannot be opened leaves the bytes empty and ends in the unreadable message.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // format() reads only the header. It gives lower-case names such as "jpeg" or "png", which are
    // checked when the flag is bound.
    const QByteArray format = reader.format();
    if (bytes.isEmpty() || reader.read().isNull()) {
        MsgBox(kPhotoUnreadable, m_caption, mbOk);
        return;
    }
    // The bytes are kept as the file has them; "M" tells the other clients a JPEG is stored.
    try {
        ExecRemote(m_window->connection(),
                   Sql("insert into gmdkumkphoto (dkpmid, dkpscode, dkpsucode, dkpdate, dkpseq, "
                       "                          dkpphoto, dkphotodate, dkpmflag) "
                       "values (:mid, :site, :sucode, :date, :seq, :photo, "
                       "        localtimestamp(0), :flag)")
                       .bind("mid", m_window->session().memberId)
                       .bind("site", key.site)
                       .bind("sucode", key.sucode)
                       .bind("date", key.date)
                       .bind("seq", key.seq)
                       .bind("photo", bytes)
                       .bind("flag", format == "jpeg" ? QVariant(QStringLiteral("M")) : QVariant()),
                   kProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), m_caption, mbOk | mbIconError);
        return;
    }
    // When the pane is closed, toggle opens it and loads the new receipt; an open pane is just
    // reloaded.
    if (!isOpen())
        toggle();
    else
        load();
    MsgBox(kPhotoSaved, m_caption, mbOk);
}

// readReceipt's result is ignored: an unsaved line leaves cdstPic closed, which ends in the
// no-receipt message.
void ReceiptImagePane::remove()
{
    if (!m_window || !m_window->isEditable())
        return;
    ReceiptKey key;
    readReceipt(key);
    if (!cdstPic->isActive() || cdstPic->isEmpty()) {
        MsgBox(kPhotoNone, m_caption, mbOk);
        return;
    }
    if (MsgBox(kDeleteQuestion, kDeleteCaption, mbYesNo | mbIconQuestion) != idYes)
        return;
    try {
        ExecRemote(m_window->connection(), deleteCommand(m_window->session().memberId, key),
                   kProvider);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), m_caption, mbOk | mbIconError);
        return;
    }
    // Reloading clears the pane. The zoom would still show the deleted image, so it is hidden.
    load();
    pnlZoom->hide();
}

void ReceiptImagePane::showZoom()
{
    if (m_photo.isNull() || !m_window)
        return;
    QImage image = m_photo;
    // The image is only ever shrunk. A 2000 x 1000 image in a 1000 x 700 window gets room of 960 x
    // 660 and is scaled to 960 x 480; a smaller image keeps its size.
    const QSize room = m_window->size() - QSize(40, 40);
    if (image.width() > room.width() || image.height() > room.height())
        image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pnlZoom->setPixmap(QPixmap::fromImage(image));
    // Four pixels more than the image, for the box frame.
    pnlZoom->resize(image.size() + QSize(4, 4));
    pnlZoom->move((m_window->width() - pnlZoom->width()) / 2,
                  (m_window->height() - pnlZoom->height()) / 2);
    pnlZoom->show();
    pnlZoom->raise();
}

bool ReceiptImagePane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonDblClick) {
        showZoom();
        return true;
    }
    if (watched == pnlZoom) {
        // The cast is used only in the three mouse cases below; any other event of the zoom falls
        // through to QLabel.
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_dragStart = mouse->globalPosition().toPoint();
            m_dragged = false;
            return true;
        case QEvent::MouseMove: {
            const QPoint now = mouse->globalPosition().toPoint();
            // A drag starts only past three pixels. After a press at (100, 100), a move to (102,
            // 101) has length 3 and moves nothing, while (103, 101) has length 4 and moves the
            // zoom by (3, 1). After that, every move follows the mouse.
            if ((now - m_dragStart).manhattanLength() > 3 || m_dragged) {
                pnlZoom->move(pnlZoom->pos() + now - m_dragStart);
                m_dragStart = now;
                m_dragged = true;
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            // A release without a drag counts as a click and closes the zoom.
            if (!m_dragged)
                pnlZoom->hide();
            return true;
        default:
            break;
        }
    }
    return QLabel::eventFilter(watched, event);
}

} // namespace qx::modules
