/*
 * Loads the bundled Nanum font files once, maps the layouts' logical family names onto the loaded
 * families, and measures text in millimetres. TextMeasurer keeps one Entry per FontSpec, holding
 * metrics bound to a 1200-dpi image and a cache of text widths. width, lineHeight, ascent and wrap
 * all go through entry(), which builds fonts with makeFont; makeFont resolves the family through
 * resolveFamily, so the first measurement also loads the font files.
 */
#include "ReportFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextLayout>

namespace qx::reports {

size_t qHash(const FontSpec &fontSpec, size_t seed)
{
    // Hashes the size in hundredths of a point, so 9.0 and 9.001 both hash as 900, in step with
    // the fuzzy size comparison of operator==.
    return ::qHash(fontSpec.family, seed) ^ ::qHash(qRound(fontSpec.size * 100), seed) ^
           (fontSpec.bold ? 1 : 0);
}

namespace {

// A pixel width w becomes w * 25.4 / 1200 mm, so 1200 px is 25.4 mm.
constexpr qreal referenceDpi = 1200;

// coding and gothic hold the family names the files registered, or stay empty when a file was not
// found.
struct LoadedFonts
{
    bool done = false;
    QString coding; // family of NanumGothicCoding
    QString gothic; // family of NanumGothic
    QStringList families;
};

LoadedFonts &loaded()
{
    static LoadedFonts fonts;
    return fonts;
}

QStringList fontDirectories()
{
    QStringList dirs;
    // Search order: QX_FONT_DIR, then a fonts folder beside the executable (only when an
    // application object exists, which applicationDirPath needs), then two system directories. The
    // first directory that yields a family wins.
    const QString fromEnv = qEnvironmentVariable("QX_FONT_DIR");
    if (!fromEnv.isEmpty())
        dirs << fromEnv;
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
    dirs << QStringLiteral("/usr/share/fonts/truetype/nanum")
         << QStringLiteral("/usr/local/share/fonts/truetype/nanum");
    return dirs;
}

QString addFont(const QString &fileName)
{
    for (const QString &dir : fontDirectories()) {
        const QString path = QDir(dir).filePath(fileName);
        if (!QFileInfo::exists(path))
            continue;
        // A file the font database rejects (id < 0) does not end the search; the next directory is
        // tried.
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.first();
    }
    return QString();
}

} // namespace

namespace ReportFonts {

void ensureLoaded()
{
    LoadedFonts &fonts = loaded();
    if (fonts.done)
        return;
    // Set before loading, so a failed load is never retried on later calls.
    fonts.done = true;
    fonts.coding = addFont(QStringLiteral("NanumGothicCoding.ttf"));
    // The bold files are registered but their family names are not kept.
    addFont(QStringLiteral("NanumGothicCodingBold.ttf"));
    fonts.gothic = addFont(QStringLiteral("NanumGothic.ttf"));
    addFont(QStringLiteral("NanumGothicBold.ttf"));
    for (const QString &f : {fonts.coding, fonts.gothic}) {
        if (!f.isEmpty())
            fonts.families << f;
    }
    // Without the files, fall back to what the system offers for Korean.
    if (fonts.coding.isEmpty())
        fonts.coding = fonts.gothic;
    // Each family stands in for the other when only one file loaded. When both are empty,
    // resolveFamily passes the logical name through for the system to match.
    if (fonts.gothic.isEmpty())
        fonts.gothic = fonts.coding;
}

QStringList loadedFamilies()
{
    ensureLoaded();
    return loaded().families;
}

QString resolveFamily(const QString &logical)
{
    ensureLoaded();
    const LoadedFonts &fonts = loaded();
    // Only the two logical names are mapped; any other family passes through unchanged.
    if (logical == fontGulimChe && !fonts.coding.isEmpty())
        return fonts.coding;
    if (logical == fontGulim && !fonts.gothic.isEmpty())
        return fonts.gothic;
    return logical;
}

QFont makeFont(const FontSpec &fontSpec)
{
    QFont font(resolveFamily(fontSpec.family));
    font.setPointSizeF(fontSpec.size);
    font.setBold(fontSpec.bold);
    // Unhinted outlines scale linearly, so widths measured on the reference device hold on the
    // printer and in the PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setKerning(false);
    return font;
}

} // namespace ReportFonts

// Line height and ascent are stored already converted to mm; widths caches each measured text for
// this font.
struct TextMeasurer::Entry
{
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    QHash<QString, qreal> widths;
    qreal lineHeight = 0;
    qreal ascent = 0;
};

TextMeasurer &TextMeasurer::instance()
{
    static TextMeasurer measurer;
    return measurer;
}

TextMeasurer::TextMeasurer() : m_device(8, 8, QImage::Format_ARGB32)
{
    // Only the image's resolution matters: 1200 / 0.0254 rounds to 47244 dots per metre, which the
    // metrics read back as 1200 dpi.
    const int dotsPerMeter = qRound(referenceDpi / 0.0254);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

TextMeasurer::Entry &TextMeasurer::entry(const FontSpec &fontSpec)
{
    // m_last points into an Entry owned by a shared_ptr in m_entries, so a rehash of the hash
    // moves the pointer, not the Entry, and m_last stays valid.
    if (m_last && m_lastSpec == fontSpec)
        return *m_last;
    auto it = m_entries.find(fontSpec);
    if (it != m_entries.end()) {
        m_lastSpec = fontSpec;
        m_last = it->get();
        return **it;
    }
    auto e = std::make_shared<Entry>();
    e->font = ReportFonts::makeFont(fontSpec);
    e->metrics = std::make_unique<QFontMetricsF>(e->font, &m_device);
    // For example, a height of 200 px gives 200 * 25.4 / 1200 ≈ 4.23 mm.
    e->lineHeight = e->metrics->height() * 25.4 / referenceDpi;
    e->ascent = e->metrics->ascent() * 25.4 / referenceDpi;
    m_entries.insert(fontSpec, e);
    m_lastSpec = fontSpec;
    m_last = e.get();
    return *e;
}

qreal TextMeasurer::width(const FontSpec &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    Entry &e = entry(font);
    auto it = e.widths.constFind(text);
    if (it != e.widths.constEnd())
        return it.value();
    const qreal w = e.metrics->horizontalAdvance(text) * 25.4 / referenceDpi;
    // Once the cache passes 200000 texts it is dropped whole, bounding memory; later widths are
    // measured again.
    if (e.widths.size() > 200000)
        e.widths.clear();
    e.widths.insert(text, w);
    return w;
}

qreal TextMeasurer::lineHeight(const FontSpec &font)
{
    return entry(font).lineHeight;
}

qreal TextMeasurer::ascent(const FontSpec &font)
{
    return entry(font).ascent;
}

QStringList TextMeasurer::paragraphs(const QString &text)
{
    QString t = text;
    // CRLF is replaced before lone CR, so "a\r\nb" gives two paragraphs, not three.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

QStringList TextMeasurer::wrap(const FontSpec &font, const QString &text, qreal widthMm,
                               int maxLines)
{
    Entry &e = entry(font);
    // QTextLayout works in pixels of the reference image, so 25.4 mm becomes 1200 px.
    const qreal widthPx = widthMm * referenceDpi / 25.4;
    QStringList lines;
    bool cut = false;
    for (const QString &paragraph : paragraphs(text)) {
        // An empty or already fitting paragraph is kept as one line without running QTextLayout.
        if (paragraph.isEmpty() || width(font, paragraph) <= widthMm) {
            lines << paragraph;
        } else {
            QTextLayout layout(paragraph, e.font, &m_device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(widthPx);
                QString piece = paragraph.mid(line.textStart(), line.textLength());
                while (piece.endsWith(u' '))
                    piece.chop(1);
                lines << piece;
            }
            layout.endLayout();
        }
        // Stops taking paragraphs once the limit is passed; the check after the loop trims surplus
        // lines a long paragraph added.
        if (maxLines > 0 && lines.size() > maxLines) {
            cut = true;
            break;
        }
    }
    if (maxLines > 0 && lines.size() > maxLines) {
        cut = true;
        lines = lines.mid(0, maxLines);
    }
    // The last kept line loses characters from its end until it plus "…" fits. If nothing fits,
    // the line is the ellipsis alone.
    if (cut && !lines.isEmpty()) {
        QString last = lines.last();
        const QString ellipsis = QStringLiteral("…");
        while (!last.isEmpty() && width(font, last + ellipsis) > widthMm)
            last.chop(1);
        lines.last() = last + ellipsis;
    }
    return lines;
}

} // namespace qx::reports
