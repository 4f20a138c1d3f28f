/*
 * Holds the list of core schema changes and hands it out as a view of static data, which stays
 * valid for the whole run.
 */
#include "store/core_schema.h"

#include <array>

namespace quillarby::sidecar {

namespace {

constexpr std::array kCoreMigrations = {
    Migration{"core-0001-meta",
              "CREATE TABLE sidecar_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
              "INSERT INTO sidecar_meta (key, value)"
              " VALUES ('created_at', strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));"},
};

} // namespace

std::span<const Migration> core_migrations() {
    return kCoreMigrations;
}

} // namespace quillarby::sidecar
