#pragma once

// The keys of a work window's editable grid, in one place, so that every grid answers them
// alike:
//  - Insert starts a new row;
//  - Ctrl+Delete deletes the current row (the window's delete asks first), also from an open
//    cell editor, whose cell is given up first;
//  - Down on the last row posts the row being edited, or else starts a new row at the end;
//  - Esc gives up the changes of the row being edited: the stored row comes back, a new row
//    goes; on a row the server refused it gives up the refused change as well (a refused new
//    row goes), so that the refusal is not sent again;
//  - a double-click, F2 or Space on a column with an action (a lookup, a dialog, a toggle) runs
//    the action instead of opening a cell editor.
// Enter moving to the next column, with a typed key opening the next cell's editor, is the
// grid's own (RecordSetGrid).
//
//     keys = new GridKeys(dgrdUser);
//     keys->setInsert([this] { insertUser(); });
//     keys->setDelete([this] { deleteUser(); });
//     keys->setCellAction("pcomcode", [this] { findBusinessUnit(); });
//
// A key without a handler does what the grid does with it.

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace qx {
class RecordSetGrid;
}

namespace qx::modules {

class GridKeys : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<void()>;

    explicit GridKeys(RecordSetGrid *grid);

    void setInsert(Action insert) { m_insert = std::move(insert); }
    // Down on the last row with nothing in edit; the insert when unset.
    void setAppend(Action append) { m_append = std::move(append); }
    void setDelete(Action remove) { m_delete = std::move(remove); }
    // Down on the last row with the row in edit; the grid's postPending() when unset.
    void setPost(Action post) { m_post = std::move(post); }
    // Esc with the row in edit; the record set's cancel() with the grid held when unset.
    void setCancel(Action cancel) { m_cancel = std::move(cancel); }
    // The action of a column, by field name.
    void setCellAction(const QString &field, Action action);

    // The field of the grid's current column ("" when none).
    QString currentField() const;
    // Runs the current column's action; false when the column has none.
    bool runCellAction();
    // Gives up the row being edited without the view posting it on its way off the row.
    void cancelRow();
    // Runs a change that takes a row out of the grid (a deletion, a cancelled new row) with the
    // view held, and then puts the view on the record set's row.
    void withViewHeld(const std::function<void()> &change);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RecordSetGrid *m_grid;
    Action m_insert, m_append, m_delete, m_post, m_cancel;
    QHash<QString, Action> m_cellActions; // by lower-case field name
};

} // namespace qx::modules
