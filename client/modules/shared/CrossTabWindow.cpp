/*
 * Keeps the layout a cross-table window states and rebuilds the grid around each search.
 * setCrossColumns stores the column source, the fields and the column look. Before each read,
 * prepareSearch reads that source through the list's provider into code/title pairs; with none it
 * tells the user, closes the list, empties the grid and refuses the read. After the read,
 * afterRead lays out the leading columns, one read-only column per pair and the trailing columns,
 * then formats the cross fields.
 */
#include "CrossTabWindow.h"

#include "CommonProcs.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"

namespace qx::modules {

void CrossTabWindow::setCrossColumns(std::function<data::Sql()> source, const QString &codeField,
                                     const QString &titleField, const QList<GridColumn> &leading,
                                     const QList<GridColumn> &trailing, int width,
                                     const QString &prefix, const QString &format)
{
    m_source = std::move(source);
    m_codeField = codeField;
    m_titleField = titleField;
    m_leading = leading;
    m_trailing = trailing;
    m_width = width;
    m_prefix = prefix;
    m_format = format;
}

bool CrossTabWindow::prepareSearch()
{
    data::RecordSet source(QStringLiteral("cdstColumns"));
    data::OpenRemote(connection(), source, list->providerName(), m_source());
    // Cleared first, so a search never keeps the previous search's columns; an inactive source
    // leaves the list empty.
    m_columns.clear();
    for (int r = 0; source.isActive() && r < source.recordCount(); ++r)
        m_columns.append({source.record(r).value(m_codeField).toString(),
                          source.record(r).value(m_titleField).toString()});
    if (!m_columns.isEmpty())
        return true;
    MsgBox(kNothing, windowTitle(), mbOk);
    list->close();
    grid->setColumns({});
    return false;
}

void CrossTabWindow::afterRead()
{
    QList<GridColumn> columns = m_leading;
    for (int i = 0; i < m_columns.size(); ++i) {
        GridColumn c;
        c.fieldName = crossField(i);
        c.title = m_columns.at(i).title;
        c.width = m_width;
        c.readOnly = true;
        columns << c;
    }
    // Asked for only now, after the rows are read, so a window can build these columns from its
    // rows.
    columns << trailingColumns();
    grid->setColumns(columns);
    if (!list->isActive())
        return;
    // Only cross fields the list really has get the format; with prefix "kum" and three columns
    // these are kum1, kum2 and kum3.
    for (int i = 0; i < m_columns.size(); ++i)
        if (list->findField(crossField(i)).isValid())
            list->fieldByName(crossField(i)).setDisplayFormat(m_format);
}

} // namespace qx::modules
