/*
 * Turns what a finished host run left behind into a result and, when it failed, into one sentence.
 * read_host_result folds a missing, oversized or malformed file into the same HostResult shape as
 * a failure the host reported itself, so a caller tests ok and reads code. describe_host_failure
 * joins that code and stage with the way the process ended, and an abnormal end takes precedence
 * over what the file says.
 */
#include "plugins/host_result.h"

#include "plugins/plugin_catalog.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// Results are small; anything larger is not one.
constexpr std::size_t kMaxResultBytes = 4u * 1024u * 1024u;

HostResult failed(std::string code, std::string stage = {}) {
    HostResult result;
    result.code = std::move(code);
    result.stage = std::move(stage);
    return result;
}

} // namespace

HostResult read_host_result(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return failed("no_result");
    }
    // Asks for one byte more than the limit: a file of exactly 4 MiB passes, while a larger one
    // shows up as 4 MiB + 1 without being read whole.
    std::string bytes(kMaxResultBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxResultBytes) {
        return failed("unreadable_result");
    }
    const json document = json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object() || document.value("schema", 0) != 1) {
        return failed("unreadable_result");
    }
    const auto status = json_text(document, "status");
    const auto stage = json_text(document, "stage");
    // A missing status counts as a failure too. The stage is kept so that the message can name it.
    if (status != "ok") {
        const auto code = json_text(document, "code");
        return failed(code.empty() ? "unreadable_result" : code, stage);
    }
    HostResult result;
    result.ok = true;
    result.stage = stage;
    const auto classes = document.find("classes");
    if (classes == document.end() || !classes->is_array()) {
        return failed("unreadable_result", stage);
    }
    // One class without a classId rejects the whole result, since the id becomes part of the
    // catalogue entry's id and is what a later capture passes to the host.
    for (const auto& each : *classes) {
        if (!each.is_object() || json_text(each, "classId").empty()) {
            return failed("unreadable_result", stage);
        }
        result.classes.push_back({json_text(each, "classId"), json_text(each, "name"),
                                  json_text(each, "vendor"), json_text(each, "category"),
                                  json_text(each, "version")});
    }
    const auto size_of = [&](const char* key) {
        const auto found = document.find(key);
        return found != document.end() && found->is_number_integer() ? found->get<int>() : 0;
    };
    result.width = size_of("width");
    result.height = size_of("height");
    return result;
}

std::string describe_host_failure(const HostResult& result, const ProcessEnd& end) {
    // Brings its own leading space, so the sentences read the same with or without it: "did not
    // finish in time during "load" and was stopped".
    const auto at_stage = result.stage.empty() ? std::string() : " during \"" + result.stage + "\"";
    switch (end.kind) {
    case ProcessEnd::Kind::not_started:
        return "The plug-in host could not be started.";
    case ProcessEnd::Kind::stopped:
        return "The plug-in host was stopped.";
    case ProcessEnd::Kind::timed_out:
        return "The plug-in host did not finish in time" + at_stage + " and was stopped.";
    case ProcessEnd::Kind::signalled:
        return "The plug-in host ended abruptly (signal " + std::to_string(end.code) + ")" +
               at_stage + ".";
    case ProcessEnd::Kind::exited:
        break;
    }
    // Tested before the result codes, as a run cut short may have left no file and would otherwise
    // be worded as an unreadable result.
    if (end.code == 124) {
        return "The plug-in host's watchdog ended the run" + at_stage + ".";
    }
    if (result.code == "no_result" || result.code == "unreadable_result") {
        return "The plug-in host left no readable result (exit code " + std::to_string(end.code) +
               ").";
    }
    if (result.code == "process_exited") {
        return "The plug-in host ended" + at_stage + " before it wrote its result (exit code " +
               std::to_string(end.code) + ").";
    }
    return "The plug-in host failed" + at_stage + ": " + result.code + ".";
}

} // namespace quillarby::sidecar
