#include "ChangeSetWriter.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "RecordSetGrid.h"
#include "WorkWindow.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <algorithm>

namespace qx::modules {

ChangeSetWriter::ChangeSetWriter(WorkWindow *window, data::RecordSet *recordSet,
                                 const QString &table, const QStringList &keyColumns,
                                 RecordSetGrid *grid)
    : QObject(window), m_window(window), m_set(recordSet), m_table(table), m_keys(keyColumns),
      m_grid(grid)
{
    // Hooks, not signal handlers: a refused post is the post's failure, which its caller sees.
    recordSet->setAfterPost([guard = QPointer<ChangeSetWriter>(this)](data::RecordSet &) {
        if (guard)
            guard->onAfterPost();
    });
    recordSet->setAfterDelete([guard = QPointer<ChangeSetWriter>(this)](data::RecordSet &) {
        if (guard)
            guard->onAfterDelete();
    });
    if (window)
        window->addCloseStep([guard = QPointer<ChangeSetWriter>(this)] {
            return !guard || guard->postAndSend() || guard->offerToGiveUp();
        });
}

bool ChangeSetWriter::hasRefusedChanges() const
{
    if (!m_set || !m_set->isActive())
        return false;
    const QList<data::Change> changes = m_set->changes();
    return std::any_of(changes.cbegin(), changes.cend(),
                       [](const data::Change &c) { return c.error.failed; });
}

bool ChangeSetWriter::offerToGiveUp()
{
    if (!hasRefusedChanges())
        return false;
    if (MsgBox(kGiveUpText, caption(), mbYesNo | mbIconQuestion) != idYes)
        return false;
    // The view is held while the rows change under it: following its current cell off a row
    // would post that row again.
    const QSignalBlocker blocker(m_grid ? m_grid->selectionModel() : nullptr);
    m_set->cancelUpdates();
    return true;
}

QString ChangeSetWriter::caption() const
{
    if (!m_caption.isEmpty())
        return m_caption;
    return m_window ? m_window->windowTitle() : QString();
}

QString ChangeSetWriter::textOf(const data::RowError &error) const
{
    if (m_refusalText)
        return m_refusalText(error);
    return error.text();
}

void ChangeSetWriter::onAfterPost()
{
    if (m_writtenByWindow && m_writtenByWindow()) {
        m_set->mergeChangeLog();
        return;
    }
    if (!m_afterPost || m_sending)
        return;
    if (!send() && m_set &&
        (m_set->state() == data::RecordSet::State::Edit ||
         m_set->state() == data::RecordSet::State::Insert))
        // The refused row is back in edit: the post that sent it is refused as a whole, so the
        // grid stays on the row (the user has been told why).
        throw data::Abort();
}

void ChangeSetWriter::onAfterDelete()
{
    if (m_writtenByWindow && m_writtenByWindow()) {
        m_set->mergeChangeLog();
        return;
    }
    if (m_afterDelete && !m_sending)
        send();
}

bool ChangeSetWriter::postAndSend()
{
    if (!m_set || !m_set->isActive())
        return true;
    if (m_grid) {
        if (!m_grid->postPending())
            return false;
    } else {
        try {
            m_set->checkBrowseMode();
        } catch (const data::Abort &e) {
            if (!e.message().isEmpty())
                MsgBox(e.message(), caption());
            return false;
        }
    }
    if (m_set->state() != data::RecordSet::State::Browse)
        return false;
    return send();
}

bool ChangeSetWriter::send()
{
    if (!m_set || !m_set->isActive())
        return true;
    if (m_set->state() != data::RecordSet::State::Browse)
        return false; // a pending row is posted first, by whoever asked
    if (!m_set->hasChanges())
        return true;

    data::ApplyResult result;
    m_sending = true;
    try {
        result = m_set->applyUpdates(m_table, m_keys);
    } catch (const data::RemoteError &e) {
        // The change set as a whole was refused (nothing was applied).
        m_sending = false;
        MsgBox(e.text(), caption(), mbOk | mbIconError);
        return false;
    } catch (...) {
        m_sending = false;
        throw;
    }
    m_sending = false;
    if (result.ok()) {
        if (m_afterSend)
            m_afterSend();
        return true;
    }

    // Refused rows: the first new or changed one is where the user goes back to; refused
    // deletions are only told.
    const data::ApplyRowResult *rowToEdit = nullptr;
    const data::ApplyRowResult *conflict = nullptr;
    QStringList deleteTexts;
    for (const data::ApplyRowResult &r : std::as_const(result.rows)) {
        if (r.ok)
            continue;
        if (r.error.conflict && !conflict)
            conflict = &r;
        if (r.kind == data::ChangeKind::Delete) {
            if (!r.error.conflict)
                deleteTexts << textOf(r.error);
            continue;
        }
        if (!rowToEdit)
            rowToEdit = &r;
    }

    if (conflict) {
        // Someone else changed or deleted the row meanwhile: the own change cannot simply go
        // again, so the user chooses between the data as it is now and staying on the row.
        if (MsgBox(textOf(conflict->error) + u'\r' + kConflictText, kConflictCaption,
                   mbYesNo | mbIconQuestion) == idYes) {
            m_set->cancelUpdates();
            if (m_reread)
                m_reread();
            return false;
        }
        if (conflict->kind != data::ChangeKind::Delete)
            rowToEdit = conflict;
    } else if (rowToEdit) {
        MsgBox(textOf(rowToEdit->error), caption(), mbOk | mbIconError);
    }
    if (!deleteTexts.isEmpty()) {
        MsgBox(deleteTexts.join(u'\r'), caption(), mbOk | mbIconError);
        // With nothing else waiting, undoing the deletion brings the row back on screen, so
        // the grid does not pretend it is gone.
        if (!rowToEdit && !conflict)
            m_set->cancelUpdates();
    }
    if (rowToEdit && m_set->gotoBookmark(rowToEdit->bookmark))
        m_set->edit();
    return false;
}

} // namespace qx::modules
