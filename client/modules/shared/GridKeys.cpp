#include "GridKeys.h"

#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetModel.h"
#include "WorkWindow.h"

#include <QAbstractItemDelegate>
#include <QChildEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>

namespace qx::modules {

namespace {

bool isEditing(const data::RecordSet *set)
{
    return set && (set->state() == data::RecordSet::State::Edit ||
                   set->state() == data::RecordSet::State::Insert);
}

// A key's action runs inside Qt's event delivery, which cannot carry an exception: its errors
// go to the window's handler.
void run(QObject *grid, const std::function<void()> &action)
{
    if (WorkWindow *window = WorkWindowOf(grid))
        window->guarded(action);
    else
        Guarded(action);
}

} // namespace

GridKeys::GridKeys(RecordSetGrid *grid) : QObject(grid), m_grid(grid)
{
    grid->installEventFilter(this);
    // Cell editors are children of the viewport: Ctrl+Delete must reach the row from there too.
    grid->viewport()->installEventFilter(this);
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this] { run(m_grid, [this] { runCellAction(); }); });
}

void GridKeys::setCellAction(const QString &field, Action action)
{
    m_cellActions.insert(field.toLower(), std::move(action));
}

QString GridKeys::currentField() const
{
    const data::RecordSetModel *model = m_grid->recordSetModel();
    if (!model || !m_grid->currentIndex().isValid())
        return {};
    const int field = model->fieldIndexOfColumn(m_grid->currentIndex().column());
    return field >= 0 ? model->recordSet()->fieldDef(field).name : QString();
}

bool GridKeys::runCellAction()
{
    const auto it = m_cellActions.constFind(currentField().toLower());
    if (it == m_cellActions.constEnd() || !*it)
        return false;
    (*it)();
    return true;
}

void GridKeys::cancelRow()
{
    data::RecordSet *set = m_grid->recordSet();
    if (isEditing(set))
        withViewHeld([set] { set->cancel(); });
}

void GridKeys::withViewHeld(const std::function<void()> &change)
{
    data::RecordSet *set = m_grid->recordSet();
    if (!set)
        return;
    // While a row leaves the grid the view moves its current cell off it, and following that
    // move would post the very row being given up (running its checks). The view is held until
    // the record set is done and then put on the record set's row.
    {
        const QSignalBlocker blocker(m_grid->selectionModel());
        change();
    }
    const int row = set->currentRow();
    QAbstractItemModel *model = m_grid->model();
    if (row >= 0 && model && model->columnCount() > 0) {
        const int column = std::clamp(m_grid->currentIndex().column(), 0, model->columnCount() - 1);
        m_grid->setCurrentIndex(model->index(row, column));
    }
}

bool GridKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::ChildAdded) {
        if (auto *editor = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            editor->installEventFilter(this);
        return QObject::eventFilter(watched, event);
    }
    if (watched != m_grid && event->type() == QEvent::KeyPress && m_delete) {
        // A key in an open cell editor: Ctrl+Delete gives up the cell and deletes the row.
        auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(watched);
        if (editor && key->key() == Qt::Key_Delete &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
            m_grid->isEditingCell()) {
            if (QAbstractItemDelegate *delegate =
                    m_grid->itemDelegateForIndex(m_grid->currentIndex()))
                emit delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            m_grid->setFocus();
            run(m_grid, m_delete);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    data::RecordSet *set = m_grid->recordSet();
    const bool active = set && set->isActive();

    if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier && m_insert) {
        run(m_grid, m_insert);
        return true;
    }
    if (key->key() == Qt::Key_Delete && mods == Qt::ControlModifier && m_delete) {
        run(m_grid, m_delete);
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && active && !set->isEmpty() &&
        set->rowError().failed) {
        // The server refused this row: Esc gives the change up, and the row is again what the
        // server holds (a refused new row goes). Only cancelling the edit would keep the
        // refused change waiting, to be sent and refused again by every post, search and close.
        run(m_grid, [this, set] { withViewHeld([set] { set->revertRecord(); }); });
        return true;
    }
    if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier && isEditing(set)) {
        run(
            m_grid, m_cancel ? m_cancel : [this] { cancelRow(); });
        return true;
    }
    if (key->key() == Qt::Key_Down && mods == Qt::NoModifier && active &&
        set->currentRow() == set->recordCount() - 1 && (m_insert || m_append)) {
        // Past the last row: the row being edited is saved, else a new row starts.
        if (isEditing(set))
            run(
                m_grid, m_post ? m_post : [this] { m_grid->postPending(); });
        else
            run(m_grid, m_append ? m_append : m_insert);
        return true;
    }
    if ((key->key() == Qt::Key_F2 || key->key() == Qt::Key_Space) && mods == Qt::NoModifier &&
        !m_grid->isEditingCell()) {
        bool ran = false;
        run(m_grid, [&] { ran = runCellAction(); });
        if (ran)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qx::modules
