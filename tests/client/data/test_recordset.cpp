/*
 * Exercises the client-side RecordSet as an in-memory table: moving through rows, ordering by
 * index fields or sort keys, locate and lookup, filters with exact decimal sums, the change log
 * later sent to the server, row states with their hooks and signals, calculated fields and field
 * conversions. Most tests share a fixture whose four rows are appended, posted and then merged
 * into the read state, so whatever a test changes is all the log holds. Fields must be added
 * before createDataSet. A row must be put in edit, append or insert before it is written, and post
 * or cancel ends it.
 */
#include "DataErrors.h"
#include "RecordSet.h"

#include <gtest/gtest.h>

using namespace qx::data;
using qx::Decimal;

namespace {

// Dereferences the parse result without a check, so only valid number literals may be passed; it
// keeps expected sums as decimal text such as "100.3" instead of binary doubles.
Decimal dec(const char *text)
{
    return *Decimal::fromString(QString::fromLatin1(text));
}

// A cash-book-like list built on the client and then taken as read from the server, so that
// every later change shows in the change log.
struct Line
{
    const char *date;
    int seq;
    const char *input;
    const char *gubun;
    const char *jukyo;
};

// Declares the seven cash-book columns in a fixed order; the calculated-field test reuses it and
// adds its own column after these.
void defineLines(RecordSet &rs)
{
    rs.addField("dkscode", FieldType::Text);
    rs.addField("dkdate", FieldType::Text);
    rs.addField("dkseq", FieldType::Integer);
    rs.addField("dkinput", FieldType::Numeric);
    rs.addField("dkoutpt", FieldType::Numeric);
    rs.addField("dkgubun", FieldType::Text);
    rs.addField("dkjukyo", FieldType::Text);
}

void fill(RecordSet &rs, std::initializer_list<Line> lines)
{
    defineLines(rs);
    rs.createDataSet();
    for (const Line &l : lines) {
        rs.append();
        rs.fieldByName("dkscode").setAsString("S001");
        rs.fieldByName("dkdate").setAsString(l.date);
        rs.fieldByName("dkseq").setAsInteger(l.seq);
        // A null input leaves dkinput NULL; the fourth fixture row relies on this for the NULL
        // cases of sorting, locating and summing.
        if (l.input)
            rs.fieldByName("dkinput").setAsString(l.input);
        rs.fieldByName("dkoutpt").setAsInteger(0);
        rs.fieldByName("dkgubun").setAsString(l.gubun);
        rs.fieldByName("dkjukyo").setAsString(l.jukyo);
        rs.post();
    }
    // Folds the four inserts into the read state so the change log starts empty; without it every
    // test would first see four Insert changes.
    rs.mergeChangeLog(); // as if read from the server
    // With no ordering set, the first row is the first appended line, "fuel".
    rs.first();
}

// Reads by position through record(i) instead of moving the cursor, so the current row and its
// state stay as they are; positions follow the ordering and the filter in force.
QStringList column(RecordSet &rs, const QString &field)
{
    QStringList out;
    for (int i = 0; i < rs.recordCount(); ++i)
        out << rs.record(i).fieldByName(field).asString();
    return out;
}

class RecordSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rows are out of date order and differ only in case ("Lunch" against "lunch box"), so
        // sorting, case-insensitive matching and partial matching each have rows to tell apart.
        fill(rs, {{"20240305", 2, "100", "0", "fuel"},
                  {"20240301", 1, "0.1", "1", "Lunch"},
                  {"20240305", 1, "0.2", "2", "lunch box"},
                  {"20240302", 1, nullptr, "1", "tape"}});
    }
    RecordSet rs{"cdstGmJunInOut"};
};

} // namespace

TEST_F(RecordSetTest, WalksWithFirstNextUntilEof)
{
    QStringList seen;
    for (rs.first(); !rs.eof(); rs.next())
        seen << rs.fieldByName("dkjukyo").asString();
    EXPECT_EQ(seen, QStringList({"fuel", "Lunch", "lunch box", "tape"}));
    // After the loop the cursor stays on the last row with eof set, so recNo is 4, not 5; prior
    // clears eof and moves to row 3.
    EXPECT_EQ(rs.recNo(), 4);
    rs.prior();
    EXPECT_EQ(rs.recNo(), 3);
    EXPECT_FALSE(rs.eof());
    rs.first();
    // prior on the first row does not move: it sets bof, and recNo stays 1.
    rs.prior();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(rs.recNo(), 1);
}

TEST_F(RecordSetTest, SortsByFieldListAscendingAndDescendingKeepingTheCurrentRow)
{
    rs.locate("dkjukyo", "tape");
    // Date then seq puts the two same-day lines in seq order 1, 2; the cursor follows "tape" to
    // its new place, position 2.
    rs.setIndexFieldNames("dkdate;dkseq");
    EXPECT_EQ(column(rs, "dkjukyo"), QStringList({"Lunch", "tape", "lunch box", "fuel"}));
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "tape");
    EXPECT_EQ(rs.recNo(), 2);

    // Each entry is a field and a descending flag: dkinput descending, then dkseq ascending to
    // break ties.
    rs.setSort({{"dkinput", true}, {"dkseq", false}});
    // Descending numbers, NULL last when descending (first when ascending).
    EXPECT_EQ(column(rs, "dkinput"), QStringList({"100", "0.2", "0.1", ""}));

    // The third flag compares without case; a case-sensitive order would put "Lunch" before "fuel"
    // because capitals sort first.
    rs.setSort({{"dkjukyo", false, true}});
    EXPECT_EQ(column(rs, "dkjukyo"), QStringList({"fuel", "Lunch", "lunch box", "tape"}));

    // An empty list drops the ordering and returns to stored (append) order, which here matches
    // the case-insensitive order.
    rs.setIndexFieldNames("");
    EXPECT_EQ(column(rs, "dkjukyo"), QStringList({"fuel", "Lunch", "lunch box", "tape"}));
    // An unknown field name throws DataError rather than being ignored.
    EXPECT_THROW(rs.setIndexFieldNames("nosuchfield"), DataError);
}

TEST_F(RecordSetTest, APostedRowTakesItsPlaceInTheOrder)
{
    rs.setIndexFieldNames("dkdate;dkseq");
    rs.first(); // 20240301 Lunch
    // The new date sorts after every other row; post re-sorts the view and the cursor stays on the
    // same record, now at position 4.
    rs.edit();
    rs.fieldByName("dkdate").setAsString("20240331");
    rs.post();
    EXPECT_EQ(column(rs, "dkjukyo"), QStringList({"tape", "lunch box", "fuel", "Lunch"}));
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "Lunch");
    EXPECT_EQ(rs.recNo(), 4);
}

TEST_F(RecordSetTest, LocatesByOneOrMoreFieldsExactlyOrPartly)
{
    // Several fields are joined by ';' and matched in the same order against the values of the
    // QVariantList.
    EXPECT_TRUE(rs.locate("dkdate;dkseq", QVariantList{"20240305", 1}));
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "lunch box");
    // The integer field takes the value as a text too.
    EXPECT_TRUE(rs.locate("dkdate;dkseq", QVariantList{"20240305", "2"}));
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "fuel");

    // By default the match is exact and case-sensitive, so "lunch" finds nothing.
    EXPECT_FALSE(rs.locate("dkjukyo", "lunch"));
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "fuel"); // stays where it was
    // The options read as {case-insensitive, partial}: the first flag alone matches "Lunch" in
    // full, ignoring case.
    EXPECT_TRUE(rs.locate("dkjukyo", "lunch", {true, false}));
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "Lunch");
    // Partial matching with case kept: "lunch " matches "lunch box", which begins with it, and not
    // "Lunch", whose case differs.
    EXPECT_TRUE(rs.locate("dkjukyo", "lunch ", {false, true}));
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "lunch box");
    EXPECT_TRUE(rs.locate("dkinput", QVariant())); // NULL finds NULL
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "tape");
    EXPECT_TRUE(rs.locate("dkinput", "0.10")); // numerically equal
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "Lunch");

    // lookup matches the same way but returns the value of another field of the found row; no
    // match gives an invalid QVariant.
    EXPECT_EQ(rs.lookup("dkdate;dkseq", {"20240302", 1}, "dkjukyo").toString(), "tape");
    EXPECT_FALSE(rs.lookup("dkdate", {"19990101"}, "dkjukyo").isValid());
}

TEST_F(RecordSetTest, FiltersByPredicateAndByFieldValuesAndSumsFollowTheFilter)
{
    // Unfiltered, the NULL input adds nothing: 100 + 0.1 + 0.2 = 100.3.
    EXPECT_EQ(rs.sum("dkinput"), dec("100.3"));
    // Keeps the rows whose dkgubun is any listed value and drops the "0" row; sum covers only
    // visible rows, 0.1 + 0.2 = 0.3, with the NULL ignored.
    rs.setFilter({{"dkgubun", {"1", "2"}}}); // all cards
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.sum("dkinput"), dec("0.3"));
    EXPECT_EQ(column(rs, "dkjukyo"), QStringList({"Lunch", "lunch box", "tape"}));

    // The predicate replaces the value filter instead of narrowing it: only the earliest-dated row
    // fails, which leaves 3 rows and 100 + 0.2 = 100.2.
    rs.setFilter([](const Record &r) { return r.fieldByName("dkdate").asString() > "20240301"; });
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.sum("dkinput"), dec("100.2"));

    // A posted row that leaves the filter leaves the view, not the set.
    rs.locate("dkjukyo", "tape");
    // An earlier date fails the predicate, so post hides the row; clearFilter shows it again, and
    // its one modification is still in the log.
    rs.edit();
    rs.fieldByName("dkdate").setAsString("20240201");
    rs.post();
    EXPECT_EQ(rs.recordCount(), 2);
    rs.clearFilter();
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.changeCount(), 1);
}

TEST(RecordSetSums, AreExact)
{
    RecordSet rs;
    rs.addField("amount", FieldType::Numeric);
    rs.addField("qty", FieldType::Numeric);
    rs.addField("price", FieldType::Integer);
    rs.createDataSet();
    // Ten decimal 0.1 values add up to exactly 1, which binary doubles would not; the plain text
    // is "1" with no fraction digits.
    for (int i = 0; i < 10; ++i) {
        rs.append();
        rs.fieldByName("amount").setAsString("0.1");
        rs.post();
    }
    EXPECT_EQ(rs.sum("amount"), Decimal(1));
    EXPECT_EQ(rs.sum("amount").toPlainString(), "1");

    rs.first();
    rs.edit();
    // With the first 0.1 replaced by 0.2, the sum becomes 0.9 + 0.2 = 1.1.
    rs.fieldByName("amount").setAsFloat(0.2); // a double goes through its shortest text
    rs.fieldByName("qty").setAsFloat(1.15);
    rs.fieldByName("price").setAsInteger(100);
    rs.post();
    EXPECT_EQ(rs.sum("amount"), dec("1.1"));
    // 1.15 stored through its shortest text stays exactly 1.15, so 1.15 × 100 = 115.00 truncates
    // to 115; a double product could fall just below 115.
    Decimal amount = rs.fieldByName("qty").asDecimal() * rs.fieldByName("price").asDecimal();
    EXPECT_EQ(amount.truncated(0), Decimal(115));
    // Only the first row has a price and the other nine are NULL, so the sum is 100.
    EXPECT_EQ(rs.sum("price"), Decimal(100)); // NULLs count as nothing
}

TEST_F(RecordSetTest, ChangeLogHoldsOnlyColumnsReallyChanged)
{
    rs.locate("dkjukyo", "fuel");
    rs.edit();
    rs.fieldByName("dkjukyo").setAsString("diesel");
    // Compared as numbers, "100.00" equals the 100 that was read, so dkinput stays out of the
    // change and current holds dkjukyo alone.
    rs.fieldByName("dkinput").setAsString("100.00"); // the same number written otherwise
    rs.post();
    ASSERT_EQ(rs.changeCount(), 1);
    Change c = rs.changes().at(0);
    EXPECT_EQ(c.kind, ChangeKind::Modify);
    EXPECT_EQ(c.current.keys(), QStringList({"dkjukyo"}));
    EXPECT_EQ(c.current.value("dkjukyo").toString(), "diesel");
    EXPECT_EQ(c.original.value("dkjukyo").toString(), "fuel");
    EXPECT_EQ(rs.fieldByName("dkjukyo").oldValue().toString(), "fuel");
    EXPECT_EQ(rs.rowStatus(), RowStatus::Modified);

    // Typed back to what was read: nothing left to send.
    rs.edit();
    // Restoring the read value leaves no column that differs, so the Modify is removed from the
    // log and the row is Unchanged again.
    rs.fieldByName("dkjukyo").setAsString("fuel");
    rs.post();
    EXPECT_EQ(rs.changeCount(), 0);
    EXPECT_EQ(rs.rowStatus(), RowStatus::Unchanged);
}

TEST_F(RecordSetTest, DeletingANewRowLeavesNothingToSendAndDeletingAReadRowSendsItAsRead)
{
    // The Insert's current map holds only the two fields that were set; fields left unset are not
    // sent.
    rs.append();
    rs.fieldByName("dkdate").setAsString("20240310");
    rs.fieldByName("dkseq").setAsInteger(3);
    rs.post();
    EXPECT_EQ(rs.changes().at(0).kind, ChangeKind::Insert);
    EXPECT_EQ(rs.changes().at(0).current.keys(), QStringList({"dkdate", "dkseq"}));
    // Deleting a row that was never read removes its Insert outright instead of logging a Delete,
    // and the count is back to 4.
    rs.deleteRecord();
    EXPECT_EQ(rs.changeCount(), 0);
    EXPECT_EQ(rs.recordCount(), 4);

    rs.locate("dkjukyo", "tape");
    rs.edit();
    rs.fieldByName("dkjukyo").setAsString("glue");
    rs.post();
    // An edit followed by a delete becomes one Delete whose original holds the values as read.
    rs.deleteRecord();
    ASSERT_EQ(rs.changeCount(), 1);
    Change c = rs.changes().at(0);
    EXPECT_EQ(c.kind, ChangeKind::Delete);
    EXPECT_EQ(c.original.value("dkjukyo").toString(), "tape"); // as read, not as edited
    EXPECT_EQ(rs.recordCount(), 3);

    // Drops every logged change and restores the rows as read, including the deleted one at its
    // old place.
    rs.cancelUpdates();
    EXPECT_EQ(rs.changeCount(), 0);
    EXPECT_EQ(column(rs, "dkjukyo"), QStringList({"fuel", "Lunch", "lunch box", "tape"}));
}

TEST_F(RecordSetTest, RevertRecordUndoesTheCurrentRowAloneEvenInEdit)
{
    // Two changed rows and a new one; the current row's change alone is given up each time.
    rs.locate("dkjukyo", "tape");
    rs.edit();
    rs.fieldByName("dkjukyo").setAsString("glue");
    rs.post();
    rs.locate("dkjukyo", "fuel");
    rs.edit();
    rs.fieldByName("dkinput").setAsString("999");
    rs.post();
    rs.append();
    rs.fieldByName("dkdate").setAsString("20240310");
    rs.fieldByName("dkjukyo").setAsString("new");
    rs.post();
    ASSERT_EQ(rs.changeCount(), 3);

    // After post the cursor is on the new row, so revertRecord removes that row and its Insert and
    // leaves the two modifications.
    rs.revertRecord(); // the new row goes
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.changeCount(), 2);

    ASSERT_TRUE(rs.locate("dkjukyo", "glue"));
    rs.edit(); // in edit again, as after a refusal
    rs.fieldByName("dkjukyo").setAsString("paste");
    // Also cancels the pending edit: the state returns to Browse with the read value, and only
    // this row's Modify is dropped, so the other row's 999 stays logged.
    rs.revertRecord();
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "tape"); // as read
    EXPECT_EQ(rs.rowStatus(), RowStatus::Unchanged);
    ASSERT_EQ(rs.changeCount(), 1);
    EXPECT_EQ(rs.changes().at(0).current.value("dkinput").value<Decimal>(), dec("999"));

    // A row read and not changed stays as it is.
    rs.locate("dkjukyo", "Lunch");
    // A row with no logged change is left as it is.
    rs.revertRecord();
    EXPECT_EQ(rs.changeCount(), 1);
    EXPECT_EQ(column(rs, "dkjukyo"), QStringList({"fuel", "Lunch", "lunch box", "tape"}));
}

TEST_F(RecordSetTest, AppendThenCancelLeavesNoTrace)
{
    rs.locate("dkjukyo", "Lunch");
    // append counts the new row at once but logs nothing until post.
    rs.append();
    EXPECT_EQ(rs.state(), RecordSet::State::Insert);
    EXPECT_EQ(rs.recordCount(), 5);
    rs.fieldByName("dkjukyo").setAsString("typed");
    EXPECT_EQ(rs.changeCount(), 0); // not posted: not in the log
    // cancel removes the unposted row and puts the cursor back on the row it was on before append.
    rs.cancel();
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    EXPECT_EQ(rs.recordCount(), 4);
    EXPECT_EQ(rs.changeCount(), 0);
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "Lunch"); // back where it was

    // insert places the row before the current one ("Lunch"), which the posted order shows.
    rs.insert(); // before the current row
    rs.fieldByName("dkjukyo").setAsString("inserted");
    rs.post();
    EXPECT_EQ(column(rs, "dkjukyo"),
              QStringList({"fuel", "inserted", "Lunch", "lunch box", "tape"}));
}

TEST_F(RecordSetTest, EditIsRequiredAndCancelRestores)
{
    // Writing a field in Browse state throws.
    EXPECT_THROW(rs.fieldByName("dkjukyo").setAsString("x"), DataError);
    rs.edit();
    rs.fieldByName("dkjukyo").setAsString("x");
    rs.cancel();
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "fuel");
    EXPECT_EQ(rs.changeCount(), 0);
    // Moving off an edited row posts it.
    rs.edit();
    rs.fieldByName("dkjukyo").setAsString("moved");
    // next posts the pending edit first, so the change is logged without an explicit post.
    rs.next();
    EXPECT_EQ(rs.changeCount(), 1);
    // On an empty set, edit appends.
    RecordSet empty;
    empty.addField("a", FieldType::Text);
    empty.createDataSet();
    // With no row to edit, edit switches to Insert state.
    empty.edit();
    EXPECT_EQ(empty.state(), RecordSet::State::Insert);
}

TEST_F(RecordSetTest, ARefusedPostKeepsTheRowInEditWithTheUsersValues)
{
    int afterPosts = 0;
    QObject::connect(&rs, &RecordSet::afterPost, [&] { ++afterPosts; });
    // The before-post hook refuses by throwing Abort; post passes it on to the caller, keeps the
    // row in Edit with the typed values and does not emit afterPost.
    rs.setBeforePost([](RecordSet &set) {
        if (set.fieldByName("dkdate").asString().isEmpty())
            throw Abort("날짜가 비어 있습니다. 입력하여 주세요");
    });
    rs.edit();
    rs.fieldByName("dkdate").setAsString("");
    rs.fieldByName("dkjukyo").setAsString("typed");
    try {
        rs.post();
        FAIL();
    } catch (const Abort &e) {
        EXPECT_EQ(e.message(), "날짜가 비어 있습니다. 입력하여 주세요");
    }
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "typed");
    // Leaving the row tries to post it, so the same refusal blocks next and recNo stays 1.
    EXPECT_THROW(rs.next(), Abort); // cannot leave the row either
    EXPECT_EQ(rs.recNo(), 1);
    EXPECT_EQ(afterPosts, 0);

    // Once the date is filled the hook passes, post completes, the signal fires once and one
    // change is logged.
    rs.fieldByName("dkdate").setAsString("20240306");
    rs.post();
    EXPECT_EQ(afterPosts, 1);
    EXPECT_EQ(rs.changeCount(), 1);
}

TEST_F(RecordSetTest, AfterHooksRunBeforeTheSignalsAndTheirRefusalReachesTheCaller)
{
    // What the change-set writer does: sends in the hook, and when the server refused the row
    // puts it back in edit and refuses the post; no handler of a signal has to throw.
    QStringList order;
    QObject::connect(&rs, &RecordSet::afterPost, [&] { order << "afterPost signal"; });
    QObject::connect(&rs, &RecordSet::afterDelete, [&] { order << "afterDelete signal"; });
    bool refuse = true;
    // The after-post hook runs before the afterPost signal; to refuse, it puts the set back into
    // edit and throws Abort, which post passes on and which stops the signal.
    rs.setAfterPost([&](RecordSet &set) {
        order << "afterPost hook";
        if (refuse) {
            set.edit();
            throw Abort();
        }
    });
    rs.setAfterDelete([&](RecordSet &set) {
        order << "afterDelete hook " + set.fieldByName("dkjukyo").asString();
    });

    rs.edit();
    rs.fieldByName("dkjukyo").setAsString("typed");
    EXPECT_THROW(rs.post(), Abort);
    EXPECT_EQ(order, QStringList{"afterPost hook"});
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_EQ(rs.fieldByName("dkjukyo").asString(), "typed");

    refuse = false;
    // The hook runs again and now passes, then the signal follows: hook, hook, signal.
    rs.post();
    EXPECT_EQ(order, QStringList({"afterPost hook", "afterPost hook", "afterPost signal"}));
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);

    order.clear();
    // Read before the deletion: the second row, which becomes current once the current first row
    // is deleted.
    const QString next = rs.record(1).fieldByName("dkjukyo").asString();
    rs.deleteRecord();
    // The hook sees the set after the deletion: the current row is the next one.
    EXPECT_EQ(order, QStringList({"afterDelete hook " + next, "afterDelete signal"}));
}

TEST_F(RecordSetTest, CalculatedFieldsAreFilledButNeverLogged)
{
    RecordSet set;
    defineLines(set);
    // The Calculated field is declared with the others before createDataSet; the callback fills it
    // from dkgubun and dkoutpt.
    set.addField("dkinput2", FieldType::Numeric, FieldKind::Calculated);
    set.setOnCalcFields([](RecordSet &s) {
        s.fieldByName("dkinput2")
            .setAsDecimal(s.fieldByName("dkgubun").asString() == "2"
                              ? s.fieldByName("dkoutpt").asDecimal()
                              : Decimal());
    });
    set.createDataSet();
    set.append();
    set.fieldByName("dkgubun").setAsString("2");
    set.fieldByName("dkoutpt").setAsInteger(50000);
    set.post();
    // dkgubun is "2", so the callback copies dkoutpt, 50000.
    EXPECT_EQ(set.fieldByName("dkinput2").asDecimal(), Decimal(50000));
    // Calculated values are never part of a change's current map.
    EXPECT_FALSE(set.changes().at(0).current.contains("dkinput2"));
    set.mergeChangeLog();
    set.fieldByName("dkinput2").setAsInteger(1); // client-side: no edit needed, no change
    EXPECT_EQ(set.changeCount(), 0);
}

TEST(RecordSetFields, ConvertOnTheWayInAndOut)
{
    RecordSet rs("cds");
    rs.addField("n", FieldType::Numeric);
    rs.addField("i", FieldType::Integer);
    rs.addField("d", FieldType::Date);
    rs.addField("t", FieldType::Text);
    rs.createDataSet();
    rs.append();
    // A freshly appended row holds NULLs; a NULL reads as empty text, a default Decimal and
    // integer 0.
    EXPECT_TRUE(rs.fieldByName("n").isNull());
    EXPECT_EQ(rs.fieldByName("n").asString(), "");
    EXPECT_EQ(rs.fieldByName("n").asDecimal(), Decimal());
    EXPECT_EQ(rs.fieldByName("i").asInteger(), 0);
    // Non-numeric text for an integer throws ConversionError; surrounding spaces are trimmed
    // before parsing.
    EXPECT_THROW(rs.fieldByName("i").setAsString("abc"), ConversionError);
    rs.fieldByName("i").setAsString(" 42 ");
    EXPECT_EQ(rs.fieldByName("i").asInteger(), 42);
    rs.fieldByName("n").setAsString(""); // an emptied cell is NULL
    EXPECT_TRUE(rs.fieldByName("n").isNull());
    // Numeric text is normalised, so trailing fraction zeros are dropped.
    rs.fieldByName("n").setAsString("1234567.50");
    EXPECT_EQ(rs.fieldByName("n").asString(), "1234567.5");
    // The format acts only on displayText, which groups thousands and, with no decimals, rounds
    // 1234567.5 up to 1,234,568.
    rs.fieldByName("n").setDisplayFormat("###,###,###,##0");
    EXPECT_EQ(rs.fieldByName("n").displayText(), "1,234,568");
    // Dates are written as yyyyMMdd and checked, so a 29 February in a year without a leap day is
    // refused.
    rs.fieldByName("d").setAsString("20240229");
    EXPECT_EQ(rs.fieldByName("d").asDate(), QDate(2024, 2, 29));
    EXPECT_THROW(rs.fieldByName("d").setAsString("20230229"), ConversionError);
    // A Decimal written to a text field is kept as its text.
    rs.fieldByName("t").setAsDecimal(Decimal(7));
    EXPECT_EQ(rs.fieldByName("t").asString(), "7");
    rs.fieldByName("t").setAsString("abc");
    EXPECT_THROW(rs.fieldByName("t").asInteger(), ConversionError);
    EXPECT_THROW(rs.fieldByName("nosuch"), DataError);
    rs.post();
    // An index past the last record throws instead of returning an empty record.
    EXPECT_THROW(rs.record(5), DataError);
}

TEST(RecordSetFields, PresentationSurvivesAReadAndClosingEmpties)
{
    RecordSet rs;
    rs.addField("amount", FieldType::Numeric);
    // The setters chain, and the label, format and width set before createDataSet stay on the
    // field definition.
    rs.fieldByName("amount")
        .setDisplayLabel("수입금액")
        .setDisplayFormat("#,##0")
        .setDisplayWidth(90);
    rs.createDataSet();
    EXPECT_EQ(rs.fieldByName("amount").displayLabel(), "수입금액");
    rs.append();
    rs.post();
    // close empties the rows and deactivates the set; moving on a closed set throws.
    rs.close();
    EXPECT_FALSE(rs.isActive());
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_THROW(rs.first(), DataError);
    // Re-creating the data set keeps the field definitions with their presentation settings.
    rs.createDataSet();
    EXPECT_EQ(rs.fieldDef(0).displayFormat, "#,##0");
    EXPECT_EQ(rs.fieldDef(0).displayWidth, 90);
}
