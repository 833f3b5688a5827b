/*
 * Builds SQL text that has named (:name) and positional (?) placeholders, together with their
 * values, and compiles it into text with numbered $n placeholders and an ordered parameter list.
 * Scanner makes one pass over the text, skipping quoted texts and identifiers, dollar-quoted
 * bodies, line comments, nested block comments and :: casts. It passes plain pieces and
 * placeholders to callbacks. compile gives each new name the next number, reuses that number when
 * the name comes again, and takes ? values in order. Names are matched ignoring case. Unresolved
 * names or a wrong count of ? values throw SqlError; placeholderNames uses the same scan.
 */
#include "Sql.h"

#include "DataErrors.h"

namespace qx::data {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
// '$' counts as an identifier character, so a $ right after a name ("col$1") is not taken for a
// stray $n.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

// One pass over the text that calls `placeholder` for each :name or ? outside quoted texts and
// comments, and `text` for everything else (in order). Returns nothing; throws on a stray $n.
struct Scanner
{
    const QString &s;
    // The shared cursor; each skip method leaves it just past the region it skipped.
    qsizetype i = 0;

    // Skips a quoted region starting at i (the opening quote), honouring doubled quotes and,
    // for E'...' texts, backslash escapes. An unterminated quote runs to the end: the database
    // reports that error with its own words.
    void skipQuoted(QChar quote, bool backslashEscapes)
    {
        ++i;
        while (i < s.size()) {
            QChar c = s[i];
            if (backslashEscapes && c == '\\') {
                // A backslash skips the next character whatever it is, so E'it\'s' stays one text.
                i += 2;
                continue;
            }
            if (c == quote) {
                // A doubled quote belongs to the text, as in 'it''s'.
                if (i + 1 < s.size() && s[i + 1] == quote) {
                    i += 2;
                    continue;
                }
                ++i;
                return;
            }
            ++i;
        }
    }

    // $tag$ ... $tag$ (tag may be empty). Returns false when the $ at i opens no such quote.
    bool skipDollarQuoted()
    {
        qsizetype j = i + 1;
        // "$$" has an empty tag and "$body$" has the tag "body"; a $ followed by a digit was
        // already handled by the caller.
        if (j < s.size() && s[j] != '$') {
            if (!isIdentStart(s[j]))
                return false;
            while (j < s.size() && s[j] != '$' && (s[j].isLetterOrNumber() || s[j] == '_'))
                ++j;
        }
        // A tag broken by another character ("$a-b$") or running to the end opens no quote.
        if (j >= s.size() || s[j] != '$')
            return false;
        QStringView tag = QStringView(s).mid(i, j - i + 1);
        // The body ends at the next identical tag; without one the rest of the text is skipped.
        qsizetype close = s.indexOf(tag, j + 1);
        i = close < 0 ? s.size() : close + tag.size();
        return true;
    }

    void skipBlockComment()
    {
        int depth = 0;
        while (i < s.size()) {
            if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                ++depth;
                i += 2;
            } else if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/') {
                i += 2;
                if (--depth == 0)
                    return;
            } else {
                ++i;
            }
        }
    }

    template <typename OnText, typename OnNamed, typename OnPositional>
    void run(OnText onText, OnNamed onNamed, OnPositional onPositional)
    {
        qsizetype textStart = 0;
        auto flush = [&](qsizetype end) {
            if (end > textStart)
                onText(QStringView(s).mid(textStart, end - textStart));
        };
        while (i < s.size()) {
            QChar c = s[i];
            const bool afterIdent = i > 0 && isIdentChar(s[i - 1]);
            if (c == '\'') {
                // A quote directly after a lone E or e is an escape text; in "type'x'" the e is
                // part of a name, so backslashes there are not escapes.
                const bool escaped = i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') &&
                                     !(i > 1 && isIdentChar(s[i - 2]));
                skipQuoted('\'', escaped);
            } else if (c == '"') {
                skipQuoted('"', false);
            } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
                qsizetype end = s.indexOf('\n', i);
                i = end < 0 ? s.size() : end + 1;
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                skipBlockComment();
            } else if (c == '$' && !afterIdent) {
                // "$1" and the like throw; the message quotes up to 8 characters from the $.
                if (i + 1 < s.size() && s[i + 1].isDigit())
                    throw SqlError(QStringLiteral("write placeholders as :name or ?, not $n: %1")
                                       .arg(s.mid(i, 8)));
                // A lone $ that opens no dollar quote stays ordinary text.
                if (!skipDollarQuoted())
                    ++i;
            } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
                // Both colons are consumed, so in "x::text" the type name is not taken for a :text
                // placeholder.
                i += 2; // a cast; the type name after it is ordinary text
            } else if (c == ':' && i + 1 < s.size() && isIdentStart(s[i + 1])) {
                flush(i);
                qsizetype j = i + 1;
                while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == '_'))
                    ++j;
                // The name goes out as written; only the lookups below ignore case.
                onNamed(s.mid(i + 1, j - i - 1));
                i = j;
                // Moving textStart past the placeholder keeps its own text out of the next flushed
                // piece.
                textStart = j;
            } else if (c == '?') {
                flush(i);
                onPositional();
                ++i;
                textStart = i;
            } else {
                ++i;
            }
        }
        flush(s.size());
    }
};

} // namespace

Sql &Sql::append(const QString &piece)
{
    m_text += piece;
    return *this;
}

Sql &Sql::bind(const QString &name, const QVariant &value)
{
    // A leading colon is dropped and the key lowercased, so ":Id" and "id" bind the same
    // placeholder.
    QString key = name.startsWith(':') ? name.mid(1) : name;
    m_named.insert(key.toLower(), value);
    return *this;
}

Sql &Sql::bind(const QString &name, const char *value)
{
    // A null pointer binds an invalid QVariant.
    return bind(name, value ? QVariant(QString::fromUtf8(value)) : QVariant());
}

Sql &Sql::bind(const QString &name, const std::string &value)
{
    return bind(name, QVariant(QString::fromStdString(value)));
}

Sql &Sql::bind(const QString &name, const Decimal &value)
{
    return bind(name, QVariant::fromValue(value));
}

Sql &Sql::add(const QVariant &value)
{
    m_positional.append(value);
    return *this;
}

Sql &Sql::add(const Decimal &value) { return add(QVariant::fromValue(value)); }

bool Sql::isBound(const QString &name) const { return m_named.contains(name.toLower()); }

QVariant Sql::boundValue(const QString &name) const { return m_named.value(name.toLower()); }

QStringList Sql::placeholderNames() const
{
    QStringList names;
    Scanner scanner{m_text};
    scanner.run([](QStringView) {},
                [&](const QString &name) {
                    // Names keep the order of first appearance; a later spelling that differs only
                    // in case is not added again.
                    if (!names.contains(name, Qt::CaseInsensitive))
                        names.append(name);
                },
                [] {});
    return names;
}

Sql::Compiled Sql::compile(const Fallback &fallback) const
{
    Compiled out;
    out.text.reserve(m_text.size() + 16);
    QHash<QString, int> numberOf;
    QStringList missing;
    int positionalUsed = 0;
    Scanner scanner{m_text};
    scanner.run([&](QStringView piece) { out.text += piece; },
                [&](const QString &name) {
                    const QString key = name.toLower();
                    // A repeated name reuses its number: "a = :x or b = :x" becomes "a = $1 or b =
                    // $1" with one parameter.
                    auto known = numberOf.constFind(key);
                    if (known != numberOf.constEnd()) {
                        out.text += '$' + QString::number(*known);
                        return;
                    }
                    std::optional<QVariant> value;
                    auto bound = m_named.constFind(key);
                    if (bound != m_named.constEnd())
                        value = *bound;
                    else if (fallback)
                        value = fallback(name);
                    if (!value) {
                        // Missing names are collected rather than thrown at once, so the error
                        // lists all of them.
                        if (!missing.contains(name))
                            missing.append(name);
                        return;
                    }
                    out.params.append(*value);
                    numberOf.insert(key, int(out.params.size()));
                    out.text += '$' + QString::number(out.params.size());
                },
                [&] {
                    // Named and positional placeholders share one numbering: "a = :x and b = ?"
                    // gives $1 and $2.
                    if (positionalUsed < m_positional.size())
                        out.params.append(m_positional.at(positionalUsed));
                    // Every ? is counted, even one with no value left, so the check below catches
                    // too few values as well as too many: 2 values for 3 ? throws.
                    ++positionalUsed;
                    out.text += '$' + QString::number(out.params.size());
                });
    if (!missing.isEmpty())
        throw SqlError(QStringLiteral("no value bound for :%1 in: %2")
                           .arg(missing.join(QStringLiteral(", :")), m_text.simplified()));
    if (positionalUsed != m_positional.size())
        throw SqlError(QStringLiteral("%1 values for %2 ? placeholders in: %3")
                           .arg(m_positional.size())
                           .arg(positionalUsed)
                           .arg(m_text.simplified()));
    return out;
}

QString Sql::likeEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        // Each %, _ and backslash gets a backslash in front: "50%_a\b" becomes "50\%\_a\\b".
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace qx::data
