#pragma once

#include "HeaderDecoration.h"
#include "PageModel.h"
#include "ReportLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx::reports {

// What the report frame puts into the decorated page header. The print panel fills it from the
// print options and the signing lines.
struct ReportHeaderInfo
{
    QString title;
    QStringList approvers1; // the chosen signing line
    QStringList approvers2; // the member's fixed line "99999999"
    QString today;          // "yyyymmdd"
};

struct ColumnGeometry
{
    QString id;
    qreal x = 0; // mm from the paper's left edge
    qreal width = 0;
    int panel = 0; // the page of a table printed across pages, from 0; -1 = on every one
};

struct ColumnSetGeometry
{
    QString id;
    qreal fontSize = 9; // the table font after fitting
    int panels = 1;     // pages side by side the table needs
    QList<ColumnGeometry> columns;

    const ColumnGeometry *column(const QString &id) const;
};

// Lays a layout out into pages. It runs the layout twice: the first run only measures what
// every table column prints (data, sums, texts set by the print-time rules, the titles of every
// page group and of every layer) so that the columns can be fitted to the paper; the second run
// places the bands on pages:
// - every page starts with the page header (decorated), the title band on the first page only,
//   then the column header while it is switched on, then the headers of groups and sub-details
//   that repeat;
// - a band that does not fit below the last one closes the page (page footer at the bottom) and
//   goes to the next page, so group footers and the summary move alone when they must; a band
//   taller than a whole page goes on over as many pages as it needs, never past the margin;
// - a memo band takes the height left on its page;
// - group footers print before the header of the next group, inner groups first, and their sums
//   start again whether the footer printed or not;
// - a table wider than the paper goes on over pages side by side (part 1 of a page, then part
//   2), its repeated columns on each;
// - page numbers read "n / total" once the page count is known.
// Both runs start from the layout alone: sums, running totals, layers, first-of-run keys and
// switched-off bands are the run's, so a layout never resets anything itself.
class ReportEngine
{
public:
    explicit ReportEngine(const ReportLayout &layout, const ReportHeaderInfo &header = {});
    ~ReportEngine();

    // Runs the layout's preparation once (a layout that reads its own rows reads them here).
    // False: the layout has nothing to print.
    bool prepare();
    // The main rows and the sources after preparation.
    DataSourcePtr data() const { return m_data; }
    DataSourcePtr source(const QString &name) const;

    PageModel run();

    const QList<ColumnSetGeometry> &columns() const;
    const HeaderDecoration &decoration() const;

private:
    class Runner;
    const ReportLayout &m_layout;
    ReportHeaderInfo m_header;
    QList<ColumnSetGeometry> m_columns;
    HeaderDecoration m_decoration;
    bool m_prepared = false;
    bool m_hasData = true;
    DataSourcePtr m_data;
    QHash<QString, DataSourcePtr> m_sources;
};

PageModel layoutReport(const ReportLayout &layout, const ReportHeaderInfo &header = {});

// The smallest and largest width of a column kind, mm; 0 = no limit.
qreal columnKindMinimum(ColumnKind kind);
qreal columnKindMaximum(ColumnKind kind);

} // namespace qx::reports
