#include "ReportRows.h"

#include "RecordSet.h"

#include <memory>

namespace qx::modules {

namespace {

reports::FieldType reportTypeOf(data::FieldType type)
{
    switch (type) {
    case data::FieldType::Integer:
    case data::FieldType::Numeric:
    case data::FieldType::Float:
        return reports::FieldType::Number;
    case data::FieldType::Date:
    case data::FieldType::Timestamp:
        return reports::FieldType::Date;
    case data::FieldType::Boolean:
        return reports::FieldType::Boolean;
    default:
        return reports::FieldType::Text;
    }
}

} // namespace

reports::DataSourcePtr ReportRowsOf(const data::RecordSet &recordSet)
{
    QList<reports::MemoryDataSource::Field> fields;
    for (int i = 0; i < recordSet.fieldCount(); ++i) {
        const data::FieldDef &def = recordSet.fieldDef(i);
        // Images and other bytes have no place on a printed line.
        if (def.type == data::FieldType::Bytes)
            continue;
        fields << reports::MemoryDataSource::Field{def.name, reportTypeOf(def.type)};
    }
    auto source = std::make_shared<reports::MemoryDataSource>(fields);
    for (int row = 0; row < recordSet.recordCount(); ++row) {
        const data::Record record = recordSet.record(row);
        QVariantList values;
        values.reserve(fields.size());
        for (const auto &field : std::as_const(fields))
            values << record.value(field.first);
        source->addRow(values);
    }
    return source;
}

} // namespace qx::modules
