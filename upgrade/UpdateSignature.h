#pragma once

#include <QByteArray>
#include <QString>

namespace qx::upgrade {

// Releases are signed with Ed25519 (libsodium's detached signatures). The public key is kept as
// base64 text in the settings (or compiled in); a signature file holds the 64-byte signature as
// one line of base64, so that it passes any web server or mail untouched.

// The 32-byte public key of its base64 text, or an empty array when the text is not one.
QByteArray decodePublicKey(const QString &base64);

// The 64-byte signature of a signature file's content, or an empty array when it holds none.
QByteArray decodeSignatureFile(const QByteArray &content);

// The content of a signature file for a 64-byte signature.
QByteArray encodeSignatureFile(const QByteArray &signature);

// True only when `signature` is a valid signature of `message` by the holder of `publicKey`.
// Malformed keys or signatures are simply not valid.
bool verifyDetached(const QByteArray &message, const QByteArray &signature,
                    const QByteArray &publicKey);

// Where the signature of a published file lies beside it: "newqorvanex.ini" -> "newqorvanex.ini.sig".
QString signatureFileName(const QString &fileName);

} // namespace qx::upgrade
