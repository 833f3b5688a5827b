/*
 * Marks, paints and protects the subtotal rows of a RecordSetGrid, and brings one group's subtotal
 * row up to date after a save. The constructor installs a row painter and a key filter on the
 * grid; both ask isSubtotal, which uses the custom test when set and otherwise compares the code
 * field with the subtotal code. refresh has the group reader fill a separate record set, finds the
 * on-screen subtotal row whose match fields agree, copies the copy fields into it, posts, and
 * merges the change log so the copy is never sent. A scope guard then restores the bookmark, grid
 * updates and the window's suspension on every way out.
 */
#include "SubtotalRows.h"

#include "CommonProcs.h"
#include "Decimal.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScopeGuard>

namespace qx::modules {

SubtotalRows::SubtotalRows(RecordSetGrid *grid, const QString &codeField,
                           const QString &subtotalCode, const QString &refusalText)
    : QObject(grid), m_grid(grid), m_codeField(codeField), m_code(subtotalCode),
      m_refusal(refusalText), m_color(QApplication::palette().color(QPalette::Button))
{
    // Called per cell; rows that are not subtotals keep the grid's own style.
    grid->setRowPainter([this](const data::Record &row, const GridColumn &, GridCellStyle &style) {
        if (!isSubtotal(row))
            return;
        style.background = m_color;
        style.text = Qt::black;
        // A double click or F2 must not open an editor either; the key press is told below.
        style.readOnly = true;
    });
    grid->installEventFilter(this);
}

bool SubtotalRows::isSubtotal(const data::Record &record) const
{
    // A set test replaces the code-field comparison entirely.
    if (m_test)
        return m_test(record);
    return record.fieldByName(m_codeField).asString() == m_code;
}

bool SubtotalRows::isSubtotalRow(int row) const
{
    data::RecordSet *rs = m_grid ? m_grid->recordSet() : nullptr;
    // An inactive set or a row outside 0..recordCount-1 is no subtotal, so currentRow -1 on an
    // empty set gives false.
    if (!rs || !rs->isActive() || row < 0 || row >= rs->recordCount())
        return false;
    return isSubtotal(rs->record(row));
}

bool SubtotalRows::isCurrentSubtotal() const
{
    data::RecordSet *rs = m_grid ? m_grid->recordSet() : nullptr;
    return rs && isSubtotalRow(rs->currentRow());
}

bool SubtotalRows::eventFilter(QObject *watched, QEvent *event)
{
    // A read-only grid lets every key through; only keys that would start or change an edit are
    // stopped.
    if (watched == m_grid && event->type() == QEvent::KeyPress && !m_grid->isReadOnly()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Any key whose first character is printable would start typing into the cell.
        const bool startsEdit = !key->text().isEmpty() && key->text().at(0).isPrint();
        if ((startsEdit || key->key() == Qt::Key_F2 || key->key() == Qt::Key_Delete ||
             key->key() == Qt::Key_Backspace) &&
            isCurrentSubtotal()) {
            MsgBox(m_refusal, m_caption, mbOk);
            m_grid->setFocus();
            emit editRefused();
            // Returning true swallows the key, so the grid never opens an editor or deletes.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool SubtotalRows::matches(const data::Record &record, const data::RecordSet &fresh) const
{
    // Every match field must agree; with no match fields set, every subtotal row matches.
    for (const QString &name : m_match) {
        const data::Field mine = record.fieldByName(name);
        const data::Field theirs = fresh.fieldByName(name);
        const auto a = Decimal::fromString(mine.asString().trimmed());
        const auto b = Decimal::fromString(theirs.asString().trimmed());
        // Orders arrive as numbers with or without decimals (1 and 1.00 are the same rank).
        if (a && b) {
            if (!(*a == *b))
                return false;
        } else if (mine.asString() != theirs.asString()) {
            return false;
        }
    }
    return true;
}

bool SubtotalRows::refresh()
{
    data::RecordSet *rs = m_grid ? m_grid->recordSet() : nullptr;
    // Pending changes, an open edit or no reader stop here, so the later merge can only ever take
    // the copy itself.
    if (!rs || !rs->isActive() || rs->isEmpty() || !m_reader || rs->hasChanges() ||
        rs->state() != data::RecordSet::State::Browse)
        return false;

    const quint64 home = rs->bookmark();
    const int start = rs->currentRow();
    if (m_suspend)
        m_suspend(true);
    m_grid->setUpdatesEnabled(false);
    // Runs on each return and after the catch: an edit left open is cancelled, the original row
    // comes back, and painting and the window's suspension resume.
    auto restore = qScopeGuard([&] {
        if (rs->state() != data::RecordSet::State::Browse)
            rs->cancel();
        rs->gotoBookmark(home);
        m_grid->setUpdatesEnabled(true);
        if (m_suspend)
            m_suspend(false);
    });

    try {
        data::RecordSet fresh;
        if (!m_reader(fresh) || !fresh.isActive() || fresh.isEmpty())
            return false;
        bool copied = false;
        // Only the first fresh row is used unless every fresh row was asked for.
        const int freshRows = m_everyFreshRow ? fresh.recordCount() : 1;
        for (int f = 0; f < freshRows; ++f) {
            // Record numbers count from 1, so fresh row 0 is record 1.
            fresh.setRecNo(f + 1);
            // From the saved row on: its subtotal comes after it in either order.
            int target = -1;
            // Searches from the saved row to the end, then wraps to the top; with 8 rows and start
            // 5 the order is 5, 6, 7, then 0 to 4, and the first match wins.
            for (int row = start; row < rs->recordCount() && target < 0; ++row)
                if (isSubtotalRow(row) && matches(rs->record(row), fresh))
                    target = row;
            for (int row = 0; row < start && target < 0; ++row)
                if (isSubtotalRow(row) && matches(rs->record(row), fresh))
                    target = row;
            if (target < 0)
                continue;
            // target is 0-based, the record number 1-based.
            rs->setRecNo(target + 1);
            rs->edit();
            for (const QString &name : m_copy)
                rs->fieldByName(name).setValue(fresh.fieldByName(name).value());
            rs->post();
            // Shown, not sent: the log was empty before the copy.
            rs->mergeChangeLog();
            copied = true;
        }
        return copied;
    } catch (...) {
        // Drops the changes not yet merged, so a failed copy leaves nothing waiting to be sent.
        rs->cancelUpdates();
        return false;
    }
}

} // namespace qx::modules
