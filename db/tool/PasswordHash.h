#pragma once

#include <string>

namespace qx::db {

// argon2id hash in libsodium's self-describing string form.
std::string hashPassword(const std::string &password);
bool verifyPassword(const std::string &hash, const std::string &password);

// What the client sees in a password column instead of the secret.
inline constexpr const char *kPasswordMask = "********";

} // namespace qx::db
