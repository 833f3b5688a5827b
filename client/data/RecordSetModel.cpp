/*
 * Presents a RecordSet as a Qt table model whose columns are the set's visible fields and whose
 * rows are its rows in the order and filter in force. The constructor maps the set's reset,
 * insert, remove, move and change signals onto the model's begin/end notifications, so views
 * update row by row and are reset only when needed. Cell edits go through the set: setData moves
 * the current row, calls edit() and sets the field, and reports refusals through editRefused. An
 * attached selection model and the set's current row follow each other; m_syncing and
 * m_restructuring keep each direction from echoing the other.
 */
#include "RecordSetModel.h"

#include "DataErrors.h"

#include <QSize>

namespace qx::data {

RecordSetModel::RecordSetModel(RecordSet *recordSet, QObject *parent)
    : QAbstractTableModel(parent), m_set(recordSet)
{
    // The columns are built before any signal is connected, so columnCount() is right from the
    // first call a view makes.
    rebuildColumns();
    connect(m_set, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(m_set, &RecordSet::wasReset, this, [this] {
        rebuildColumns();
        endResetModel();
        // A reset drops the view's current index, so the selection is put back on the set's
        // current row.
        syncSelection(m_set->currentRow());
    });
    connect(m_set, &RecordSet::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(m_set, &RecordSet::rowInserted, this, [this] { endInsertRows(); });
    // While the record set takes a row out or moves one, the view moves its current index off
    // the row by itself (inside beginRemoveRows, when the row is still there and may still be
    // a new or edited one). That move is the view following the record set, not the user
    // choosing a row: passed on it would post the very row being cancelled or deleted. The
    // record set tells where its current row ends up once it is done, and the view follows.
    connect(m_set, &RecordSet::rowAboutToBeRemoved, this, [this](int row) {
        ++m_restructuring;
        beginRemoveRows({}, row, row);
    });
    connect(m_set, &RecordSet::rowRemoved, this, [this] {
        endRemoveRows();
        --m_restructuring;
    });
    connect(m_set, &RecordSet::rowAboutToBeMoved, this, [this](int from, int to) {
        ++m_restructuring;
        // Qt takes the destination as the row the moved one lands before, counted before the move,
        // so a move down adds one: from 2 to 5 passes 6, while from 5 to 2 passes 2.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    });
    connect(m_set, &RecordSet::rowMoved, this, [this] {
        endMoveRows();
        --m_restructuring;
    });
    connect(m_set, &RecordSet::rowChanged, this, [this](int row) {
        // The range check keeps a row number outside the model's rows, or a set with no visible
        // columns, from building invalid indexes.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(m_set, &RecordSet::fieldsChanged, this, &RecordSetModel::onFieldsChanged);
    connect(m_set, &RecordSet::currentRowChanged, this, &RecordSetModel::syncSelection);
}

void RecordSetModel::rebuildColumns()
{
    m_columns.clear();
    for (int i = 0; i < m_set->fieldCount(); ++i) {
        if (m_set->fieldDef(i).visible)
            m_columns.push_back(i);
    }
}

void RecordSetModel::onFieldsChanged()
{
    std::vector<int> before = m_columns;
    rebuildColumns();
    // The same visible columns means only presentation changed (labels, widths, formats), so
    // headers and cells are redrawn in place without disturbing the view.
    if (before == m_columns) {
        if (!m_columns.empty())
            emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    // Columns shown or hidden: the views start over.
    std::swap(before, m_columns);
    beginResetModel();
    std::swap(before, m_columns);
    endResetModel();
    syncSelection(m_set->currentRow());
}

int RecordSetModel::fieldIndexOfColumn(int column) const
{
    // -1 stands for "no field" for any column outside the visible list.
    return column >= 0 && column < int(m_columns.size()) ? m_columns[column] : -1;
}

int RecordSetModel::columnOfField(const QString &name) const
{
    const int field = m_set->fieldIndex(name);
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (m_columns[c] == field)
            return c;
    }
    // -1 when the named field is not among the visible columns.
    return -1;
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_set->recordCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    const int f = fieldIndexOfColumn(index.column());
    // fieldIndexOfColumn returns -1 for the column of an invalid index, so this check is done
    // before any field is touched.
    if (!index.isValid() || f < 0 || index.row() >= m_set->recordCount())
        return {};
    const FieldDef &def = m_set->fieldDef(f);
    switch (role) {
    case Qt::DisplayRole:
        return m_set->record(index.row()).field(f).displayText();
    case Qt::EditRole:
        return m_set->record(index.row()).field(f).editText();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(
            (isNumericType(def.type) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int f = fieldIndexOfColumn(section);
    if (f < 0)
        return {};
    const FieldDef &def = m_set->fieldDef(f);
    switch (role) {
    case Qt::DisplayRole:
        return def.displayLabel.isEmpty() ? def.name : def.displayLabel;
    case Qt::SizeHintRole:
        // Only the width is given; a height of 0 leaves the row height to the view.
        return def.displayWidth > 0 ? QVariant(QSize(def.displayWidth, 0)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int f = fieldIndexOfColumn(index.column());
    if (f < 0)
        return flags;
    const FieldDef &def = m_set->fieldDef(f);
    // Calculated and lookup fields are never editable in the grid, whatever their readOnly flag.
    if (!m_readOnly && !def.readOnly && def.kind == FieldKind::Data)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int f = fieldIndexOfColumn(index.column());
    // The cell's row becomes the current row first; when that move is refused, the value is
    // dropped.
    if (!setCurrentRow(index.row()))
        return false;
    try {
        m_set->edit();
        m_set->field(f).setValue(value);
    } catch (const DataError &e) {
        emit editRefused(e.message());
        return false;
    }
    return true;
}

bool RecordSetModel::setCurrentRow(int row)
{
    // Staying on the same row skips setRecNo, so a pending edit of this row is not posted.
    if (row == m_set->currentRow())
        return true;
    try {
        m_set->setRecNo(row + 1);
        return true;
    } catch (const Abort &e) {
        // An Abort with an empty message is a silent refusal: nothing is reported.
        if (!e.message().isEmpty())
            emit editRefused(e.message());
    } catch (const DataError &e) {
        emit editRefused(e.message());
    }
    syncSelection(m_set->currentRow()); // the view goes back to the row being edited
    return false;
}

void RecordSetModel::attachSelectionModel(QItemSelectionModel *selection)
{
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Moves made by syncSelection itself, or by the view while a row is removed or
                // moved, are not passed on.
                if (m_syncing || m_restructuring > 0 || !current.isValid())
                    return;
                setCurrentRow(current.row());
            });
    syncSelection(m_set->currentRow());
}

void RecordSetModel::syncSelection(int row)
{
    // While the set's controls are disabled, the view is left where it is.
    if (!m_selection || m_syncing || m_set->controlsDisabled())
        return;
    m_syncing = true;
    // The user's column is kept; with fewer columns than before it is clamped to the last one.
    const int column = m_selection->currentIndex().isValid() ? m_selection->currentIndex().column()
                                                             : 0;
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        m_selection->setCurrentIndex(index(row, std::min(column, columnCount() - 1)),
                                     QItemSelectionModel::ClearAndSelect |
                                         QItemSelectionModel::Rows);
    m_syncing = false;
}

} // namespace qx::data
