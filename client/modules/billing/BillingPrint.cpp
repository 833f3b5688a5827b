/*
 * Turns a grid and its record sets into a billing report context. The grid's visible columns, in
 * screen order and starting at `from`, become the printed columns. The field list also carries
 * three codes that mark total rows. Every row of each active set becomes one row of an in-memory
 * data source, with amounts as decimals and all other fields as strings. The sets are added in the
 * order given, so a list followed by its total set prints the total rows last.
 */
#include "BillingPrint.h"

#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "ReportDataSource.h"

#include <memory>

namespace qx::modules {

reports::BillingGridContext GridReport(const RecordSetGrid &grid,
                                       const QList<const data::RecordSet *> &sets,
                                       const QStringList &textFields, int from)
{
    reports::BillingGridContext c;
    const QList<int> visible = grid.visibleColumnsInScreenOrder();
    QList<reports::MemoryDataSource::Field> fields;
    QStringList names;
    // A `from` at or past the visible count prints no column; the fields then hold only the three
    // codes.
    for (int i = from; i < visible.size(); ++i) {
        const GridColumn column = grid.columnAt(visible.at(i));
        c.columns << reports::BillingGridContext::GridColumn{
            column.fieldName, column.title, textFields.contains(column.fieldName)};
        names << column.fieldName;
    }
    // The codes that mark total rows travel along, shown or not.
    for (const char *code : {"scode", "gdpscode", "nsdscode"})
        if (!names.contains(QString::fromLatin1(code)))
            names << QString::fromLatin1(code);
    // Amounts are the printed columns that are not in `textFields`. The appended codes are never
    // printed columns, so they always travel as text.
    QStringList numbers;
    for (const auto &column : std::as_const(c.columns))
        if (!column.text)
            numbers << column.field;
    for (const QString &name : names)
        fields << reports::MemoryDataSource::Field{
            name, numbers.contains(name) ? reports::FieldType::Number : reports::FieldType::Text};
    auto rows = std::make_shared<reports::MemoryDataSource>(fields);
    for (const data::RecordSet *rs : sets) {
        if (!rs || !rs->isActive())
            continue;
        for (int r = 0; r < rs->recordCount(); ++r) {
            const data::Record row = rs->record(r);
            QVariantList values;
            for (const QString &name : names) {
                const int index = rs->fieldIndex(name);
                // A set that lacks a field gives a null value for it. This lets a list and its
                // total line, which read different fields, share one row layout.
                if (index < 0)
                    values << QVariant();
                else if (numbers.contains(name))
                    values << QVariant::fromValue(row.field(index).asDecimal());
                else
                    values << QVariant(row.field(index).asString());
            }
            rows->addRow(values);
        }
    }
    c.rows = rows;
    return c;
}

} // namespace qx::modules
