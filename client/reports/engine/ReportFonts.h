#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QFontMetricsF;

namespace qx::reports {

inline const QString fontGulimChe = QStringLiteral("굴림체"); // fixed-pitch Gothic of the layouts
inline const QString fontGulim = QStringLiteral("굴림");

// A font as the layouts name it: the logical family ("굴림체"), the size in points, bold.
struct FontSpec
{
    QString family = fontGulimChe;
    qreal size = 9;
    bool bold = false;

    friend bool operator==(const FontSpec &a, const FontSpec &b)
    {
        return a.family == b.family && qFuzzyCompare(a.size, b.size) && a.bold == b.bold;
    }
};
size_t qHash(const FontSpec &fontSpec, size_t seed = 0);

namespace ReportFonts {

// Loads the Hangul fonts the layouts are drawn with into the application, once. Loading them
// ourselves (rather than trusting the system's font configuration) makes the preview, the PDF
// and the tests measure and draw the same glyphs everywhere, and Qt embeds the loaded fonts in
// the PDFs it writes. Needs a QGuiApplication.
void ensureLoaded();
// The families that were loaded, for diagnostics and tests.
QStringList loadedFamilies();
// "굴림체" → the fixed-pitch Nanum Gothic Coding, "굴림" → Nanum Gothic; other names unchanged.
QString resolveFamily(const QString &logical);
QFont makeFont(const FontSpec &fontSpec);

} // namespace ReportFonts

// Measures texts in millimetres on a high-resolution reference device, so that what the engine
// measures while laying out is what the PDF writer draws later. Widths are cached: a cash book
// repeats the same amounts and account names thousands of times.
class TextMeasurer
{
public:
    static TextMeasurer &instance();

    qreal width(const FontSpec &font, const QString &text);
    qreal lineHeight(const FontSpec &font);
    qreal ascent(const FontSpec &font);
    // Breaks a text into the lines a cell of the given width shows: at line breaks ("\r", "\n"),
    // then between words, then between syllables when a word is wider than the cell. maxLines > 0
    // keeps that many lines and marks the last one cut with "…".
    QStringList wrap(const FontSpec &font, const QString &text, qreal widthMm, int maxLines = 0);
    // Splits at the line breaks only.
    static QStringList paragraphs(const QString &text);

private:
    TextMeasurer();
    struct Entry;
    Entry &entry(const FontSpec &font);

    QImage m_device;
    QHash<FontSpec, std::shared_ptr<Entry>> m_entries;
    // Most calls in a row ask about the same font.
    FontSpec m_lastSpec;
    Entry *m_last = nullptr;
};

} // namespace qx::reports
