/*
 * Reads a small ini text into section/key/value entries and answers case-insensitive lookups.
 * VersionInfo takes its fields from two sections of such a document, with missing keys giving
 * empty strings and a missing version giving 0. matchesDigest compares a download against a hex
 * SHA-256 from the ini.
 */
#include "VersionIni.h"

#include <QCryptographicHash>
#include <QStringDecoder>

namespace qx::upgrade {

IniDocument IniDocument::parse(const QByteArray &utf8)
{
    IniDocument doc;
    QStringDecoder decode(QStringDecoder::Utf8); // also drops a leading byte-order mark
    const QString text = decode(utf8);
    QString section;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed(); // also drops the '\r' of CRLF files
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            // Without a closing ']' the rest of the line is the section name.
            section = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed().toString();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without '=', lines with an empty key and any key before the first section
        // header.
        if (eq <= 0 || section.isEmpty())
            continue;
        const QString key = line.left(eq).trimmed().toString();
        QString value = line.mid(eq + 1).trimmed().toString();
        // One pair of surrounding quotes is removed; "\"\"" becomes an empty value.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // The first occurrence wins: a later key equal ignoring case, in an equal section, is
        // dropped.
        if (!doc.find(section, key))
            doc.m_entries.append({section, key, value});
    }
    return doc;
}

// Linear search with case-insensitive section and key, so "[pc]" and "[PC]" are one section.
const IniDocument::Entry *IniDocument::find(const QString &section, const QString &key) const
{
    for (const Entry &e : m_entries) {
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    }
    return nullptr;
}

bool IniDocument::contains(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

QString IniDocument::value(const QString &section, const QString &key,
                           const QString &fallback) const
{
    const Entry *e = find(section, key);
    return e ? e->value : fallback;
}

VersionInfo VersionInfo::fromIni(const IniDocument &ini)
{
    VersionInfo info;
    // A missing or malformed VER reads as 0, which runAction() never treats as newer than a
    // positive installed version.
    info.version = VersionNumber::parseOrZero(ini.value(infoSection, QStringLiteral("VER")));
    info.infoFileName = ini.value(infoSection, QStringLiteral("InfoFName"));
    info.serverDir = ini.value(infoSection, QStringLiteral("ServerDir"));
    info.infoText = ini.value(infoSection, QStringLiteral("Infotxt"));
    info.localAlias = ini.value(pcSection, QStringLiteral("LocalAlias"));
    info.package = ini.value(pcSection, QStringLiteral("ExeDir"));
    info.packageSignature = ini.value(pcSection, QStringLiteral("ExeDirSig"));
    info.packageSha256 = ini.value(pcSection, QStringLiteral("ExeDirSha256"));
    info.upgradeProgram = ini.value(pcSection, QStringLiteral("ExeDirUp"));
    info.upgradeProgramSignature = ini.value(pcSection, QStringLiteral("ExeDirUpSig"));
    info.upgradeProgramSha256 = ini.value(pcSection, QStringLiteral("ExeDirUpSha256"));
    return info;
}

bool VersionInfo::matchesDigest(const QByteArray &data, const QString &sha256Hex)
{
    // toHex() yields lowercase, so the expected text is lowercased: an uppercase digest in the ini
    // still matches.
    const QByteArray expected = sha256Hex.trimmed().toLatin1().toLower();
    // SHA-256 is 32 bytes, 64 hex digits; any other length, including an empty field, never
    // matches.
    if (expected.size() != 64)
        return false;
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() == expected;
}

} // namespace qx::upgrade
