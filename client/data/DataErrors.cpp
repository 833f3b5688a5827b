#include "DataErrors.h"

namespace qx::data {

DataError::DataError(const QString &message) : std::runtime_error(message.toStdString()) {}

RemoteError::RemoteError(const QString &message, const QString &detail, const QString &sqlstate,
                         const QString &hint)
    : DataError(message), m_detail(detail), m_sqlstate(sqlstate), m_hint(hint)
{
}

bool RemoteError::isDuplicateKey() const
{
    return m_sqlstate == QLatin1String("23505") || m_detail.startsWith(QLatin1String("Key ")) ||
           message().startsWith(QLatin1String("Key "));
}

QString RemoteError::text() const
{
    return ServerText(message(), m_detail);
}

QString ServerText(const QString &message, const QString &detail)
{
    return detail.isEmpty() ? message : message + u'\r' + detail;
}

bool isConnectionLost(const std::exception &error)
{
    return dynamic_cast<const ConnectionLostError *>(&error) != nullptr;
}

} // namespace qx::data
