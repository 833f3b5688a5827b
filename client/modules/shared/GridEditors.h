#pragma once

// Cell editors of a record-set grid per column: the field's size as the editor's limit, the
// input method of the column (codes alphanumeric, names Hangul), and pick lists, the editable
// drop-downs whose entry is written into the field cut to the field's size ("00 부분책임" into a
// 2-character field stores "00"). The window may refuse to open an editor (a saved row's code)
// and may check or change a value before it is written (a code's format, upper case); a value
// it refuses keeps the editor open on it.
//
//     editors = new GridEditors(dgrdNmChItem);
//     editors->setColumn({"incbcode", 6, true});
//     editors->setColumn({"incbgubn1", 2, true, {"     선택X", "00 부분책임", ...}, 15});
//     editors->setCanEdit([this](int row, const QString &field) { ... });
//     editors->setCheckValue([this](int row, const QString &field, QString &value) { ... });

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

namespace qx {
class RecordSetGrid;
}

namespace qx::modules {

struct ColumnEditor
{
    QString field;
    int size = 0;           // characters the field takes; 0: no limit
    bool codeInput = false; // alphanumeric input method; otherwise Hangul
    QStringList pickList;   // an editable drop-down with these entries
    int dropDownRows = 0;   // rows the drop-down shows; 0: all
};

class GridEditors : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // (row of the grid, field) -> whether the editor may open. A refusal tells the user why.
    using CanEdit = std::function<bool(int row, const QString &field)>;
    // (row, field, value) -> whether the value may be written; the hook may change the value
    // (upper case). A refusal tells the user why.
    using CheckValue = std::function<bool(int row, const QString &field, QString &value)>;

    explicit GridEditors(RecordSetGrid *grid);

    void setColumn(const ColumnEditor &column);
    const ColumnEditor *column(const QString &field) const;
    void setCanEdit(CanEdit canEdit) { m_canEdit = std::move(canEdit); }
    // The same question asked without a word to the user: whether Enter should open the cell's
    // editor or pass over the cell (a saved row's code).
    void setTypable(CanEdit typable) { m_typable = std::move(typable); }
    void setCheckValue(CheckValue check) { m_check = std::move(check); }

    // The editor open in the grid now, if it is one of these.
    QWidget *openEditor() const { return m_editor; }
    // Writes the open editor's value and closes it. False when the value was refused (the
    // editor then stays open on it).
    bool commitOpenEditor();

    // The text an entry writes into a field of `size` characters.
    static QString pickedValue(const QString &entry, int size);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void install();
    QString fieldOf(const QModelIndex &index) const;
    QString editorText(QWidget *editor) const;
    void setEditorText(QWidget *editor, const QString &text) const;
    // Runs the check on the editor's value; the accepted value is put back into the editor.
    bool accept(QWidget *editor, const QModelIndex &index) const;
    // When the open editor's value is refused: keeps the editor open with the focus on it
    // (true); false when there is none or its value may be written.
    bool keepRefusedEditor();

    RecordSetGrid *m_grid;
    QHash<QString, ColumnEditor> m_columns; // by lower-case field name
    CanEdit m_canEdit;
    CanEdit m_typable;
    CheckValue m_check;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editorIndex;
    mutable QString m_refusedText; // the value last refused, told once
};

} // namespace qx::modules
