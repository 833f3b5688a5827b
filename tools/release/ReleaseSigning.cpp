/*
 * Signs release files with Ed25519 keys through libsodium and lays them out the way the download
 * folder expects. Keys, signatures and digests pass between the functions as raw byte strings.
 * toBase64, fromBase64 and sha256Hex turn them into the single text lines that key files, .sig
 * files and the version ini hold. publish checks its options, reads the secret key, copies and
 * signs the package and the optional upgrader, then signs and writes the ini last. Every file it
 * produces goes through writeFileAtomically, and each libsodium entry point calls initSodium
 * first.
 */
#include "ReleaseSigning.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qx::release {

namespace {

void initSodium()
{
    // sodium_init returns 0 on first success and 1 when it has already run, so calling it from
    // every entry point is harmless; only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

const unsigned char *bytes(const std::string &s)
{
    return reinterpret_cast<const unsigned char *>(s.data());
}

std::string trimmed(std::string_view text)
{
    // Empty or all-blank text gives an empty string; otherwise the span from the first to the last
    // non-blank character is kept, e.g. " ab\n" gives "ab".
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Values end up on one ini line each.
std::string oneLine(std::string text)
{
    // Line breaks become spaces, so a value cannot start a new key or section in the ini: "a\r\nb"
    // becomes "a  b", and then the ends are trimmed.
    for (char &c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return trimmed(text);
}

} // namespace

KeyPair generateKeyPair()
{
    initSodium();
    KeyPair keys;
    keys.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    keys.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(keys.publicKey.data()),
                        reinterpret_cast<unsigned char *>(keys.secretKey.data()));
    return keys;
}

std::string publicKeyOf(const std::string &secretKey)
{
    initSodium();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw std::runtime_error("not a secret signing key");
    std::string publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
    // The 64-byte Ed25519 secret key carries its public half, so the public key is read out of it
    // and nothing is signed.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char *>(publicKey.data()),
                                 bytes(secretKey));
    return publicKey;
}

std::string signDetached(const std::string &message, const std::string &secretKey)
{
    initSodium();
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw std::runtime_error("not a secret signing key");
    std::string signature(crypto_sign_BYTES, '\0');
    // The signature is kept apart from the message and is always crypto_sign_BYTES long; its
    // length out-parameter is not needed, hence nullptr.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         bytes(message), message.size(), bytes(secretKey));
    return signature;
}

bool verifyDetached(const std::string &message, const std::string &signature,
                    const std::string &publicKey)
{
    initSodium();
    // A signature or key of the wrong size gives false before libsodium is called, so libsodium
    // never reads past either buffer, and such input reads as invalid rather than as an error.
    return signature.size() == crypto_sign_BYTES &&
           publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
           crypto_sign_verify_detached(bytes(signature), bytes(message), message.size(),
                                       bytes(publicKey)) == 0;
}

std::string toBase64(std::string_view data)
{
    initSodium();
    // The encoded length counts a terminating NUL: 32 bytes give 44 characters plus 1, so 45, and
    // the resize below drops the NUL.
    const size_t size = sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(size, '\0');
    sodium_bin2base64(text.data(), size, reinterpret_cast<const unsigned char *>(data.data()),
                      data.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<std::string> fromBase64(std::string_view text)
{
    initSodium();
    // Trimming lets the trailing newline that key and signature files end with pass.
    const std::string clean = trimmed(text);
    // Decoded data is never longer than its text, so the text's length is always a large enough
    // buffer.
    std::string data(clean.size(), '\0');
    size_t length = 0;
    const char *end = nullptr;
    // No characters are ignored, and `end` must reach the end of the text, so anything after valid
    // base64 rejects the whole input.
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(data.data()), data.size(),
                          clean.data(), clean.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != clean.data() + clean.size())
        return std::nullopt;
    data.resize(length);
    return data;
}

void writeSecretKeyFile(const fs::path &file, const std::string &secretKey)
{
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    // O_EXCL makes the open fail when the file exists, so an existing key is never overwritten;
    // 0600 is the creation mode, which the umask can only narrow.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        throw std::runtime_error(file.string() + ": " +
                                 (errno == EEXIST ? std::string("a key is already there")
                                                  : std::string(std::strerror(errno))));
    }
    const std::string content = toBase64(secretKey) + "\n";
    const bool written = ::write(fd, content.data(), content.size()) ==
                         static_cast<ssize_t>(content.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        // The incomplete file is removed, so that a later keygen to the same path is not refused
        // by O_EXCL.
        fs::remove(file);
        throw std::runtime_error(file.string() + ": cannot write the key");
    }
}

std::string readSecretKeyFile(const fs::path &file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        throw std::runtime_error(file.string() + ": " + std::strerror(errno));
    // Any group or other permission bit is refused: 0600 passes, 0640 fails because 0640 & 077 =
    // 040.
    if ((info.st_mode & 077) != 0)
        throw std::runtime_error(file.string() +
                                 ": readable by others; make it mode 600 (chmod 600)");
    std::string content = readFile(file);
    const auto key = fromBase64(content);
    // The base64 copy of the key is wiped once it is decoded; only the returned bytes remain.
    sodium_memzero(content.data(), content.size());
    if (!key || key->size() != crypto_sign_SECRETKEYBYTES)
        throw std::runtime_error(file.string() + ": not a secret signing key");
    return *key;
}

std::string sha256Hex(const std::string &data)
{
    initSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes(data), data.size());
    // sodium_bin2hex writes a NUL after the digits, so 32 digest bytes need 65 characters, cut
    // back to 64 afterwards.
    std::string hex(2 * sizeof digest + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
    hex.resize(2 * sizeof digest);
    return hex;
}

std::string signatureFileContent(const std::string &signature)
{
    // One base64 line ending in a newline, which fromBase64 trims off when signatureOfFile reads
    // it back.
    return toBase64(signature) + "\n";
}

std::string signatureOfFile(const std::string &content)
{
    const auto signature = fromBase64(content);
    // Text that is not base64 and base64 of any length other than crypto_sign_BYTES both count as
    // no signature.
    if (!signature || signature->size() != crypto_sign_BYTES)
        throw std::runtime_error("not a signature file");
    return *signature;
}

std::string readFile(const fs::path &file)
{
    // Binary mode keeps the bytes exactly as on disk, so signatures and digests cover the file
    // itself.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error(file.string() + ": cannot be read");
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

void writeFileAtomically(const fs::path &file, const std::string &content)
{
    // The temporary file sits beside the target, e.g. a.ini.part, so the rename stays within one
    // directory and replaces the target in one step.
    const fs::path temporary = fs::path(file).concat(".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        // close() flushes, so the stream state is checked after it to catch write errors that only
        // show on flush.
        if (!out)
            throw std::runtime_error(temporary.string() + ": cannot be written");
    }
    fs::rename(temporary, file);
}

bool isVersionNumber(std::string_view text)
{
    // regex_match needs the whole text to match: "3", "1.25" and "-2" pass, while "1.", ".5", "+3"
    // and "1.2.3" fail.
    static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?)");
    return std::regex_match(text.begin(), text.end(), number);
}

namespace {

// The name and SHA-256 hex digest of one file placed in the download folder, as the version ini
// lists them.
struct Published
{
    std::string name;
    std::string sha256;
};

// Copies `source` into the folder (unless it is already there) and signs it.
Published publishSigned(const fs::path &source, const fs::path &folder,
                        const std::string &secretKey)
{
    const std::string name = source.filename().string();
    const std::string content = readFile(source);
    const fs::path target = folder / name;
    // When source and target are the same file the copy is skipped, so a package already in the
    // folder is only signed; exists is tested first because equivalent reports an error for a
    // missing path.
    if (!fs::exists(target) || !fs::equivalent(source, target))
        writeFileAtomically(target, content);
    writeFileAtomically(folder / (name + ".sig"),
                        signatureFileContent(signDetached(content, secretKey)));
    // The digest is of the bytes that were read and signed, the same bytes the target now holds.
    return {name, sha256Hex(content)};
}

} // namespace

PublishResult publish(const PublishOptions &options)
{
    // Every option is checked before the secret key is read or anything is written, so a rejected
    // call changes nothing in the folder.
    if (!isVersionNumber(options.version))
        throw std::runtime_error("version \"" + options.version +
                                 "\" is not a decimal number such as 3 or 1.25");
    if (options.serverDir.empty())
        throw std::runtime_error("the server folder address is missing");
    if (options.infoFileName.empty() || options.infoFileName.find('/') != std::string::npos)
        throw std::runtime_error("the version ini needs a plain file name");
    if (!fs::is_regular_file(options.package))
        throw std::runtime_error(options.package.string() + ": no such file");
    const std::string packageName = options.package.filename().string();
    // Sharing a name would make the ini overwrite the package in the folder.
    if (packageName == options.infoFileName)
        throw std::runtime_error("the package cannot have the version ini's name");
    if (options.upgrader && !fs::is_regular_file(*options.upgrader))
        throw std::runtime_error(options.upgrader->string() + ": no such file");

    std::string secretKey = readSecretKeyFile(options.secretKeyFile);
    fs::create_directories(options.destination);

    const Published package = publishSigned(options.package, options.destination, secretKey);
    // Without an upgrader file, ExeDirUp carries the given name only, with no signature or digest
    // lines.
    std::string upgraderName = options.upgraderName;
    std::string upgraderSignature, upgraderSha256;
    if (options.upgrader) {
        const Published upgrader = publishSigned(*options.upgrader, options.destination, secretKey);
        upgraderName = upgrader.name;
        upgraderSignature = upgraderName + ".sig";
        upgraderSha256 = upgrader.sha256;
    }

    std::string serverDir = oneLine(options.serverDir);
    if (serverDir.back() != '/')
        serverDir += '/';
    std::ostringstream ini;
    // The ini uses CRLF line ends; texts the user supplies pass through oneLine, so each stays on
    // its own line.
    ini << "[QORVANEX_INFO]\r\n"
        << "VER=" << options.version << "\r\n"
        << "InfoFName=" << options.infoFileName << "\r\n"
        << "ServerDir=" << serverDir << "\r\n"
        << "Infotxt=" << oneLine(options.infoText) << "\r\n"
        << "\r\n"
        << "[QORVANEX_INFO_PC]\r\n"
        << "ExeDir=" << packageName << "\r\n"
        << "ExeDirSig=" << packageName << ".sig\r\n"
        << "ExeDirSha256=" << package.sha256 << "\r\n"
        << "ExeDirUp=" << oneLine(upgraderName) << "\r\n";
    if (!upgraderSignature.empty()) {
        ini << "ExeDirUpSig=" << upgraderSignature << "\r\n"
            << "ExeDirUpSha256=" << upgraderSha256 << "\r\n";
    }
    const std::string iniText = ini.str();
    const fs::path iniFile = options.destination / options.infoFileName;
    // A client that fetches between these two writes gets a pair that does not match; it refuses
    // it and installs nothing, which is safe, and finds the whole release at its next start.
    writeFileAtomically(fs::path(iniFile).concat(".sig"),
                        signatureFileContent(signDetached(iniText, secretKey)));
    writeFileAtomically(iniFile, iniText);

    PublishResult result{iniFile, toBase64(publicKeyOf(secretKey))};
    // The key copy is wiped once its public half has been derived for the result.
    sodium_memzero(secretKey.data(), secretKey.size());
    return result;
}

} // namespace qx::release
