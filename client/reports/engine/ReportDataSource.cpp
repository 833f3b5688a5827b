/*
 * Gives every data source its text and number readings and keeps rows in memory for
 * MemoryDataSource. Column names are found without regard to case through a lower-case index built
 * once in the constructor. A second cache, keyed by the address of a name's characters, lets
 * repeated lookups with the same string skip hashing. value, hasField, fieldType and setValue all
 * go through that one lookup.
 */
#include "ReportDataSource.h"

#include "ReportFormat.h"

namespace qx::reports {

QString ReportDataSource::text(int row, const QString &name) const
{
    const QVariant v = value(row, name);
    // A null value reads as an empty string.
    return v.isValid() ? v.toString() : QString();
}

Decimal ReportDataSource::number(int row, const QString &name) const
{
    return lenientDecimalOf(value(row, name));
}

MemoryDataSource::MemoryDataSource(const QList<Field> &fields) : m_fields(fields)
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields.at(i).first.toLower(), i);
}

void MemoryDataSource::addRow(const QVariantList &values)
{
    // Short rows are padded with nulls so that each field has a slot; values beyond the field
    // count are kept.
    QVariantList row = values;
    while (row.size() < m_fields.size())
        row.append(QVariant());
    m_rows.append(row);
}

void MemoryDataSource::setValue(int row, const QString &name, const QVariant &value)
{
    const int i = index(name);
    // Unknown names and rows out of range are ignored.
    if (i >= 0 && row >= 0 && row < m_rows.size())
        m_rows[row][i] = value;
}

int MemoryDataSource::index(const QString &name) const
{
    const void *address = name.constData();
    const auto cached = m_byAddress.constFind(address);
    // A hit needs both the same character address and the same length; the copy of the name kept
    // in the cache keeps those characters alive.
    if (cached != m_byAddress.constEnd() && cached->first.size() == name.size())
        return cached->second;
    // The exact spelling is tried first and then the lower-cased one, so a name already in lower
    // case costs a single hash.
    auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        it = m_index.constFind(name.toLower());
    const int i = it == m_index.constEnd() ? -1 : it.value();
    if (!name.isEmpty()) {
        // The cache is bounded by dropping all of it once it holds more than 256 entries. Misses
        // are cached as -1 too, but empty names are never cached.
        if (m_byAddress.size() > 256)
            m_byAddress.clear();
        m_byAddress.insert(address, qMakePair(name, i));
    }
    return i;
}

bool MemoryDataSource::hasField(const QString &name) const
{
    return index(name) >= 0;
}

FieldType MemoryDataSource::fieldType(const QString &name) const
{
    const int i = index(name);
    return i < 0 ? FieldType::Unknown : m_fields.at(i).second;
}

QVariant MemoryDataSource::value(int row, const QString &name) const
{
    const int i = index(name);
    if (i < 0 || row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).at(i);
}

} // namespace qx::reports
