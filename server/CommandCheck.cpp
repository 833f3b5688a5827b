#include "CommandCheck.h"

#include "Pg.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/type_resolver_util.h>
#include <pg_query.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string_view>

namespace qx::server {

namespace {

using google::protobuf::Value;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// Functions whose effect outlives the request or reaches beyond the member's data: session
// settings, session-level locks, other backends, the server's files and configuration, large
// objects, remote links, notifications, and the server's own helpers.
bool refusedFunction(const std::string &name)
{
    static constexpr std::array exact = {
        "set_config", "pg_terminate_backend", "pg_cancel_backend", "pg_reload_conf",
        "pg_rotate_logfile", "pg_promote", "pg_switch_wal", "pg_create_restore_point",
        "pg_backup_start", "pg_backup_stop", "pg_start_backup", "pg_stop_backup",
        "pg_log_backend_memory_contexts", "pg_notify", "pg_read_file", "pg_read_binary_file",
        "pg_ls_dir", "pg_stat_file", "pg_file_write", "pg_file_rename", "pg_file_unlink",
        "pg_logical_emit_message", "pg_import_system_collations", "pg_wal_replay_pause",
        "pg_wal_replay_resume", "loread", "lowrite", "pg_export_snapshot",
        "pg_advisory_lock", "pg_advisory_lock_shared", "pg_try_advisory_lock",
        "pg_try_advisory_lock_shared", "pg_advisory_unlock", "pg_advisory_unlock_shared",
        "pg_advisory_unlock_all"};
    // The transaction-scoped advisory locks end with the request and stay allowed.
    static constexpr std::array prefixes = {"dblink", "lo_", "pg_replication_",
                                            "pg_create_", "pg_drop_", "pg_stat_reset",
                                            "pg_ls_", "qx_"};
    for (const char *e : exact)
        if (name == e)
            return true;
    for (const char *p : prefixes)
        if (startsWith(name, p))
            return true;
    return false;
}

// Built-in functions that compute a value or read and write nothing. A call of anything else
// (a function of the schema, nextval, a lock function) may change something, and the read keeps
// the transaction it can roll back. Only unqualified or pg_catalog names count: clients cannot
// create functions, and no function of the schema has one of these names.
bool computesOnly(const std::string &name)
{
    static constexpr std::array names = {
        "abs", "round", "trunc", "floor", "ceil", "ceiling", "mod", "sign", "power", "sqrt",
        "upper", "lower", "initcap", "length", "char_length", "character_length",
        "octet_length", "substr", "substring", "trim", "btrim", "ltrim", "rtrim", "lpad",
        "rpad", "replace", "translate", "concat", "concat_ws", "left", "right", "position",
        "strpos", "split_part", "repeat", "reverse", "format", "to_char", "to_number",
        "to_date", "to_timestamp", "date_part", "extract", "date_trunc", "make_date", "age",
        "now", "current_setting", "count", "sum", "avg", "min", "max", "string_agg",
        "array_agg", "bool_and", "bool_or", "every", "row_number", "rank", "dense_rank",
        "lag", "lead", "first_value", "last_value", "generate_series", "unnest",
        "array_to_string", "array_length", "regexp_replace", "regexp_match", "starts_with",
        "md5"};
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

// The function name of a FuncCall when it is unqualified or in pg_catalog, else empty.
std::string builtinName(const Value *list);

// "AlterTableStmt" -> "ALTER TABLE"
std::string kindFromNode(const std::string &node)
{
    std::string base = node;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, "Stmt") == 0)
        base.resize(base.size() - 4);
    static const std::pair<const char *, const char *> names[] = {
        {"VariableShow", "SHOW"},      {"Copy", "COPY"},
        {"Do", "DO"},                  {"Call", "CALL"},
        {"Create", "CREATE TABLE"},    {"Index", "CREATE INDEX"},
        {"View", "CREATE VIEW"},       {"CreateTableAs", "CREATE TABLE AS"},
        {"Explain", "EXPLAIN"},        {"Lock", "LOCK"},
        {"Listen", "LISTEN"},          {"Unlisten", "UNLISTEN"},
        {"Notify", "NOTIFY"},          {"Prepare", "PREPARE"},
        {"Execute", "EXECUTE"},        {"Deallocate", "DEALLOCATE"},
        {"Discard", "DISCARD"},        {"Truncate", "TRUNCATE"},
        {"DeclareCursor", "DECLARE"},  {"Fetch", "FETCH"},
        {"ClosePortal", "CLOSE"},      {"Vacuum", "VACUUM"},
        {"CheckPoint", "CHECKPOINT"},  {"Load", "LOAD"},
        {"Grant", "GRANT"},            {"GrantRole", "GRANT"},
        {"Rule", "CREATE RULE"},       {"CreateFunction", "CREATE FUNCTION"},
        {"Merge", "MERGE"},            {"ReturnStmt", "RETURN"}};
    for (const auto &[n, k] : names)
        if (base == n)
            return k;
    std::string out;
    for (char c : base) {
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty())
            out += ' ';
        out += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string stringField(const Value &node, const char *name)
{
    if (node.kind_case() != Value::kStructValue)
        return {};
    const auto &f = node.struct_value().fields();
    auto it = f.find(name);
    if (it == f.end() || it->second.kind_case() != Value::kStringValue)
        return {};
    return it->second.string_value();
}

const Value *field(const Value &node, const char *name)
{
    if (node.kind_case() != Value::kStructValue)
        return nullptr;
    const auto &f = node.struct_value().fields();
    auto it = f.find(name);
    return it == f.end() ? nullptr : &it->second;
}

// Last name of a qualified name list: [{"String":{"sval":"pg_catalog"}},{"String":{"sval":"f"}}]
std::string lastName(const Value *list)
{
    if (!list || list->kind_case() != Value::kListValue || list->list_value().values_size() == 0)
        return {};
    const Value &last = list->list_value().values(list->list_value().values_size() - 1);
    const Value *str = field(last, "String");
    return str ? stringField(*str, "sval") : std::string();
}

std::string builtinName(const Value *list)
{
    if (!list || list->kind_case() != Value::kListValue)
        return {};
    const auto &names = list->list_value().values();
    if (names.size() == 2) {
        const Value *schema = field(names.Get(0), "String");
        if (!schema || lower(stringField(*schema, "sval")) != "pg_catalog")
            return {};
    }
    else if (names.size() != 1)
        return {};
    return lower(lastName(list));
}

struct Walker
{
    CommandCheck *result;

    bool refuse(const char *sqlstate, const std::string &message, const std::string &kind)
    {
        result->ok = false;
        result->sqlstate = sqlstate;
        result->message = message;
        result->kind = kind;
        return false;
    }

    bool checkTarget(const Value &stmt, const std::string &verb)
    {
        const Value *rel = field(stmt, "relation");
        if (!rel)
            return true;
        std::string schema = lower(stringField(*rel, "schemaname"));
        std::string name = lower(stringField(*rel, "relname"));
        // Writing a system view reaches the session (pg_settings is set_config in disguise).
        if (schema == "pg_catalog" || schema == "information_schema" || startsWith(name, "pg_"))
            return refuse(state::kCommandRefused,
                          "이 명령은 허용되지 않습니다: " + verb + " " + name, verb);
        return true;
    }

    bool walk(const Value &v)
    {
        switch (v.kind_case()) {
        case Value::kListValue:
            for (const auto &item : v.list_value().values())
                if (!walk(item))
                    return false;
            return true;
        case Value::kStructValue:
            break;
        default:
            return true;
        }
        for (const auto &[key, child] : v.struct_value().fields()) {
            if (key == "lockingClause" || key == "InsertStmt" || key == "UpdateStmt" ||
                key == "DeleteStmt" || key == "MergeStmt")
                result->readOnly = false;
            if (key == "FuncCall") {
                std::string fn = lower(lastName(field(child, "funcname")));
                if (refusedFunction(fn))
                    return refuse(state::kFunctionRefused,
                                  "이 함수는 호출할 수 없습니다: " + fn, "FUNCTION " + fn);
                if (!computesOnly(builtinName(field(child, "funcname"))))
                    result->readOnly = false;
            }
            else if (key == "intoClause") {
                return refuse(state::kCommandRefused,
                              "이 명령은 허용되지 않습니다: SELECT INTO", "SELECT INTO");
            }
            else if (key == "InsertStmt" && !checkTarget(child, "INSERT"))
                return false;
            else if (key == "UpdateStmt" && !checkTarget(child, "UPDATE"))
                return false;
            else if (key == "DeleteStmt" && !checkTarget(child, "DELETE"))
                return false;
            if (!walk(child))
                return false;
        }
        return true;
    }
};

// The parse tree as a generic value. Each level of the tree costs the generic value three
// levels of messages, so the protobuf default of 100 nested messages refuses an ordinary list
// read: a union of three grouped selects over joined subqueries lies some 40 levels deep. The
// JSON is transcoded and then read with a limit far beyond what any command reaches.
bool parseTree(const char *json, Value *tree)
{
    static const std::unique_ptr<google::protobuf::util::TypeResolver> resolver(
        google::protobuf::util::NewTypeResolverForDescriptorPool(
            "type.googleapis.com", google::protobuf::DescriptorPool::generated_pool()));
    std::string binary;
    if (!google::protobuf::util::JsonToBinaryString(
             resolver.get(), "type.googleapis.com/" + Value::descriptor()->full_name(), json,
             &binary)
             .ok())
        return false;
    google::protobuf::io::CodedInputStream input(
        reinterpret_cast<const std::uint8_t *>(binary.data()), int(binary.size()));
    input.SetRecursionLimit(100000);
    return tree->ParseFromCodedStream(&input) && input.ConsumedEntireMessage();
}

} // namespace

CommandCheck checkCommand(const std::string &sql)
{
    CommandCheck result;
    PgQueryParseResult parsed = pg_query_parse(sql.c_str());
    if (parsed.error) {
        result.sqlstate = "42601";
        result.message = parsed.error->message ? parsed.error->message : "syntax error";
        result.position = parsed.error->cursorpos;
        result.kind = "SYNTAX ERROR";
        pg_query_free_parse_result(parsed);
        return result;
    }
    Value tree;
    const bool readable = parseTree(parsed.parse_tree, &tree);
    pg_query_free_parse_result(parsed);
    if (!readable) {
        result.sqlstate = state::kCommandRefused;
        result.message = "명령을 해석할 수 없습니다";
        result.kind = "UNKNOWN";
        return result;
    }

    const Value *stmts = field(tree, "stmts");
    int count = stmts && stmts->kind_case() == Value::kListValue
                    ? stmts->list_value().values_size()
                    : 0;
    if (count != 1) {
        result.sqlstate = state::kOneStatement;
        result.message = count == 0 ? "실행할 명령이 없습니다"
                                    : "한 번에 하나의 명령만 실행할 수 있습니다";
        result.kind = count == 0 ? "EMPTY" : "MULTIPLE";
        return result;
    }
    const Value *stmt = field(stmts->list_value().values(0), "stmt");
    if (!stmt || stmt->kind_case() != Value::kStructValue ||
        stmt->struct_value().fields().size() != 1) {
        result.sqlstate = state::kOneStatement;
        result.message = "실행할 명령이 없습니다";
        result.kind = "EMPTY";
        return result;
    }
    const auto &[node, body] = *stmt->struct_value().fields().begin();

    static const std::pair<const char *, const char *> allowed[] = {
        {"SelectStmt", "SELECT"},
        {"InsertStmt", "INSERT"},
        {"UpdateStmt", "UPDATE"},
        {"DeleteStmt", "DELETE"}};
    for (const auto &[n, k] : allowed) {
        if (node == n) {
            result.ok = true;
            result.kind = k;
            result.readOnly = node == std::string("SelectStmt");
            Walker w{&result};
            w.walk(*stmt);
            if (!result.ok)
                result.readOnly = false;
            return result;
        }
    }

    std::string kind;
    if (node == "VariableSetStmt") {
        std::string k = stringField(body, "kind");
        kind = startsWith(k, "VAR_RESET") ? "RESET" : "SET";
    }
    else if (node == "TransactionStmt") {
        std::string k = stringField(body, "kind"); // TRANS_STMT_BEGIN ...
        kind = startsWith(k, "TRANS_STMT_") ? k.substr(11) : "TRANSACTION";
        std::replace(kind.begin(), kind.end(), '_', ' ');
    }
    else
        kind = kindFromNode(node);
    result.sqlstate = state::kCommandRefused;
    result.message = "이 명령은 허용되지 않습니다: " + kind;
    result.kind = kind;
    return result;
}

// ---- verdicts of texts seen before ------------------------------------------------------------

CommandVerdicts::CommandVerdicts(size_t capacity, size_t maxTextBytes)
    : m_capacity(std::max<size_t>(capacity, 1)), m_maxTextBytes(maxTextBytes)
{}

size_t CommandVerdicts::size() const
{
    std::lock_guard lock(m_mutex);
    return m_order.size();
}

CommandCheck CommandVerdicts::check(const std::string &sql)
{
    if (sql.size() > m_maxTextBytes)
        return checkCommand(sql);
    {
        std::lock_guard lock(m_mutex);
        auto it = m_index.find(std::string_view(sql));
        if (it != m_index.end()) {
            m_order.splice(m_order.begin(), m_order, it->second);
            return it->second->second;
        }
    }
    // Parsed outside the lock: a slow text holds up no other request. Two requests with the
    // same new text may both parse it; the second finds the first one's entry and keeps it.
    CommandCheck verdict = checkCommand(sql);
    std::lock_guard lock(m_mutex);
    if (m_index.count(std::string_view(sql)))
        return verdict;
    m_order.emplace_front(sql, verdict);
    // The key views the list entry's own copy of the text, which lives as long as the entry.
    m_index.emplace(std::string_view(m_order.front().first), m_order.begin());
    while (m_order.size() > m_capacity) {
        m_index.erase(std::string_view(m_order.back().first));
        m_order.pop_back();
    }
    return verdict;
}

} // namespace qx::server
