#pragma once

// The frame of the cross tables: a report list whose middle columns come from the data, one per
// site, month or item of a period (현장별 현장경비 투입현황, 월별 부분책임집계표, the material and
// equipment sheets). Before every read the column source is read; with none the frame says
// "작업된 내용이 없습니다.", closes the list and removes its columns. Otherwise the window builds
// its query with one expression per column (fields prefix + 1 ... prefix + N, the columns'
// codes bound as parameters) and the grid is rebuilt: the window's leading columns, one column
// per source row titled with its name, the trailing columns. Nothing caps the number of columns.
//
//     setCrossColumns([this] { return bound(Sql("select iscode, isname ...")); },
//                     "iscode", "isname", leading, trailing, 105, "kum");
//     setList(rows, [this] { return listCommand(); });   // uses crossColumns()

#include "ReportListWindow.h"

namespace qx::modules {

struct CrossColumn
{
    QString code;
    QString title;
};

class CrossTabWindow : public ReportListWindow
{
    Q_OBJECT

public:
    static inline const QString kNothing = QStringLiteral("작업된 내용이 없습니다.");

    using ReportListWindow::ReportListWindow;

    // The columns of the last search, in order.
    const QList<CrossColumn> &crossColumns() const { return m_columns; }
    // The field of column i (0-based): prefix + (i + 1).
    QString crossField(int i) const { return m_prefix + QString::number(i + 1); }

protected:
    void setCrossColumns(std::function<data::Sql()> source, const QString &codeField,
                         const QString &titleField, const QList<GridColumn> &leading,
                         const QList<GridColumn> &trailing, int width, const QString &prefix,
                         const QString &format);
    bool prepareSearch() override;
    void afterRead() override;
    // The columns after the cross columns, once the rows are read: the stated trailing columns,
    // or what a window builds from its rows (the payment dates of the first row).
    virtual QList<GridColumn> trailingColumns() const { return m_trailing; }

private:
    std::function<data::Sql()> m_source;
    QString m_codeField, m_titleField, m_prefix, m_format;
    QList<GridColumn> m_leading, m_trailing;
    int m_width = 100;
    QList<CrossColumn> m_columns;
};

} // namespace qx::modules
