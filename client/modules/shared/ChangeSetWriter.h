#pragma once

// Sends a work window's record set to the server as a change set, the way the ledgers and code
// tables write: after every posted row, after every deletion, and when the window closes.
//
//     writer = new ChangeSetWriter(this, cdstGmJunInOut, "gmdkumk",
//                                  {"dkmid", "dkscode", "dkdate", "dkseq"}, dgrdList);
//     writer->setReread([this] { readLines(); });   // for "someone changed this row"
//
// Nothing the user typed is dropped silently:
//  - a new or changed row the server refuses is shown with the server's message (the database
//    text with its "Key (...)=(...) already exists." detail) and the user is put back on that
//    row in edit, so the post that sent it counts as refused (the grid stays on the row, the
//    window stays open);
//  - a row someone else changed or deleted meanwhile is a conflict: the user is told and asked
//    whether to read the data again (dropping the own change) or to stay on the row;
//  - a refused deletion is shown and the row comes back when nothing else is waiting.
// Closing the window posts the pending row (with the window's checks) and sends what is left;
// any failure keeps the window open. A change the server refused never holds the window for
// good: Esc on its row gives it up (GridKeys), and closing asks whether to give up what was
// refused and close; yes brings the stored rows back and the window closes.
//
// The writer is the record set's after-post and after-delete hook (RecordSet::setAfterPost): a
// refused row makes the post itself fail with Abort, and a lost server raises out of the post
// to whoever posted, never out of a signal handler.

#include "RecordSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace qx {
class RecordSetGrid;
}

namespace qx::modules {

class WorkWindow;

class ChangeSetWriter : public QObject
{
    Q_OBJECT

public:
    // `grid` (optional) is the grid the record set is edited in: its open cell editor is part
    // of the pending row when the window closes.
    ChangeSetWriter(WorkWindow *window, data::RecordSet *recordSet, const QString &table,
                    const QStringList &keyColumns, RecordSetGrid *grid = nullptr);

    data::RecordSet *recordSet() const { return m_set; }
    const QString &table() const { return m_table; }
    const QStringList &keyColumns() const { return m_keys; }

    // Both on by default: every post and every deletion goes to the server at once.
    void setSendAfterPost(bool on) { m_afterPost = on; }
    void setSendAfterDelete(bool on) { m_afterDelete = on; }
    // Caption of the refusal messages; the window's title when empty.
    void setCaption(const QString &caption) { m_caption = caption; }
    // The text a refused row is shown with; by default the server's message and detail.
    void setRefusalText(std::function<QString(const data::RowError &error)> text)
    {
        m_refusalText = std::move(text);
    }
    // Reads the window's data again (the answer "yes" to a conflict).
    void setReread(std::function<void()> reread) { m_reread = std::move(reread); }
    // Called after a change set went through completely.
    void setAfterSend(std::function<void()> after) { m_afterSend = std::move(after); }
    // Asked after each post and deletion: true when the window has written that change itself
    // (a transfer, a cascade in one transaction). The change is then taken into the record set
    // as it is, and nothing is sent for it.
    void setWrittenByWindow(std::function<bool()> written)
    {
        m_writtenByWindow = std::move(written);
    }

    // Sends the change log now. True when every row was taken (or nothing was waiting).
    // Refusals are handled as above; a refused new or changed row is then the current row, in
    // edit.
    bool send();
    // Posts the pending row (a refused check keeps it and returns false) and sends.
    bool postAndSend();
    // Whether the change log holds a change the server refused at the last send.
    bool hasRefusedChanges() const;
    // Asks whether to give up the changes the server refused; yes undoes every change still
    // waiting (a pending row included) and returns true. False, without a question, when
    // nothing was refused.
    bool offerToGiveUp();

    // Conflict texts.
    // The server's own text says what happened; this asks what to do about it.
    static inline const QString kConflictText = QStringLiteral("자료를 다시 조회하시겠습니까?");
    static inline const QString kConflictCaption = QStringLiteral("저장오류");
    // Closing with a change the server refused.
    static inline const QString kGiveUpText =
        QStringLiteral("저장되지 않은 자료가 있습니다.\r변경한 내용을 취소하고 닫으시겠습니까?");

private:
    void onAfterPost();
    void onAfterDelete();
    QString caption() const;
    QString textOf(const data::RowError &error) const;

    QPointer<WorkWindow> m_window;
    QPointer<data::RecordSet> m_set;
    QString m_table;
    QStringList m_keys;
    QPointer<RecordSetGrid> m_grid;
    bool m_afterPost = true;
    bool m_afterDelete = true;
    bool m_sending = false;
    QString m_caption;
    std::function<QString(const data::RowError &)> m_refusalText;
    std::function<void()> m_reread;
    std::function<void()> m_afterSend;
    std::function<bool()> m_writtenByWindow;
};

} // namespace qx::modules
