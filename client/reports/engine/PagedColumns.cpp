/*
 * Prints a cross table's period columns in slices, one slice for each page group. repeatRows wraps
 * the rows so they are read once for each group, with the group number in the group field. title
 * and cell build elements whose caption or bound field is chosen at each group start, from that
 * number through columnAt. The choice depends only on the copy of this object taken when the
 * element is built, so later changes to the object do not reach elements already made.
 */
#include "PagedColumns.h"

#include <algorithm>

namespace qx::reports {

namespace {

// The window's rows read `copies` times over; `gubn` says which copy.
class RepeatedRows final : public ReportDataSource
{
public:
    RepeatedRows(DataSourcePtr rows, int copies) : m_rows(std::move(rows)), m_copies(copies) {}

    // Rows are read copy after copy: with 3 rows and 2 copies, rows 0–5 map to underlying rows 0,
    // 1, 2, 0, 1, 2.
    int rowCount() const override { return m_rows->rowCount() * m_copies; }
    bool hasField(const QString &name) const override
    {
        return isGroup(name) || m_rows->hasField(name);
    }
    FieldType fieldType(const QString &name) const override
    {
        return isGroup(name) ? FieldType::Number : m_rows->fieldType(name);
    }
    QVariant value(int row, const QString &name) const override
    {
        const int n = m_rows->rowCount();
        // The group field is the copy number, counted from 1: rows 0–2 give 1 and rows 3–5 give 2.
        // Every other field reads underlying row row % n.
        if (isGroup(name))
            return row / n + 1;
        return m_rows->value(row % n, name);
    }

private:
    static bool isGroup(const QString &name)
    {
        // Matched without regard to case, as the other field names are.
        return name.compare(PagedColumns::groupField, Qt::CaseInsensitive) == 0;
    }

    DataSourcePtr m_rows;
    int m_copies;
};

// The page group: its number in `gubn`, or its place among the groups.
int pageOf(const GroupPosition &p)
{
    // A key that is not a positive integer (text, empty or zero) falls back to the group's
    // ordinal.
    bool ok = false;
    const int page = p.key.toInt(&ok);
    return ok && page > 0 ? page : p.ordinal;
}

} // namespace

int PagedColumns::pageCount() const
{
    // A perPage below 1 counts as 1. For example, 40 fields at 17 per page give (40 + 16) / 17 = 3
    // groups, and no fields still give 1.
    const int per = std::max(1, perPage);
    return std::max<int>(1, (int(fields.size()) + per - 1) / per);
}

int PagedColumns::columnAt(int page, int slot) const
{
    if (page < 1 || slot < 1 || slot > perPage)
        return -1;
    // Slots run from 1 to perPage, so page 2 slot 1 at 17 per page is index 17; an index past the
    // last field gives -1.
    const int index = (page - 1) * perPage + slot - 1;
    return index < fields.size() ? index : -1;
}

DataSourcePtr PagedColumns::repeatRows(const DataSourcePtr &rows) const
{
    // A null source is returned as it is rather than wrapped.
    if (!rows)
        return rows;
    return std::make_shared<RepeatedRows>(rows, pageCount());
}

Element PagedColumns::title(int slot, const QString &group) const
{
    // Copied by value so that the lambda carries its own titles and fields.
    const PagedColumns self = *this;
    return label(QString())
        .named(QStringLiteral("qrlH%1").arg(slot))
        .titledPerGroup(group, [self, slot](const GroupPosition &p) {
            const int i = self.columnAt(pageOf(p), slot);
            // A slot past the last column, or an index beyond the titles list, prints a blank
            // caption.
            return i < 0 || i >= self.titles.size() ? QString() : self.titles.at(i);
        });
}

Element PagedColumns::cell(int slot, const QString &group, const QString &mask) const
{
    const PagedColumns self = *this;
    return field(QString(), mask)
        .named(QStringLiteral("qrlD%1").arg(slot))
        .boundPerGroup(group, [self, slot](const GroupPosition &p) {
            const int i = self.columnAt(pageOf(p), slot);
            // Past the last column the cell is bound to an empty field name, and such a field
            // element prints nothing.
            return i < 0 ? QString() : self.fields.at(i);
        });
}

} // namespace qx::reports
