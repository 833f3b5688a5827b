/*
 * Lets a grid column keep a date as "yyyymmdd" while showing and editing it as "yyyy.mm.dd". shown
 * and stored convert between the two forms, and displayText uses shown for the cell. The editor is
 * a masked QLineEdit that setEditorData fills and setModelData reads back as digits only.
 * eventFilter makes Enter in the editor save the cell and move on through the grid.
 */
#include "DateMaskDelegate.h"

#include "RecordSetGrid.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace qx::modules {

DateMaskDelegate::DateMaskDelegate(RecordSetGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QString DateMaskDelegate::shown(const QString &digits)
{
    // Only exactly eight characters get dots, so "202603" is shown as it is.
    if (digits.size() != 8)
        return digits;
    return digits.left(4) + u'.' + digits.mid(4, 2) + u'.' + digits.mid(6, 2);
}

QString DateMaskDelegate::stored(const QString &typed)
{
    QString digits;
    // Keeps the digits only, dropping the mask's dots and its '_' blanks: "2026.03.__" is stored
    // as "202603".
    for (const QChar c : typed)
        if (c.isDigit())
            digits += c;
    return digits;
}

QString DateMaskDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return shown(value.toString().trimmed());
}

QWidget *DateMaskDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setInputMask(QStringLiteral("9999.99.99;_"));
    editor->setFrame(false);
    return editor;
}

void DateMaskDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = static_cast<QLineEdit *>(editor);
    // The bare digits go into the mask's digit places, which step over the dots.
    line->setText(index.data(Qt::EditRole).toString().trimmed());
    line->setCursorPosition(0);
}

void DateMaskDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    model->setData(index, stored(static_cast<QLineEdit *>(editor)->text()), Qt::EditRole);
}

bool DateMaskDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Commits before closing so the value is written before the grid's own Enter handling
        // moves the focus; returning true keeps the default handling from also acting on this key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_grid->enterPressed();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace qx::modules
