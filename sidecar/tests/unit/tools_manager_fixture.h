/*
 * Sets up the store, the catalogue files and a started ToolsManager for each test, with helpers to
 * look up and await jobs and packages. Jobs run in the background and advance by the steps a test
 * grants, so a test grants steps and then polls until the job shows the expected state. Calling
 * open() again acts as a restart over the same database and folders.
 */
#pragma once
// A tools manager over a fixture catalogue in a temporary folder, stepped so that tests decide
// how many chunks a copy gets.

#include "sound_fixtures.h"
#include "store/store.h"
#include "temp_dir.h"
#include "tool_catalog_fixture.h"
#include "tools/tools_manager.h"
#include "tools/tools_schema.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>

namespace quillarby::sidecar::testing {

/// 16 + 8 bytes: six chunks of four bytes.
inline const FixturePackage kAlpha{
    "alpha", "1.0.0", {{"model.bin", "0123456789abcdef"}, {"cfg/config.json", "{\"a\":1}\n"}}};
// 12 bytes, which makes three chunks of four.
inline const FixturePackage kBeta{
    "beta", "2.1.0", {{"ocr.bin", "beta-weights"}}, {{"capability", "video_ocr"}}};

class ToolsManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        write_tool_catalog(catalog_, {kAlpha, kBeta});
        open();
    }

    // The manager is dropped before the store because it works on that store, and both go before
    // the file is opened again. Without a quota argument no limit is set.
    void open(std::optional<std::uint64_t> quota = std::nullopt) {
        manager_.reset();
        store_.reset();
        store_.emplace(dir_.path() / "db.sqlite3", tools_migrations());
        ToolsOptions options;
        options.catalog_dir = catalog_;
        options.tools_dir = tools_;
        options.chunk_bytes = 4;
        options.quota_bytes = quota;
        options.stepped = true;
        notices_.clear();
        manager_ = std::make_unique<ToolsManager>(*store_, options, notices_);
        manager_->start();
    }

    // Returns a fresh snapshot, or JSON null if no job has this id.
    nlohmann::json job(const std::string& id) {
        const auto answer = manager_->jobs();
        // answer must be a named variable: looping directly over a member of the temporary would
        // leave the loop with a dangling reference.
        for (const auto& entry : answer["jobs"]) {
            if (entry["jobId"] == id) {
                return entry;
            }
        }
        return nullptr;
    }

    /// Polls the job until `done` holds (a generous bound, not a timing test).
    nlohmann::json wait_for(const std::string& id,
                            const std::function<bool(const nlohmann::json&)>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            auto found = job(id);
            if (!found.is_null() && done(found)) {
                return found;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A non-fatal failure is used because the fatal macros cannot return a value. The caller
        // then gets the latest snapshot, which may be null.
        ADD_FAILURE() << "job " << id << " never reached the awaited state: " << job(id).dump();
        return job(id);
    }

    nlohmann::json wait_for_state(const std::string& id, const std::string& state) {
        return wait_for(id, [&](const nlohmann::json& entry) { return entry["state"] == state; });
    }

    nlohmann::json package(const std::string& id) {
        const auto answer = manager_->catalog();
        for (const auto& entry : answer["packages"]) {
            if (entry["packageId"] == id) {
                return entry;
            }
        }
        return nullptr;
    }

    // A staging folder that was not created yet counts as empty. The error_code overloads keep a
    // file system error from throwing.
    bool staging_empty() const {
        std::error_code error;
        return !std::filesystem::exists(tools_ / "staging", error) ||
               std::filesystem::is_empty(tools_ / "staging", error);
    }

    // The order of members matters: dir_ has to exist before the two paths built from it, and
    // since destruction runs backwards, the manager goes first and the temporary folder last.
    TempDir dir_;
    std::filesystem::path catalog_ = dir_.path() / "catalog";
    std::filesystem::path tools_ = dir_.path() / "tools";
    std::optional<Store> store_;
    std::vector<std::string> notices_;
    std::unique_ptr<ToolsManager> manager_;
};

} // namespace quillarby::sidecar::testing
