/*
 * Keeps job records in one SQLite table, each as JSON text under its job id. Saving overwrites the
 * row of a known id. Loading deletes old rows, parses the rest leniently and turns jobs that had
 * not ended into cancelled ones, so it must come before a new job starts: it would mark a running
 * job's row as cancelled too.
 */
#include "ucs/ucs_job_store.h"

#include <array>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

constexpr std::array kUcsJobStoreMigrations = {
    Migration{"ucs-0001-jobs", "CREATE TABLE ucs_jobs ("
                               " id TEXT PRIMARY KEY,"
                               " record TEXT NOT NULL);"},
};

// An absent key and a value of the wrong type both give the fallback, so one bad field does not
// cost the whole record. A value that is not an object counts as having no keys.
template <class T> T field(const json& value, const char* key, T fallback) {
    const auto found = value.find(key);
    if (found == value.end()) {
        return fallback;
    }
    try {
        return found->get<T>();
    } catch (const json::exception&) {
        return fallback;
    }
}

} // namespace

std::span<const Migration> ucs_job_migrations() {
    return kUcsJobStoreMigrations;
}

UcsJobRecord ucs_job_from_json(const json& value) {
    UcsJobRecord job;
    if (!value.is_object()) {
        return job;
    }
    job.id = field<std::string>(value, "id", "");
    // A record without a status counts as failed, which is a finished status, so loading does not
    // turn it into a cancelled one.
    job.status = field<std::string>(value, "status", "failed");
    job.mode = field<std::string>(value, "mode", "");
    job.total = field<std::int64_t>(value, "total", 0);
    job.processed = field<std::int64_t>(value, "processed", 0);
    job.classified = field<std::int64_t>(value, "classified", 0);
    job.skipped = field<std::int64_t>(value, "skipped", 0);
    job.failed = field<std::int64_t>(value, "failed", 0);
    job.message = field<std::string>(value, "message", "");
    job.database_ids = field<std::vector<std::int64_t>>(value, "database_ids", {});
    job.database_names = field<std::vector<std::string>>(value, "database_names", {});
    if (const auto errors = value.find("errors"); errors != value.end() && errors->is_array()) {
        for (const auto& error : *errors) {
            job.errors.push_back({field<std::int64_t>(error, "asset_id", 0),
                                  field<std::string>(error, "name", ""),
                                  field<std::string>(error, "message", "")});
        }
    }
    return job;
}

void save_ucs_job(Store& store, const UcsJobRecord& job) {
    store.with([&](Database& db) {
        // The upsert keeps the row's rowid, the order used when loading; REPLACE would give a
        // known job a new rowid and move it to the end.
        auto save = db.prepare("INSERT INTO ucs_jobs (id, record) VALUES (?1, ?2)"
                               " ON CONFLICT(id) DO UPDATE SET record = excluded.record");
        save.bind(1, job.id).bind(2, job.to_json().dump());
        save.run();
    });
}

std::vector<UcsJobRecord> load_ucs_jobs(Store& store, std::size_t limit) {
    std::vector<UcsJobRecord> jobs;
    store.with([&](Database& db) {
        Transaction transaction(db);
        // With a limit of 50 and 53 rows, the 3 rows with the lowest rowids go.
        auto stale = db.prepare("DELETE FROM ucs_jobs WHERE rowid NOT IN"
                                " (SELECT rowid FROM ucs_jobs ORDER BY rowid DESC LIMIT ?1)");
        stale.bind(1, static_cast<std::int64_t>(limit));
        stale.run();
        auto select = db.prepare("SELECT record FROM ucs_jobs ORDER BY rowid");
        while (select.step()) {
            // With exceptions turned off, unreadable text parses to a discarded value, which gives
            // a record with an empty id, skipped below.
            auto job = ucs_job_from_json(json::parse(select.column_text(0), nullptr, false));
            if (job.id.empty()) {
                continue;
            }
            jobs.push_back(std::move(job));
        }
        // Runs after the select has reached its end, so no row is rewritten while the table is
        // still being read.
        for (auto& job : jobs) {
            if (!job.finished()) {
                job.status = "cancelled";
                job.message = kUcsJobInterruptedMessage;
                auto save = db.prepare("UPDATE ucs_jobs SET record = ?2 WHERE id = ?1");
                save.bind(1, job.id).bind(2, job.to_json().dump());
                save.run();
            }
        }
        transaction.commit();
    });
    return jobs;
}

} // namespace quillarby::sidecar
