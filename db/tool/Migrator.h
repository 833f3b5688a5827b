#pragma once

#include "PgConn.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qx::db {

struct Migration
{
    int version = 0;
    std::string name;
    std::filesystem::path file;
};

// Numbered migrations "NNNN_name.sql" of one folder, in version order. Two files with the same
// number are an error: the order would be ambiguous.
std::vector<Migration> listMigrations(const std::filesystem::path &dir);

// Applies the migrations of `dir` that the database has not seen yet, each in its own
// transaction together with its row in schema_migrations. Returns the versions applied now.
// Running it again applies nothing.
std::vector<int> applyMigrations(PgConn &conn, const std::filesystem::path &dir);

// Runs a whole SQL file in one transaction.
void execFile(PgConn &conn, const std::filesystem::path &file);

std::string readFile(const std::filesystem::path &file);

} // namespace qx::db
