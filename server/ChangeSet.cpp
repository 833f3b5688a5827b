#include "ChangeSet.h"

#include "PasswordHash.h"
#include "SessionService.h"

#include <algorithm>
#include <map>

namespace qx::server {

using qorvanex::v1::ApplyUpdatesRequest;
using qorvanex::v1::FieldValue;
using qorvanex::v1::RowChange;

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool plainIdentifier(const std::string &s)
{
    if (s.empty() || s.size() > 63 || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    return std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string quoted(const std::string &name)
{
    return "\"" + name + "\""; // names are checked plain identifiers before they get here
}

// Columns whose secret lives in a hash table; the column itself only shows '' or the mask.
bool isPasswordColumn(const std::string &table, const std::string &column)
{
    return (table == "puser" && column == "pupw") ||
           (table == "member" && (column == "mpw" || column == "mmspw"));
}

DbFailure badChangeSet(const std::string &message)
{
    return DbFailure{message, {}, state::kBadChangeSet, {}};
}

struct TableColumns
{
    std::map<std::string, Oid> types; // real, writable columns
};

TableColumns loadColumns(Connection &conn, const std::string &table)
{
    Result r = conn.exec("select c.relkind, a.attname, a.atttypid, a.attgenerated "
                         "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                         "left join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 "
                         "  and not a.attisdropped "
                         "where n.nspname = 'public' and c.relname = $1",
                         {Param::text(table)});
    if (PQntuples(r.get()) == 0)
        throw DbException(badChangeSet("알 수 없는 테이블입니다: " + table));
    const std::string kind = PQgetvalue(r.get(), 0, 0);
    if (kind != "r" && kind != "p")
        throw DbException(badChangeSet("변경할 수 있는 테이블이 아닙니다: " + table));
    TableColumns out;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        if (PQgetisnull(r.get(), i, 1))
            continue;
        // A generated column is computed by the table itself: like a calculated field.
        if (*PQgetvalue(r.get(), i, 3) != '\0')
            continue;
        out.types[PQgetvalue(r.get(), i, 1)] =
            Oid(std::strtoul(PQgetvalue(r.get(), i, 2), nullptr, 10));
    }
    return out;
}

Param paramOf(const qorvanex::v1::Value &v, Oid type)
{
    switch (v.kind_case()) {
    case qorvanex::v1::Value::kText:
        return Param::text(v.text(), type);
    case qorvanex::v1::Value::kBinary:
        return Param::binary(v.binary());
    default:
        return Param::null(type);
    }
}

bool isPlainPassword(const qorvanex::v1::Value &v)
{
    return v.kind_case() == qorvanex::v1::Value::kText && !v.text().empty() &&
           v.text() != db::kPasswordMask;
}

// Real columns of a field list, by lower-cased name; a later duplicate wins. Fields that are
// not columns of the table (joined, calculated) are left out.
std::vector<std::pair<std::string, const qorvanex::v1::Value *>>
realFields(const google::protobuf::RepeatedPtrField<FieldValue> &fields, const TableColumns &cols)
{
    std::vector<std::pair<std::string, const qorvanex::v1::Value *>> out;
    for (const auto &f : fields) {
        std::string name = lower(f.column());
        if (!cols.types.count(name))
            continue;
        auto it =
            std::find_if(out.begin(), out.end(), [&](const auto &p) { return p.first == name; });
        if (it != out.end())
            it->second = &f.value();
        else
            out.emplace_back(name, &f.value());
    }
    return out;
}

const qorvanex::v1::Value *findField(const google::protobuf::RepeatedPtrField<FieldValue> &fields,
                                     const std::string &name)
{
    const qorvanex::v1::Value *found = nullptr;
    for (const auto &f : fields)
        if (lower(f.column()) == name)
            found = &f.value();
    return found;
}

struct PasswordWrite
{
    std::string column;
    std::optional<std::string> plain; // nothing: the password was emptied
};

class RowWriter
{
public:
    RowWriter(Connection &conn, std::string table, std::vector<std::string> keys, TableColumns cols,
              PasswordChecks &passwordChecks, const std::set<std::string> &maskedColumns)
        : m_conn(conn), m_table(std::move(table)), m_keys(std::move(keys)), m_cols(std::move(cols)),
          m_passwordChecks(passwordChecks), m_masked(maskedColumns)
    {
    }

    // Runs one change; returns the rows it touched (0 = the row is gone or changed meanwhile).
    long long apply(const RowChange &change)
    {
        m_sql.clear();
        m_params.clear();
        m_passwords.clear();
        switch (change.kind()) {
        case RowChange::INSERT:
            buildInsert(change);
            break;
        case RowChange::MODIFY:
            if (!buildModify(change))
                return 1; // nothing of the table changed: nothing to write, nothing to lose
            break;
        case RowChange::DELETE:
            buildDelete(change);
            break;
        default:
            throw DbException(badChangeSet("변경 종류가 없습니다"));
        }
        Result r = m_conn.exec(m_sql, m_params);
        const char *n = PQcmdTuples(r.get());
        long long rows = (n && *n) ? std::atoll(n) : 0;
        // The key names one row as the client read it. A key that is not unique in the table
        // would change or delete every row that shares it: refused, and the caller's savepoint
        // takes back what the statement did.
        if (rows > 1 && change.kind() != RowChange::INSERT) {
            std::string keys;
            for (const auto &k : m_keys)
                keys += (keys.empty() ? "" : ", ") + k;
            throw DbException(DbFailure{"키 (" + keys + ")에 해당하는 행이 " +
                                            std::to_string(rows) +
                                            "개라서 변경하지 않았습니다. 한 행만 가리키는 키로 "
                                            "다시 저장하십시오.",
                                        m_table,
                                        state::kKeyNotUnique,
                                        {}});
        }
        if (rows > 0)
            storePasswords(change);
        return rows;
    }

private:
    // Value to write for a column: password columns get the mask (or '') and remember the
    // plain value for the hash table.
    Param writeParam(const std::string &col, const qorvanex::v1::Value &v)
    {
        if (isMasked(col, v))
            throw DbException(DbFailure{
                "가려진 주민등록번호나 계좌번호는 저장할 수 없습니다: " + m_table + "." + col,
                {},
                state::kPersonalSearch,
                {}});
        if (isPasswordColumn(m_table, col)) {
            if (isPlainPassword(v)) {
                m_passwords.push_back({col, v.text()});
                return Param::text(db::kPasswordMask, m_cols.types[col]);
            }
            if (v.kind_case() != qorvanex::v1::Value::kText || v.text().empty())
                m_passwords.push_back({col, std::nullopt});
        }
        return paramOf(v, m_cols.types[col]);
    }

    std::string addParam(Param p)
    {
        m_params.push_back(std::move(p));
        return "$" + std::to_string(m_params.size());
    }

    void buildInsert(const RowChange &change)
    {
        auto fields = realFields(change.current(), m_cols);
        if (fields.empty())
            throw DbException(badChangeSet("추가할 행에 " + m_table + " 테이블의 열이 없습니다"));
        std::string names, values;
        for (const auto &[col, v] : fields) {
            names += (names.empty() ? "" : ", ") + quoted(col);
            values += (values.empty() ? "" : ", ") + addParam(writeParam(col, *v));
        }
        m_sql = "insert into " + quoted(m_table) + " (" + names + ") values (" + values + ")";
    }

    std::string keyCondition(const RowChange &change)
    {
        std::string where;
        for (const auto &key : m_keys) {
            const qorvanex::v1::Value *v = findField(change.original(), key);
            if (!v)
                throw DbException(
                    badChangeSet("키 열의 원래 값이 없습니다: " + m_table + "." + key));
            where += where.empty() ? "" : " and ";
            if (v->kind_case() == qorvanex::v1::Value::kIsNull ||
                v->kind_case() == qorvanex::v1::Value::KIND_NOT_SET)
                where += quoted(key) + " is null";
            else if (isMasked(key, *v))
                where += maskedCondition(key, *v);
            else
                where += quoted(key) + " = " + addParam(paramOf(*v, m_cols.types[key]));
        }
        return where;
    }

    // A personal value as this session reads it: with the digits the mask hides.
    bool isMasked(const std::string &col, const qorvanex::v1::Value &v) const
    {
        return m_masked.count(col) && v.kind_case() == qorvanex::v1::Value::kText &&
               v.text().find('*') != std::string::npos;
    }

    // The column matches the masked value: each hidden digit any one character, the rest as it
    // stands (LIKE's own characters escaped).
    std::string maskedCondition(const std::string &col, const qorvanex::v1::Value &v)
    {
        std::string pattern;
        for (char c : v.text()) {
            if (c == '*')
                pattern += '_';
            else {
                if (c == '\\' || c == '%' || c == '_')
                    pattern += '\\';
                pattern += c;
            }
        }
        return quoted(col) + "::text like " + addParam(Param::text(pattern));
    }

    bool buildModify(const RowChange &change)
    {
        auto fields = realFields(change.current(), m_cols);
        if (fields.empty())
            return false;
        std::string sets;
        for (const auto &[col, v] : fields)
            sets +=
                (sets.empty() ? "" : ", ") + quoted(col) + " = " + addParam(writeParam(col, *v));
        std::string where = keyCondition(change);
        // The row must still hold what the client read in every column it changes: otherwise
        // someone else changed it meanwhile, and overwriting that would lose their work.
        for (const auto &[col, v] : fields) {
            if (std::find(m_keys.begin(), m_keys.end(), col) != m_keys.end())
                continue;
            if (const qorvanex::v1::Value *orig = findField(change.original(), col))
                where += " and " + (isMasked(col, *orig)
                                        ? maskedCondition(col, *orig)
                                        : quoted(col) + " is not distinct from " +
                                              addParam(paramOf(*orig, m_cols.types[col])));
        }
        m_sql = "update " + quoted(m_table) + " set " + sets + " where " + where;
        return true;
    }

    void buildDelete(const RowChange &change)
    {
        m_sql = "delete from " + quoted(m_table) + " where " + keyCondition(change);
    }

    // The row's identity for the hash table, taken from the new values where they changed.
    std::string identity(const RowChange &change, const std::string &column)
    {
        const qorvanex::v1::Value *v = findField(change.current(), column);
        if (!v || v->kind_case() != qorvanex::v1::Value::kText)
            v = findField(change.original(), column);
        return v && v->kind_case() == qorvanex::v1::Value::kText ? v->text() : std::string();
    }

    void storePasswords(const RowChange &change)
    {
        if (m_passwords.empty() || change.kind() == RowChange::DELETE)
            return;
        std::string key1, key2;
        if (m_table == "puser") {
            key1 = identity(change, "member_mid");
            key2 = identity(change, "puid");
        } else
            key1 = identity(change, "mid");
        for (const auto &pw : m_passwords) {
            Param hash = Param::null();
            if (pw.plain) {
                // The administrator password compares without case: its hash is taken of the
                // upper-cased text. Hashing costs what a login's check costs: it waits its turn.
                auto permit = m_passwordChecks.acquire();
                hash = Param::text(
                    db::hashPassword(pw.column == "mmspw" ? upperAscii(*pw.plain) : *pw.plain));
            }
            m_conn.exec("select qx_store_password_hash($1, $2, $3, $4, $5)",
                        {Param::text(m_table), Param::text(pw.column), Param::text(key1),
                         Param::text(key2), hash});
        }
    }

    Connection &m_conn;
    std::string m_table;
    std::vector<std::string> m_keys;
    TableColumns m_cols;
    std::string m_sql;
    std::vector<Param> m_params;
    std::vector<PasswordWrite> m_passwords;
    PasswordChecks &m_passwordChecks;
    const std::set<std::string> &m_masked;
};

} // namespace

void applyChangeSet(Connection &conn, const ApplyUpdatesRequest &request,
                    qorvanex::v1::ApplyUpdatesResponse *response, PasswordChecks &passwordChecks,
                    const std::set<std::string> &maskedColumns)
{
    const std::string table = lower(request.table());
    if (!plainIdentifier(table))
        throw DbException(badChangeSet("테이블 이름이 올바르지 않습니다: " + request.table()));
    TableColumns cols = loadColumns(conn, table);

    std::vector<std::string> keys;
    for (const auto &k : request.key_columns()) {
        std::string key = lower(k);
        if (!cols.types.count(key))
            throw DbException(badChangeSet("알 수 없는 열입니다: " + table + "." + k));
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    const bool needsKeys =
        std::any_of(request.changes().begin(), request.changes().end(),
                    [](const RowChange &c) { return c.kind() != RowChange::INSERT; });
    if (keys.empty() && needsKeys)
        throw DbException(badChangeSet("키 열이 없습니다: " + table));

    RowWriter writer(conn, table, keys, std::move(cols), passwordChecks, maskedColumns);
    for (const auto &change : request.changes()) {
        auto *result = response->add_results();
        conn.exec("savepoint qx_row");
        try {
            if (writer.apply(change) == 0) {
                conn.exec("rollback to savepoint qx_row");
                result->set_ok(false);
                result->set_conflict(true);
                auto *err = result->mutable_error();
                err->set_sqlstate(state::kConflict);
                err->set_message(change.kind() == RowChange::DELETE
                                     ? "다른 사용자가 이 행을 이미 삭제했거나 변경했습니다. "
                                       "다시 조회하십시오."
                                     : "다른 사용자가 이 행을 먼저 변경했거나 삭제했습니다. "
                                       "다시 조회하십시오.");
            } else
                result->set_ok(true);
            conn.exec("release savepoint qx_row");
        } catch (const DbException &e) {
            // What stops the whole request is no row's fault: the request fails as a whole.
            if (conn.broken() || e.failure().sqlstate == state::kBusy)
                throw;
            conn.throwIfInterrupted();
            conn.exec("rollback to savepoint qx_row");
            conn.exec("release savepoint qx_row");
            result->set_ok(false);
            *result->mutable_error() = toProto(e.failure());
        }
    }
}

} // namespace qx::server
