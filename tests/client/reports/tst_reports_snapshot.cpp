/*
 * Checks that a report data source taken from a client record set copies the rows in the set's
 * current index order and filter. It also checks that each field kind maps to the report engine's
 * kinds, that byte fields are left out, and that the copy stays as it was when the record set is
 * later edited or loses rows. lines() builds the shared three-row set, and each test shapes or
 * changes that set around one SnapshotOf call.
 */
#include "RecordSet.h"
#include "RecordSetSnapshot.h"

#include <QTest>

using namespace qx;
using namespace qx::reports;

namespace {

// A client-side record set like a window's: text, numbers, a date, a flag and an image.
std::unique_ptr<data::RecordSet> lines()
{
    auto rs = std::make_unique<data::RecordSet>(QStringLiteral("cdsLines"));
    rs->addField(QStringLiteral("code"), data::FieldType::Text);
    rs->addField(QStringLiteral("kumk"), data::FieldType::Numeric);
    rs->addField(QStringLiteral("cnt"), data::FieldType::Integer);
    rs->addField(QStringLiteral("day"), data::FieldType::Date);
    rs->addField(QStringLiteral("done"), data::FieldType::Boolean);
    rs->addField(QStringLiteral("photo"), data::FieldType::Bytes);
    rs->createDataSet();
    // Each row has five values: the inner loop below fills fields 0 to 4 by position, and photo is
    // set by name afterwards. The third row leaves day as an invalid QVariant, which
    // staysAsItWasTaken expects to read back unchanged from the snapshot.
    const QList<QVariantList> rows{{"B", "1200.50", 2, QDate(2024, 3, 2), true},
                                   {"A", "-300", 1, QDate(2024, 3, 1), false},
                                   {"C", "0", 5, QVariant(), false}};
    for (const QVariantList &row : rows) {
        rs->append();
        for (int i = 0; i < row.size(); ++i)
            rs->field(i).setValue(row.at(i));
        rs->fieldByName(QStringLiteral("photo")).setValue(QByteArray("\x89PNG", 4));
        rs->post();
    }
    return rs;
}

} // namespace

class TestRecordSetSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void keepsOrderFilterAndKinds();
    void staysAsItWasTaken();
};

void TestRecordSetSnapshot::keepsOrderFilterAndKinds()
{
    auto rs = lines();
    // With code as the index, the order on screen becomes A, B, C instead of the insertion order
    // B, A, C. The filter then drops C, so row 0 is A and row 1 is B.
    rs->setIndexFieldNames(QStringLiteral("code"));
    rs->setFilter([](const data::Record &r) { return r.value(QStringLiteral("code")) != "C"; });
    const DataSourcePtr snap = SnapshotOf(*rs);

    // The rows in the order and filter on screen.
    QCOMPARE(snap->rowCount(), 2);
    QCOMPARE(snap->text(0, QStringLiteral("code")), QStringLiteral("A"));
    // The upper-case name expects field lookups in the snapshot to ignore case.
    QCOMPARE(snap->text(1, QStringLiteral("CODE")), QStringLiteral("B"));
    QCOMPARE(snap->number(1, QStringLiteral("kumk")), Decimal::fromString(u"1200.50").value());
    QCOMPARE(snap->value(0, QStringLiteral("day")).toDate(), QDate(2024, 3, 1));

    // Kinds as the engine formats them; bytes never reach a printed line.
    QCOMPARE(snap->fieldType(QStringLiteral("code")), FieldType::Text);
    QCOMPARE(snap->fieldType(QStringLiteral("kumk")), FieldType::Number);
    QCOMPARE(snap->fieldType(QStringLiteral("cnt")), FieldType::Number);
    QCOMPARE(snap->fieldType(QStringLiteral("day")), FieldType::Date);
    QCOMPARE(snap->fieldType(QStringLiteral("done")), FieldType::Boolean);
    QVERIFY(!snap->hasField(QStringLiteral("photo")));
}

void TestRecordSetSnapshot::staysAsItWasTaken()
{
    auto rs = lines();
    // The snapshot is taken before any change. first() is B in insertion order and is renamed X,
    // and last() is the C row, which is deleted. The snapshot must still hold three rows, with B
    // first and C's date still invalid.
    const DataSourcePtr snap = SnapshotOf(*rs);
    rs->first();
    rs->edit();
    rs->fieldByName(QStringLiteral("code")).setValue(QStringLiteral("X"));
    rs->post();
    rs->last();
    rs->deleteRecord();
    QCOMPARE(snap->rowCount(), 3);
    QCOMPARE(snap->text(0, QStringLiteral("code")), QStringLiteral("B"));
    QVERIFY(!snap->value(2, QStringLiteral("day")).isValid());
}

QTEST_MAIN(TestRecordSetSnapshot)
#include "tst_reports_snapshot.moc"
