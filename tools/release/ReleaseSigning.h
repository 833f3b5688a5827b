#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qx::release {

// Ed25519 keys and detached signatures (libsodium), in the forms the upgrade program reads: the
// public key as one base64 text, a signature file as one base64 line.

struct KeyPair
{
    std::string publicKey; // 32 bytes
    std::string secretKey; // 64 bytes
};

KeyPair generateKeyPair();
std::string publicKeyOf(const std::string &secretKey);
std::string signDetached(const std::string &message, const std::string &secretKey);
bool verifyDetached(const std::string &message, const std::string &signature,
                    const std::string &publicKey);

std::string toBase64(std::string_view bytes);
std::optional<std::string> fromBase64(std::string_view text);

// The secret key file: created with mode 600 and never over an existing file, so that a second
// keygen cannot silently replace the key every installation trusts.
void writeSecretKeyFile(const std::filesystem::path &file, const std::string &secretKey);
std::string readSecretKeyFile(const std::filesystem::path &file);

// The SHA-256 of the bytes in lower-case hex, as the version ini carries it.
std::string sha256Hex(const std::string &data);

std::string signatureFileContent(const std::string &signature);
std::string signatureOfFile(const std::string &content); // throws when it holds none

std::string readFile(const std::filesystem::path &file);
// Written beside the target and renamed over it: readers see the old file or the new one.
void writeFileAtomically(const std::filesystem::path &file, const std::string &content);

// A release version: a decimal number such as "3" or "1.25" (a negative one stops the clients).
bool isVersionNumber(std::string_view text);

struct PublishOptions
{
    std::filesystem::path secretKeyFile;
    std::string version;
    std::string serverDir;                  // the address the download folder is served at
    std::filesystem::path destination;      // the download folder itself
    std::filesystem::path package;
    std::optional<std::filesystem::path> upgrader; // qorvanexup, published beside the package
    std::string upgraderName;               // ExeDirUp when no upgrader file is published
    std::string infoFileName = "newqorvanex.ini";
    std::string infoText;
};

struct PublishResult
{
    std::filesystem::path versionIni;
    std::string publicKey; // base64
};

// Copies the package (and the upgrade program) into the download folder with their signatures,
// then writes and signs the version ini that names them with their SHA-256 digests. The ini
// comes last, so that it never names a package that is not there yet. The digests inside the
// signed ini bind this version to exactly these files: an older package, signed as genuinely
// in its day, no longer passes for this release.
PublishResult publish(const PublishOptions &options);

} // namespace qx::release
