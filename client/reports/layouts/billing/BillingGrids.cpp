/*
 * Builds six grid summaries from one shared layout recipe. Each table entry gives a code, a title
 * and a paper size, and registerBillingGridReports adds one factory per entry that calls create
 * with that entry. BillingGridContext::arguments flattens the window's columns into parallel
 * parameter lists (fields, titles, text fields) plus the total-row and red-field settings. create
 * reads the same keys back and makes one column, one title label and one data cell per field. The
 * parameter keys are the only link between the two sides, so they must stay in step.
 */
#include "BillingGrids.h"

#include "ReportFormat.h"

namespace qx::reports {

namespace {

// Keys under which arguments() stores the grid settings and create() reads them back. Renaming a
// key on one side only leaves create() with a default value.
const QString paramFields = QStringLiteral("grid.fields");
const QString paramTitles = QStringLiteral("grid.titles");
const QString paramText = QStringLiteral("grid.text");
const QString paramTotalField = QStringLiteral("grid.totalField");
const QString paramTotalValue = QStringLiteral("grid.totalValue");
const QString paramRed = QStringLiteral("grid.red");
const QString paramNumbers = QStringLiteral("grid.rowNumbers");
// Column id of the optional row-number column, used both by the column set and by the band
// elements placed in it.
const QString colNo = QStringLiteral("no");

struct GridReport
{
    QString code;
    QString title;
    Paper paper;
};

// Each entry becomes one registered report. Two codes may share a title and differ only in paper,
// and create prints every one of them landscape.
const QList<GridReport> kReports = {
    {QStringLiteral("GMQ63010"), QStringLiteral("현장별 기성청구 현황"), Paper::A3},
    {QStringLiteral("GMQ63020"), QStringLiteral("현장별 기성청구 현황"), Paper::A4},
    {QStringLiteral("GMQ64010"), QStringLiteral("현장별 매출현황 집계표"), Paper::A4},
    {QStringLiteral("GMQ65010"), QStringLiteral("현장별 투입 총괄표"), Paper::A3},
    {QStringLiteral("GMQ65020"), QStringLiteral("현장별 투입 총괄표"), Paper::A3},
    {QStringLiteral("GMQ66010"), QStringLiteral("현장별 간접비 청구현황"), Paper::A3}};

ReportLayout create(const GridReport &report, const ReportArguments &arguments)
{
    ReportLayout L;
    L.code = report.code;
    // className here and the registry name in registerBillingGridReports are both "Tfrm" + code,
    // so the two agree.
    L.className = QStringLiteral("Tfrm") + report.code;
    L.componentName = QStringLiteral("qr") + report.code;
    L.title = report.title;
    L.page.paper = report.paper;
    L.page.orientation = Orientation::Landscape;
    L.bind(arguments);

    const QStringList fields = arguments.params.value(paramFields).toStringList();
    const QStringList titles = arguments.params.value(paramTitles).toStringList();
    const QStringList text = arguments.params.value(paramText).toStringList();
    const QString totalField = arguments.params.value(paramTotalField).toString();
    const QString totalValue = arguments.params.value(paramTotalValue).toString();
    const QString red = arguments.params.value(paramRed).toString();
    const bool numbers = arguments.params.value(paramNumbers).toBool();

    ColumnSet columns;
    columns.overflow = TableOverflow::ShrinkFont;
    if (numbers)
        columns.columns << Column(colNo, ColumnKind::RowNumber);
    // A text field among the first three fields (indexed in fields, so the row-number column does
    // not count) is a Name column, and a later text field is Text. Every other field is Amount.
    // E.g. fields a, b, c, d with text {a, d}: a Name, b Amount, c Amount, d Text.
    for (int i = 0; i < fields.size(); ++i)
        columns.columns << Column(fields.at(i), text.contains(fields.at(i))
                                                    ? (i < 3 ? ColumnKind::Name : ColumnKind::Text)
                                                    : ColumnKind::Amount);
    L.columnSets = {columns};

    Band header(QStringLiteral("qrbHeader"), BandKind::PageHeader, pxToMm(70));
    header.decorate = true;
    Band titlesBand(QStringLiteral("ColumnHeaderBand1"), BandKind::ColumnHeader);
    Band detail(QStringLiteral("DetailBand1"), BandKind::Detail);
    // A row is a total only when totalField is set. A totalValue beginning with "Z" must be a
    // prefix of the row's value. Otherwise any value starting with "Z" counts, as does an exact
    // match with a non-empty totalValue. E.g. with totalValue "합계", the values "Z01" and "합계" are
    // totals and "합계2" is not.
    const auto isTotal = [totalField, totalValue](const BandContext &c) {
        if (totalField.isEmpty())
            return false;
        const QString v = c.text(totalField);
        // A code of Zs names its own total rows ("ZZZZ" and "ZZZZZZZZ", not the line "ZZZ1").
        if (totalValue.startsWith(u'Z'))
            return v.startsWith(totalValue);
        return v.startsWith(u'Z') || (!totalValue.isEmpty() && v == totalValue);
    };
    detail.shadeWhen(isTotal, QColor(0xC0, 0xC0, 0xC0));
    if (numbers) {
        titlesBand.elements << label(QStringLiteral("NO")).at(colNo);
        detail.elements << expression([isTotal](const BandContext &c) {
                               // Total rows get an invalid QVariant and so no number; every other
                               // row gets row() + 1.
                               return isTotal(c) ? QVariant() : QVariant(c.row() + 1);
                           })
                               .named(colNo)
                               .at(colNo);
    }
    // titles.value(i) gives an empty title when titles is shorter than fields, so a short title
    // list never reads past its end.
    for (int i = 0; i < fields.size(); ++i) {
        // Titles as the grid shows them, without the blanks that break them into lines.
        titlesBand.elements << label(QString(titles.value(i)).remove(u' '))
                                   .named(QStringLiteral("qrlH%1").arg(i))
                                   .at(fields.at(i));
        // Text fields print unmasked, and every other field goes through maskAmountBlankZero. This
        // is the same test on text that chose the column kind above.
        Element cell = text.contains(fields.at(i)) ? field(fields.at(i))
                                                   : field(fields.at(i), maskAmountBlankZero);
        cell.named(QStringLiteral("qrlD%1").arg(i)).at(fields.at(i));
        // Only the field named by red turns red below zero.
        if (fields.at(i) == red)
            cell.redWhenNegative();
        detail.elements << cell;
    }
    // The order of the bands is the order they print: page header, titles, then detail.
    L.bands << header << titlesBand << detail;
    return L;
}

} // namespace

// Walks columns in order, so fields and titles line up by index. text lists only the flagged
// fields, which create() then tests by name.
ReportArguments BillingGridContext::arguments() const
{
    ReportArguments a;
    a.data = rows;
    QStringList fields, titles, text;
    for (const GridColumn &c : columns) {
        fields << c.field;
        titles << c.title;
        if (c.text)
            text << c.field;
    }
    a.params.insert(paramFields, fields);
    a.params.insert(paramTitles, titles);
    a.params.insert(paramText, text);
    a.params.insert(paramTotalField, totalField);
    a.params.insert(paramTotalValue, totalValue);
    a.params.insert(paramRed, redField);
    a.params.insert(paramNumbers, rowNumbers);
    return a;
}

// Each lambda captures its own GridReport by value, so every code builds with its own title and
// paper.
void registerBillingGridReports(ReportRegistry &registry)
{
    for (const GridReport &report : kReports)
        registry.add(report.code, QStringLiteral("Tfrm") + report.code,
                     [report](const ReportArguments &a) { return create(report, a); });
}

} // namespace qx::reports
