#pragma once

// What the report tests read off a page model or a written PDF, in one place.

#include "PageModel.h"
#include "ReportDataSource.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace qx::reports::test {

// Rows in memory: field names with their kinds, then the rows in order.
inline std::shared_ptr<MemoryDataSource> rows(const QList<MemoryDataSource::Field> &fields,
                                              const QList<QVariantList> &values)
{
    auto data = std::make_shared<MemoryDataSource>(fields);
    for (const QVariantList &row : values)
        data->addRow(row);
    return data;
}

// Texts of the items with this name, page after page.
inline QStringList textsNamed(const PageModel &model, const QString &name)
{
    QStringList out;
    for (const Page &page : model.pages) {
        for (const PageItem *item : page.findAll(name)) {
            if (item->kind == PageItem::Kind::Text)
                out << item->text();
        }
    }
    return out;
}

inline QList<const PageItem *> itemsNamed(const Page &page, const QString &name,
                                          PageItem::Kind kind = PageItem::Kind::Text)
{
    QList<const PageItem *> out;
    for (const PageItem &item : page.items) {
        if (item.name == name && item.kind == kind)
            out << &item;
    }
    return out;
}

inline const PageItem *textInBand(const Page &page, const QString &band, const QString &text)
{
    for (const PageItem &item : page.items) {
        if (item.kind == PageItem::Kind::Text && item.band == band && item.text() == text)
            return &item;
    }
    return nullptr;
}

// The lowest edge of anything drawn on the page.
inline qreal lowestEdge(const Page &page)
{
    qreal bottom = 0;
    for (const PageItem &item : page.items)
        bottom = std::max(bottom, std::max(item.rect.top(), item.rect.bottom()));
    return bottom;
}

inline QString outputDir()
{
    const QString dir = qEnvironmentVariable("QX_TEST_OUTPUT");
    return dir.isEmpty() ? QDir::tempPath() : dir;
}

// The text of one page of a PDF as pdftotext lays it out.
inline QString pdfPageText(const QString &path, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace qx::reports::test
