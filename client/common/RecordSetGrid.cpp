/*
 * A table view over a data::RecordSet. It can lay the grid's own GridColumn list over the set's
 * fields, deciding which fields show, in what order and width, and with what title, colour and
 * editability. setRecordSet wraps the set in a RecordSetGridModel, which asks the grid for
 * alignment, row-painter cell styles and header looks. The grid maps model columns to own columns
 * by lower-cased field name, with a per-column cache that every column or field change clears.
 * applyLayout moves, hides and sizes the header sections, and fitFigures widens numeric columns.
 * In editing, Enter commits; onRefused raises a flag that the commit paths read to keep the editor
 * open after a refusal.
 */
#include "RecordSetGrid.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "GridHelpers.h"
#include "RecordSet.h"
#include "RecordSetModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace qx {

// ---------------------------------------------------------------------------------------------
// The model: the record set's table model with the grid's columns laid over it.

class RecordSetGridModel final : public data::RecordSetModel
{
public:
    // The model is parented to the grid; setRecordSet also deletes it directly when the record set
    // is replaced.
    RecordSetGridModel(data::RecordSet *recordSet, RecordSetGrid *grid)
        : data::RecordSetModel(recordSet, grid), m_grid(grid)
    {
        // The indicator column marks the current row and whether it is being edited.
        connect(recordSet, &data::RecordSet::currentRowChanged, this,
                [this](int) { markIndicator(); });
        connect(recordSet, &data::RecordSet::stateChanged, this, [this] { markIndicator(); });
        // After a reset the previously marked row may no longer exist, so there is nothing to
        // clear.
        connect(this, &QAbstractItemModel::modelReset, this, [this] { m_markedRow = -1; });
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::TextAlignmentRole:
            // The horizontal part comes from the grid; the vertical part is always centred.
            return QVariant::fromValue(m_grid->cellAlignment(index.column()) | Qt::AlignVCenter);
        case Qt::BackgroundRole: {
            const GridCellStyle style = m_grid->cellStyle(index.row(), index.column());
            // A row painter's background wins over the column's colour and over the fixed-column
            // look.
            if (style.background.isValid())
                return QBrush(style.background);
            // Only the grid's own columns have a colour or are fixed: no copy of a column per
            // cell painted.
            const int own = m_grid->ownColumnIndex(index.column());
            if (own < 0)
                return {};
            const GridColumn &column = m_grid->columns().at(own);
            // Fixed columns take the palette's button colour, like a header, even when the column
            // also has a colour.
            if (column.fixed)
                return m_grid->palette().button();
            if (column.color.isValid())
                return QBrush(column.color);
            return {};
        }
        case Qt::ForegroundRole: {
            const GridCellStyle style = m_grid->cellStyle(index.row(), index.column());
            if (style.text.isValid())
                return QBrush(style.text);
            // With a painter background but no painter text colour, the text is black, so it stays
            // readable on that colour whatever the palette's text colour is.
            if (style.background.isValid())
                return QBrush(Qt::black);
            const int own = m_grid->ownColumnIndex(index.column());
            if (own >= 0 && m_grid->columns().at(own).fixed)
                return m_grid->palette().buttonText();
            return {};
        }
        case Qt::FontRole: {
            // Only boldness comes from the row painter; other font settings stay the view's.
            if (!m_grid->cellStyle(index.row(), index.column()).bold)
                return {};
            QFont font = m_grid->font();
            font.setBold(true);
            return font;
        }
        default:
            return data::RecordSetModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical) {
            if (role != Qt::DisplayRole)
                return {};
            // Every row except the current one gets an empty string, so only one row shows a mark.
            if (section != recordSet()->currentRow())
                return QString();
            switch (recordSet()->state()) {
            case data::RecordSet::State::Edit:
                return QStringLiteral("I");
            case data::RecordSet::State::Insert:
                return QStringLiteral("*");
            default:
                return QStringLiteral("\u25B6");
            }
        }
        // Sections outside the model's columns get no data at all.
        if (section < 0 || section >= columnCount())
            return {};
        const int own = m_grid->ownColumnIndex(section);
        if (own < 0)
            return data::RecordSetModel::headerData(section, orientation, role);
        const GridColumn &column = m_grid->columns().at(own);
        switch (role) {
        case Qt::DisplayRole:
            // An own column with an empty title falls back to the model's header for the field.
            return column.title.isEmpty()
                       ? data::RecordSetModel::headerData(section, orientation, role)
                       : QVariant(column.title);
        case Qt::TextAlignmentRole:
            // titleAlignment supplies the horizontal part, and titles always sit at the top.
            return int(column.titleAlignment | Qt::AlignTop);
        case Qt::BackgroundRole:
            return column.titleColor.isValid() ? QVariant(QBrush(column.titleColor)) : QVariant();
        case Qt::ForegroundRole:
            return column.titleFontColor.isValid() ? QVariant(QBrush(column.titleFontColor))
                                                   : QVariant();
        case Qt::FontRole: {
            // With no style flag set, the header's own font is used unchanged.
            if (!column.titleFontStyle)
                return {};
            QFont font = m_grid->horizontalHeader()->font();
            font.setBold(column.titleFontStyle.testFlag(FontStyle::Bold));
            font.setItalic(column.titleFontStyle.testFlag(FontStyle::Italic));
            font.setUnderline(column.titleFontStyle.testFlag(FontStyle::Underline));
            font.setStrikeOut(column.titleFontStyle.testFlag(FontStyle::StrikeOut));
            return font;
        }
        default:
            return data::RecordSetModel::headerData(section, orientation, role);
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Editability is only ever removed here, never added, so a cell the model refuses stays
        // refused.
        Qt::ItemFlags flags = data::RecordSetModel::flags(index);
        if (!(flags & Qt::ItemIsEditable))
            return flags;
        // A field without an own column gets one built from its FieldDef, so the field's own
        // read-only flag counts too.
        const GridColumn column = m_grid->columnAt(index.column());
        if (column.readOnly || column.fixed ||
            m_grid->cellStyle(index.row(), index.column()).readOnly)
            flags &= ~Qt::ItemIsEditable;
        return flags;
    }

private:
    void markIndicator()
    {
        // Both the previously marked row and the new current row are refreshed: the old mark is
        // cleared and the new one drawn.
        const int row = recordSet()->currentRow();
        for (int changed : {m_markedRow, row}) {
            // The old row may have been removed since it was marked, so out-of-range rows are
            // skipped.
            if (changed >= 0 && changed < rowCount())
                emit headerDataChanged(Qt::Vertical, changed, changed);
        }
        m_markedRow = row;
    }

    RecordSetGrid *m_grid;
    int m_markedRow = -1;
};

// ---------------------------------------------------------------------------------------------
// The delegate: the row painter's cells, and Enter in the cell editor.

class RecordSetGridDelegate final : public QStyledItemDelegate
{
public:
    explicit RecordSetGridDelegate(RecordSetGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // Cells without a painter background are painted the default way, including the selection
        // highlight.
        const GridCellStyle style = m_grid->cellStyle(index.row(), index.column());
        if (!style.background.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The row painter's rows keep their colour when selected, with the text drawn again
        // over it as the grid shows it.
        painter->save();
        QFont font = option.font;
        font.setBold(style.bold);
        painter->setFont(font);
        painter->setBrush(QBrush(style.background));
        painter->setPen(style.text.isValid() ? style.text : QColor(Qt::black));
        DrawCellText(painter, option.rect, 2, m_grid->cellAlignment(index.column()),
                     index.data(Qt::DisplayRole).toString(), 2);
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The grid keeps the editor opened last, so postPending, runDialog and setReadOnly can
        // commit or close it.
        m_grid->m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // The editor is aligned like the cell it covers and has no frame, so the text does not
            // jump when editing starts.
            line->setAlignment(m_grid->cellAlignment(index.column()));
            line->setFrame(false);
        }
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter hands the text to the record set at once and goes on to the next
                // column; a text the field cannot take keeps the editor open on it.
                m_grid->m_refusedSinceCommit = false;
                emit commitData(editor);
                if (m_grid->m_refusedSinceCommit) {
                    if (auto *line = qobject_cast<QLineEdit *>(editor))
                        line->selectAll();
                    return true;
                }
                // The editor is closed before enterPressed, so enterPressed finds no open editor
                // and can open one in the next cell.
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->enterPressed();
                return true;
            }
        }
        // Other keys, including Tab and Esc inside the editor, keep the delegate's default
        // handling.
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    RecordSetGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------

RecordSetGrid::RecordSetGrid(QWidget *parent)
    : TMultiLineGrid(parent), m_delegate(new RecordSetGridDelegate(this))
{
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a selected cell open its editor with that key.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

    QHeaderView *rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's line height plus four pixels.
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    // The row header is only as wide as the current-row arrow plus eight pixels; the "I" and "*"
    // marks fit within that.
    rows->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 8);
    rows->setDefaultAlignment(Qt::AlignCenter);

    QHeaderView *titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setDefaultSectionSize(kDefaultColumnWidth);
    // Moves made by applyLayout arrive here too; onSectionMoved ignores them through m_applying.
    connect(titles, &QHeaderView::sectionMoved, this, [this] { onSectionMoved(); });
    connect(titles, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { onSectionResized(logical, newSize); });
}

RecordSetGrid::~RecordSetGrid() = default;

data::RecordSetModel *RecordSetGrid::recordSetModel() const
{
    return m_model;
}

void RecordSetGrid::setRecordSet(data::RecordSet *recordSet)
{
    // Setting the same set again keeps the current model, the header layout and the remembered
    // columns.
    if (recordSet == m_recordSet)
        return;
    RecordSetGridModel *old = m_model;
    m_recordSet = recordSet;
    // The new model is made and set on the view before the old one is deleted, so the view never
    // holds a deleted model.
    m_model = recordSet ? new RecordSetGridModel(recordSet, this) : nullptr;
    setModel(m_model);
    delete old;
    if (!m_model)
        return;
    // The new set can have different fields, so the column cache from the old model is dropped.
    m_ownOfModelColumn.clear();
    m_model->setReadOnly(m_readOnly);
    m_model->attachSelectionModel(selectionModel());
    // The model's columns are the record set's visible fields: when they may have changed,
    // what was remembered of them goes.
    const auto forget = [this] { m_ownOfModelColumn.clear(); };
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(m_model, &QAbstractItemModel::modelReset, this, forget);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, forget);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, forget);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation) {
                if (orientation == Qt::Horizontal)
                    m_ownOfModelColumn.clear();
            });
    // A window may free its record set before its grid; the grid then shows nothing rather
    // than reading a freed set.
    connect(recordSet, &QObject::destroyed, m_model, [this] { setRecordSet(nullptr); });
    connect(m_model, &data::RecordSetModel::editRefused, this, &RecordSetGrid::onRefused);
    // The header forgets hidden and moved sections when the record set is read again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &RecordSetGrid::applyLayout);
    // A figure is never shown cut: its column grows to the widest figure, on every read and
    // every change of a row.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                fitFigures(from.row(), to.row());
            });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { fitFigures(first, last); });
    // The first layout is applied now, since no reset has happened yet on the new model.
    applyLayout();
}

// ---- columns --------------------------------------------------------------------------------

void RecordSetGrid::clearColumns()
{
    // Each change to the own columns rebuilds the field index and lays the header out again at
    // once.
    m_columns.clear();
    rebuildColumnIndex();
    applyLayout();
}

void RecordSetGrid::addColumn(const GridColumn &column)
{
    m_columns.append(column);
    rebuildColumnIndex();
    applyLayout();
}

void RecordSetGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    rebuildColumnIndex();
    applyLayout();
}

void RecordSetGrid::rebuildColumnIndex()
{
    // With two columns of one field the first counts: a field is shown once.
    m_columnIndex.clear();
    m_ownOfModelColumn.clear();
    // The loop walks backwards so the earlier column overwrites the later one. With columns [Code,
    // Name, code], "code" maps to 2 and then to 0, so index 0 wins. Keys are lower-cased, so field
    // names match regardless of case.
    for (int i = int(m_columns.size()) - 1; i >= 0; --i)
        m_columnIndex.insert(m_columns.at(i).fieldName.toLower(), i);
    // Titles are read again for every section; with no columns the range would be invalid, so
    // nothing is sent.
    if (m_model && m_model->columnCount() > 0)
        emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    viewport()->update();
}

int RecordSetGrid::ownColumnIndex(int modelColumn) const
{
    if (!m_model || m_columns.isEmpty())
        return -1;
    // Asked for several roles of every cell painted: remembered per model column until the
    // columns or the record set's fields change.
    constexpr int kUnknown = -2;
    // -2 marks a column not yet looked up and -1 a field without an own column, so both the "yes"
    // and the "no" answers are cached.
    if (modelColumn >= 0 && size_t(modelColumn) < m_ownOfModelColumn.size() &&
        m_ownOfModelColumn[size_t(modelColumn)] != kUnknown)
        return m_ownOfModelColumn[size_t(modelColumn)];
    const int field = m_model->fieldIndexOfColumn(modelColumn);
    // Columns without a field are answered each time without being cached.
    if (field < 0)
        return -1;
    const int own = m_columnIndex.value(m_recordSet->fieldDef(field).name.toLower(), -1);
    // Only columns inside the current model are cached, and the cache grows to the column count on
    // demand.
    if (modelColumn < m_model->columnCount()) {
        if (m_ownOfModelColumn.size() < size_t(m_model->columnCount()))
            m_ownOfModelColumn.resize(size_t(m_model->columnCount()), kUnknown);
        m_ownOfModelColumn[size_t(modelColumn)] = own;
    }
    return own;
}

GridColumn RecordSetGrid::columnAt(int modelColumn) const
{
    const int own = ownColumnIndex(modelColumn);
    // An own column is returned as a copy, so callers cannot change the grid's list through it.
    if (own >= 0)
        return m_columns.at(own);
    GridColumn column;
    const int field = m_model ? m_model->fieldIndexOfColumn(modelColumn) : -1;
    if (field < 0)
        return column;
    const data::FieldDef &def = m_recordSet->fieldDef(field);
    column.fieldName = def.name;
    // A field without an own column takes its display label as title, or its name when the label
    // is empty, and its own display width and read-only flag.
    column.title = def.displayLabel.isEmpty() ? def.name : def.displayLabel;
    column.width = def.displayWidth;
    column.readOnly = def.readOnly;
    return column;
}

Qt::Alignment RecordSetGrid::cellAlignment(int modelColumn) const
{
    const int ownIndex = ownColumnIndex(modelColumn);
    // Only the own column's horizontal bits count. An own column aligned AlignRight|AlignTop gives
    // AlignRight, and one without a horizontal bit falls through to the field type.
    const Qt::Alignment own = ownIndex >= 0
                                  ? m_columns.at(ownIndex).alignment & Qt::AlignHorizontal_Mask
                                  : Qt::Alignment();
    if (own)
        return own;
    const int field = m_model ? m_model->fieldIndexOfColumn(modelColumn) : -1;
    // Numeric fields are right-aligned and everything else left-aligned, matching the way
    // fitFigures treats numeric fields.
    if (field >= 0 && data::isNumericType(m_recordSet->fieldDef(field).type))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

int RecordSetGrid::widthOf(const GridColumn &column) const
{
    // The own width wins, then the field's display width, then kDefaultColumnWidth; the first
    // value above zero is used.
    if (column.width > 0)
        return column.width;
    if (m_recordSet) {
        const int field = m_recordSet->fieldIndex(column.fieldName);
        if (field >= 0 && m_recordSet->fieldDef(field).displayWidth > 0)
            return m_recordSet->fieldDef(field).displayWidth;
    }
    return kDefaultColumnWidth;
}

int RecordSetGrid::modelColumnOf(const QString &fieldName) const
{
    return m_model ? m_model->columnOfField(fieldName) : -1;
}

int RecordSetGrid::widthForColumns() const
{
    int width = 0;
    for (const GridColumn &column : m_columns)
        width += widthOf(column);
    // The own columns' widths are summed, then the row header, both frame sides and a vertical
    // scroll bar are added.
    return width + verticalHeader()->width() + 2 * frameWidth() +
           verticalScrollBar()->sizeHint().width();
}

QSize RecordSetGrid::sizeHint() const
{
    QSize hint = TMultiLineGrid::sizeHint();
    int width = 0;
    // Own columns give the width they ask for; otherwise the width of the sections now shown is
    // used.
    if (hasOwnColumns()) {
        width = widthForColumns();
    } else if (model()) {
        for (int c : visibleColumnsInScreenOrder())
            width += horizontalHeader()->sectionSize(c);
        width += verticalHeader()->width() + 2 * frameWidth() +
                 verticalScrollBar()->sizeHint().width();
    }
    // The height is room for m_rowsHint rows under the title row, plus frames and a horizontal
    // scroll bar.
    const int height = horizontalHeader()->sizeHint().height() +
                       m_rowsHint * verticalHeader()->defaultSectionSize() + 2 * frameWidth() +
                       horizontalScrollBar()->sizeHint().height();
    // expandedTo keeps the hint from ever being smaller than the base view's hint in either
    // direction.
    return hint.expandedTo(QSize(width, height));
}

QList<int> RecordSetGrid::visibleColumnsInScreenOrder() const
{
    QList<int> out;
    if (!model())
        return out;
    const QHeaderView *header = horizontalHeader();
    // Sections are walked in screen order, skipping hidden ones, so callers see the columns as the
    // user sees them.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            out.append(logical);
    }
    return out;
}

void RecordSetGrid::applyLayout()
{
    if (!m_model)
        return;
    // m_applying stops onSectionMoved and onSectionResized from writing the layout's own moves and
    // sizes back into m_columns.
    m_applying = true;
    QHeaderView *header = horizontalHeader();
    const int count = m_model->columnCount();
    if (m_columns.isEmpty()) {
        // Every field, in field order, as wide as the field asks.
        for (int logical = 0; logical < count; ++logical) {
            // Moving each logical section to its own position restores field order step by step:
            // after step i, screen positions 0 to i hold fields 0 to i.
            header->moveSection(header->visualIndex(logical), logical);
            header->setSectionHidden(logical, false);
            header->resizeSection(logical, widthOf(columnAt(logical)));
        }
    } else {
        std::vector<bool> placed(size_t(count), false);
        int visual = 0;
        for (const GridColumn &column : std::as_const(m_columns)) {
            const int logical = m_model->columnOfField(column.fieldName);
            // Own columns whose field the set lacks are skipped without using up a screen
            // position. A second own column for an already placed field is skipped too, as
            // rebuildColumnIndex lets the first win.
            if (logical < 0 || placed[size_t(logical)])
                continue;
            placed[size_t(logical)] = true;
            header->moveSection(header->visualIndex(logical), visual++);
            header->setSectionHidden(logical, false);
            header->resizeSection(logical, widthOf(column));
        }
        for (int logical = 0; logical < count; ++logical) {
            // Every field that no own column names is hidden.
            if (!placed[size_t(logical)])
                header->setSectionHidden(logical, true);
        }
    }
    // The flag is cleared before fitFigures, so any width it grows reaches onSectionResized and is
    // stored in the own column.
    m_applying = false;
    // On an empty set the last row is -1, and fitFigures returns at once.
    fitFigures(0, m_model->rowCount() - 1);
}

int RecordSetGrid::figureWidth(const QString &text) const
{
    // The cell's own margins on either side, and a little air, as the cell draws its text.
    return fontMetrics().horizontalAdvance(text) + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
}

void RecordSetGrid::fitFigures(int firstRow, int lastRow)
{
    if (!m_model || !m_recordSet)
        return;
    const int rows = m_model->rowCount();
    firstRow = std::max(0, firstRow);
    // The range is clamped to existing rows, so callers may pass whole signal ranges or -1 for an
    // empty set.
    lastRow = std::min(rows - 1, lastRow);
    if (firstRow > lastRow)
        return;
    QHeaderView *header = horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int field = m_model->fieldIndexOfColumn(column);
        // Only visible columns of numeric fields are fitted; text columns keep their width and may
        // be cut.
        if (field < 0 || !data::isNumericType(m_recordSet->fieldDef(field).type))
            continue;
        int widest = 0;
        for (int row = firstRow; row <= lastRow; ++row)
            widest = std::max(widest, figureWidth(m_model->index(row, column)
                                                      .data(Qt::DisplayRole)
                                                      .toString()));
        // Columns only grow here, never shrink. A 60-pixel column whose widest figure needs 72
        // becomes 72, while narrower figures leave it as it is.
        if (widest > header->sectionSize(column))
            header->resizeSection(column, widest);
    }
}

void RecordSetGrid::onSectionMoved()
{
    if (m_applying || m_columns.isEmpty() || !m_model)
        return;
    // The user dragged a title: the grid's own columns take the new order, so that it stays
    // when the record set is read again and the export writes what the user sees.
    const QHeaderView *header = horizontalHeader();
    auto screenPosition = [&](const GridColumn &column) {
        const int logical = m_model->columnOfField(column.fieldName);
        // Own columns whose field the set lacks sort last, and stable_sort keeps them in their old
        // relative order.
        return logical < 0 ? std::numeric_limits<int>::max() : header->visualIndex(logical);
    };
    // For example, own columns [A, B, C] with C dragged to the front become [C, A, B].
    std::stable_sort(m_columns.begin(), m_columns.end(),
                     [&](const GridColumn &a, const GridColumn &b) {
                         return screenPosition(a) < screenPosition(b);
                     });
    // The order changed, so the field-to-column index and the cache are rebuilt.
    rebuildColumnIndex();
}

void RecordSetGrid::onSectionResized(int logical, int newSize)
{
    // Sizes of zero or less are not stored, so an own column keeps a usable width.
    if (m_applying || newSize <= 0)
        return;
    const int own = ownColumnIndex(logical);
    if (own >= 0)
        m_columns[own].width = newSize;
}

// ---- editing --------------------------------------------------------------------------------

void RecordSetGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_model)
        m_model->setReadOnly(readOnly);
    // RevertModelCache drops the text still being typed instead of committing it to a grid that is
    // now read-only.
    if (readOnly && m_editor && isEditingCell())
        closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
}

bool RecordSetGrid::isReadOnly() const
{
    return m_readOnly;
}

void RecordSetGrid::setRowPainter(RowPainter painter)
{
    m_rowPainter = std::move(painter);
    // Styles are asked of the painter at paint time, so a repaint is all that is needed for a new
    // painter to take effect.
    viewport()->update();
}

GridCellStyle RecordSetGrid::cellStyle(int row, int modelColumn) const
{
    GridCellStyle style;
    // Without a painter, a set, or a row inside the record count, the cell takes the default
    // style.
    if (!m_rowPainter || !m_recordSet || row < 0 || row >= m_recordSet->recordCount())
        return style;
    try {
        // The painter receives the row's record and the cell's column, own or built from the
        // field, and fills in the style.
        m_rowPainter(m_recordSet->record(row), columnAt(modelColumn), style);
    } catch (const data::DataError &e) {
        // A painter asking for a field the set does not have must not take the paint event
        // down with it; the cell is drawn plainly.
        qWarning("row painter: %s", e.what());
        // A fresh style is returned, so anything the painter set before throwing is dropped.
        return GridCellStyle();
    }
    return style;
}

bool RecordSetGrid::moveToNextCell()
{
    if (!m_model || m_model->rowCount() == 0)
        return false;
    const QList<int> columns = visibleColumnsInScreenOrder();
    if (columns.isEmpty())
        return false;
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    // A current column that is hidden is not found in the list, giving position -1, so the move
    // goes to the first shown column of the same row.
    const int position = current.isValid() ? int(columns.indexOf(current.column())) : -1;
    QModelIndex next;
    // With shown columns [3, 0, 1], current column 0 moves to 1, and column 1 moves to column 3 of
    // the next row. On the last cell of the last row nothing moves and false is returned.
    if (position + 1 < columns.size())
        next = m_model->index(row, columns.at(position + 1));
    else if (row + 1 < m_model->rowCount())
        next = m_model->index(row + 1, columns.first());
    if (!next.isValid())
        return false;
    setCurrentIndex(next);
    return true;
}

bool RecordSetGrid::isCellTypable(const QModelIndex &index) const
{
    if (m_readOnly || !index.isValid() || !(index.flags() & Qt::ItemIsEditable))
        return false;
    if (cellStyle(index.row(), index.column()).readOnly)
        return false;
    // The window's own test, when set, has the last word on cells that pass every check above.
    return !m_cellTypable || m_cellTypable(index);
}

void RecordSetGrid::enterPressed()
{
    if (!m_editAfterEnter || m_readOnly) {
        // Without edit-after-Enter, Enter only moves on; past the last cell the window's callback
        // runs only when the grid is editable.
        if (!moveToNextCell() && m_pastLastCell && !m_readOnly)
            m_pastLastCell();
        return;
    }
    // On to the next cell that takes typing, so that the next key lands in its editor: cells
    // shown only (read-only columns, subtotal rows, a saved row's code) are passed over, and
    // past the last cell of the last row the window starts a new line. A row refused on its
    // way out keeps the current cell.
    const int cells = int(visibleColumnsInScreenOrder().size()) *
                      std::max(1, model() ? model()->rowCount() : 1);
    bool atEnd = false;
    for (int step = 0; step <= cells; ++step) {
        const QModelIndex before = currentIndex();
        if (!moveToNextCell()) {
            atEnd = true;
            break;
        }
        if (currentIndex() == before || isCellTypable(currentIndex()))
            break;
    }
    // The callback may add a row and make one of its cells current, which the check below then
    // uses.
    if (atEnd && m_pastLastCell)
        m_pastLastCell();
    // If the callback has already opened an editor, a second one is not started.
    if (isEditingCell())
        return;
    const QModelIndex current = currentIndex();
    if (isCellTypable(current))
        edit(current);
}

bool RecordSetGrid::postPending()
{
    // The typed text is committed before the row is checked; a refusal keeps the editor open and
    // the row unposted.
    if (m_editor && isEditingCell()) {
        // The text still in the cell editor belongs to the row.
        m_refusedSinceCommit = false;
        commitData(m_editor);
        if (m_refusedSinceCommit)
            return false;
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    }
    // Without an active set there is no row to post, so nothing blocks the caller.
    if (!m_recordSet || !m_recordSet->isActive())
        return true;
    try {
        m_recordSet->checkBrowseMode();
    } catch (const data::ConnectionLostError &) {
        throw; // not a refusal of the row: the caller's error handler tells the user
    } catch (const data::DataError &e) {
        // An Abort with no message returns false without a second message box.
        if (dynamic_cast<const data::Abort *>(&e) && e.message().isEmpty())
            return false; // the record set's check has told the user already
        // Any other data error is shown as a refusal, like a value refused in the cell, and the
        // row stays where it is.
        onRefused(e.message());
        return false;
    }
    return true;
}

void RecordSetGrid::runDialog(const std::function<void()> &dialog)
{
    // The open editor's text is committed first, so the dialog sees the row as the user typed it;
    // a refused value cancels the dialog.
    const bool wasEditing = m_editor && isEditingCell();
    if (wasEditing) {
        m_refusedSinceCommit = false;
        commitData(m_editor);
        if (m_refusedSinceCommit)
            return;
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    }
    dialog();
    // The editor is reopened only if one was open before and the dialog has not opened one itself.
    if (!wasEditing || isEditingCell())
        return;
    const QModelIndex current = currentIndex();
    // The grid takes focus back from the closed dialog before the editor opens, so the next key
    // lands in the cell.
    if (isCellTypable(current)) {
        setFocus(Qt::OtherFocusReason);
        edit(current);
    }
}

void RecordSetGrid::onRefused(const QString &message)
{
    m_refusedSinceCommit = true;
    // An empty message still marks the refusal for the commit paths, but shows no box and emits no
    // signal.
    if (message.isEmpty())
        return;
    MsgBox(message,
           m_messageCaption.isEmpty() ? QApplication::applicationDisplayName() : m_messageCaption,
           mbOk);
    emit editRefused(message);
}

QString RecordSetGrid::cutCellText(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    // The cell draws its text with a small margin on either side.
    const int room = visualRect(index).width() - 6;
    return fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

bool RecordSetGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A value cut short by its column is shown whole under the mouse; other cells keep the
        // grid's own hint.
        auto *help = static_cast<QHelpEvent *>(event);
        const QString whole = cutCellText(indexAt(help->pos()));
        if (!whole.isEmpty()) {
            QToolTip::showText(help->globalPos(), whole, viewport());
            return true;
        }
    }
    // Other events, and tooltips over cells whose text fits, go to the base grid.
    return TMultiLineGrid::viewportEvent(event);
}

void RecordSetGrid::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Enter outside a cell editor moves on like Enter inside one; inside the editor the delegate's
    // filter handles it first.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterPressed();
        event->accept();
        return;
    }
    // Esc is taken only while the row is being edited or inserted; otherwise it goes to the base
    // grid.
    if (key == Qt::Key_Escape && m_recordSet && m_recordSet->isActive() &&
        (m_recordSet->state() == data::RecordSet::State::Edit ||
         m_recordSet->state() == data::RecordSet::State::Insert)) {
        // Esc outside the cell editor gives up the row's changes, the way out of a row the
        // record set's checks refuse.
        m_recordSet->cancel();
        event->accept();
        return;
    }
    TMultiLineGrid::keyPressEvent(event);
}

} // namespace qx
