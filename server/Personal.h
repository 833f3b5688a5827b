#pragma once

#include "Pg.h"

#include <map>
#include <set>
#include <shared_mutex>
#include <string>
#include <utility>

namespace qx::server {

// Resident registration numbers and bank account numbers (tenant migration 0906): a user whose
// puser.ppuse is not "1" gets them masked and may not search them.
//
// How a service uses it: load() once per database on a request's connection; searchesAny() on
// the command's computed columns before it runs; kindOf() for each result column, then mask().
class PersonalColumns
{
public:
    enum Kind : char
    {
        None = 0,
        Resident = 'R',
        Account = 'A'
    };

    void ensureLoaded(const std::string &database, Connection &conn);
    // The kind of a result column that comes straight from a table's column.
    Kind kindOf(const std::string &database, Oid table, int column) const;
    // Whether any of the (lower-case) column names is a personal column of the database.
    bool searchesAny(const std::string &database, const std::vector<std::string> &columns) const;
    // The personal columns of a table (lower-case names).
    std::set<std::string> columnsOf(const std::string &database, const std::string &table) const;

private:
    struct Catalog
    {
        std::map<std::pair<Oid, int>, Kind> columns;
        std::set<std::string> names;
        std::map<std::string, std::set<std::string>> byTable;
    };
    mutable std::shared_mutex m_mutex;
    std::map<std::string, Catalog> m_catalogs;
};

// "800101-1234567" -> "800101-1******": the date of birth and the sex digit stay, as the windows'
// mask "999999-9******" shows them. A value with fewer than ten digits (a room or customer code
// in the payee column) is left as it is.
std::string maskResidentNumber(const std::string &value);
// "110-234-567890" -> "***-***-**7890": only the last four digits stay. Values with fewer than
// six digits are not account numbers and stay.
std::string maskAccountNumber(const std::string &value);

} // namespace qx::server
