#pragma once

#include "Connection.h"
#include "RecordSet.h"
#include "Sql.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qx::data {

// The provider the windows' executed commands are logged under when they name none.
inline const QString kDefaultProvider = QStringLiteral("dstpFind");

// Reads `commandText` (or the record set's own command when it is empty) through `provider`
// into the record set, with `params` as its input parameters. On any failure the record set is
// closed and empty and the command text goes to the connection's command memo. A server that
// cannot be reached, or a session the server no longer knows, raises (ConnectionLostError,
// SessionExpiredError): the user must learn that the list is not empty but unread. A read the
// server refused (a right, a malformed command) goes to the connection's read-refusal report
// and the result is false.
bool OpenRemote(Connection &connection, RecordSet &recordSet, const QString &providerName,
                const QList<RecordSet::Param> &params, const Sql &commandText);
bool OpenRemote(Connection &connection, RecordSet &recordSet, const QString &providerName,
                const Sql &commandText);

// Runs an insert, update or delete (or several, in one transaction: all or nothing). Throws
// RemoteError with the database's message, detail and SQLSTATE, or ConnectionLostError.
qint64 ExecRemote(Connection &connection, const Sql &command,
                  const QString &providerName = kDefaultProvider);
QList<qint64> ExecRemote(Connection &connection, const QList<Sql> &commands,
                         const QString &providerName = kDefaultProvider);

// Sets the named input parameters that exist on the record set (others are ignored) and reads
// it again if it was open.
void SetParamValues(RecordSet &recordSet, const QStringList &names, const QVariantList &values);

// The server's date "yyyyMMdd", read once per connection and then reused: a run that passes
// midnight keeps the day it started with.
QString ServerToday(Connection &connection);
// The server's date and time, read now (and kept as the value ServerToday reuses).
QDateTime ServerNow(Connection &connection);
// "hh:mm" of the same reused value as ServerToday.
QString ServerTime(Connection &connection);

} // namespace qx::data
