/*
 * Copies a record set into an in-memory report source. The fields are mapped to the report's field
 * kinds and byte fields are dropped. Then every record is copied as a row whose values follow the
 * order of the kept fields.
 */
#include "RecordSetSnapshot.h"

#include "RecordSet.h"

#include <memory>

namespace qx::reports {

namespace {

// Integer, Numeric and Float become numbers, Date and Timestamp become dates, and Boolean stays a
// boolean; any other kind falls to text.
FieldType reportTypeOf(data::FieldType type)
{
    switch (type) {
    case data::FieldType::Integer:
    case data::FieldType::Numeric:
    case data::FieldType::Float:
        return FieldType::Number;
    case data::FieldType::Date:
    case data::FieldType::Timestamp:
        return FieldType::Date;
    case data::FieldType::Boolean:
        return FieldType::Boolean;
    default:
        return FieldType::Text;
    }
}

} // namespace

DataSourcePtr SnapshotOf(const data::RecordSet &recordSet)
{
    QList<MemoryDataSource::Field> fields;
    for (int i = 0; i < recordSet.fieldCount(); ++i) {
        const data::FieldDef &def = recordSet.fieldDef(i);
        // Images and other bytes have no place on a printed line.
        if (def.type == data::FieldType::Bytes)
            continue;
        fields << MemoryDataSource::Field{def.name, reportTypeOf(def.type)};
    }
    auto source = std::make_shared<MemoryDataSource>(fields);
    for (int row = 0; row < recordSet.recordCount(); ++row) {
        const data::Record record = recordSet.record(row);
        QVariantList values;
        values.reserve(fields.size());
        // Values are looked up by field name, so each row lines up with the field list even with
        // byte fields skipped. A record set with no records gives a source with fields and no
        // rows.
        for (const auto &field : std::as_const(fields))
            values << record.value(field.first);
        source->addRow(values);
    }
    return source;
}

} // namespace qx::reports
