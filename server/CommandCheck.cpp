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
#include <initializer_list>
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

// The functions a command may call, and nothing else. The gate is closed: a function that is
// not named here is refused, whatever it does, so that a built-in added by a later PostgreSQL
// (or one overlooked here) cannot open a way around the rules. Every group only computes a value
// from its arguments or the clock; none evaluates SQL text, reads or changes a setting, sleeps,
// locks, signals another backend, touches a file, a large object, another database or a
// notification. A name counts only unqualified or in pg_catalog (the parser writes the SQL
// syntax forms such as EXTRACT and TRIM as pg_catalog calls).
struct AllowedGroup
{
    const char *why;
    std::initializer_list<const char *> names;
};

const AllowedGroup kAllowedFunctions[] = {
    {"arithmetic on numbers: pure functions of their arguments",
     {"abs", "round", "trunc", "floor", "ceil",       "ceiling",     "mod",
      "div", "sign",  "power", "pow",   "sqrt",       "cbrt",        "exp",
      "ln",  "log",   "log10", "scale", "trim_scale", "width_bucket"}},
    {"text: pure functions of their arguments (format and to_char only format values)",
     {"upper",
      "lower",
      "initcap",
      "length",
      "char_length",
      "character_length",
      "octet_length",
      "bit_length",
      "substr",
      "substring",
      "trim",
      "btrim",
      "ltrim",
      "rtrim",
      "lpad",
      "rpad",
      "replace",
      "translate",
      "concat",
      "concat_ws",
      "left",
      "right",
      "position",
      "strpos",
      "split_part",
      "repeat",
      "reverse",
      "format",
      "ascii",
      "chr",
      "overlay",
      "starts_with",
      "md5",
      "encode",
      "decode",
      "regexp_replace",
      "regexp_match",
      "regexp_matches",
      "regexp_split_to_array",
      "string_to_array",
      "array_to_string",
      "to_char",
      "to_number"}},
    {"dates and times: the clock and calendar arithmetic",
     {"now", "clock_timestamp", "statement_timestamp", "transaction_timestamp", "to_date",
      "to_timestamp", "date_part", "extract", "date_trunc", "make_date", "make_time",
      "make_timestamp", "make_interval", "age", "justify_days", "justify_hours", "isfinite",
      "timezone"}},
    {"aggregates and window functions over the rows the command already reads",
     {"count",     "sum",     "avg",   "min",        "max",         "string_agg", "array_agg",
      "bool_and",  "bool_or", "every", "row_number", "rank",        "dense_rank", "percent_rank",
      "cume_dist", "ntile",   "lag",   "lead",       "first_value", "last_value", "nth_value"}},
    {"rows and arrays made from values",
     {"generate_series", "unnest", "array_length", "array_upper", "array_lower", "cardinality",
      "array_position", "num_nulls", "num_nonnulls"}},
};

bool allowedFunction(const std::string &name)
{
    for (const auto &group : kAllowedFunctions)
        for (const char *n : group.names)
            if (name == n)
                return true;
    return false;
}

// The types a value may be cast to: the ones the tables use. Casts to the reg* types would read
// the catalog, and xml input parses documents.
bool allowedType(const std::string &name)
{
    static constexpr std::array names = {
        "numeric", "decimal",  "int2",      "int4",    "int8",      "smallint",    "integer",
        "int",     "bigint",   "float4",    "float8",  "real",      "text",        "varchar",
        "bpchar",  "char",     "character", "date",    "timestamp", "timestamptz", "time",
        "timetz",  "interval", "bool",      "boolean", "bytea"};
    for (const char *n : names)
        if (name == n)
            return true;
    return false;
}

// SQL value functions that read the clock; the others name the database, the role or the
// schema, which a command has no business knowing.
bool allowedValueFunction(const std::string &op)
{
    static constexpr std::array ops = {
        "SVFOP_CURRENT_DATE",      "SVFOP_CURRENT_TIME",        "SVFOP_CURRENT_TIME_N",
        "SVFOP_CURRENT_TIMESTAMP", "SVFOP_CURRENT_TIMESTAMP_N", "SVFOP_LOCALTIME",
        "SVFOP_LOCALTIME_N",       "SVFOP_LOCALTIMESTAMP",      "SVFOP_LOCALTIMESTAMP_N"};
    for (const char *o : ops)
        if (op == o)
            return true;
    return false;
}

// Parse nodes that evaluate something other than the command itself: XML documents and paths,
// table functions over them, and sampling methods.
bool refusedNode(const std::string &key)
{
    static constexpr std::array nodes = {"XmlExpr", "XmlSerialize", "RangeTableFunc",
                                         "RangeTableFuncCol", "RangeTableSample"};
    for (const char *n : nodes)
        if (key == n)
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
        {"VariableShow", "SHOW"},
        {"Copy", "COPY"},
        {"Do", "DO"},
        {"Call", "CALL"},
        {"Create", "CREATE TABLE"},
        {"Index", "CREATE INDEX"},
        {"View", "CREATE VIEW"},
        {"CreateTableAs", "CREATE TABLE AS"},
        {"Explain", "EXPLAIN"},
        {"Lock", "LOCK"},
        {"Listen", "LISTEN"},
        {"Unlisten", "UNLISTEN"},
        {"Notify", "NOTIFY"},
        {"Prepare", "PREPARE"},
        {"Execute", "EXECUTE"},
        {"Deallocate", "DEALLOCATE"},
        {"Discard", "DISCARD"},
        {"Truncate", "TRUNCATE"},
        {"DeclareCursor", "DECLARE"},
        {"Fetch", "FETCH"},
        {"ClosePortal", "CLOSE"},
        {"Vacuum", "VACUUM"},
        {"CheckPoint", "CHECKPOINT"},
        {"Load", "LOAD"},
        {"Grant", "GRANT"},
        {"GrantRole", "GRANT"},
        {"Rule", "CREATE RULE"},
        {"CreateFunction", "CREATE FUNCTION"},
        {"Merge", "MERGE"},
        {"ReturnStmt", "RETURN"}};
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
    } else if (names.size() != 1)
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

    // A table named by the command: only the member's own tables, in the public schema. The
    // catalog (pg_*, information_schema) tells of other databases, roles and sessions, and the
    // server's own schemas hold the rules and the audit trail.
    bool checkRelation(const Value &rel, const std::string &verb)
    {
        const std::string catalog = lower(stringField(rel, "catalogname"));
        const std::string schema = lower(stringField(rel, "schemaname"));
        const std::string name = lower(stringField(rel, "relname"));
        if (!catalog.empty() || (!schema.empty() && schema != "public") || startsWith(name, "pg_"))
            return refuse(
                state::kCommandRefused,
                "이 표는 사용할 수 없습니다: " + (schema.empty() ? "" : schema + ".") + name, verb);
        return true;
    }

    // The schema-qualified form of a name list is allowed only for pg_catalog.
    static bool builtinQualified(const Value *list)
    {
        if (!list || list->kind_case() != Value::kListValue)
            return false;
        const auto &names = list->list_value().values();
        if (names.size() == 1)
            return true;
        if (names.size() != 2)
            return false;
        const Value *schema = field(names.Get(0), "String");
        return schema && lower(stringField(*schema, "sval")) == "pg_catalog";
    }

    bool checkNode(const std::string &key, const Value &child)
    {
        if (key == "lockingClause" || key == "InsertStmt" || key == "UpdateStmt" ||
            key == "DeleteStmt" || key == "MergeStmt")
            result->readOnly = false;
        if (key == "FuncCall") {
            const Value *names = field(child, "funcname");
            const std::string fn = builtinName(names);
            if (fn.empty() || !allowedFunction(fn)) {
                const std::string shown = fn.empty() ? lower(lastName(names)) : fn;
                return refuse(state::kFunctionRefused, "이 함수는 호출할 수 없습니다: " + shown,
                              "FUNCTION " + shown);
            }
        } else if (key == "TypeCast") {
            const Value *typeName = field(child, "typeName");
            const Value *names = typeName ? field(*typeName, "names") : nullptr;
            const std::string type = builtinName(names);
            if (type.empty() || !allowedType(type)) {
                const std::string shown = type.empty() ? lower(lastName(names)) : type;
                return refuse(state::kFunctionRefused, "이 형식으로 변환할 수 없습니다: " + shown,
                              "CAST " + shown);
            }
        } else if (key == "A_Expr") {
            // Operators of other schemas could be anything; the built-in ones only compute.
            if (const Value *name = field(child, "name"); name && !builtinQualified(name))
                return refuse(state::kFunctionRefused, "이 연산자는 사용할 수 없습니다",
                              "OPERATOR");
        } else if (key == "SQLValueFunction") {
            const std::string op = stringField(child, "op");
            if (!allowedValueFunction(op))
                return refuse(state::kFunctionRefused,
                              "이 함수는 호출할 수 없습니다: " + lower(op.substr(6)),
                              "FUNCTION " + lower(op.substr(6)));
        } else if (refusedNode(key)) {
            return refuse(state::kCommandRefused, "이 명령은 허용되지 않습니다: " + key, key);
        } else if (key == "intoClause") {
            return refuse(state::kCommandRefused, "이 명령은 허용되지 않습니다: SELECT INTO",
                          "SELECT INTO");
        } else if (key == "RangeVar") {
            return checkRelation(child, result->kind);
        } else if (key == "InsertStmt" || key == "UpdateStmt" || key == "DeleteStmt") {
            // The target table of a write is a bare RangeVar, not wrapped in a node.
            if (const Value *rel = field(child, "relation"))
                return checkRelation(*rel, result->kind);
        }
        return true;
    }

    // Every column named anywhere below a node.
    void collectColumns(const Value &v)
    {
        if (v.kind_case() == Value::kListValue) {
            for (const auto &item : v.list_value().values())
                collectColumns(item);
            return;
        }
        if (v.kind_case() != Value::kStructValue)
            return;
        for (const auto &[key, child] : v.struct_value().fields()) {
            if (key == "ColumnRef") {
                const std::string name = lower(lastName(field(child, "fields")));
                auto &seen = result->computedColumns;
                if (!name.empty() && std::find(seen.begin(), seen.end(), name) == seen.end())
                    seen.push_back(name);
                continue;
            }
            collectColumns(child);
        }
    }

    static bool isColumnRef(const Value *v) { return v && field(*v, "ColumnRef"); }

    // The columns a node computes with (see CommandCheck::computedColumns).
    void noteComputedColumns(const std::string &key, const Value &child)
    {
        if (key == "A_Expr") {
            // A join of two columns by equality compares nothing the user typed.
            const std::string op = lower(lastName(field(child, "name")));
            if (stringField(child, "kind") == "AEXPR_OP" && op == "=" &&
                isColumnRef(field(child, "lexpr")) && isColumnRef(field(child, "rexpr")))
                return;
            collectColumns(child);
        }
        else if (key == "FuncCall" || key == "TypeCast" || key == "CaseExpr" ||
                 key == "NullTest" || key == "BooleanTest" || key == "SubLink" ||
                 key == "CoalesceExpr" || key == "MinMaxExpr" || key == "A_Indirection" ||
                 key == "RowExpr" || key == "A_ArrayExpr" || key == "CollateClause") {
            if (key == "FuncCall" && field(child, "args") == nullptr)
                return;
            if (key == "SubLink") {
                // The subquery is walked on its own; only the tested expression computes here.
                if (const Value *test = field(child, "testexpr"))
                    collectColumns(*test);
                return;
            }
            collectColumns(child);
        }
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
            if (!checkNode(key, child))
                return false;
            noteComputedColumns(key, child);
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
    int count =
        stmts && stmts->kind_case() == Value::kListValue ? stmts->list_value().values_size() : 0;
    if (count != 1) {
        result.sqlstate = state::kOneStatement;
        result.message =
            count == 0 ? "실행할 명령이 없습니다" : "한 번에 하나의 명령만 실행할 수 있습니다";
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

    static const std::pair<const char *, const char *> allowed[] = {{"SelectStmt", "SELECT"},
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
            std::sort(result.computedColumns.begin(), result.computedColumns.end());
            return result;
        }
    }

    std::string kind;
    if (node == "VariableSetStmt") {
        std::string k = stringField(body, "kind");
        kind = startsWith(k, "VAR_RESET") ? "RESET" : "SET";
    } else if (node == "TransactionStmt") {
        std::string k = stringField(body, "kind"); // TRANS_STMT_BEGIN ...
        kind = startsWith(k, "TRANS_STMT_") ? k.substr(11) : "TRANSACTION";
        std::replace(kind.begin(), kind.end(), '_', ' ');
    } else
        kind = kindFromNode(node);
    result.sqlstate = state::kCommandRefused;
    result.message = "이 명령은 허용되지 않습니다: " + kind;
    result.kind = kind;
    return result;
}

// ---- verdicts of texts seen before ------------------------------------------------------------

CommandVerdicts::CommandVerdicts(size_t capacity, size_t maxTextBytes)
    : m_capacity(std::max<size_t>(capacity, 1)), m_maxTextBytes(maxTextBytes)
{
}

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
