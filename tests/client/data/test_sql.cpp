/*
 * Exercises the Sql builder, which turns text with named (:name) and positional (?) placeholders
 * into text with numbered $n parameters and a matching list of values. Each test builds an Sql
 * from text, may append more text, binds names or adds positional values, then calls compile().
 * compile() returns the rewritten text and values, or throws SqlError. The cases check that quoted
 * text, identifiers, comments, dollar-quoted bodies, :: casts and array slices pass through
 * unchanged, that a fallback can answer for unbound names, and that the static LIKE helpers escape
 * wildcards.
 */
#include "DataErrors.h"
#include "Sql.h"

#include <gtest/gtest.h>

using qx::Decimal;
using qx::data::Sql;
using qx::data::SqlError;

TEST(Sql, NamedPlaceholdersBecomeNumberedParameters)
{
    // Three distinct names give $1 to $3, and the params come out in the same order as the
    // rewritten slots.
    Sql sql("select * from gmdkumk where dkmid = :mid and dkscode = :site and dkdate like :month");
    sql.bind("mid", "QVDEMO").bind("site", "S001").bind("month", "202403%");
    Sql::Compiled c = sql.compile();
    EXPECT_EQ(c.text.toStdString(),
              "select * from gmdkumk where dkmid = $1 and dkscode = $2 and dkdate like $3");
    ASSERT_EQ(c.params.size(), 3);
    EXPECT_EQ(c.params[0].toString(), "QVDEMO");
    EXPECT_EQ(c.params[1].toString(), "S001");
    EXPECT_EQ(c.params[2].toString(), "202403%");
}

TEST(Sql, ANameUsedTwiceIsBoundOnce)
{
    // Names match without regard to case, so :mid and :MID share one number; three uses of it
    // still send one value.
    Sql sql("select :mid, x from t where a = :MID or b = :site or c = :mid");
    // The bound name may carry a leading colon: ":site" binds the same slot as "site", and "Mid"
    // binds :mid.
    sql.bind("Mid", "M1").bind(":site", 7);
    Sql::Compiled c = sql.compile();
    EXPECT_EQ(c.text.toStdString(), "select $1, x from t where a = $1 or b = $2 or c = $1");
    ASSERT_EQ(c.params.size(), 2);
    EXPECT_EQ(c.params[1].toInt(), 7);
}

TEST(Sql, PositionalAndNamedPlaceholdersMix)
{
    Sql sql("update t set a = ? where k = :k and j = ?");
    // Positional and named slots share one counter in text order; each add() fills the next ?
    // slot, so "first" is $1 and the Decimal is $3.
    sql.add("first").bind("k", "key").add(Decimal(5));
    Sql::Compiled c = sql.compile();
    EXPECT_EQ(c.text.toStdString(), "update t set a = $1 where k = $2 and j = $3");
    EXPECT_EQ(c.params[0].toString(), "first");
    EXPECT_EQ(c.params[1].toString(), "key");
    EXPECT_EQ(c.params[2].value<Decimal>(), Decimal(5));
}

// Text that looks like a placeholder but is not one: it must reach the server untouched.
TEST(Sql, QuotedTextsCommentsAndCastsAreLeftAlone)
{
    struct Case
    {
        const char *text;
        int params;
    };
    // Each case has exactly one real placeholder, :m, outside the tricky text; the last case has
    // none and expects no params.
    const Case cases[] = {
        {"select coalesce(flag, '0')::varchar(1) flag from sitemagam where member_mid = :m", 1},
        {"select ''::varchar(40) comname, ':notaname' x, '?' y from t where a = :m", 1},
        {"select 'it''s :no' from t where a = :m", 1},
        {"select E'\\' :no ?' from t where a = :m", 1},
        {"select \"odd:col?\" from t where a = :m", 1},
        {"select 1 -- a comment with :no and ?\n from t where a = :m", 1},
        {"select /* :no /* nested ? */ :still_no */ 1 from t where a = :m", 1},
        {"select $$ :no ? $$, $tag$ it's :no $tag$ from t where a = :m", 1},
        {"select a::numeric(12,2), b::text::varchar from t where a = :m", 1},
        {"select arr[1:2] from t where a = :m", 1},
        {"select 1", 0},
    };
    for (const Case &c : cases) {
        Sql sql(c.text);
        if (c.params)
            sql.bind("m", "v");
        Sql::Compiled compiled = sql.compile();
        QString expected = QString::fromUtf8(c.text);
        // Only :m may change, so any other rewrite by the compiler makes the comparison fail.
        expected.replace(QStringLiteral(":m"), QStringLiteral("$1"));
        EXPECT_EQ(compiled.text, expected) << c.text;
        EXPECT_EQ(compiled.params.size(), c.params) << c.text;
    }
}

TEST(Sql, MissingOrSurplusValuesAreErrors)
{
    // One of two named slots is left unbound.
    EXPECT_THROW(Sql("select * from t where a = :a and b = :b").bind("a", 1).compile(), SqlError);
    // Fewer values than ? slots.
    EXPECT_THROW(Sql("select * from t where a = ? and b = ?").add(1).compile(), SqlError);
    // More values than ? slots.
    EXPECT_THROW(Sql("select * from t where a = ?").add(1).add(2).compile(), SqlError);
    // A $n in the text would collide with the numbers the builder gives.
    EXPECT_THROW(Sql("select * from t where a = $1").compile(), SqlError);
    // The error message names every unbound placeholder, not only the first.
    try {
        Sql("select :first, :second").compile();
        FAIL();
    } catch (const SqlError &e) {
        EXPECT_TRUE(e.message().contains(":first")) << e.what();
        EXPECT_TRUE(e.message().contains(":second")) << e.what();
    }
}

TEST(Sql, UnboundNamesComeFromTheFallback)
{
    Sql sql("select * from menulimit where puser_puid = :puid and x = :own");
    sql.bind("own", 1);
    // The fallback is asked about names that have no bound value; here it answers for puid, and
    // own is already bound.
    Sql::Compiled c = sql.compile([](const QString &name) -> std::optional<QVariant> {
        if (name == "puid")
            return QVariant("USER1");
        return std::nullopt;
    });
    EXPECT_EQ(c.params.size(), 2);
    // puid comes first in the text, so it is $1 even though own was bound first.
    EXPECT_EQ(c.params[0].toString(), "USER1");
}

TEST(Sql, PiecesAppendAsTheyStand)
{
    Sql sql("select * from t where a = :a");
    // Pieces are joined as given, with no separator, so the leading space and the CR LF of the
    // appended text reach the compiled text.
    sql += " and b = :b";
    sql.append("\r\n order by a");
    sql.bind("a", 1).bind("b", 2);
    EXPECT_EQ(sql.compile().text.toStdString(), "select * from t where a = $1 and b = $2\r\n order by a");
    // Each placeholder name is listed once, in text order, across all appended pieces.
    EXPECT_EQ(sql.placeholderNames(), QStringList({"a", "b"}));
}

TEST(Sql, LikeHelpersTakeTheUsersWildcardsLiterally)
{
    // likeEscape puts a backslash before %, _ and the backslash itself. The other two helpers
    // escape first and then add the % wildcards, so an empty input gives only the wildcards.
    EXPECT_EQ(Sql::likeEscape("50%_off\\x").toStdString(), "50\\%\\_off\\\\x");
    EXPECT_EQ(Sql::likeContains("a%b").toStdString(), "%a\\%b%");
    EXPECT_EQ(Sql::likeStartsWith("2024_").toStdString(), "2024\\_%");
    EXPECT_EQ(Sql::likeContains("").toStdString(), "%%");
}
