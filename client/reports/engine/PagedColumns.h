#pragma once

// Cross tables printed a slice of their period columns (sites, payment dates) per page group:
// the window's rows are repeated once per group with the group's number in `gubn` (1, 2, …),
// and the columns of a page show the next `perPage` period columns, their titles and cells
// chosen at every start of the group; the titles past the last column are blank.
//
//     PagedColumns sites{titles, fields, 17};
//     L.data = sites.repeatRows(arguments.data);
//     header.elements << sites.title(i, "QRGroupPages").at(...);     // i = 1 … perPage
//     detail.elements << sites.cell(i, "QRGroupPages", mask).at(...);
//     Group g; g.name = "QRGroupPages"; g.keyField = PagedColumns::groupField; ...

#include "ReportDataSource.h"
#include "ReportLayout.h"

#include <QString>
#include <QStringList>

namespace qx::reports {

struct PagedColumns
{
    static inline const QString groupField = QStringLiteral("gubn");

    QStringList titles; // of every period column, in order
    QStringList fields; // the field of each period column in the rows
    int perPage = 1;

    // Page groups needed: the columns divided by perPage, rounded up; at least one, so that a
    // sheet without period columns still prints its rows.
    int pageCount() const;
    // The period column (0-based) shown in slot `slot` (from 1) of page group `page` (from 1),
    // or -1 past the last column.
    int columnAt(int page, int slot) const;
    // True when page group `page` is the last one.
    bool isLastPage(int page) const { return page >= pageCount(); }

    // The rows once per page group, each copy with its group number in `gubn`.
    DataSourcePtr repeatRows(const DataSourcePtr &rows) const;

    // The title and the cell of slot `slot` for every page group of `group`.
    Element title(int slot, const QString &group) const;
    Element cell(int slot, const QString &group, const QString &mask) const;
};

} // namespace qx::reports
