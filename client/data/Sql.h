#pragma once

#include "Decimal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>

namespace qx::data {

// A command text with its values. The windows write their commands as text with placeholders,
// ":name" or "?", and bind the user's values to them; the values travel beside the text as
// parameters ($1, $2 ... on the wire), so a quote, a backslash or a percent sign in a value is
// just a character and never part of the command.
//
//   Sql("select * from gmdkumk where dkmid = :mid and dkscode = :site and dkdate like :month")
//       .bind("mid", session.memberId).bind("site", site).bind("month", yyyymm + "%")
//
// A name used twice is bound once. Placeholders inside quoted texts ('...', E'...', "...",
// $$...$$), comments and casts (::varchar(40)) are left alone.
class Sql
{
public:
    // The command as sent: the text with $1..$n and one value per number.
    struct Compiled
    {
        QString text;
        QVariantList params;
    };

    Sql() = default;
    Sql(const QString &text) : m_text(text) {} // NOLINT: commands are written as plain texts
    Sql(const char *text) : m_text(QString::fromUtf8(text)) {} // NOLINT

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }

    // Appends a piece of command text as it stands (the windows compose conditions piece by
    // piece); the pieces bring their own blanks.
    Sql &append(const QString &piece);
    Sql &operator+=(const QString &piece) { return append(piece); }

    Sql &bind(const QString &name, const QVariant &value);
    Sql &bind(const QString &name, const QString &value) { return bind(name, QVariant(value)); }
    Sql &bind(const QString &name, const char *value);
    Sql &bind(const QString &name, const std::string &value);
    Sql &bind(const QString &name, const Decimal &value);
    // Bytes travel as binary (bytea), not as text.
    Sql &bind(const QString &name, const QByteArray &value) { return bind(name, QVariant(value)); }
    Sql &bind(const QString &name, int value) { return bind(name, QVariant(value)); }
    Sql &bind(const QString &name, qint64 value) { return bind(name, QVariant(value)); }
    Sql &bind(const QString &name, double value) { return bind(name, QVariant(value)); }
    Sql &bindNull(const QString &name) { return bind(name, QVariant()); }

    // The value of the next "?" in the text, in order.
    Sql &add(const QVariant &value);
    Sql &add(const QString &value) { return add(QVariant(value)); }
    Sql &add(const char *value) { return add(QString::fromUtf8(value)); }
    Sql &add(const Decimal &value);
    Sql &add(int value) { return add(QVariant(value)); }
    Sql &add(qint64 value) { return add(QVariant(value)); }
    Sql &add(double value) { return add(QVariant(value)); }

    bool isBound(const QString &name) const;
    QVariant boundValue(const QString &name) const;
    // The names of the placeholders in the order they first appear.
    QStringList placeholderNames() const;

    // Resolves the placeholders. A name this command does not bind is looked up in `fallback`
    // (a record set's parameters); a name nobody binds, a "?" without a value, or a "$1"
    // written in the text throws SqlError.
    using Fallback = std::function<std::optional<QVariant>(const QString &name)>;
    Compiled compile(const Fallback &fallback = {}) const;

    // LIKE patterns for a value the user typed, with its own % and _ taken literally.
    static QString likeEscape(const QString &text);
    static QString likeContains(const QString &text) { return '%' + likeEscape(text) + '%'; }
    static QString likeStartsWith(const QString &text) { return likeEscape(text) + '%'; }

private:
    QString m_text;
    QHash<QString, QVariant> m_named; // by lower-case name
    QVariantList m_positional;
};

} // namespace qx::data
