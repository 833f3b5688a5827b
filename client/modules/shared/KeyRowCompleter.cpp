/*
 * Makes sure a ledger holds one row for each key it should have. For each pass it builds "except"
 * queries between the pass's wanted and existing key selects and first asks the server whether
 * each difference has any rows. Only a non-empty difference adds a statement: an insert followed
 * by the pass's afterInsert commands, or a delete. All collected statements go to ExecRemote in
 * one call, and the returned counts are summed by kind into the Result. Nested selects are
 * composed as unbound text and bound once on the outer statement.
 */
#include "KeyRowCompleter.h"

#include "Connection.h"
#include "RecordSet.h"
#include "Remote.h"

namespace qx::modules {

KeyRowCompleter::KeyRowCompleter(data::Connection &connection, const QString &provider)
    : m_connection(connection), m_provider(provider)
{
}

// Binds only the placeholders the text names that also have a value: a value without a placeholder
// is ignored, and a placeholder without a value stays unbound.
data::Sql KeyRowCompleter::bound(const QString &text, const QVariantHash &values)
{
    data::Sql sql(text);
    const QStringList names = sql.placeholderNames();
    for (const QString &name : names) {
        const auto it = values.constFind(name);
        if (it != values.constEnd())
            sql.bind(name, it.value());
    }
    return sql;
}

// Keys that should exist and do not; "except" compares whole rows, so both selects must list the
// key columns in the same order.
data::Sql KeyRowCompleter::missingKeys(const Pass &pass, const QVariantHash &values)
{
    return bound(QStringLiteral("(") + pass.wanted + QStringLiteral(")\nexcept\n(") +
                     pass.existing + QStringLiteral(")"),
                 values);
}

// The same difference the other way: keys present in the table that are no longer wanted.
data::Sql KeyRowCompleter::orphanedKeys(const Pass &pass, const QVariantHash &values)
{
    return bound(QStringLiteral("(") + pass.existing + QStringLiteral(")\nexcept\n(") +
                     pass.wanted + QStringLiteral(")"),
                 values);
}

// With zero columns the missing keys become a derived table k, and each zero column takes a
// literal 0: keys (a, b) with zeroColumns {qty, amt} give "insert into t (a, b, qty, amt) select
// k.*, 0, 0 from (...) k". The inner query is built with empty values so its placeholders are
// bound once, on the whole statement.
data::Sql KeyRowCompleter::insertCommand(const Pass &pass, const QVariantHash &values)
{
    if (!pass.zeroColumns.isEmpty()) {
        QStringList zeros;
        for (int i = 0; i < pass.zeroColumns.size(); ++i)
            zeros << QStringLiteral("0");
        return bound(QStringLiteral("insert into ") + pass.table + QStringLiteral(" (") +
                         (pass.keyColumns + pass.zeroColumns).join(QStringLiteral(", ")) +
                         QStringLiteral(")\nselect k.*, ") + zeros.join(QStringLiteral(", ")) +
                         QStringLiteral(" from (") + missingKeys(pass, {}).text() +
                         QStringLiteral(") k"),
                     values);
    }
    // Without zero columns the except query feeds the insert directly.
    return bound(QStringLiteral("insert into ") + pass.table + QStringLiteral(" (") +
                     pass.keyColumns.join(QStringLiteral(", ")) + QStringLiteral(")\n") +
                     missingKeys(pass, {}).text(),
                 values);
}

// The row-value IN matches each row whose key tuple is among the orphaned keys.
data::Sql KeyRowCompleter::deleteCommand(const Pass &pass, const QVariantHash &values)
{
    return bound(QStringLiteral("delete from ") + pass.table + QStringLiteral(" where (") +
                     pass.keyColumns.join(QStringLiteral(", ")) + QStringLiteral(") in (") +
                     orphanedKeys(pass, {}).text() + QStringLiteral(")"),
                 values);
}

bool KeyRowCompleter::hasRows(const data::Sql &select)
{
    // Only whether there is one; the rows themselves stay on the server.
    data::Sql probe(QStringLiteral("select 1 from (") + select.text() +
                    QStringLiteral(") k limit 1"));
    // The probe is built from text only, so the select's bound values are carried over by
    // placeholder name.
    const QStringList names = select.placeholderNames();
    for (const QString &name : names)
        probe.bind(name, select.boundValue(name));
    // A throwaway record set on the completer's connection and provider; opening it runs the
    // probe.
    data::RecordSet rs;
    rs.setConnection(&m_connection);
    rs.setProviderName(m_provider);
    rs.setCommandText(probe);
    rs.open();
    return !rs.isEmpty();
}

KeyRowCompleter::Result KeyRowCompleter::run(const QVariantHash &values)
{
    enum Kind
    {
        Insert,
        Delete,
        Other
    };
    // Statements and their kinds stay parallel, index for index, so each count ExecRemote returns
    // can be credited to an insert or a delete.
    QList<data::Sql> commands;
    QList<Kind> kinds;
    for (const Pass &pass : std::as_const(m_passes)) {
        if (pass.insertMissing && hasRows(missingKeys(pass, values))) {
            commands << insertCommand(pass, values);
            kinds << Insert;
            // The afterInsert commands are queued only when this pass queued an insert.
            for (const QString &after : pass.afterInsert) {
                commands << bound(after, values);
                kinds << Other;
            }
        }
        if (pass.removeOrphans && hasRows(orphanedKeys(pass, values))) {
            commands << deleteCommand(pass, values);
            kinds << Delete;
        }
    }
    Result result;
    // Nothing missing and nothing orphaned: no server call, and the Result stays zero.
    if (commands.isEmpty())
        return result;
    const QList<qint64> counts = data::ExecRemote(m_connection, commands, m_provider);
    // Bounded by both lists; counts of afterInsert (Other) commands are not added to either total.
    for (int i = 0; i < counts.size() && i < kinds.size(); ++i) {
        if (kinds.at(i) == Insert)
            result.inserted += counts.at(i);
        else if (kinds.at(i) == Delete)
            result.deleted += counts.at(i);
    }
    return result;
}

} // namespace qx::modules
