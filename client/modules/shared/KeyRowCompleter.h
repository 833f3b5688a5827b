#pragma once

// The key rows of a per-site ledger: the rows that should exist (one per work-type line, per
// account, ...) are made by the window, never typed. On every read the ledger inserts the keys
// that should exist and do not, and, where the ledger says so, deletes the rows whose keys no
// longer should exist (orphans). Amounts typed into a row survive as long as its key is wanted.
//
//     KeyRowCompleter keys(connection(), QStringLiteral("dstpGmdemexeFind1"));
//     KeyRowCompleter::Pass pass;
//     pass.table = "gmdemexe";
//     pass.keyColumns = {"member_mid", "descode", "decode", "desucode1", "desucode2", "desucode3"};
//     pass.wanted = data::Sql("select ... from gmsubconstup ... where m.member_mid = :mid ...");
//     pass.existing = data::Sql("select ... from gmdemexe where member_mid = :mid ...");
//     pass.removeOrphans = true;
//     keys.addPass(pass);
//     const auto done = keys.run(values);   // values bound to :mid, :site, ...
//
// Both selects return the key columns in the order of keyColumns. The inserts and deletes of
// all passes run in one transaction: a refused statement leaves the ledger as it was.

#include "Sql.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

namespace qx::data {
class Connection;
}

namespace qx::modules {

class KeyRowCompleter
{
public:
    struct Pass
    {
        QString table;
        QStringList keyColumns;
        QString wanted;   // select of the keys that should exist
        QString existing; // select of the keys that exist
        bool removeOrphans = false;
        // Columns besides the key that a made row starts with 0 in (quantities and amounts a
        // report sums), instead of null.
        QStringList zeroColumns;
        // A pass that only removes orphans (its keys are a part of the table's key, as the
        // items of a ledger kept per month: an item gone from the catalogue goes in every
        // month) inserts nothing.
        bool insertMissing = true;
        // Commands run after this pass's insert, in the same transaction, only when it
        // inserted (values bound as for the selects): what the new rows take from others.
        QStringList afterInsert;
    };

    struct Result
    {
        qint64 inserted = 0;
        qint64 deleted = 0;
    };

    KeyRowCompleter(data::Connection &connection, const QString &provider);

    void addPass(const Pass &pass) { m_passes << pass; }
    const QList<Pass> &passes() const { return m_passes; }

    // The commands of one pass with the values bound: the missing keys, the orphaned keys, the
    // insert and the delete.
    static data::Sql missingKeys(const Pass &pass, const QVariantHash &values);
    static data::Sql orphanedKeys(const Pass &pass, const QVariantHash &values);
    static data::Sql insertCommand(const Pass &pass, const QVariantHash &values);
    static data::Sql deleteCommand(const Pass &pass, const QVariantHash &values);

    // Looks for missing and orphaned keys (nothing is written when there are none) and writes
    // what is needed in one transaction. Throws the server's error; nothing was written then.
    Result run(const QVariantHash &values);

private:
    static data::Sql bound(const QString &text, const QVariantHash &values);
    bool hasRows(const data::Sql &select);

    data::Connection &m_connection;
    QString m_provider;
    QList<Pass> m_passes;
};

} // namespace qx::modules
