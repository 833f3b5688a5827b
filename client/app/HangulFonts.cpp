/*
 * Registers font files with Qt's application font database, points two requested family names at
 * the loaded families, and sets the application's default font. findFontFile searches a fixed list
 * of directories in order and stops at the first one that holds the file. loadFont registers that
 * file and returns its first family name, or an empty string when the file is missing or no family
 * results. Only the first two files feed the substitutions; the two bold files are registered, but
 * their families are not used here.
 */
#include "HangulFonts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QStandardPaths>

namespace qx::app {

namespace {

QString findFontFile(const QString &fileName)
{
    QStringList dirs;
    // QX_FONT_DIR is searched first, so it overrides the system and standard directories; the
    // application's own fonts folder comes last.
    const QString own = qEnvironmentVariable("QX_FONT_DIR");
    if (!own.isEmpty())
        dirs << own;
    dirs << QStringLiteral("/usr/share/fonts/truetype/nanum")
         << QStringLiteral("/usr/local/share/fonts/truetype/nanum");
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::FontsLocation))
        dirs << dir << dir + QStringLiteral("/truetype/nanum");
    dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
    for (const QString &dir : dirs) {
        const QString path = QDir(dir).filePath(fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString loadFont(const QString &fileName)
{
    const QString path = findFontFile(fileName);
    if (path.isEmpty())
        return {};
    // A failed registration returns -1, whose family list is empty, so value(0) gives an empty
    // string.
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.value(0);
}

} // namespace

QStringList LoadHangulFonts()
{
    const QString gothic = loadFont(QStringLiteral("NanumGothic.ttf"));
    const QString coding = loadFont(QStringLiteral("NanumGothicCoding.ttf"));
    loadFont(QStringLiteral("NanumGothicBold.ttf"));
    loadFont(QStringLiteral("NanumGothicCodingBold.ttf"));
    QStringList loaded;
    if (!gothic.isEmpty()) {
        QFont::insertSubstitution(QStringLiteral("굴림"), gothic);
        loaded << gothic;
    }
    // When the second file is missing, the second name falls back to the first family; when
    // neither loaded, no substitution is made and the list comes back empty.
    if (!coding.isEmpty()) {
        QFont::insertSubstitution(QStringLiteral("굴림체"), coding);
        loaded << coding;
    } else if (!gothic.isEmpty()) {
        QFont::insertSubstitution(QStringLiteral("굴림체"), gothic);
    }
    // qobject_cast yields null for a plain QCoreApplication, so runs without a QApplication keep
    // the default font.
    if (!gothic.isEmpty() && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QFont font(gothic);
        font.setPointSize(9);
        QApplication::setFont(font);
    }
    return loaded;
}

} // namespace qx::app
