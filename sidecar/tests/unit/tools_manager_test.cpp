/*
 * Follows ToolsManager through install, pause, cancel, retry, verify, repair, removal and restart.
 * Most tests grant a number of four-byte steps, wait for a job state and then compare three views:
 * the job, the package entry in the catalogue, and the files on disk. Exact step counts are used
 * where a job must stop halfway, and generous ones where it should run to its end. Refusals are
 * checked by exception type or by their code.
 */
#include "tools_manager_fixture.h"

#include <fstream>
#include <sstream>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using SidecarToolsManager = testing::ToolsManagerFixture;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty, so a
// comparison with expected content fails.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SidecarToolsManager, InstallsInChunksWithPauseAndResume) {
    const auto started = manager_->install("alpha", "1.0.0");
    const std::string id = started["jobId"];
    EXPECT_EQ(started["totalBytes"], 24);
    // No step is granted yet, so the job cannot have moved on and these actions are stable.
    EXPECT_EQ(started["actions"], json({"pause", "cancel"}));

    // Two steps of four bytes give the 8 completed bytes, which is halfway through the 16 bytes of
    // model.bin.
    manager_->grant_steps(2);
    auto running = wait_for(id, [](const json& job) { return job["completedBytes"] == 8; });
    EXPECT_EQ(running["state"], "downloading");
    EXPECT_EQ(running["currentFile"], "model.bin");

    const auto paused = manager_->job_action(id, "pause");
    EXPECT_EQ(paused["state"], "paused");
    EXPECT_EQ(paused["actions"], json({"resume", "cancel"}));
    // Steps granted during the pause are not lost: they are used after the resume, taking the job
    // from 8 to 8 + 3 * 4 = 20 bytes.
    manager_->grant_steps(3);
    EXPECT_EQ(job(id)["completedBytes"], 8) << "a paused job copies nothing";
    EXPECT_EQ(package("alpha")["installationStatus"], "not_managed");

    EXPECT_EQ(manager_->job_action(id, "resume")["state"], "queued");
    wait_for(id, [](const json& job) { return job["completedBytes"] == 20; });
    // The last four bytes complete the 24. Until then the package could not show as installed.
    manager_->grant_steps(1);
    const auto done = wait_for_state(id, "completed");
    EXPECT_EQ(done["completedBytes"], 24);
    EXPECT_EQ(done["actions"], json::array());

    const auto listed = package("alpha");
    EXPECT_EQ(listed["installationStatus"], "installed");
    const std::string installation = listed["installationId"];
    const auto folder = manager_->installation_folder(installation);
    EXPECT_EQ(read_file(folder / "model.bin"), "0123456789abcdef");
    EXPECT_EQ(read_file(folder / "cfg" / "config.json"), "{\"a\":1}\n");
    EXPECT_TRUE(staging_empty());
    // Comparing the whole array also catches an extra installation or an unexpected field.
    EXPECT_EQ(manager_->installations()["installations"],
              json::array({{{"installationId", installation},
                            {"packageId", "alpha"},
                            {"version", "1.0.0"},
                            {"status", "installed"},
                            {"sizeBytes", 24}}}));

    // Kept across a restart.
    open();
    // The same id comes back from a new manager, so it was read from storage and not made anew.
    EXPECT_EQ(package("alpha")["installationId"], installation);
    EXPECT_EQ(package("alpha")["installationStatus"], "installed");
}

TEST_F(SidecarToolsManager, AFileListedTwiceCountsOnce) {
    // The same file twice (as a manifest written by hand may list it), and a package whose two
    // entries for one path disagree, which cannot be installed as listed.
    testing::write_tool_catalog(
        catalog_,
        {testing::kAlpha,
         {"twice", "1.0.0", {{"model.bin", "0123456789abcdef"}, {"model.bin", "0123456789abcdef"}}},
         {"clash", "1.0.0", {{"model.bin", "0123"}, {"model.bin", "4567"}}}});
    // The running manager still holds the catalogue from SetUp; opening again makes it read the
    // new one.
    open();
    EXPECT_EQ(package("twice")["downloadBytes"], 16);
    EXPECT_EQ(package("twice")["files"].size(), 1u);
    EXPECT_TRUE(package("clash").is_null());

    const std::string id = manager_->install("twice", "1.0.0")["jobId"];
    EXPECT_EQ(job(id)["totalBytes"], 16);
    // Four steps would do. The surplus gives a second copy of the file the chance to show up as 32
    // bytes instead of 16.
    manager_->grant_steps(100);
    EXPECT_EQ(wait_for_state(id, "completed")["completedBytes"], 16);
    const auto installed = manager_->installations()["installations"];
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0]["sizeBytes"], 16);
}

TEST_F(SidecarToolsManager, FailedOrCancelledInstallsLeaveNoFilesAndNoInstallation) {
    // The third value of a file entry replaces its real digest. A quota of 10 bytes is below the
    // 16 the file needs. For the missing source, the manifest still lists the file, which is
    // deleted before the install.
    const struct {
        const char* name;
        testing::FixturePackage package;
        std::optional<std::uint64_t> quota;
        const char* expected;
    } cases[] = {
        {"digest mismatch",
         {"gamma", "1", {{"w.bin", "weights", std::string(64, 'a')}}},
         std::nullopt,
         "integrity_failed"},
        {"name leaving the folder",
         {"gamma", "1", {{"ok.bin", "fine"}, {"../../escape.bin", "bad"}}},
         std::nullopt,
         "unsafe_path"},
        {"quota", {"gamma", "1", {{"w.bin", "0123456789abcdef"}}}, 10, "insufficient_disk"},
        {"missing source", {"gamma", "1", {{"w.bin", "abc"}}}, std::nullopt, "download_failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(catalog_);
        testing::write_tool_catalog(catalog_, {c.package});
        if (std::string(c.expected) == "download_failed") {
            fs::remove(catalog_ / "gamma" / "1" / "w.bin");
        }
        // The catalogue is new for each case, but the database and the tools folder carry over, so
        // leftovers of an earlier case would be noticed as well.
        open(c.quota);
        // Steps may be granted before there is a job; they wait for the next one.
        manager_->grant_steps(1000);
        const std::string id = manager_->install("gamma", "1")["jobId"];
        const auto failed = wait_for_state(id, "failed");
        EXPECT_EQ(failed["errorCode"], c.expected);
        EXPECT_EQ(failed["actions"], json({"cancel", "retry"}));
        EXPECT_EQ(package("gamma")["installationStatus"], "not_managed");
        EXPECT_TRUE(manager_->installations()["installations"].empty());
        EXPECT_TRUE(staging_empty());
        EXPECT_TRUE(fs::is_empty(tools_ / "installations"));
        // Two levels up from a job's folder in tools/staging is the tools folder itself, so an
        // escaped file would land here; the next line looks one level higher.
        EXPECT_FALSE(fs::exists(tools_ / "escape.bin"));
        EXPECT_FALSE(fs::exists(dir_.path() / "escape.bin"));
    }

    // Cancelled while copying.
    fs::remove_all(catalog_);
    testing::write_tool_catalog(catalog_, {testing::kAlpha});
    open();
    const std::string id = manager_->install("alpha", "1.0.0")["jobId"];
    // Three steps stop the job at 12 of 24 bytes, within model.bin.
    manager_->grant_steps(3);
    wait_for(id, [](const json& job) { return job["completedBytes"] == 12; });
    // Proves that there is something to clean up; otherwise the empty folder after the cancel
    // would say nothing.
    EXPECT_FALSE(staging_empty());
    const auto cancelled = manager_->job_action(id, "cancel");
    EXPECT_EQ(cancelled["state"], "cancelled");
    // Checked without waiting: by the time cancel returns, the partial files are gone.
    EXPECT_TRUE(staging_empty());
    EXPECT_EQ(package("alpha")["installationStatus"], "not_managed");
    // Cancelled is final, unlike paused or failed.
    EXPECT_THROW(manager_->job_action(id, "resume"), ToolRefusal);
}

TEST_F(SidecarToolsManager, ALinkInTheCatalogueLeadingOutIsRefused) {
    testing::write_text_file(dir_.path() / "private.key", "secret");
    // The link needs the name to be free, so the real file goes first.
    fs::remove(catalog_ / "beta" / "2.1.0" / "ocr.bin");
    fs::create_symlink(dir_.path() / "private.key", catalog_ / "beta" / "2.1.0" / "ocr.bin");
    manager_->grant_steps(1000);
    const std::string id = manager_->install("beta", "2.1.0")["jobId"];
    // The linked content would not match the manifest either. Getting unsafe_path and not
    // integrity_failed shows that the link is refused before its content is judged.
    EXPECT_EQ(wait_for_state(id, "failed")["errorCode"], "unsafe_path");
    EXPECT_TRUE(staging_empty());
}

TEST_F(SidecarToolsManager, RetryStartsAFailedInstallAgain) {
    // The damaged text has the same 12 bytes as the original and the manifest is left alone, so
    // the digest is what gives it away.
    testing::write_text_file(catalog_ / "beta" / "2.1.0" / "ocr.bin", "damaged-file");
    manager_->grant_steps(1000);
    const std::string id = manager_->install("beta", "2.1.0")["jobId"];
    EXPECT_EQ(wait_for_state(id, "failed")["errorCode"], "integrity_failed");
    testing::write_text_file(catalog_ / "beta" / "2.1.0" / "ocr.bin", "beta-weights");
    // Retry goes on under the same job id and starts from the queue again. The 1000 steps cover
    // both attempts.
    EXPECT_EQ(manager_->job_action(id, "retry")["state"], "queued");
    const auto done = wait_for_state(id, "completed");
    // The error of the first attempt must not linger on a job that succeeded.
    EXPECT_FALSE(done.contains("errorCode"));
    EXPECT_EQ(package("beta")["installationStatus"], "installed");
}

TEST_F(SidecarToolsManager, VerifyFindsDamageAndRepairRestoresTheFiles) {
    manager_->grant_steps(1000);
    wait_for_state(manager_->install("alpha", "1.0.0")["jobId"], "completed");
    const std::string installation = package("alpha")["installationId"];
    const auto folder = manager_->installation_folder(installation);

    // Verifying counts bytes as copying does: all 24 are read.
    const std::string clean = manager_->installation_action(installation, "verify")["jobId"];
    EXPECT_EQ(wait_for_state(clean, "completed")["completedBytes"], 24);

    // Only the last character differs and the length stays 16, so a check of file sizes would miss
    // it.
    testing::write_text_file(folder / "model.bin", "0123456789abcdeX");
    const std::string check = manager_->installation_action(installation, "verify")["jobId"];
    const auto failed = wait_for_state(check, "failed");
    EXPECT_EQ(failed["errorCode"], "integrity_failed");
    // A failed verify also marks the installation, and the mark stays until a repair succeeds.
    EXPECT_EQ(package("alpha")["installationStatus"], "corrupt");
    EXPECT_TRUE(job(clean).is_null()) << "a new task replaces the finished one of the same item";

    const std::string repair = manager_->installation_action(installation, "repair")["jobId"];
    wait_for_state(repair, "completed");
    // Repair puts the file back in the same folder and, as checked below, keeps the installation
    // id, so paths and ids held elsewhere stay valid.
    EXPECT_EQ(read_file(folder / "model.bin"), "0123456789abcdef");
    EXPECT_EQ(package("alpha")["installationStatus"], "installed");
    EXPECT_EQ(package("alpha")["installationId"], installation);
    EXPECT_TRUE(staging_empty());

    // A missing file counts as damage just like a changed one.
    fs::remove(folder / "cfg" / "config.json");
    wait_for_state(manager_->installation_action(installation, "verify")["jobId"], "failed");
    EXPECT_EQ(package("alpha")["installationStatus"], "corrupt");
}

TEST_F(SidecarToolsManager, UninstallRemovesOnlyThatInstallation) {
    manager_->grant_steps(1000);
    wait_for_state(manager_->install("alpha", "1.0.0")["jobId"], "completed");
    wait_for_state(manager_->install("beta", "2.1.0")["jobId"], "completed");
    const std::string alpha = package("alpha")["installationId"];
    const std::string beta = package("beta")["installationId"];

    manager_->remove_installation(alpha);
    // installation_folder still gives a path for a removed id, so a returned path does not prove
    // that the installation exists.
    EXPECT_FALSE(fs::exists(manager_->installation_folder(alpha)));
    EXPECT_EQ(read_file(manager_->installation_folder(beta) / "ocr.bin"), "beta-weights");
    EXPECT_EQ(package("alpha")["installationStatus"], "not_managed");
    EXPECT_FALSE(package("alpha").contains("installationId"));
    EXPECT_EQ(manager_->installations()["installations"].size(), 1u);
    EXPECT_EQ(manager_->jobs()["jobs"].size(), 1u) << "the finished job of the removed item goes";
    // Removing twice is reported as not found instead of passing quietly.
    EXPECT_THROW(manager_->remove_installation(alpha), ToolNotFound);

    // After a restart the removal must still hold, and beta must be untouched.
    open();
    EXPECT_EQ(package("alpha")["installationStatus"], "not_managed");
    EXPECT_EQ(package("beta")["installationStatus"], "installed");
}

TEST_F(SidecarToolsManager, RefusesWhatCannotBeDone) {
    EXPECT_THROW(manager_->install("alpha", "9.9.9"), ToolNotFound);
    EXPECT_THROW(manager_->install("nobody", "1.0.0"), ToolNotFound);
    EXPECT_THROW(manager_->job_action("job-missing", "pause"), ToolNotFound);
    EXPECT_THROW(manager_->installation_action("inst-missing", "verify"), ToolNotFound);

    // Without granted steps this job stays unfinished, which makes the job_in_progress check below
    // independent of timing.
    const std::string id = manager_->install("alpha", "1.0.0")["jobId"];
    // Turns a refusal into its code so that it can be compared. "none" means that the call went
    // through; an exception of another type passes on and fails the test.
    const auto code_of = [](auto&& call) {
        try {
            call();
        } catch (const ToolRefusal& refusal) {
            return refusal.code();
        }
        return std::string("none");
    };
    EXPECT_EQ(code_of([&] { manager_->install("alpha", "1.0.0"); }), "job_in_progress");
    // A queued job is not paused, so there is nothing to resume.
    EXPECT_EQ(code_of([&] { manager_->job_action(id, "resume"); }), "action_unavailable");
    manager_->grant_steps(1000);
    wait_for_state(id, "completed");
    EXPECT_EQ(code_of([&] { manager_->install("alpha", "1.0.0"); }), "already_installed");
    // A completed job cannot be retried; the action belongs to failed ones.
    EXPECT_EQ(code_of([&] { manager_->job_action(id, "retry"); }), "action_unavailable");

    fs::remove_all(catalog_);
    testing::write_tool_catalog(
        catalog_, {{"alpha", "1.0.0", testing::kAlpha.files, {{"downloadAvailable", false}}}});
    // Reads the rewritten catalogue without a restart. alpha stays installed, but its source is
    // now marked as not available.
    manager_->refresh_catalog();
    // Repair copies from the catalogue, so it is refused when the package cannot be downloaded,
    // even though it is installed.
    EXPECT_EQ(code_of([&] {
                  manager_->installation_action(package("alpha")["installationId"], "repair");
              }),
              "source_unavailable");
    testing::write_text_file(catalog_ / "manifest.json", "{broken");
    EXPECT_EQ(code_of([&] { manager_->refresh_catalog(); }), "catalog_cache_invalid");
    // The one package is alpha from the refresh before, so the broken manifest replaced nothing.
    EXPECT_EQ(manager_->catalog()["packages"].size(), 1u) << "the last good catalogue stays";
}

TEST_F(SidecarToolsManager, ARunningJobIsPausedAcrossARestartAndResumesWhereItStopped) {
    const std::string verified = manager_->install("beta", "2.1.0")["jobId"];
    // Exactly the three steps that beta needs for its 12 bytes. A surplus would be spent on alpha
    // and carry it past the point where it should stop.
    manager_->grant_steps(3);
    wait_for_state(verified, "completed");
    const std::string id = manager_->install("alpha", "1.0.0")["jobId"];
    manager_->grant_steps(1);
    wait_for(id, [](const json& job) { return job["completedBytes"] == 4; });
    // A staging folder that belongs to no job, to be cleared at the next start.
    testing::write_text_file(tools_ / "staging" / "job-gone" / "left.bin", "x");
    // Stops the manager while alpha is at 4 of 24 bytes.
    manager_.reset();

    open();
    const auto paused = job(id);
    // The job was running, yet it comes back paused and waits for an explicit resume.
    EXPECT_EQ(paused["state"], "paused");
    EXPECT_EQ(paused["completedBytes"], 4);
    EXPECT_EQ(paused["actions"], json({"resume", "cancel"}));
    EXPECT_EQ(job(verified)["state"], "completed");
    // beta was made first, so alpha is at index 1.
    EXPECT_EQ(manager_->jobs()["jobs"][1]["jobId"], id) << "kept in the order they were made";
    EXPECT_FALSE(fs::exists(tools_ / "staging" / "job-gone"));
    EXPECT_EQ(package("alpha")["installationStatus"], "not_managed");

    manager_->job_action(id, "resume");
    // 4 + 5 * 4 = 24, so five steps are enough only if the copied chunk is kept. Starting over
    // would take six, and the wait would time out.
    manager_->grant_steps(5);
    EXPECT_EQ(wait_for_state(id, "completed")["completedBytes"], 24);
    // This file was copied partly before and partly after the restart, so its content shows that
    // the two parts join without a gap or overlap.
    EXPECT_EQ(
        read_file(manager_->installation_folder(package("alpha")["installationId"]) / "model.bin"),
        "0123456789abcdef");

    // Removing the installation takes its finished job along, and the restart checks that the job
    // was deleted from storage too.
    manager_->remove_installation(package("alpha")["installationId"]);
    open();
    EXPECT_TRUE(job(id).is_null()) << "the removed item's finished job stays gone";
}

} // namespace
} // namespace quillarby::sidecar
