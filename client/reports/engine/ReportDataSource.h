#pragma once

#include "Decimal.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

namespace qx::reports {

enum class FieldType
{
    Unknown,
    Text,
    Number,
    Date,
    Boolean
};

// The rows a layout prints, in the order and filter the opening window shows them. Windows adapt
// their record sets to this; the engine never sees a record set. Field names are matched without
// regard to case, because the layouts spell many of them in capitals ("DKDATE" for the column
// dkdate).
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    virtual int rowCount() const = 0;
    virtual bool hasField(const QString &name) const = 0;
    virtual FieldType fieldType(const QString &name) const = 0;
    // Invalid QVariant for null.
    virtual QVariant value(int row, const QString &name) const = 0;

    virtual QString text(int row, const QString &name) const;
    // Null and empty read as zero; a text that is not a number reads leniently (blanks,
    // separators and letters dropped), as typed amounts are read elsewhere in the program.
    virtual Decimal number(int row, const QString &name) const;
};

using DataSourcePtr = std::shared_ptr<const ReportDataSource>;

// Rows held in memory: tests, benchmarks and windows that hand over a snapshot.
class MemoryDataSource final : public ReportDataSource
{
public:
    using Field = QPair<QString, FieldType>;
    explicit MemoryDataSource(const QList<Field> &fields);

    void addRow(const QVariantList &values);
    void setValue(int row, const QString &name, const QVariant &value);

    int rowCount() const override { return int(m_rows.size()); }
    bool hasField(const QString &name) const override;
    FieldType fieldType(const QString &name) const override;
    QVariant value(int row, const QString &name) const override;

private:
    int index(const QString &name) const;

    QList<Field> m_fields;
    QHash<QString, int> m_index; // lower-case name → column
    // The engine asks with the same few name strings for every row; looking them up by the
    // address of their characters spares hashing the text. The key string is kept so that its
    // characters cannot be freed and their address reused by another name.
    mutable QHash<const void *, QPair<QString, int>> m_byAddress;
    QList<QVariantList> m_rows;
};

} // namespace qx::reports
