/*
 * Shared helpers for the equipment and outsourcing windows. They map a contract kind's code to its
 * text and back, and build the SQL that reads a month's claim lines with the sums of earlier
 * months. They write a statement row's changed amounts back to gmjangdem, and declare and compute
 * the per-row figures and texts the statements show. The same row codes that tell claim lines from
 * subtotal, site-total and grand-total rows drive both the computed texts and the grid colours.
 */
#include "Equipment.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "Decimal.h"
#include "RecordSet.h"
#include "Remote.h"
#include "RecordSetGrid.h"
#include "WorkWindow.h"

#include <QApplication>
#include <QPalette>

#include <QStringList>

namespace qx::modules::equipment {

using data::RecordSet;
using namespace Qt::StringLiterals;

QString kindName(const QString &kind)
{
    // Only the codes "0" and "1" have a text; kindCode below is its exact inverse, so a round trip
    // through both keeps a valid kind.
    if (kind == u"0")
        return kOutsourced;
    if (kind == u"1")
        return kEquipment;
    return {};
}

QString kindCode(const QString &name)
{
    if (name == kOutsourced)
        return QStringLiteral("0");
    if (name == kEquipment)
        return QStringLiteral("1");
    return {};
}

SiteSelector::Lookup siteLookup()
{
    SiteSelector::Lookup lookup;
    // Only :mid is bound here; the selector is expected to bind the member when it runs the
    // lookup.
    lookup.command = data::Sql(QStringLiteral("select sname, scode from site "
                                              " where scuse = '0' and member_mid = :mid "
                                              " order by sname, scode"));
    return lookup;
}

QString paymentsSum(const QString &alias, int upTo)
{
    QStringList terms;
    // Each term is guarded by coalesce so one null payment does not make the whole sum null. For
    // example, alias "p" and upTo 2 give "(coalesce(p.jdkumk1, 0) + coalesce(p.jdkumk2, 0))".
    for (int i = 1; i <= upTo; ++i)
        terms << QStringLiteral("coalesce(%1.jdkumk%2, 0)").arg(alias).arg(i);
    return u'(' + terms.join(QStringLiteral(" + ")) + u')';
}

QString earlierSums(bool withWorkName, bool withDeduction, const QString &site)
{
    // The grouping keys are also the select list, so the join in claimLinesOfMonth must use the
    // same columns. Without the work name, one sum covers all works of a site, kind and supplier.
    const QString keys = withWorkName ? QStringLiteral("p.jdmid, p.jdscode, p.jdgubn, p.jdccode, "
                                                       "p.jdgong")
                                      : QStringLiteral("p.jdmid, p.jdscode, p.jdgubn, p.jdccode");
    // paymentsSum is called with its default of ten payments, matching the ten jdkumk fields in
    // statementAmounts.
    QString paid = QStringLiteral("coalesce(p.jdkumk0, 0) + ") + paymentsSum(QStringLiteral("p")) +
                   QStringLiteral(" + coalesce(p.jdprekumk, 0)");
    if (withDeduction)
        paid += QStringLiteral(" + coalesce(p.jdgongkumk, 0)");
    // `site` is pasted in as written, so it must begin with "and" and any parameter it names must
    // be bound by the caller. Only months strictly before :month are summed, so the current
    // month's line never counts itself.
    return QStringLiteral("(select ") + keys +
           QStringLiteral(", sum(coalesce(p.jddemkumk, 0))::numeric prejddemkumk, "
                          "sum(coalesce(p.jdtaxkumk, 0))::numeric prejdtaxkumk, sum(") +
           paid +
           QStringLiteral(")::numeric prekumk from gmjangdem p "
                          " where p.jdmid = :mid and p.jdddate < :month ") +
           site + QStringLiteral(" group by ") + keys + QStringLiteral(")");
}

QStringList statementAmounts()
{
    // The order here is the column order of claimLinesOfMonth and of statementSums, so both stay
    // aligned by position as well as by name.
    QStringList f{u"jakumk"_s,     u"jddemkumk"_s, u"jdtaxkumk"_s, u"jdprekumk"_s,
                  u"jdgongkumk"_s, u"jdyoukumk"_s, u"jdkumk0"_s};
    for (int i = 1; i <= 10; ++i)
        f << QStringLiteral("jdkumk%1").arg(i);
    f << u"prejddemkumk"_s << u"prejdtaxkumk"_s << u"prekumk"_s;
    return f;
}

QString claimLinesOfMonth(bool withDeduction)
{
    QString amounts;
    for (const QString &f : statementAmounts()) {
        // The source alias is chosen by name. jakumk comes from the contract (a), names starting
        // with "pre" come from the earlier sums (pr), and everything else comes from the claim
        // line (j). For example, "prekumk" becomes pr.prekumk, while "jdprekumk" does not start
        // with "pre" and is read from j.
        const QString from = f == u"jakumk" ? u"a"_s : f.startsWith(u"pre") ? u"pr"_s : u"j"_s;
        amounts += QStringLiteral(", coalesce(%1.%2, 0)::numeric %2").arg(from, f);
    }
    // Both joins are outer joins, so a claim line without a contract or without earlier months
    // still appears, and coalesce turns its missing amounts into 0.
    return QStringLiteral("select j.jdmid, j.jdddate, j.jdscode, j.jdgubn, j.jdccode, j.jdgong, "
                          "j.jdbigo") +
           amounts +
           QStringLiteral("  from gmjangdem j "
                          "  left outer join gmjangagr a on a.jamid = j.jdmid "
                          "   and a.jascode = j.jdscode and a.jagubn = j.jdgubn "
                          "   and a.jaccode = j.jdccode and a.jagong = j.jdgong "
                          "  left outer join ") +
           earlierSums(true, withDeduction) +
           QStringLiteral(" pr on pr.jdmid = j.jdmid and pr.jdscode = j.jdscode "
                          "   and pr.jdgubn = j.jdgubn and pr.jdccode = j.jdccode "
                          "   and pr.jdgong = j.jdgong "
                          " where j.jdmid = :mid and j.jdddate = :month ");
}

QString statementSums(const QString &alias)
{
    QStringList sums;
    // The alias must expose every field of statementAmounts, for example a subquery built from
    // claimLinesOfMonth.
    for (const QString &f : statementAmounts())
        sums << QStringLiteral("sum(%1.%2)::numeric %2").arg(alias, f);
    return sums.join(u", "_s);
}

bool writeClaimLine(WorkWindow &window, const RecordSet &row, const QStringList &fields,
                    const QString &caption)
{
    QStringList sets;
    data::Sql sql;
    int n = 0;
    QVariantList values;
    // A field goes into the update only when its value differs from its old value. If just jdkumk1
    // changed, the statement is "update gmjangdem set jdkumk1 = :v1 where ...".
    for (const QString &f : fields) {
        const data::Field field = row.fieldByName(f);
        if (field.value() == field.oldValue())
            continue;
        sets << QStringLiteral("%1 = :v%2").arg(f).arg(++n);
        values << field.value();
    }
    // With nothing changed, no statement is sent and the row counts as written.
    if (sets.isEmpty())
        return true;
    sql = data::Sql(QStringLiteral("update gmjangdem set ") + sets.join(u", "_s) +
                    QStringLiteral(" where jdmid = :mid and jdddate = :month and jdscode = :site "
                                   "and jdgubn = :kind and jdccode = :supplier and jdgong = :work"));
    // The placeholders are numbered in the same order the values were collected, so :vN always
    // receives the Nth changed value.
    for (int i = 0; i < values.size(); ++i)
        sql.bind(QStringLiteral("v%1").arg(i + 1), values.at(i));
    sql.bind(u"mid"_s, row.fieldByName(u"jdmid"_s).asString());
    sql.bind(u"month"_s, row.fieldByName(u"jdddate"_s).asString());
    sql.bind(u"site"_s, row.fieldByName(u"jdscode"_s).asString());
    sql.bind(u"kind"_s, row.fieldByName(u"jdgubn"_s).asString());
    sql.bind(u"supplier"_s, row.fieldByName(u"jdccode"_s).asString());
    sql.bind(u"work"_s, row.fieldByName(u"jdgong"_s).asString());
    qint64 written = 0;
    try {
        written = data::ExecRemote(window.connection(), sql, u"dstpGmJangDemF1"_s);
    } catch (const data::RemoteError &e) {
        MsgBox(e.text(), caption, mbOk | mbIconError);
        return false;
    }
    // Any count other than one, including zero when another user removed the line, is reported as
    // a vanished line, and the caller gets false.
    if (written != 1) {
        MsgBox(kLineGone, caption, mbOk | mbIconError);
        return false;
    }
    return true;
}

void deriveClaimFigures(RecordSet &rows)
{
    // The six fields are calculated fields, so they exist only on the client and are filled by the
    // handler set below.
    for (const char *name : {"calcdem", "calcdemjan", "calcjdtax", "calcpremi", "calcgong",
                             "calcjan"})
        rows.addField(QString::fromLatin1(name), data::FieldType::Numeric,
                      data::FieldKind::Calculated);
    rows.setOnCalcFields([](RecordSet &rs) { computeClaimFigures(rs); });
}

void computeClaimFigures(RecordSet &rs)
{
    // A missing field reads as a zero Decimal, so the same computation works on record sets that
    // lack some amounts.
    auto value = [&rs](const QString &name) {
        const data::Field f = rs.findField(name);
        return f.isValid() ? f.asDecimal() : Decimal();
    };
    auto set = [&rs](const char *name, const Decimal &v) {
        data::Field f = rs.findField(QString::fromLatin1(name));
        if (f.isValid())
            f.setAsDecimal(v);
    };
    Decimal payments;
    for (int i = 1; i <= 10; ++i)
        payments = payments + value(QStringLiteral("jdkumk%1").arg(i));
    // Worked example: prejddemkumk 100, jddemkumk 30 and jakumk 500 give calcdem 130 and
    // calcdemjan 370. With prekumk 80, calcpremi is 20. With deductions 5 and payments 10, calcjan
    // is 20 + 30 - 5 - 10 = 35.
    const Decimal calcdem = value(u"prejddemkumk"_s) + value(u"jddemkumk"_s);
    const Decimal calcpremi = value(u"prejddemkumk"_s) - value(u"prekumk"_s);
    const Decimal calcgong =
        value(u"jdprekumk"_s) + value(u"jdgongkumk"_s) + value(u"jdyoukumk"_s) + value(u"jdkumk0"_s);
    set("calcdem", calcdem);
    set("calcdemjan", value(u"jakumk"_s) - calcdem);
    set("calcjdtax", value(u"prejdtaxkumk"_s) + value(u"jdtaxkumk"_s));
    set("calcpremi", calcpremi);
    set("calcgong", calcgong);
    set("calcjan", calcpremi + value(u"jddemkumk"_s) - calcgong - payments);
}

// The supplier is checked first, so any row whose supplier is not "ZZZZ" is a plain line whatever
// its site and kind. Only total rows are then told apart by site and by kind.
static RowKind kindOf(const QString &site, const QString &kind, const QString &supplier)
{
    if (supplier != u"ZZZZ")
        return RowKind::Line;
    if (site == kTotalSite)
        return RowKind::GrandTotal;
    return kind == u"Z" ? RowKind::SiteTotal : RowKind::Subtotal;
}

RowKind rowKindOf(const data::Record &row)
{
    return kindOf(row.value(u"jdscode"_s).toString(), row.value(u"jdgubn"_s).toString(),
                  row.value(u"jdccode"_s).toString());
}

RowKind rowKindOf(const RecordSet &rows)
{
    return kindOf(rows.fieldByName(u"jdscode"_s).asString(),
                  rows.fieldByName(u"jdgubn"_s).asString(),
                  rows.fieldByName(u"jdccode"_s).asString());
}

void deriveStatementFigures(RecordSet &rows)
{
    deriveClaimFigures(rows);
    for (const char *name : {"calcsname", "calccname", "calcname"})
        rows.addField(QString::fromLatin1(name), data::FieldType::Text,
                      data::FieldKind::Calculated);
    // This handler also runs computeClaimFigures, so statement rows get the claim figures as well
    // as the three texts.
    rows.setOnCalcFields([](RecordSet &rs) {
        computeClaimFigures(rs);
        const RowKind kind = rowKindOf(rs);
        QString site = rs.fieldByName(u"sname"_s).asString();
        QString company = rs.fieldByName(u"cname"_s).asString();
        QString kindText = kindName(rs.fieldByName(u"jdgubn"_s).asString());
        switch (kind) {
        case RowKind::Line:
            break;
        case RowKind::Subtotal:
            site.clear();
            company = QStringLiteral("소계");
            kindText.clear();
            break;
        case RowKind::SiteTotal:
            site.clear();
            company.clear();
            kindText = QStringLiteral("현장계");
            break;
        case RowKind::GrandTotal:
            site = QStringLiteral("합계");
            company.clear();
            kindText.clear();
            break;
        }
        rs.fieldByName(u"calcsname"_s).setAsString(site);
        rs.fieldByName(u"calccname"_s).setAsString(company);
        rs.fieldByName(u"calcname"_s).setAsString(kindText);
    });
}

void paintStatementRow(const data::Record &row, GridCellStyle &style)
{
    // Plain lines return before the text colour and read-only flag are set, so they keep the
    // grid's default style and stay editable.
    switch (rowKindOf(row)) {
    case RowKind::Line:
        return;
    case RowKind::Subtotal:
        style.background = QColor(0xEE, 0xF7, 0xFF);
        break;
    case RowKind::SiteTotal:
        style.background = QApplication::palette().color(QPalette::Button);
        break;
    case RowKind::GrandTotal:
        style.background = QColor(0xC0, 0xC0, 0xC0);
        break;
    }
    style.text = Qt::black;
    style.readOnly = true;
}

void followClaimRight(WorkWindow &window)
{
    // The window's own right and the claim menu item's right are both read. If either is ReadOnly
    // the window becomes read-only; otherwise its right is left untouched.
    const int own = window.context().rightOf(window.rightMenuItem());
    const int claims = window.context().rightOf(QStringLiteral("mitmGMJajaeDem"));
    if (own == WorkWindow::ReadOnly || claims == WorkWindow::ReadOnly)
        window.setRight(WorkWindow::ReadOnly);
}

} // namespace qx::modules::equipment
