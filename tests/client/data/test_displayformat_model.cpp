/*
 * Tests number display patterns and RecordSetModel, the Qt item model laid over a RecordSet. The
 * fixture builds three rows with a hidden field, a read-only code and a labelled, formatted
 * amount, then merges the change log so the test's own edits are the only changes counted. The
 * tests check that the model shows only visible fields, formats the display role but not the edit
 * role, and once attachSelectionModel is called keeps the view's current index and the record
 * set's cursor in step both ways. They also check that moving the view posts an edited row, while
 * cancelling or a refused post does not.
 */
#include "DataErrors.h"
#include "DisplayFormat.h"
#include "RecordSet.h"
#include "RecordSetModel.h"

#include <QItemSelectionModel>

#include <gtest/gtest.h>

using namespace qx::data;
using qx::Decimal;

TEST(DisplayFormat, NumberPatterns)
{
    struct Case
    {
        const char *value, *pattern, *expected;
    };
    // A "0" place always prints a digit and "#" only when needed, so zero under an all-"#" pattern
    // is an empty cell. Sections split by ";" give the negative and zero forms: -5 under "(#,##0)"
    // prints "(5)". 999.5 rounds to 1000 before grouping, and "%" is appended without multiplying
    // by 100.
    const Case cases[] = {
        {"1234567", "###,###,###,##0", "1,234,567"},
        {"0", "###,###,###,##0", "0"},
        {"0", "###,###,###,###", ""}, // no "0": zero is an empty cell
        {"-1234567", "###,###,###,##0", "-1,234,567"},
        {"1234.5", "#,##0.##", "1,234.5"},
        {"1234", "#,##0.##", "1,234"},
        {"1234.567", "#,##0.##", "1,234.57"},
        {"0.125", "0.00", "0.13"},   // half away from zero
        {"-0.125", "0.00", "-0.13"},
        {"-0.001", "0.00", "0.00"},  // rounds to zero: no sign
        {"999.5", "#,##0", "1,000"},
        {"12.5", "0.0%", "12.5%"},
        {"-5", "#,##0;(#,##0)", "(5)"},
        {"0", "#,##0;-#,##0;\"-\"", "-"},
        {"123456789012345678", "#,##0", "123,456,789,012,345,678"},
    };
    for (const Case &c : cases) {
        // Every literal in the table is valid, so the optional is dereferenced directly.
        Decimal value = *Decimal::fromString(QString::fromLatin1(c.value));
        EXPECT_EQ(formatNumber(value, QString::fromUtf8(c.pattern)).toStdString(), c.expected)
            << c.value << " by " << c.pattern;
    }
}

namespace {
struct ModelFixture : ::testing::Test
{
    void SetUp() override
    {
        rs.addField("code", FieldType::Text);
        rs.addField("amount", FieldType::Numeric);
        rs.addField("hidden", FieldType::Text);
        rs.fieldByName("hidden").setVisible(false);
        // setDisplayFormat returns the field, so the label can be chained onto it.
        rs.fieldByName("amount").setDisplayFormat("###,###,###,##0").setDisplayLabel("금액");
        rs.fieldByName("code").setReadOnly(true);
        rs.createDataSet();
        for (auto [code, amount] : {std::pair{"A", "1000"}, {"B", "0"}, {"C", "2500000"}}) {
            rs.append();
            rs.fieldByName("code").setAsString(code);
            rs.fieldByName("amount").setAsString(amount);
            rs.post();
        }
        // Merging makes the three appended rows the baseline, so changeCount starts at 0.
        rs.mergeChangeLog();
        rs.first();
    }
    RecordSet rs{"cdstTest"};
};
} // namespace

TEST_F(ModelFixture, ShowsVisibleFieldsByTheirFormatsAndLabels)
{
    RecordSetModel model(&rs);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    // Column 1 is amount because the hidden field takes no column; the header shows its display
    // label rather than its name.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "금액");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "2,500,000");
    EXPECT_EQ(model.data(model.index(2, 1), Qt::EditRole).toString(), "2500000");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "0");
    // The numeric column is aligned right and the text column left.
    EXPECT_TRUE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignRight);
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignLeft);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    model.setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    rs.fieldByName("hidden").setVisible(true);
    // The model follows a visibility change at once, without being rebuilt.
    EXPECT_EQ(model.columnCount(), 3);
}

TEST_F(ModelFixture, EditsThroughTheModelAndFollowsTheCurrentRow)
{
    RecordSetModel model(&rs);
    QItemSelectionModel selection(&model);
    model.attachSelectionModel(&selection);
    // Attaching sets the view's current index to the record set's current row.
    EXPECT_EQ(selection.currentIndex().row(), 0);

    QString refused;
    QObject::connect(&model, &RecordSetModel::editRefused, [&](const QString &m) { refused = m; });
    EXPECT_FALSE(model.setData(model.index(1, 1), "abc")); // not a number
    EXPECT_FALSE(refused.isEmpty());
    // recNo is one-based, so model row 1 is recNo 2: the record set moved to the row even though
    // the edit was refused and the value kept.
    EXPECT_EQ(rs.recNo(), 2);
    EXPECT_EQ(rs.fieldByName("amount").asString(), "0");
    EXPECT_TRUE(model.setData(model.index(1, 1), "750"));
    EXPECT_EQ(selection.currentIndex().row(), 1);

    // The view moving on posts the row.
    selection.setCurrentIndex(model.index(2, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(rs.recNo(), 3);
    // Leaving the edited row posted it, which gives one change in the log.
    EXPECT_EQ(rs.changeCount(), 1);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "750");

    // The record set moving moves the view.
    rs.first();
    EXPECT_EQ(selection.currentIndex().row(), 0);

    // A refused post keeps the view on the edited row.
    rs.setBeforePost([](RecordSet &) { throw Abort("refused"); });
    EXPECT_TRUE(model.setData(model.index(0, 1), "1"));
    selection.setCurrentIndex(model.index(2, 1), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(refused, "refused");
    EXPECT_EQ(rs.recNo(), 1);
    EXPECT_EQ(selection.currentIndex().row(), 0);
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
}

TEST_F(ModelFixture, RowsInsertedAndRemovedReachTheModel)
{
    RecordSetModel model(&rs);
    int inserted = 0, removed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    rs.append();
    EXPECT_EQ(model.rowCount(), 4);
    rs.cancel();
    EXPECT_EQ(model.rowCount(), 3);
    rs.deleteRecord();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(removed, 2);
    rs.setIndexFieldNames("amount");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "0");
}

TEST_F(ModelFixture, ViewMovingOffARowBeingGivenUpDoesNotPostIt)
{
    RecordSetModel model(&rs);
    QItemSelectionModel selection(&model);
    model.attachSelectionModel(&selection);
    int checks = 0;
    rs.setBeforePost([&](RecordSet &) {
        ++checks;
        throw Abort("refused");
    });
    QString refused;
    QObject::connect(&model, &RecordSetModel::editRefused, [&](const QString &m) { refused = m; });

    // A new row typed into and given up: the selection model moves off the row as it goes,
    // which must not post it.
    rs.next();
    // append adds the row at the end, model row 3, even though the cursor was on row 1, and the
    // view follows it there.
    rs.append();
    EXPECT_EQ(selection.currentIndex().row(), 3);
    EXPECT_TRUE(model.setData(model.index(3, 1), "5"));
    rs.cancel();
    // The hook never ran, so cancelling dropped the new row without any post attempt, and the
    // cursor went back to recNo 2, where it was before the append.
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(rs.recNo(), 2);
    EXPECT_EQ(selection.currentIndex().row(), 1);
    EXPECT_EQ(rs.changeCount(), 0);

    // A row the record set drops from the view moves the view with the record set, not the
    // other way round.
    rs.last();
    rs.deleteRecord();
    EXPECT_EQ(model.rowCount(), 2);
    // After the last row is deleted, the view takes the record set's new position, zero-based.
    EXPECT_EQ(selection.currentIndex().row(), rs.recNo() - 1);

    // An edited row given up is back as it was.
    EXPECT_TRUE(model.setData(model.index(0, 1), "1"));
    rs.cancel();
    EXPECT_EQ(checks, 0);
    // Cancelling an edit of an existing row restores its stored value.
    EXPECT_EQ(rs.fieldByName("amount").asString(), "1000");
    EXPECT_EQ(selection.currentIndex().row(), 0);
}
