#pragma once

// Reading a written .xlsx back in the tests that export spreadsheets: python3's standard library
// opens the workbook, so the tests check the file itself and not our writer's idea of it.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

namespace qx::test {

// Reads a workbook's first sheet with nothing but the standard library: every cell with its
// kind (text, number, blank), value, number format, fill, boldness and alignment, and the
// column widths.
inline const char *const kReadXlsx = R"PY(
import sys, zipfile, json
import xml.etree.ElementTree as ET
M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(M + 'si'):
        shared.append(''.join(t.text or '' for t in si.iter(M + 't')))
styles = ET.fromstring(z.read('xl/styles.xml'))
formats = {0: 'General', 1: '0', 2: '0.00', 3: '#,##0', 4: '#,##0.00', 49: '@'}
for f in styles.iter(M + 'numFmt'):
    formats[int(f.get('numFmtId'))] = f.get('formatCode')
fills = []
for f in styles.find(M + 'fills').findall(M + 'fill'):
    fg = f.find(M + 'patternFill/' + M + 'fgColor')
    fills.append(fg.get('rgb') if fg is not None else '')
fonts = [f.find(M + 'b') is not None for f in styles.find(M + 'fonts').findall(M + 'font')]
xfs = []
for xf in styles.find(M + 'cellXfs').findall(M + 'xf'):
    al = xf.find(M + 'alignment')
    xfs.append({'format': formats.get(int(xf.get('numFmtId', 0)), '?'),
                'fill': fills[int(xf.get('fillId', 0))],
                'bold': fonts[int(xf.get('fontId', 0))],
                'align': al.get('horizontal', '') if al is not None else ''})
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
cols = {}
for c in sheet.iter(M + 'col'):
    for i in range(int(c.get('min')), int(c.get('max')) + 1):
        cols[str(i)] = float(c.get('width'))
cells = {}
for c in sheet.iter(M + 'c'):
    t = c.get('t', 'n')
    v = c.find(M + 'v')
    if t == 's':
        kind, value = 'text', shared[int(v.text)]
    elif t in ('inlineStr', 'str'):
        kind, value = 'text', ''.join(x.text or '' for x in c.iter(M + 't'))
    elif v is None:
        kind, value = 'blank', None
    else:
        kind, value = 'number', float(v.text)
    cells[c.get('r')] = dict(kind=kind, value=value, **xfs[int(c.get('s', 0))])
print(json.dumps({'cols': cols, 'cells': cells}))
)PY";

struct Sheet
{
    QJsonObject cells;
    QJsonObject columns;

    QJsonObject at(const QString &ref) const { return cells.value(ref).toObject(); }
    // A text cell's text, a number cell's number as text.
    QString text(const QString &ref) const
    {
        const QJsonValue value = at(ref).value("value");
        return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
    }
    QString kind(const QString &ref) const
    {
        return cells.contains(ref) ? at(ref).value("kind").toString() : QStringLiteral("none");
    }
    double number(const QString &ref) const { return at(ref).value("value").toDouble(); }
    QString format(const QString &ref) const { return at(ref).value("format").toString(); }
    QStringList row(int row, int columns) const
    {
        QStringList out;
        for (int c = 0; c < columns; ++c)
            out << text(QChar(u'A' + c) + QString::number(row));
        return out;
    }
    // The width of a column in pixels: the sheet keeps it in characters of 7 pixels.
    int pixels(int column) const
    {
        return qRound(columns.value(QString::number(column)).toDouble() * 7);
    }
};

inline Sheet readXlsx(const QString &fileName)
{
    Sheet sheet;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        QTest::qFail("python3 is needed to read the workbook back", __FILE__, __LINE__);
        return sheet;
    }
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(kReadXlsx), fileName});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("reading the workbook: ") +
                                QString::fromUtf8(process.readAllStandardError())),
                     __FILE__, __LINE__);
        return sheet;
    }
    const QJsonObject all = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    sheet.cells = all.value("cells").toObject();
    sheet.columns = all.value("cols").toObject();
    return sheet;
}

} // namespace qx::test
