/*
 * Wraps the Connection and RecordSet calls the windows use: reading a record set through a
 * provider with parameters, running write commands, setting parameter values with a reopen, and
 * reading the server's date. OpenRemote closes the record set, sets its connection, provider,
 * command and parameters, then opens it. On a failure it closes it again and writes the command
 * text to the connection's memo; a ConnectionLostError is rethrown, and any other DataError is
 * reported and turns into false. ServerToday and ServerTime read a per-connection cached date that
 * the first of them fills and ServerNow overwrites.
 */
#include "Remote.h"

#include "DataErrors.h"

namespace qx::data {

bool OpenRemote(Connection &connection, RecordSet &recordSet, const QString &providerName,
                const QList<RecordSet::Param> &params, const Sql &commandText)
{
    try {
        // Closing first drops the rows of any earlier read, so a failure further down leaves the
        // set empty rather than showing stale rows.
        recordSet.close();
        recordSet.setConnection(&connection);
        recordSet.setProviderName(providerName);
        // An empty text keeps the command already set on the record set.
        if (!commandText.isEmpty())
            recordSet.setCommandText(commandText);
        // Parameters are rebuilt from scratch; one whose hasValue is false is only declared by
        // name and type.
        recordSet.clearParams();
        for (const RecordSet::Param &p : params) {
            RecordSet::Param &added = recordSet.addParam(p.name, p.type);
            if (p.hasValue) {
                added.value = p.value;
                added.hasValue = true;
            }
        }
        recordSet.open();
        return true;
    } catch (const ConnectionLostError &) {
        // The memo is written after close, from the command text the record set still holds.
        recordSet.close();
        connection.writeCommandMemo(recordSet.commandText().text());
        throw;
    } catch (const DataError &e) {
        // The command is left where a developer looks for it; the user is told by the shell.
        recordSet.close();
        connection.writeCommandMemo(recordSet.commandText().text());
        connection.reportReadRefusal(e);
        return false;
    }
}

bool OpenRemote(Connection &connection, RecordSet &recordSet, const QString &providerName,
                const Sql &commandText)
{
    return OpenRemote(connection, recordSet, providerName, {}, commandText);
}

qint64 ExecRemote(Connection &connection, const Sql &command, const QString &providerName)
{
    // With one command, value(0) is its affected-row count, or 0 if execute returns no count.
    return ExecRemote(connection, QList<Sql>{command}, providerName).value(0);
}

QList<qint64> ExecRemote(Connection &connection, const QList<Sql> &commands,
                         const QString &providerName)
{
    // Every command is compiled before any is sent, so an empty command or an unbound placeholder
    // throws before anything reaches the server.
    QList<Sql::Compiled> compiled;
    for (const Sql &c : commands) {
        if (c.isEmpty())
            throw SqlError(QStringLiteral("an empty command cannot be executed"));
        compiled.append(c.compile());
    }
    // An empty list returns an empty result without calling the server.
    if (compiled.isEmpty())
        return {};
    return connection.execute(providerName, compiled);
}

void SetParamValues(RecordSet &recordSet, const QStringList &names, const QVariantList &values)
{
    const bool wasOpen = recordSet.isActive();
    // The set is closed so its parameters can change; it is opened again only if it was open
    // before.
    recordSet.close();
    // Names and values pair by position up to the shorter list: three names with two values set
    // only the first two.
    for (int i = 0; i < names.size() && i < values.size(); ++i) {
        if (RecordSet::Param *p = recordSet.findParam(names[i])) {
            p->value = values[i];
            p->hasValue = true;
        }
    }
    if (wasOpen)
        recordSet.open();
}

QString ServerToday(Connection &connection)
{
    // The connection's cached slot is taken by reference, so filling it here also serves
    // ServerTime and later calls.
    auto &cached = connection.cachedServerDate();
    if (!cached)
        cached = connection.serverDate();
    return cached->toString(QStringLiteral("yyyyMMdd"));
}

QDateTime ServerNow(Connection &connection)
{
    QDateTime now = connection.serverDate();
    // Overwriting the cache makes later ServerToday and ServerTime calls use this newer reading.
    connection.cachedServerDate() = now;
    return now;
}

QString ServerTime(Connection &connection)
{
    auto &cached = connection.cachedServerDate();
    if (!cached)
        cached = connection.serverDate();
    return cached->toString(QStringLiteral("hh:mm"));
}

} // namespace qx::data
