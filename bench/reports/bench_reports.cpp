// Lays out the advance-fund cash book GMQ31010 over 10,000 lines and writes it to PDF, timing
// the two steps apart: the layout (measuring the columns and paginating into the page model)
// and the painting (the page model through QPainter into the PDF writer).
//
//     bench_reports [lines] [repetitions] [output.pdf]

#include "ReportEngine.h"
#include "ReportPainter.h"
#include "advance/GMQ31010.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPdfWriter>
#include <QPainter>

#include <algorithm>
#include <cstdio>

using namespace qx::reports;
using qx::Decimal;

namespace {

// Builds count synthetic rows whose eight values follow the field order declared below. Every 25th
// row (i % 25 == 0) is a receipt, with 3,000,000 in and nothing out. Every other row pays out 1000
// * (i % 97 + 1) + 500, so i = 1 gives 2,500. Among the payments, rows with i % 6 == 0 are card
// rows, flagged "2" with the amount repeated in dkinput2: i = 6 pays 7,500 by card. A count of
// zero or less leaves the source empty.
std::shared_ptr<MemoryDataSource> cashBook(int count)
{
    auto data = std::make_shared<MemoryDataSource>(
        QList<MemoryDataSource::Field>{{QStringLiteral("dkdate"), FieldType::Text},
                                       {QStringLiteral("ianame"), FieldType::Text},
                                       {QStringLiteral("dkjukyo"), FieldType::Text},
                                       {QStringLiteral("dkinput"), FieldType::Number},
                                       {QStringLiteral("dkoutpt"), FieldType::Number},
                                       {QStringLiteral("dkgubun"), FieldType::Text},
                                       {QStringLiteral("dkinput2"), FieldType::Number},
                                       {QStringLiteral("dkrem"), FieldType::Text}});
    const QStringList accounts{QStringLiteral("식대"), QStringLiteral("소모품비"),
                               QStringLiteral("차량유지비"), QStringLiteral("여비교통비"),
                               QStringLiteral("통신비")};
    for (int i = 0; i < count; ++i) {
        const bool receipt = i % 25 == 0;
        const qint64 out = receipt ? 0 : 1000 * (i % 97 + 1) + 500;
        const bool card = !receipt && i % 6 == 0;
        // The month runs from 01 to 12 across the rows; for 10,000 rows, i = 9999 gives 9999 * 12
        // / 10000 + 1 = 12. The day cycles from 01 to 28, and both are zero-padded to two digits.
        data->addRow({QStringLiteral("2024%1%2")
                          .arg(i * 12 / count + 1, 2, 10, QChar(u'0'))
                          .arg(i % 28 + 1, 2, 10, QChar(u'0')),
                      receipt ? QStringLiteral("전도금") : accounts.at(i % accounts.size()),
                      receipt ? QStringLiteral("전도금 입금")
                              : QStringLiteral("현장 경비 지출 %1 (영수증 첨부)").arg(i),
                      QVariant::fromValue(Decimal(receipt ? 3000000 : 0)),
                      QVariant::fromValue(Decimal(out)),
                      card ? QStringLiteral("2") : QStringLiteral("0"),
                      QVariant::fromValue(Decimal(card ? out : 0)),
                      card ? QStringLiteral("법인카드") : QString()});
    }
    return data;
}

// Takes the list by value so that sorting leaves the caller's list alone. For an even count it
// returns the upper of the two middle values, e.g. index 2 of four.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The peer: the same pages painted straight through QPainter, everything the painter needs
// worked out before the clock starts (fonts made, text positions measured, pens built), the
// font and pen set only when they change. What is left is what QPainter and the PDF writer
// cost for these pages.
struct DirectOp
{
    // Selects which fields paintDirect reads: a box uses rect, fill and pen; a line uses pen and
    // line; a text uses font, color, at and text.
    PageItem::Kind kind;
    // Index into the font list filled by directOps; stays -1 on box and line ops.
    int font = -1;
    QColor color;
    // Baseline point for drawText, not the top of the line.
    QPointF at;
    QString text;
    QRectF rect;
    QColor fill;
    QPen pen;
    QLineF line;
};

// Turns each page's items into ready-to-paint ops in device units. k scales model units to device
// units; main passes 600 / 25.4, so a 10-unit width becomes about 236.2. fonts is appended to and
// the ops hold indexes into it, so the same list must go with these ops to paintDirect.
QList<QList<DirectOp>> directOps(const PageModel &model, qreal k, QList<QFont> &fonts)
{
    QHash<FontSpec, int> fontIndex;
    TextMeasurer &measurer = TextMeasurer::instance();
    QList<QList<DirectOp>> pages;
    for (const Page &page : model.pages) {
        QList<DirectOp> ops;
        for (const PageItem &item : page.items) {
            const QRectF rect(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k,
                              item.rect.height() * k);
            if (item.kind == PageItem::Kind::Box) {
                DirectOp op{item.kind};
                op.rect = rect;
                op.fill = item.fill;
                // A width of zero or less gives NoPen, which makes paintDirect skip the outline.
                if (item.penWidth > 0)
                    op.pen = QPen(item.pen, item.penWidth * k);
                else
                    op.pen = QPen(Qt::NoPen);
                ops << op;
            } else if (item.kind == PageItem::Kind::Line) {
                DirectOp op{item.kind};
                // Zero-width lines are raised to 0.05 units (about 1.2 device units at main's k)
                // so they still show. The line runs from the item rect's top-left corner to its
                // bottom-right corner.
                op.pen = QPen(item.pen, std::max<qreal>(item.penWidth, 0.05) * k);
                op.line = QLineF(item.rect.topLeft() * k, item.rect.bottomRight() * k);
                ops << op;
            } else {
                // The first text with a given FontSpec builds its QFont; later ones reuse the
                // index.
                int f = fontIndex.value(item.font, -1);
                if (f < 0) {
                    f = int(fonts.size());
                    fonts << ReportFonts::makeFont(item.font);
                    fontIndex.insert(item.font, f);
                }
                const qreal lineHeight = measurer.lineHeight(item.font) * k;
                const qreal ascent = measurer.ascent(item.font) * k;
                const qreal block = lineHeight * item.lines.size();
                qreal y = rect.top() + (rect.height() - block) / 2;
                if (item.alignment & Qt::AlignTop)
                    y = rect.top();
                else if (item.alignment & Qt::AlignBottom)
                    y = rect.bottom() - block;
                const qreal left = rect.left() + item.padding * k;
                const qreal right = rect.right() - item.padding * k;
                for (const QString &line : item.lines) {
                    // An empty line yields no op but still moves y down one line, so the lines
                    // after it keep their places.
                    if (!line.isEmpty()) {
                        qreal x = left;
                        // Left-aligned text needs no measuring; when both the right and centre
                        // bits are set, right wins.
                        if (item.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
                            const qreal width = measurer.width(item.font, line) * k;
                            x = item.alignment & Qt::AlignRight ? right - width
                                                                : (left + right - width) / 2;
                        }
                        DirectOp op{item.kind};
                        op.font = f;
                        op.color = item.color;
                        op.at = QPointF(x, y + ascent);
                        op.text = line;
                        ops << op;
                    }
                    y += lineHeight;
                }
            }
        }
        pages << ops;
    }
    return pages;
}

// Paints the prepared ops into a PDF at 600 dpi, the resolution k assumes. It uses the page layout
// ReportPainter gives for the model, so both PDFs share a page size. Returns false when the
// painter cannot start on the writer, else what end() reports.
bool paintDirect(const PageModel &model, const QList<QList<DirectOp>> &pages,
                 const QList<QFont> &fonts, const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(ReportPainter::pageLayout(model));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (int i = 0; i < pages.size(); ++i) {
        // The writer starts with one page, so a new one is added only before the second and later
        // pages.
        if (i > 0)
            writer.newPage();
        // The current font is tracked per page, so the first text on each page sets its font
        // again. The pen is not tracked and is set for every text and line op.
        int font = -1;
        for (const DirectOp &op : pages.at(i)) {
            switch (op.kind) {
            case PageItem::Kind::Box:
                // A default-constructed QColor is invalid and means no fill.
                if (op.fill.isValid())
                    painter.fillRect(op.rect, op.fill);
                if (op.pen.style() != Qt::NoPen) {
                    painter.setPen(op.pen);
                    // fillRect has already done the fill, so the brush is cleared and drawRect
                    // draws only the outline.
                    painter.setBrush(Qt::NoBrush);
                    painter.drawRect(op.rect);
                }
                break;
            case PageItem::Kind::Line:
                painter.setPen(op.pen);
                painter.drawLine(op.line);
                break;
            case PageItem::Kind::Text:
                if (op.font != font) {
                    painter.setFont(fonts.at(op.font));
                    font = op.font;
                }
                painter.setPen(op.color);
                painter.drawText(op.at, op.text);
                break;
            }
        }
    }
    return painter.end();
}

} // namespace

int main(int argc, char **argv)
{
    // Falls back to the offscreen platform unless one was chosen, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // toInt gives 0 for text that is not a number, so a bad count yields an empty cash book.
    const int lines = args.size() > 1 ? args.at(1).toInt() : 10000;
    const int repetitions = args.size() > 2 ? args.at(2).toInt() : 5;
    const QString pdf =
        args.size() > 3 ? args.at(3) : QDir::temp().filePath(QStringLiteral("bench_gmq31010.pdf"));

    GMQ31010Context context;
    context.siteCode = QStringLiteral("S0001");
    context.siteName = QStringLiteral("서울 본관 신축공사");
    context.year = 2024;
    context.month = 3;
    context.broughtForward = Decimal(1500000);
    context.lines = cashBook(lines);
    // The layout and header are built once, so every timed run lays out the same data.
    const ReportLayout layout = TfrmGMQ31010::create(context.arguments());
    const ReportHeaderInfo header{
        TfrmGMQ31010::title(2024, 3),
        {QStringLiteral("담당"), QStringLiteral("과장"), QStringLiteral("현장소장")},
        {QStringLiteral("팀장"), QStringLiteral("본부장")},
        QStringLiteral("20240401")};

    // One warm-up run loads the fonts and fills the glyph caches.
    PageModel model = layoutReport(layout, header);

    // The peer, prepared once (not timed).
    QList<QFont> fonts;
    const qreal k = 600 / 25.4;
    const auto ops = directOps(model, k, fonts);
    // "out.pdf" becomes "out-direct.pdf", so the peer writes its own file next to the engine's.
    const QString directPdf =
        QString(pdf).replace(QStringLiteral(".pdf"), QStringLiteral("-direct.pdf"));
    // Untimed warm-up of the peer; its result is not checked.
    paintDirect(model, ops, fonts, directPdf);

    // Layout, painting and the peer in turn, so that all three see the same load.
    QList<double> layoutMs;
    QList<double> paintMs;
    QList<double> directMs;
    // Each repetition times layout, engine painting and the peer, in that order, with one timer;
    // nsecsElapsed() / 1e6 gives milliseconds.
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer t;
        t.start();
        // The model is rebuilt on each run, but the ops stay the ones built from the warm-up
        // model.
        model = layoutReport(layout, header);
        layoutMs << t.nsecsElapsed() / 1e6;

        t.restart();
        QString error;
        // An engine failure prints its error and ends with exit code 1; a failure of the peer ends
        // with 1 silently.
        if (!ReportPainter::writePdf(model, pdf, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        paintMs << t.nsecsElapsed() / 1e6;

        t.restart();
        if (!paintDirect(model, ops, fonts, directPdf))
            return 1;
        directMs << t.nsecsElapsed() / 1e6;
    }

    // Page count of the last model built.
    const int pages = model.pageCount();
    const double layoutMedian = median(layoutMs);
    const double paintMedian = median(paintMs);
    std::printf("GMQ31010, %d lines, %d pages, median of %d runs\n", lines, pages, repetitions);
    // Pages per second is pages / ms * 1000: 400 pages in 200 ms gives 2,000.
    std::printf("  layout:        %8.1f ms  %8.0f pages/s\n", layoutMedian,
                pages / layoutMedian * 1000);
    // The size is that of the last PDF written, in KiB by integer division.
    std::printf("  paint to PDF:  %8.1f ms  %8.0f pages/s  (%lld KiB)\n", paintMedian,
                pages / paintMedian * 1000, QFileInfo(pdf).size() / 1024);
    // The ratio is the engine's median over the peer's; the goal is only printed, and nothing
    // checks it.
    std::printf("  QPainter direct: %6.1f ms  (the same pages prepared beforehand; ratio %.2fx, "
                "goal <= 1.2x)\n",
                median(directMs), paintMedian / median(directMs));
    std::printf("  together:      %8.1f ms  %8.0f pages/s\n", layoutMedian + paintMedian,
                pages / (layoutMedian + paintMedian) * 1000);
    return 0;
}
