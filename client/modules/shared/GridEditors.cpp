#include "GridEditors.h"

#include "CommonProcs.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "RecordSetModel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace qx::modules {

GridEditors::GridEditors(RecordSetGrid *grid) : QStyledItemDelegate(grid), m_grid(grid)
{
    if (QAbstractItemModel *model = grid->model())
        connect(model, &QAbstractItemModel::modelReset, this, &GridEditors::install);
    // However an editor goes (Enter, Tab, a click elsewhere), it is no longer the open one.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget *editor) {
        if (editor == m_editor)
            m_editor = nullptr;
    });
    // A click elsewhere in the grid leaves the open cell as Enter does: a value the window
    // refuses keeps the cell (and the focus) instead of being dropped on the way.
    grid->viewport()->installEventFilter(this);
    grid->setCellTypable([this](const QModelIndex &index) {
        return !m_typable || m_typable(index.row(), fieldOf(index));
    });
    install();
}

bool GridEditors::keepRefusedEditor()
{
    QWidget *editor = m_editor;
    if (!editor || !m_editorIndex.isValid() || accept(editor, m_editorIndex))
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->lineEdit()->selectAll();
    QTimer::singleShot(0, editor, [editor] { editor->setFocus(Qt::OtherFocusReason); });
    return true;
}

void GridEditors::setColumn(const ColumnEditor &column)
{
    m_columns.insert(column.field.toLower(), column);
    install();
}

const ColumnEditor *GridEditors::column(const QString &field) const
{
    auto it = m_columns.constFind(field.toLower());
    return it == m_columns.constEnd() ? nullptr : &it.value();
}

void GridEditors::install()
{
    // Model columns follow the record set's fields, which arrive with each read: the columns
    // are looked up again after every reset.
    QAbstractItemModel *model = m_grid->model();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        const data::RecordSetModel *rsModel = m_grid->recordSetModel();
        const int field = rsModel ? rsModel->fieldIndexOfColumn(c) : -1;
        const bool ours =
            field >= 0 && m_columns.contains(rsModel->recordSet()->fieldDef(field).name.toLower());
        m_grid->setItemDelegateForColumn(c, ours ? this : nullptr);
    }
}

QString GridEditors::fieldOf(const QModelIndex &index) const
{
    const data::RecordSetModel *rsModel = m_grid->recordSetModel();
    const int field = rsModel ? rsModel->fieldIndexOfColumn(index.column()) : -1;
    return field >= 0 ? rsModel->recordSet()->fieldDef(field).name : QString();
}

QString GridEditors::pickedValue(const QString &entry, int size)
{
    return size > 0 ? entry.left(size) : entry;
}

QString GridEditors::editorText(QWidget *editor) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentText();
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    return {};
}

void GridEditors::setEditorText(QWidget *editor, const QString &text) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setEditText(text);
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(text);
}

QWidget *GridEditors::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QString field = fieldOf(index);
    if (m_canEdit && !m_canEdit(index.row(), field))
        return nullptr;
    const ColumnEditor *columnEditor = column(field);
    QWidget *editor = nullptr;
    QLineEdit *line = nullptr;
    if (columnEditor && !columnEditor->pickList.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(columnEditor->pickList);
        if (columnEditor->dropDownRows > 0)
            combo->setMaxVisibleItems(columnEditor->dropDownRows);
        // The drop-down is chosen from, not completed into: a typed "0" stays "0".
        combo->setCompleter(nullptr);
        editor = combo;
        line = combo->lineEdit();
    } else {
        line = new QLineEdit(parent);
        line->setFrame(false);
        line->setAlignment(m_grid->cellAlignment(index.column()));
        if (columnEditor && columnEditor->size > 0)
            line->setMaxLength(columnEditor->size);
        editor = line;
    }
    SetHangulInput(columnEditor && columnEditor->codeInput ? 0 : 1, line);
    SetHangulInput(columnEditor && columnEditor->codeInput ? 0 : 1, editor);
    connect(line, &QLineEdit::textEdited, this, [this] { m_refusedText.clear(); });
    m_editor = editor;
    m_editorIndex = index;
    m_refusedText.clear();
    Q_UNUSED(option);
    return editor;
}

void GridEditors::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    setEditorText(editor, index.data(Qt::EditRole).toString());
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
}

bool GridEditors::accept(QWidget *editor, const QModelIndex &index) const
{
    const QString field = fieldOf(index);
    const ColumnEditor *columnEditor = column(field);
    QString value = editorText(editor);
    if (columnEditor && columnEditor->size > 0)
        value = pickedValue(value, columnEditor->size);
    if (!m_refusedText.isNull() && value == m_refusedText)
        return false; // refused already, and the user has been told
    if (m_check && !m_check(index.row(), field, value)) {
        m_refusedText = value;
        return false;
    }
    m_refusedText = QString();
    if (value != editorText(editor))
        setEditorText(editor, value);
    return true;
}

void GridEditors::setModelData(QWidget *editor, QAbstractItemModel *model,
                               const QModelIndex &index) const
{
    if (!accept(editor, index))
        return;
    model->setData(index, editorText(editor), Qt::EditRole);
}

bool GridEditors::commitOpenEditor()
{
    QWidget *editor = m_editor;
    if (!editor || !m_editorIndex.isValid())
        return true;
    if (!accept(editor, m_editorIndex))
        return false;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool GridEditors::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_grid->viewport()) {
        if ((event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonDblClick) &&
            m_editor && keepRefusedEditor())
            return true; // the click goes nowhere; the refused value stays in its cell
        return false;
    }
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && editor == m_editor && event->type() == QEvent::FocusOut) {
        // The user clicked or tabbed away to another control: the same as a click in the grid.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if ((reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
             reason == Qt::BacktabFocusReason) &&
            keepRefusedEditor())
            return true;
    }
    // An editor already written and closed (Enter moved on) may still lose the focus on its
    // way out; it has nothing more to write.
    if (editor && editor != m_editor &&
        (event->type() == QEvent::FocusOut || event->type() == QEvent::KeyPress ||
         event->type() == QEvent::KeyRelease))
        return false;
    if (editor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if ((enter || tab) && m_editorIndex.isValid() && !accept(editor, m_editorIndex)) {
            if (auto *line = qobject_cast<QLineEdit *>(editor))
                line->selectAll();
            return true; // the value stays in the cell, and so does the focus
        }
        if (enter) {
            // Enter writes the value and goes on to the next column, as in the grid's own
            // editors.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_grid->enterPressed();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace qx::modules
