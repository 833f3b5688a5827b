#include "DataErrors.h"

#include <QHash>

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
    return ServerText(message(), m_detail, m_sqlstate);
}

namespace {

bool hasHangul(const QString &text)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if ((u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x1100 && u <= 0x11FF) ||
            (u >= 0x3130 && u <= 0x318F))
            return true;
    }
    return false;
}

// What the database's own refusals mean, for the users who read Korean only. The server's own
// refusals (rights, sites, closed months, busy) are worded in Korean already.
QString koreanMeaning(const QString &sqlstate)
{
    static const QHash<QString, QString> meanings = {
        {QStringLiteral("23505"), QStringLiteral("이미 등록된 코드(키)입니다. 다른 코드로 입력하십시오.")},
        {QStringLiteral("23503"),
         QStringLiteral("연결된 자료가 있거나 연결할 자료가 없어 저장할 수 없습니다.")},
        {QStringLiteral("23502"), QStringLiteral("반드시 입력해야 할 값이 비어 있습니다.")},
        {QStringLiteral("23514"), QStringLiteral("입력한 값이 허용되지 않습니다.")},
        {QStringLiteral("22001"), QStringLiteral("입력한 값이 너무 깁니다.")},
        {QStringLiteral("22003"), QStringLiteral("입력한 숫자가 너무 큽니다.")},
        {QStringLiteral("22P02"), QStringLiteral("입력한 값의 형식이 올바르지 않습니다.")},
        {QStringLiteral("22007"), QStringLiteral("입력한 날짜의 형식이 올바르지 않습니다.")},
        {QStringLiteral("22008"), QStringLiteral("입력한 날짜가 올바르지 않습니다.")},
        {QStringLiteral("40001"),
         QStringLiteral("다른 사용자의 작업과 겹쳤습니다. 다시 시도하십시오.")},
        {QStringLiteral("40P01"),
         QStringLiteral("다른 사용자의 작업과 겹쳤습니다. 다시 시도하십시오.")},
        {QStringLiteral("42501"), QStringLiteral("이 작업을 할 권한이 없습니다.")},
    };
    const QString meaning = meanings.value(sqlstate);
    return meaning.isEmpty() ? QStringLiteral("서버에서 작업이 거부되었습니다.") : meaning;
}

} // namespace

QString ServerText(const QString &message, const QString &detail, const QString &sqlstate)
{
    if (hasHangul(message) || (message.isEmpty() && detail.isEmpty()))
        return detail.isEmpty() ? message : message + u'\r' + detail;
    // A database text in English: the Korean meaning first, then what the server said, so that
    // the detail (which key, which value) is not lost.
    const QString what = detail.isEmpty() ? message : detail;
    return koreanMeaning(sqlstate) + u'\r' + what;
}

bool isConnectionLost(const std::exception &error)
{
    return dynamic_cast<const ConnectionLostError *>(&error) != nullptr;
}

} // namespace qx::data
