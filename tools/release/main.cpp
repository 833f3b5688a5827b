// qorvanex-release: makes the signing key, signs files and publishes a release into the download
// folder that the main program and qorvanexup read.
#include "ReleaseSigning.h"

#include <sodium.h>

#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qx::release;

namespace {

// Printed to stdout for help, and to stderr after the message on a usage error.
const char *const usageText = R"(usage: qorvanex-release COMMAND ...

  keygen SECRET_KEY_FILE
        make a signing key; writes the secret key (mode 600, never over an existing file) and
        prints the public key in base64: the setting UpdatePublicKey, or the build's
        QX_UPDATE_PUBLIC_KEY
  pubkey SECRET_KEY_FILE
        print the public key of a secret key
  sign SECRET_KEY_FILE FILE [SIGNATURE_FILE]
        write the detached signature of FILE (default FILE.sig)
  verify PUBLIC_KEY FILE [SIGNATURE_FILE]
        exit 0 when the signature of FILE (default FILE.sig) is valid
  publish --key SECRET_KEY_FILE --version VER --server-dir URL --dest DIR
          [--info-name newqorvanex.ini] [--info-text TEXT]
          [--upgrader FILE | --upgrader-name NAME] PACKAGE
        copy PACKAGE (and the upgrade program) with their signatures into DIR, then write and
        sign the version ini that announces version VER at URL
)";

// Separates bad invocations, which exit 2 with the usage text, from failures while working, which
// exit 1.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// "--name value" options and the remaining plain arguments.
struct Arguments
{
    std::map<std::string, std::string> options;
    std::vector<std::string> plain;

    Arguments(int argc, char **argv, int from, const std::vector<std::string> &known)
    {
        // Arguments not starting with "--" are plain; an option takes the next argument as its
        // value whatever it looks like, and a repeated option keeps its last value. With an empty
        // `known` list every "--" argument is rejected, so keygen, pubkey, sign and verify take no
        // options.
        for (int i = from; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg.rfind("--", 0) != 0) {
                plain.push_back(arg);
                continue;
            }
            bool isKnown = false;
            for (const auto &k : known)
                isKnown = isKnown || k == arg;
            if (!isKnown)
                throw UsageError("unknown option " + arg);
            // An option as the last argument has no value, e.g. "publish --dest".
            if (i + 1 >= argc)
                throw UsageError(arg + " needs a value");
            options[arg] = argv[++i];
        }
    }

    std::string required(const std::string &name) const
    {
        const auto it = options.find(name);
        // An option given with an empty value counts as missing.
        if (it == options.end() || it->second.empty())
            throw UsageError(name + " is required");
        return it->second;
    }

    std::string optional(const std::string &name, const std::string &fallback) const
    {
        const auto it = options.find(name);
        // Unlike required, an empty value that was given is returned as is and does not fall back.
        return it == options.end() ? fallback : it->second;
    }
};

void expectPlain(const Arguments &args, size_t least, size_t most)
{
    if (args.plain.size() < least || args.plain.size() > most)
        throw UsageError("wrong number of arguments");
}

int keygen(const Arguments &args)
{
    expectPlain(args, 1, 1);
    KeyPair keys = generateKeyPair();
    // The key file is written before the public key is printed, so when the file already exists
    // the exception stops the command and no public key is printed for a key that was not saved.
    writeSecretKeyFile(args.plain[0], keys.secretKey);
    // Wipes the in-memory secret once it is saved.
    sodium_memzero(keys.secretKey.data(), keys.secretKey.size());
    std::cout << toBase64(keys.publicKey) << "\n";
    return 0;
}

int pubkey(const Arguments &args)
{
    expectPlain(args, 1, 1);
    std::string secretKey = readSecretKeyFile(args.plain[0]);
    std::cout << toBase64(publicKeyOf(secretKey)) << "\n";
    sodium_memzero(secretKey.data(), secretKey.size());
    return 0;
}

int sign(const Arguments &args)
{
    expectPlain(args, 2, 3);
    std::string secretKey = readSecretKeyFile(args.plain[0]);
    const fs::path file = args.plain[1];
    // Without a third argument the signature goes beside the file: app.tar gives app.tar.sig.
    const fs::path signatureFile =
        args.plain.size() > 2 ? fs::path(args.plain[2]) : fs::path(file).concat(".sig");
    const std::string signature = signDetached(readFile(file), secretKey);
    // The key is wiped as soon as the signature exists, before any file is written.
    sodium_memzero(secretKey.data(), secretKey.size());
    writeFileAtomically(signatureFile, signatureFileContent(signature));
    std::cout << signatureFile.string() << "\n";
    return 0;
}

int verify(const Arguments &args)
{
    expectPlain(args, 2, 3);
    // The public key is given inline as base64 text, not as a file; a decoded key of the wrong
    // size reaches verifyDetached and ends in NOT valid with exit 1.
    const auto publicKey = fromBase64(args.plain[0]);
    if (!publicKey)
        throw UsageError("the public key is not base64");
    const fs::path file = args.plain[1];
    const fs::path signatureFile =
        args.plain.size() > 2 ? fs::path(args.plain[2]) : fs::path(file).concat(".sig");
    // An unreadable file, or a signature file with no signature in it, throws and ends in exit 1
    // from main, the same code as an invalid signature.
    if (verifyDetached(readFile(file), signatureOfFile(readFile(signatureFile)), *publicKey)) {
        std::cout << "valid\n";
        return 0;
    }
    std::cerr << "qorvanex-release: the signature is NOT valid\n";
    return 1;
}

int publishCommand(const Arguments &args)
{
    expectPlain(args, 1, 1);
    if (args.options.count("--upgrader") && args.options.count("--upgrader-name"))
        throw UsageError("--upgrader and --upgrader-name exclude each other");
    PublishOptions options;
    options.secretKeyFile = args.required("--key");
    options.version = args.required("--version");
    options.serverDir = args.required("--server-dir");
    options.destination = args.required("--dest");
    options.infoFileName = args.optional("--info-name", options.infoFileName);
    options.infoText = args.optional("--info-text", "");
    if (args.options.count("--upgrader"))
        options.upgrader = fs::path(args.required("--upgrader"));
    // The fallback name is set even when --upgrader is given; publish then replaces it with the
    // upgrader file's own name.
    options.upgraderName = args.optional("--upgrader-name", "qorvanexup.exe");
    options.package = args.plain[0];
    const PublishResult result = publish(options);
    std::cout << "published version " << options.version << ": " << result.versionIni.string()
              << "\npublic key: " << result.publicKey << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit codes are 0 for success, 1 for a failure or an invalid signature, and 2 for wrong
    // usage.
    if (argc < 2) {
        std::cerr << usageText;
        return 2;
    }
    const std::string command = argv[1];
    try {
        if (command == "keygen")
            return keygen(Arguments(argc, argv, 2, {}));
        if (command == "pubkey")
            return pubkey(Arguments(argc, argv, 2, {}));
        if (command == "sign")
            return sign(Arguments(argc, argv, 2, {}));
        if (command == "verify")
            return verify(Arguments(argc, argv, 2, {}));
        if (command == "publish") {
            return publishCommand(Arguments(argc, argv, 2,
                                            {"--key", "--version", "--server-dir", "--dest",
                                             "--info-name", "--info-text", "--upgrader",
                                             "--upgrader-name"}));
        }
        if (command == "-h" || command == "--help" || command == "help") {
            std::cout << usageText;
            return 0;
        }
        throw UsageError("unknown command " + command);
    } catch (const UsageError &e) {
        // UsageError is caught before std::exception, which it derives from, so usage errors get
        // the usage text and exit 2.
        std::cerr << "qorvanex-release: " << e.what() << "\n\n" << usageText;
        return 2;
    } catch (const std::exception &e) {
        std::cerr << "qorvanex-release: " << e.what() << "\n";
        return 1;
    }
}
