#pragma once

// A date column kept as "yyyymmdd" text and shown and typed as "yyyy.mm.dd" (the mask
// "9999.99.99"): the dots are the screen's, the field keeps the digits. Enter in its editor goes
// on as in the grid's other columns.
//
//     grid->setItemDelegateForColumn(grid->modelColumnOf("chsdate"), new DateMaskDelegate(grid));

#include <QStyledItemDelegate>

namespace qx {
class RecordSetGrid;
}

namespace qx::modules {

class DateMaskDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DateMaskDelegate(RecordSetGrid *grid);

    // "20260301" -> "2026.03.01"; other texts as they are.
    static QString shown(const QString &digits);
    // What was typed into the mask, as the field keeps it: the digits.
    static QString stored(const QString &typed);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    RecordSetGrid *m_grid;
};

} // namespace qx::modules
