/*
 * Checks Ed25519 detached signatures with libsodium and converts keys and signature files to and
 * from base64. Decoding is strict and demands the exact byte length, turning anything else into an
 * empty array. verifyDetached then rejects an empty array by its size.
 */
#include "UpdateSignature.h"

#include <sodium.h>

namespace qx::upgrade {

namespace {

bool sodiumReady()
{
    // Initialised once per process; sodium_init() returns -1 only on failure, so a failed start
    // makes every check false.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray strictBase64(const QByteArray &text)
{
    // Any character outside base64 aborts the decoding instead of being skipped; trimming removes
    // the newline encodeSignatureFile() appends.
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

QByteArray decodePublicKey(const QString &base64)
{
    const QByteArray key = strictBase64(base64.toLatin1());
    return key.size() == crypto_sign_PUBLICKEYBYTES ? key : QByteArray();
}

QByteArray decodeSignatureFile(const QByteArray &content)
{
    const QByteArray signature = strictBase64(content);
    return signature.size() == crypto_sign_BYTES ? signature : QByteArray();
}

QByteArray encodeSignatureFile(const QByteArray &signature)
{
    return signature.toBase64() + '\n';
}

bool verifyDetached(const QByteArray &message, const QByteArray &signature,
                    const QByteArray &publicKey)
{
    // The library reads fixed-length buffers, so sizes are checked before raw pointers are handed
    // over.
    if (!sodiumReady() || signature.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(message.constData()),
               static_cast<unsigned long long>(message.size()),
               reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

QString signatureFileName(const QString &fileName)
{
    return fileName + QStringLiteral(".sig");
}

} // namespace qx::upgrade
