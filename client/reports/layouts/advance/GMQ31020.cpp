/*
 * Builds two more advance-fund layouts and their arguments: the detailed payments statement
 * (GMQ31020) and the monthly settlement summary (GMQ32010). Each context's arguments() packs its
 * rows and, through insertSiteMonth, the site and month, so both layouts reuse the page header of
 * GMQ31010. The summary also passes the month's cash figures as parameters. The statement shades
 * total rows by the prefix of their codes and sums only the plain lines. The summary groups rows
 * by ippname, sums five amount fields per group and overall, and colours cumulative payments red
 * when they go past the budget. registerAdvanceStatementReports adds both factories to a registry.
 */
#include "GMQ31020.h"

#include "GMQ31010.h"

#include "CommonProcs.h"
#include "HeaderDecoration.h"
#include "ReportFormat.h"

namespace qx::reports {

namespace {

// The silver fill used by shaded total rows and by the summary cells.
const QColor silver(0xC0, 0xC0, 0xC0);

// Same zero padding as the cash book's: month 3 gives "03".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

// ---- GMQ31020 ---------------------------------------------------------------------------

bool isTotalRow(const BandContext &c)
{
    // A row counts as a total when its ipcode starts with Z, or its iacode starts with Z, Y or T.
    // Any other row, including one with empty codes, is a line.
    return c.text(QStringLiteral("ipcode")).startsWith(u'Z') ||
           c.text(QStringLiteral("iacode")).startsWith(u'Z') ||
           c.text(QStringLiteral("iacode")).startsWith(u'Y') ||
           c.text(QStringLiteral("iacode")).startsWith(u'T');
}

bool isLine(const BandContext &c)
{
    // The summary uses this to leave total rows out of its sums.
    return !isTotalRow(c);
}

Band statementColumns()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    // Two header lines: most captions span both, while the receipt column shows "입금" on the first
    // and "선금 및 법인카드" under it.
    b.lines = 2;
    b.elements << label(QStringLiteral("구분")).at(QStringLiteral("kind")).onLine(0, 2)
               << label(QStringLiteral("항목")).at(QStringLiteral("class")).onLine(0, 2)
               << label(QStringLiteral("월")).at(QStringLiteral("mon")).onLine(0, 2)
               << label(QStringLiteral("일")).at(QStringLiteral("day")).onLine(0, 2)
               << label(QStringLiteral("항목")).at(QStringLiteral("item")).onLine(0, 2)
               << label(QStringLiteral("내용")).at(QStringLiteral("desc")).onLine(0, 2)
               << label(QStringLiteral("입금")).at(QStringLiteral("in")).onLine(0)
               << label(QStringLiteral("선금 및 법인카드")).at(QStringLiteral("in")).onLine(1)
               << label(QStringLiteral("출금")).at(QStringLiteral("out")).onLine(0, 2)
               << label(QStringLiteral("비고")).at(QStringLiteral("rem")).onLine(0, 2);
    return b;
}

Band statementDetail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // The kind prints on the first row of its run only.
    b.elements << field(QStringLiteral("ippname"))
                      .named(QStringLiteral("QRShape26"))
                      .at(QStringLiteral("kind"))
                      .firstOfRun(QStringLiteral("ippname"), true)
               << field(QStringLiteral("ipname"))
                      .named(QStringLiteral("QRShape29"))
                      .at(QStringLiteral("class"))
               << field(QStringLiteral("dkmon"))
                      .named(QStringLiteral("QRShape30"))
                      .at(QStringLiteral("mon"))
               << field(QStringLiteral("dkday"))
                      .named(QStringLiteral("QRShape31"))
                      .at(QStringLiteral("day"))
               << field(QStringLiteral("ianame"))
                      .named(QStringLiteral("qrlianame"))
                      .at(QStringLiteral("item"))
               << field(QStringLiteral("dkjukyo"))
                      .named(QStringLiteral("qrldkjukyo"))
                      .at(QStringLiteral("desc"))
               << field(QStringLiteral("dkinputT"), maskAmount)
                      .named(QStringLiteral("qrldkinput"))
                      .at(QStringLiteral("in"))
               << field(QStringLiteral("dkoutptT"), maskAmount)
                      .named(QStringLiteral("qrldkoutpt"))
                      .at(QStringLiteral("out"))
               << field(QStringLiteral("dkuser"))
                      .named(QStringLiteral("qrldkuser"))
                      .at(QStringLiteral("rem"));
    // The element names in column order, so mid() cuts off the leading cells that stay white:
    // mid(4) starts at qrlianame, mid(1) at QRShape29.
    const QStringList all{
        QStringLiteral("QRShape26"),  QStringLiteral("QRShape29"),  QStringLiteral("QRShape30"),
        QStringLiteral("QRShape31"),  QStringLiteral("qrlianame"),  QStringLiteral("qrldkjukyo"),
        QStringLiteral("qrldkinput"), QStringLiteral("qrldkoutpt"), QStringLiteral("qrldkuser")};
    // A "소계" keeps its four leading cells white, a kind's "합계" its first, the "총계" none.
    b.shadeWhen(
        [](const BandContext &c) { return c.text(QStringLiteral("iacode")).startsWith(u'Z'); },
        silver, all.mid(4));
    // A row whose iacode starts with Y shades the eight cells after the kind.
    b.shadeWhen(
        [](const BandContext &c) { return c.text(QStringLiteral("iacode")).startsWith(u'Y'); },
        silver, all.mid(1));
    // The remaining total rows, those with ipcode Z or iacode T and no Z or Y at the start of
    // iacode, shade all nine cells. The three conditions exclude each other, so a row takes at
    // most one shading.
    b.shadeWhen(
        [](const BandContext &c) {
            return isTotalRow(c) && !c.text(QStringLiteral("iacode")).startsWith(u'Z') &&
                   !c.text(QStringLiteral("iacode")).startsWith(u'Y');
        },
        silver, all);
    return b;
}

Band statementSummary()
{
    // Total rows give an empty Decimal, so each sum counts only lines. Example: lines receiving
    // 100,000 and 50,000 plus a "소계" row of 150,000 sum to 150,000, not 300,000.
    auto lineIn = [](const BandContext &c) {
        return QVariant::fromValue(isLine(c) ? c.number(QStringLiteral("dkinputT")) : Decimal());
    };
    auto lineOut = [](const BandContext &c) {
        return QVariant::fromValue(isLine(c) ? c.number(QStringLiteral("dkoutptT")) : Decimal());
    };
    // Receipt minus payment per line; its sum prints in the description column. Example: receipts
    // of 150,000 and payments of 40,000 print 110,000.
    auto lineDiff = [](const BandContext &c) {
        return QVariant::fromValue(isLine(c) ? c.number(QStringLiteral("dkinputT")) -
                                                   c.number(QStringLiteral("dkoutptT"))
                                             : Decimal());
    };
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    // The caption spans the five columns from kind to item, which leaves the description column
    // free for the difference.
    b.elements << label(QStringLiteral("합   계")).at(QStringLiteral("kind"), 5).filled(silver)
               << sumOf(lineDiff, maskAmountShort)
                      .named(QStringLiteral("qrsInOut"))
                      .at(QStringLiteral("desc"))
                      .filled(silver)
               << sumOf(lineIn, maskAmountShort)
                      .named(QStringLiteral("qrsInput"))
                      .at(QStringLiteral("in"))
                      .filled(silver)
               << sumOf(lineOut, maskAmountShort)
                      .named(QStringLiteral("qrsOutput"))
                      .at(QStringLiteral("out"))
                      .filled(silver)
               << label(QString()).at(QStringLiteral("rem")).filled(silver);
    return b;
}

// ---- GMQ32010 ---------------------------------------------------------------------------

const QString paramPre = QStringLiteral("preKumk");
// The month's cash figures, one parameter each, read back by the settlement lines of the summary
// band.
const QString paramIn = QStringLiteral("mInkk");
const QString paramCard = QStringLiteral("mInkk2");
const QString paramOut = QStringLiteral("moutkk");
const QString paramJan = QStringLiteral("jan");
// The execution budget left, read only by the colour test of the kind footer.
const QString paramLeft = QStringLiteral("executionLeft");

// Index-aligned with sumColumns: field i prints in column i, so index 4 pairs mKumkInOut with the
// cumulative column, which is the one the colour tests use.
const QStringList sumFields{QStringLiteral("kumkexe"), QStringLiteral("pKumkOut"),
                            QStringLiteral("mKumkIn"), QStringLiteral("mKumkOut"),
                            QStringLiteral("mKumkInOut")};
const QStringList sumColumns{QStringLiteral("exe"), QStringLiteral("pre"), QStringLiteral("min"),
                             QStringLiteral("mout"), QStringLiteral("cum")};

bool overBudget(const BandContext &c)
{
    // Red when cumulative payments go past the execution amount. Example: kumkexe 5,000,000
    // against mKumkInOut 5,200,000 gives −200,000, which is negative; equal amounts give zero and
    // are not coloured.
    return (c.number(QStringLiteral("kumkexe")) - c.number(QStringLiteral("mKumkInOut"))).sign() <
           0;
}

Band summaryColumns()
{
    Band b(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    b.elements << label(QStringLiteral("구분")).at(QStringLiteral("kind"))
               << label(QStringLiteral("계정과목")).at(QStringLiteral("class"))
               << label(QStringLiteral("실행")).at(QStringLiteral("exe"))
               << label(QStringLiteral("전회기성")).at(QStringLiteral("pre"))
               << label(QStringLiteral("금회입금")).at(QStringLiteral("min"))
               << label(QStringLiteral("금회기성")).at(QStringLiteral("mout"))
               << label(QStringLiteral("누계기성")).at(QStringLiteral("cum"))
               << label(QStringLiteral("비고")).at(QStringLiteral("rem"));
    return b;
}

Band summaryDetail()
{
    Band b(QStringLiteral("DetailBand1"), BandKind::Detail);
    // The kind prints only at the start of each run of equal ippname, as in the statement.
    b.elements << field(QStringLiteral("ippname"))
                      .at(QStringLiteral("kind"))
                      .firstOfRun(QStringLiteral("ippname"), true)
               << field(QStringLiteral("ipname")).at(QStringLiteral("class"));
    // The five amounts go in order into their columns; only the cumulative one, index 4, can turn
    // red.
    for (int i = 0; i < sumFields.size(); ++i) {
        Element e = field(sumFields[i], maskAmount).at(sumColumns[i]);
        if (i == 4)
            e.colouredWhen(overBudget, Qt::red);
        b.elements << e;
    }
    // The remark column stays blank on detail lines.
    b.elements << label(QString()).at(QStringLiteral("rem"));
    return b;
}

Band summaryKindFooter()
{
    // Footer of the group named "kind", which create() keys on ippname and which names this band
    // as its footer.
    Band b(QStringLiteral("QRBand2"), BandKind::GroupFooter);
    b.group = QStringLiteral("kind");
    b.elements << label(QStringLiteral("소   계")).at(QStringLiteral("kind"), 2);
    for (int i = 0; i < sumFields.size(); ++i) {
        // Sums run over DetailBand1 rows; the footer repeats the five amount columns, shaded
        // silver.
        Element e = sum(sumFields[i], maskAmountShort, QStringLiteral("DetailBand1"))
                        .at(sumColumns[i])
                        .filled(silver);
        if (i == 4)
            // The execution kind over its budget as a whole: its cumulative total in red.
            e.colouredWhen(
                [](const BandContext &c) {
                    // Unlike the detail lines, this test looks at the whole execution budget: red
                    // only when ipccode reads "0" and executionLeft is negative, for example
                    // −300,000.
                    return c.text(QStringLiteral("ipccode")) == u"0" &&
                           c.param(paramLeft).value<Decimal>().sign() < 0;
                },
                Qt::red);
        b.elements << e;
    }
    b.elements << label(QString()).at(QStringLiteral("rem")).filled(silver);
    return b;
}

Band summaryTotals()
{
    Band b(QStringLiteral("SummaryBand1"), BandKind::Summary);
    // Three lines: the overall sums on the first, the settlement captions on the second, and the
    // month's cash figures under them on the third.
    b.lines = 3;
    b.elements << label(QStringLiteral("합   계")).at(QStringLiteral("kind"), 2).filled(silver);
    // Each sum is named "qrs" followed by its field, for example qrskumkexe.
    for (int i = 0; i < sumFields.size(); ++i)
        b.elements << sum(sumFields[i], maskAmountShort, QStringLiteral("DetailBand1"))
                          .named(QStringLiteral("qrs") + sumFields[i])
                          .at(sumColumns[i])
                          .filled(silver);
    b.elements << label(QString()).at(QStringLiteral("rem")).filled(silver);
    // The month's cash: brought forward, receipts, corporate card, payments, the payments other
    // than by corporate card, and the balance.
    auto param = [](const QString &name) {
        // Builds a value function that returns one named parameter unchanged.
        return [name](const BandContext &c) { return c.param(name); };
    };
    // The "정산" caption covers the second and third lines across the first two columns.
    b.elements << label(QStringLiteral("정산")).at(QStringLiteral("kind"), 2).onLine(1, 2)
               << label(QStringLiteral("전회잔액")).at(QStringLiteral("exe")).onLine(1)
               << label(QStringLiteral("수입")).at(QStringLiteral("pre")).onLine(1)
               << label(QStringLiteral("법인카드")).at(QStringLiteral("min")).onLine(1)
               << label(QStringLiteral("당월출금")).at(QStringLiteral("mout")).onLine(1)
               << label(QStringLiteral("금액")).at(QStringLiteral("cum")).onLine(1)
               << label(QStringLiteral("잔액")).at(QStringLiteral("rem")).onLine(1)
               << expression(param(paramPre), maskAmount)
                      .named(QStringLiteral("qrlPreKumk"))
                      .at(QStringLiteral("exe"))
                      .onLine(2)
               << expression(param(paramIn), maskAmount)
                      .named(QStringLiteral("qrlMInkk"))
                      .at(QStringLiteral("pre"))
                      .onLine(2)
               << expression(param(paramCard), maskAmount)
                      .named(QStringLiteral("qrlMInkk2"))
                      .at(QStringLiteral("min"))
                      .onLine(2)
               << expression(param(paramOut), maskAmount)
                      .named(QStringLiteral("qrlMoutkk"))
                      .at(QStringLiteral("mout"))
                      .onLine(2)
               << expression(
                      [](const BandContext &c) {
                          // Payments other than by corporate card, worked out from two parameters
                          // at print time: moutkk 3,000,000 less mInkk2 800,000 prints 2,200,000.
                          return QVariant::fromValue(c.param(paramOut).value<Decimal>() -
                                                     c.param(paramCard).value<Decimal>());
                      },
                      maskAmount)
                      .named(QStringLiteral("qrlCashOut"))
                      .at(QStringLiteral("cum"))
                      .onLine(2)
               << expression(param(paramJan), maskAmount)
                      .named(QStringLiteral("qrlJan"))
                      .at(QStringLiteral("rem"))
                      .onLine(2);
    return b;
}

} // namespace

ReportArguments GMQ31020Context::arguments() const
{
    ReportArguments a;
    // The statement carries only its rows and the site and month; it sets no parameters of its
    // own.
    a.data = rows;
    insertSiteMonth(a, siteCode, siteName, year, month);
    return a;
}

QString TfrmGMQ31020::title(int year, int month)
{
    // The year prints unpadded and the month with two digits.
    return QString::number(year) + QStringLiteral("년 ") + twoDigits(month) +
           QStringLiteral("월 전도금 출금내역조회");
}

ReportLayout TfrmGMQ31020::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ31020");
    L.title = QStringLiteral("전도금 출금내역조회");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.bind(arguments);
    // Each key here is one that the statement bands place their cells at; the description column
    // carries an extra value of 2.
    L.columnSets = {{QString(),
                     {{QStringLiteral("kind"), ColumnKind::Narrow},
                      {QStringLiteral("class"), ColumnKind::Name},
                      {QStringLiteral("mon"), ColumnKind::Narrow},
                      {QStringLiteral("day"), ColumnKind::Narrow},
                      {QStringLiteral("item"), ColumnKind::Name},
                      {QStringLiteral("desc"), ColumnKind::Text, 2},
                      {QStringLiteral("in"), ColumnKind::Amount},
                      {QStringLiteral("out"), ColumnKind::Amount},
                      {QStringLiteral("rem"), ColumnKind::Name}}}};
    // No group is defined: first-row printing of the kind and the shading of totals come from the
    // detail band alone.
    L.bands << siteMonthPageHeader() << statementColumns() << statementDetail()
            << statementSummary();
    return L;
}

ReportArguments GMQ32010Context::arguments() const
{
    ReportArguments a;
    a.data = rows;
    insertSiteMonth(a, siteCode, siteName, year, month);
    // Each figure is stored as a Decimal inside a QVariant, which the settlement expressions and
    // the footer's colour test read back with value<Decimal>().
    a.params.insert(paramPre, QVariant::fromValue(preKumk));
    a.params.insert(paramIn, QVariant::fromValue(mInkk));
    a.params.insert(paramCard, QVariant::fromValue(mInkk2));
    a.params.insert(paramOut, QVariant::fromValue(moutkk));
    a.params.insert(paramJan, QVariant::fromValue(jan));
    a.params.insert(paramLeft, QVariant::fromValue(executionLeft));
    return a;
}

QString TfrmGMQ32010::title(int year, int month)
{
    return QString::number(year) + QStringLiteral("년 ") + twoDigits(month) +
           QStringLiteral("월 전도금 정산집계표");
}

ReportLayout TfrmGMQ32010::create(const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = code;
    L.className = className;
    L.componentName = QStringLiteral("qrGMQ32010");
    L.title = QStringLiteral("전도금 정산집계조회");
    L.page.paper = Paper::A4;
    L.page.orientation = Orientation::Portrait;
    L.bind(arguments);
    L.columnSets = {{QString(),
                     {{QStringLiteral("kind"), ColumnKind::Narrow},
                      {QStringLiteral("class"), ColumnKind::Name, 1.5},
                      {QStringLiteral("exe"), ColumnKind::Amount},
                      {QStringLiteral("pre"), ColumnKind::Amount},
                      {QStringLiteral("min"), ColumnKind::Amount},
                      {QStringLiteral("mout"), ColumnKind::Amount},
                      {QStringLiteral("cum"), ColumnKind::Amount},
                      {QStringLiteral("rem"), ColumnKind::Amount}}}};
    // The kind footer sits between the detail and the summary bands and is tied to the group
    // defined below.
    L.bands << siteMonthPageHeader() << summaryColumns() << summaryDetail() << summaryKindFooter()
            << summaryTotals();
    // The group is keyed on ippname, the same field the kind cell's first-of-run test uses, and
    // ends with QRBand2.
    Group kind;
    kind.name = QStringLiteral("kind");
    kind.keyField = QStringLiteral("ippname");
    kind.footer = QStringLiteral("QRBand2");
    L.groups << kind;
    return L;
}

void registerAdvanceStatementReports(ReportRegistry &registry)
{
    // Both codes are added with their class names and their create() factories.
    registry.add(TfrmGMQ31020::code, TfrmGMQ31020::className, &TfrmGMQ31020::create);
    registry.add(TfrmGMQ32010::code, TfrmGMQ32010::className, &TfrmGMQ32010::create);
}

} // namespace qx::reports
