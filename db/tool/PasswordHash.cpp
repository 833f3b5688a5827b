/*
 * Hashes and checks passwords with libsodium's crypto_pwhash string API at its interactive cost
 * limits. Each function calls sodium_init itself, so callers need no setup.
 */
#include "PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace qx::db {

std::string hashPassword(const std::string &password)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The output is NUL-terminated, so the string ends there.
    return out;
}

bool verifyPassword(const std::string &hash, const std::string &password)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    // Any nonzero result, including a malformed hash, counts as a mismatch.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace qx::db
