/*
 * Masks resident and account numbers digit by digit, and keeps for each database a catalog of
 * which table columns hold such personal data. ensureLoaded builds that catalog once per database
 * from qx_guard.personal_column, joined to the system catalogs of the public schema. kindOf,
 * searchesAny and columnsOf then answer from it under a shared lock, and treat a database that was
 * never loaded as having no personal columns.
 */
#include "Personal.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace qx::server {

namespace {

int digitsIn(const std::string &value)
{
    return int(
        std::count_if(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }));
}

// Replaces every digit after the first `keep` digits (keep >= 0) or all but the last `-keep`
// digits (keep < 0) with '*'; separators stay where they are.
std::string maskDigits(const std::string &value, int keepFirst, int keepLast)
{
    const int total = digitsIn(value);
    std::string out = value;
    int seen = 0;
    for (char &c : out) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            continue;
        ++seen;
        // The digit at position seen is masked when it falls after the first keepFirst digits and
        // before the last keepLast. For example, "110-234-567890" with keepFirst 0 and keepLast 4
        // has 12 digits, so digits 1 to 8 become '*' and the result is "***-***-**7890".
        if (seen > keepFirst && seen <= total - keepLast)
            c = '*';
    }
    return out;
}

} // namespace

std::string maskResidentNumber(const std::string &value)
{
    if (digitsIn(value) < 10)
        return value;
    // With 13 digits, keepFirst 7 leaves "800101-1" and masks the remaining six digits.
    return maskDigits(value, 7, 0);
}

std::string maskAccountNumber(const std::string &value)
{
    if (digitsIn(value) < 6)
        return value;
    return maskDigits(value, 0, 4);
}

void PersonalColumns::ensureLoaded(const std::string &database, Connection &conn)
{
    {
        std::shared_lock lock(m_mutex);
        if (m_catalogs.count(database))
            return;
    }
    // The query runs without holding the lock, so readers of other databases are not blocked while
    // it runs. Two threads may both load the same database; emplace then keeps whichever catalog
    // arrived first.
    Result r = conn.exec("select c.oid, a.attnum, p.kind, p.column_name, p.table_name "
                         "from qx_guard.personal_column p "
                         "join pg_class c on c.relname = p.table_name "
                         "  and c.relnamespace = 'public'::regnamespace "
                         "join pg_attribute a on a.attrelid = c.oid and a.attname = p.column_name");
    Catalog catalog;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        const Oid table = Oid(std::strtoul(PQgetvalue(r.get(), i, 0), nullptr, 10));
        const int column = std::atoi(PQgetvalue(r.get(), i, 1));
        // The key is the table's oid and the column's attnum, the same pair kindOf receives for a
        // result column. The kind is the first character of p.kind.
        catalog.columns[{table, column}] = Kind(*PQgetvalue(r.get(), i, 2));
        catalog.names.insert(PQgetvalue(r.get(), i, 3));
        catalog.byTable[PQgetvalue(r.get(), i, 4)].insert(PQgetvalue(r.get(), i, 3));
    }
    std::unique_lock lock(m_mutex);
    m_catalogs.emplace(database, std::move(catalog));
}

PersonalColumns::Kind PersonalColumns::kindOf(const std::string &database, Oid table,
                                              int column) const
{
    std::shared_lock lock(m_mutex);
    auto it = m_catalogs.find(database);
    if (it == m_catalogs.end())
        return None;
    auto c = it->second.columns.find({table, column});
    return c == it->second.columns.end() ? None : c->second;
}

bool PersonalColumns::searchesAny(const std::string &database,
                                  const std::vector<std::string> &columns) const
{
    std::shared_lock lock(m_mutex);
    auto it = m_catalogs.find(database);
    if (it == m_catalogs.end())
        return false;
    for (const auto &c : columns)
        if (it->second.names.count(c))
            return true;
    return false;
}

std::set<std::string> PersonalColumns::columnsOf(const std::string &database,
                                                 const std::string &table) const
{
    std::shared_lock lock(m_mutex);
    auto it = m_catalogs.find(database);
    if (it == m_catalogs.end())
        return {};
    auto t = it->second.byTable.find(table);
    return t == it->second.byTable.end() ? std::set<std::string>() : t->second;
}

} // namespace qx::server
