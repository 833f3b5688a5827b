#pragma once

#include "RecordSet.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

namespace qx::data {

// A table model over a record set, so that a QTableView shows and edits its rows: one column
// per visible field in field order, titles from the display labels, cells by the display
// formats, numbers aligned right. With a selection model attached, the view's current row and
// the record set's current row follow each other; moving off an edited row posts it, and a
// refused post keeps the view on that row. When the record set itself takes a row away (a new
// row cancelled, a row deleted), the view only follows: nothing is posted on the way.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordSetModel(RecordSet *recordSet, QObject *parent = nullptr);

    RecordSet *recordSet() const { return m_set; }
    // The field shown in a column, or -1.
    int fieldIndexOfColumn(int column) const;
    int columnOfField(const QString &name) const;

    // A read-only model (a read-only right, a closed month) refuses every edit.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    void attachSelectionModel(QItemSelectionModel *selection);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Makes `row` the record set's current row (posting a pending edit first). False when the
    // post was refused; the message has then been sent with editRefused.
    bool setCurrentRow(int row);

signals:
    // A post or a value was refused: the before-post hook's Abort, a text that is no number.
    void editRefused(const QString &message);

private:
    void rebuildColumns();
    void onFieldsChanged();
    void syncSelection(int row);

    RecordSet *m_set;
    std::vector<int> m_columns; // visible field indexes
    bool m_readOnly = false;
    bool m_syncing = false;
    int m_restructuring = 0; // inside a removal or move of rows announced by the record set
    QPointer<QItemSelectionModel> m_selection;
};

} // namespace qx::data
