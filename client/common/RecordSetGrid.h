#pragma once

// The grid the work windows show their record sets in: the multi-line title grid over the
// record set's table model, with the columns the window chooses, in its order, each with its
// title, width, alignment and colours. The record set's current row and the grid's current
// cell follow each other; leaving an edited row posts it, and when the record set's checks
// refuse the row the user is told why and stays on it. Enter moves to the next column (to the
// next row after the last one), Esc outside the cell editor gives up the row's changes.

#include "MultiLineGrid.h"

#include <QColor>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace qx {

namespace data {
class Record;
class RecordSet;
class RecordSetModel;
} // namespace data

class RecordSetGridDelegate;
class RecordSetGridModel;

enum class FontStyle
{
    Bold = 0x1,
    Italic = 0x2,
    Underline = 0x4,
    StrikeOut = 0x8
};
Q_DECLARE_FLAGS(FontStyles, FontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontStyles)

// One column of a record-set grid. Unset colours and alignments fall back to the grid's own:
// cells white, numbers right and other fields left, titles in the button face colour.
struct GridColumn
{
    QString fieldName;
    QString title;           // empty: the field's display label
    int width = 0;           // pixels; 0: the field's display width, else kDefaultColumnWidth
    Qt::Alignment alignment; // horizontal alignment of the cells; none: by the field's type
    QColor color;            // cell background
    QColor titleColor;
    QColor titleFontColor;
    FontStyles titleFontStyle;
    Qt::Alignment titleAlignment = Qt::AlignLeft;
    bool readOnly = false;
    // A fixed column shows the title colour of the grid and is never edited, as the key
    // columns at the left of a spreadsheet grid.
    bool fixed = false;

    // A column as the windows state them: field, title, width, read-only.
    static GridColumn of(const QString &field, const QString &title, int width,
                         bool readOnly = false)
    {
        GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.width = width;
        c.readOnly = readOnly;
        return c;
    }
};

// How the row painter wants one cell drawn. A cell with a background is painted in it (even on
// the selected row, as the windows' subtotal rows are) with its text drawn again by
// DrawCellText in `text` (black when unset); other cells are drawn as usual.
struct GridCellStyle
{
    QColor background;
    QColor text;
    bool bold = false;
    bool readOnly = false; // refuses editing of this cell
};

class RecordSetGrid : public TMultiLineGrid
{
    Q_OBJECT

public:
    static constexpr int kDefaultColumnWidth = 64;

    // Called for each cell drawn or edited: `row` is the cell's row, `column` its column.
    using RowPainter = std::function<void(const data::Record &row, const GridColumn &column,
                                          GridCellStyle &style)>;

    explicit RecordSetGrid(QWidget *parent = nullptr);
    ~RecordSetGrid() override;

    // The record set shown (not owned). nullptr empties the grid.
    void setRecordSet(data::RecordSet *recordSet);
    data::RecordSet *recordSet() const { return m_recordSet; }
    data::RecordSetModel *recordSetModel() const;

    // ---- columns ---------------------------------------------------------------------------
    // Without columns of its own the grid shows every visible field of the record set in field
    // order, titled and sized by the fields. Once columns are added it shows those, in the
    // order added (then as the user drags them); a column whose field the record set does not
    // have (yet) is kept and appears when the field does.
    void clearColumns();
    void addColumn(const GridColumn &column);
    void setColumns(const QList<GridColumn> &columns);
    // The grid's own columns in screen order, with the widths the user left them at.
    const QList<GridColumn> &columns() const { return m_columns; }
    bool hasOwnColumns() const { return !m_columns.isEmpty(); }

    // What a column of the model (a logical column of the view) shows: the grid's own column of
    // that field, else one made from the field.
    GridColumn columnAt(int modelColumn) const;
    // The cell alignment of a model column, horizontal part only.
    Qt::Alignment cellAlignment(int modelColumn) const;
    // The model columns the user sees, left to right (moved columns where the user put them,
    // hidden ones left out).
    QList<int> visibleColumnsInScreenOrder() const;
    // The model column of a field, or -1.
    int modelColumnOf(const QString &fieldName) const;
    // The width that shows the grid's own columns whole, with the row marker, the frame and a
    // vertical scroll bar: a window sets it as the grid's minimum so that no title is cut.
    int widthForColumns() const;
    // The size the grid asks of its window: every column of its own whole, and `rows` rows
    // under the titles (15 unless set), so that a window opens large enough to work in.
    QSize sizeHint() const override;
    void setRowsHint(int rows) { m_rowsHint = rows; updateGeometry(); }

    // ---- editing ---------------------------------------------------------------------------
    // A read-only grid (a read-only menu right, a closed month) refuses every edit.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    void setRowPainter(RowPainter painter);
    const RowPainter &rowPainter() const { return m_rowPainter; }
    // The style of a cell by the row painter (a default style without one).
    GridCellStyle cellStyle(int row, int modelColumn) const;

    // Moves to the next visible column, or to the first column of the next row after the last
    // one; on the last cell of the last row nothing moves (false). Leaving the row posts it.
    bool moveToNextCell();
    // Enter, from the grid or from a cell editor: the next cell, and where the window asks for
    // it the next cell's editor opened and a new line started past the last cell.
    void enterPressed();
    // The next cell's editor opens after Enter (when the cell may be edited), so that the user
    // types straight on.
    void setEditAfterEnter(bool on) { m_editAfterEnter = on; }
    // Enter on the last cell of the last row: the window starts a new line there.
    void setEnterPastLastCell(std::function<void()> action) { m_pastLastCell = std::move(action); }
    // Whether the window lets a cell be typed into, asked without telling the user anything (a
    // saved row's code is refused). Enter passes over the cells that cannot take typing (read
    // only, refused by the row painter or by this) so that the next key lands in an editor.
    void setCellTypable(std::function<bool(const QModelIndex &)> typable)
    {
        m_cellTypable = std::move(typable);
    }
    // Whether Enter would open an editor on the cell.
    bool isCellTypable(const QModelIndex &index) const;
    // Whether a cell editor is open.
    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }
    // Posts the current row when it is being edited; false when the record set refused it (the
    // user has been told).
    bool postPending();
    // Runs a dialog (a lookup) that the typing of a row calls up. An open cell editor hands its
    // text over and closes first: a dialog taking the focus from an editor makes the editor close
    // itself later, behind the grid's back, and the keys typed after the dialog would go nowhere.
    // Afterwards the current cell's editor is open again, with the focus, for the next key. A
    // text the cell refuses keeps its editor, and the dialog does not run.
    void runDialog(const std::function<void()> &dialog);

    // The whole text of a cell that is too narrow to show it, as its tooltip shows it; empty
    // when the cell shows its text whole.
    QString cutCellText(const QModelIndex &index) const;

    // The caption of the messages that tell why an edit or a row was refused.
    void setMessageCaption(const QString &caption) { m_messageCaption = caption; }

signals:
    // After the user has been shown why an edit or a post was refused.
    void editRefused(const QString &message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class RecordSetGridDelegate;
    friend class RecordSetGridModel;
    void applyLayout();
    void rebuildColumnIndex();
    int ownColumnIndex(int modelColumn) const;
    int widthOf(const GridColumn &column) const;
    void onSectionMoved();
    void onSectionResized(int logical, int newSize);
    void onRefused(const QString &message);
    // Widens the number columns whose figures of these rows do not fit.
    void fitFigures(int firstRow, int lastRow);
    int figureWidth(const QString &text) const;

    data::RecordSet *m_recordSet = nullptr;
    RecordSetGridModel *m_model = nullptr;
    RecordSetGridDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_editor; // the open cell editor
    QList<GridColumn> m_columns;
    QHash<QString, int> m_columnIndex; // lower-case field name -> index in m_columns
    mutable std::vector<int> m_ownOfModelColumn; // model column -> own column, -1, or unknown
    RowPainter m_rowPainter;
    QString m_messageCaption;
    bool m_readOnly = false;
    bool m_applying = false;
    bool m_refusedSinceCommit = false;
    bool m_editAfterEnter = false;
    std::function<void()> m_pastLastCell;
    std::function<bool(const QModelIndex &)> m_cellTypable;
    int m_rowsHint = 15;
};

} // namespace qx
