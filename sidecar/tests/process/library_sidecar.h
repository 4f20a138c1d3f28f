#pragma once
// The real quillarby-sidecar started as a child process over one sound library folder, ready once
// it has printed its ready line and indexed the library; for the process tests.

#include "child_process.h"
#include "http_client.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace quillarby::sidecar::testing {

class LibrarySidecar {
public:
    static constexpr auto kStartTimeout = std::chrono::seconds(30);
    static constexpr auto kIndexWaitLimit = std::chrono::seconds(20);

    /// Starts the sidecar with `switches`, keeping its data in `app_dir` (so a second one over
    /// the same folders finds it), and waits until `library` is indexed (when `library` does not
    /// exist, until the sidecar answers with no database).
    LibrarySidecar(const std::filesystem::path& app_dir, const std::filesystem::path& library,
                   const std::vector<std::string>& switches = {"--test-silent-audio"})
        : library_present_(std::filesystem::exists(library)),
          process_(arguments(switches),
                   environment_with({"QUILLARBY_APP_DIR=" + app_dir.string(),
                                     "QUILLARBY_SOUND_LIBRARY_DIRS=" + library.string()},
                                    {"QUILLARBY_HOST_PID"})) {
        const auto line = process_.read_line(kStartTimeout);
        std::smatch match;
        const std::regex ready("^VX_SIDECAR_READY port=([0-9]+) token=(\\S+)$");
        if (!line || !std::regex_match(*line, match, ready)) {
            throw std::runtime_error("the sidecar printed no ready line");
        }
        port_ = static_cast<std::uint16_t>(std::stoul(match[1]));
        token_ = match[2];
        wait_until_indexed();
    }

    /// One request with the bearer token; a JSON content type when `body` is not empty.
    HttpResponse call(http::verb method, const std::string& target, const std::string& body = {},
                      const Headers& more_headers = {}) const {
        Headers headers{{"Authorization", "Bearer " + token_}};
        if (!body.empty()) {
            headers.emplace_back("Content-Type", "application/json");
        }
        headers.insert(headers.end(), more_headers.begin(), more_headers.end());
        return http_call(port_, method, target, headers, body);
    }

    HttpResponse call_json(http::verb method, const std::string& target,
                           const nlohmann::json& body) const {
        return call(method, target, body.dump());
    }

    /// A GET that is expected to answer 200, parsed.
    nlohmann::json get(const std::string& target) const {
        const auto response = call(http::verb::get, target);
        EXPECT_EQ(response.result_int(), 200) << target << ": " << response.body();
        return nlohmann::json::parse(response.body());
    }

    /// Asks the sidecar to stop and expects a clean exit.
    void stop() {
        process_.signal(SIGTERM);
        const auto status = process_.wait(std::chrono::seconds(30));
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    ChildProcess& process() { return process_; }

private:
    static std::vector<std::string> arguments(const std::vector<std::string>& switches) {
        std::vector<std::string> all{QUILLARBY_SIDECAR_EXE};
        all.insert(all.end(), switches.begin(), switches.end());
        return all;
    }

    void wait_until_indexed() const {
        const auto deadline = std::chrono::steady_clock::now() + kIndexWaitLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            // The library folder's database, and those made by imports (never indexed at start).
            const auto databases = get("/sound-library/databases")["databases"];
            const bool all_idle =
                std::all_of(databases.begin(), databases.end(), [](const auto& database) {
                    return database["index"].value("state", "idle") == "idle";
                });
            if (library_present_ ? !databases.empty() && all_idle : databases.empty()) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("the library was not indexed in time");
    }

    bool library_present_;
    ChildProcess process_;
    std::uint16_t port_ = 0;
    std::string token_;
};

} // namespace quillarby::sidecar::testing
