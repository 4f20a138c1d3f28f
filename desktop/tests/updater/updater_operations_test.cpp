// The updater's operations as the pages call them through the dispatcher: grants, the
// check -> download -> install -> release sequence, download events to the calling window, and
// the refusals.
#include "command_dispatcher.h"
#include "fakes.h"
#include "updater_operations.h"
#include "updater_test_support.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace quillarby::desktop::updater {
namespace {

class UpdaterOperations : public ::testing::Test {
protected:
    // Sets up a newer release and its genuine package as the normal case. A test can still replace
    // a reply before its call, because the transport is shared with the service.
    void SetUp() override {
        transport->replies[testing::kEndpoint] = testing::whole_reply(testing::manifest_json());
        transport->replies[testing::kPackageUrl] =
            testing::whole_reply(std::string(fixtures::package_sh));
        register_updater_operations(dispatcher, platform.events, service);
    }

    /// Calls the operation as the page in `label` and runs its task; the outcome.
    CommandOutcome call(const std::string& operation, nlohmann::json args,
                        const std::string& label = "main", bool local_page = true) {
        // The callback writes to this local, so the answer has to arrive before call() returns.
        // Dispatching may only queue the work; run_all() then runs it on this thread, and an
        // operation that never answers is recorded as a failure.
        std::optional<CommandOutcome> outcome;
        dispatcher.dispatch(CommandCaller{label, local_page}, operation, std::move(args),
                            [&](CommandOutcome answer) { outcome = std::move(answer); });
        platform.tasks.run_all();
        EXPECT_TRUE(outcome) << operation;
        return outcome.value_or(CommandOutcome(failure("no answer")));
    }

    // Members are built in the order written: the dispatcher takes the four above it, and the
    // service takes the transport and files declared before it. Keep that order when adding or
    // moving one.
    AppContext context = build_app_context(nullptr);
    desktop::testing::FakePlatform platform;
    HostSeams seams;
    GlobalShortcutState shortcut;
    CommandDispatcher dispatcher{context, platform.services(), seams, shortcut};
    std::shared_ptr<testing::FakeTransport> transport = std::make_shared<testing::FakeTransport>();
    std::shared_ptr<testing::FakePackageFiles> files =
        std::make_shared<testing::FakePackageFiles>();
    std::shared_ptr<UpdaterService> service =
        std::make_shared<UpdaterService>(testing::test_settings(), transport, files);
};

// One release goes through its whole life under a single resource id. Each step needs the one
// before it, and the id stays open after the install until the page closes it.
TEST_F(UpdaterOperations, CheckDownloadInstallAndRelease) {
    const auto checked = call("updater:check", {{"timeout", 30000}});
    ASSERT_TRUE(checked) << checked.error();
    // A successful outcome holds JSON text, so it is parsed here; for the same reason a download
    // that returns nothing answers with the text "null".
    const auto release = nlohmann::json::parse(*checked);
    EXPECT_EQ(release["version"], "0.1.8-beta.1");
    EXPECT_EQ(release["currentVersion"], "0.1.7-beta.2");
    const auto rid = release["rid"];

    // The value of onEvent is the name under which the download's events are sent, and only the
    // calling window gets them.
    const auto downloaded =
        call("updater:download", {{"rid", rid}, {"timeout", 300000}, {"onEvent", "dl-1"}});
    ASSERT_TRUE(downloaded) << downloaded.error();
    EXPECT_EQ(*downloaded, "null");
    std::vector<std::string> steps;
    for (const auto& event : platform.events.emitted) {
        EXPECT_EQ(event.target, "main");
        EXPECT_EQ(event.event, "dl-1");
        steps.push_back(event.payload["event"]);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"Started", "Progress", "Finished"}));

    ASSERT_EQ(files->files.size(), 1u);
    // Downloading must not start the package; that takes a separate install call.
    EXPECT_FALSE(files->files[0]->started);
    const auto installed = call("updater:install", {{"rid", rid}});
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_TRUE(files->files[0]->started);
    EXPECT_TRUE(files->files[0]->removed);

    // The package ran once: a second install has nothing to start.
    const auto again = call("updater:install", {{"rid", rid}});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "The update has not been downloaded.");
    ASSERT_TRUE(call("resources:close", {{"rid", rid}}));
    // The first close used up the id, so closing it again is an error rather than a silent
    // success.
    const auto closed_again = call("resources:close", {{"rid", rid}});
    ASSERT_FALSE(closed_again);
}

// Covers a page that downloads an update and then drops it: closing the resource deletes the
// package without starting it, and the id can no longer be installed. The download call also shows
// that timeout and onEvent may be left out.
TEST_F(UpdaterOperations, ReleasingADownloadedUpdateRemovesItsPackage) {
    const auto rid = nlohmann::json::parse(*call("updater:check", {}))["rid"];
    ASSERT_TRUE(call("updater:download", {{"rid", rid}}));
    ASSERT_EQ(files->files.size(), 1u);
    EXPECT_FALSE(files->files[0]->removed);
    ASSERT_TRUE(call("resources:close", {{"rid", rid}}));
    EXPECT_TRUE(files->files[0]->removed);
    EXPECT_FALSE(files->files[0]->started);
    EXPECT_FALSE(call("updater:install", {{"rid", rid}}));
}

// The manifest names the running version. Having no update is a successful answer of null, which
// the page can tell from a failed check.
TEST_F(UpdaterOperations, NoUpdateAnswersNull) {
    transport->replies[testing::kEndpoint] =
        testing::whole_reply(testing::manifest_json("0.1.7-beta.2"));
    const auto checked = call("updater:check", {});
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(*checked, "null");
}

TEST_F(UpdaterOperations, AFailedCheckNamesTheReason) {
    transport->replies[testing::kEndpoint] = testing::FakeReply{{}, {}, "Couldn't resolve host"};
    const auto checked = call("updater:check", {});
    ASSERT_FALSE(checked);
    // The transport's own message is kept behind the prefix, so the page can show why the fetch
    // failed.
    EXPECT_EQ(checked.error(), "Unable to fetch the update manifest: Couldn't resolve host");
}

TEST_F(UpdaterOperations, AnOversizedManifestIsNotReadWhole) {
    // One byte over the limit, the smallest body that has to be refused.
    const std::string oversized(kMaxManifestBytes + 1, ' ');
    // With an announced length the reply can be refused at its start; without one the limit has to
    // be enforced on the bytes as they arrive. Both ways must end in the same error.
    for (const bool announced : {true, false}) {
        auto reply = testing::whole_reply(oversized, 4096);
        if (!announced) {
            reply.announced.reset();
        }
        transport->replies[testing::kEndpoint] = reply;
        const auto checked = call("updater:check", {});
        ASSERT_FALSE(checked) << announced;
        EXPECT_EQ(checked.error(),
                  "Unable to fetch the update manifest: The reply is larger than 65536 bytes.");
    }
}

// The service can be built from a failed settings result. The error appears at the check, and
// nothing is fetched with a broken configuration.
TEST_F(UpdaterOperations, ABrokenConfigurationFailsEveryCheck) {
    auto broken = std::make_shared<UpdaterService>(
        Result<UpdaterSettings>(failure("The updater has no public key.")), transport, files);
    const auto checked = check_for_update(*broken, {});
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), "The updater has no public key.");
    EXPECT_TRUE(transport->fetched.empty());
}

TEST_F(UpdaterOperations, RefusesBadResourceIdsAndUnknownReleases) {
    // 1e300 has no fraction but fits no integer type, and converting it unchecked would be
    // undefined behaviour in C++. A test for a fractional part alone would let it through.
    for (const auto& rid : {nlohmann::json(-1), nlohmann::json(1.5), nlohmann::json(1e300)}) {
        const auto answer = call("updater:install", {{"rid", rid}});
        ASSERT_FALSE(answer) << rid;
        EXPECT_EQ(answer.error(), "A resource id must be a whole number.");
    }
    const auto missing = call("updater:download", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "Command updater:download: argument \"rid\" is missing");
    // Well formed but never handed out, so the refusal comes from looking up the release and not
    // from reading the argument.
    const auto unknown = call("updater:download", {{"rid", 77}});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "No update with the resource id 77.");
}

TEST_F(UpdaterOperations, AreCheckedAgainstTheGrant) {
    // A window outside the grant and a page the program did not serve are refused before the
    // updater is reached.
    EXPECT_FALSE(call("updater:check", {}, "stranger"));
    EXPECT_FALSE(call("updater:check", {}, "main", false));
    EXPECT_TRUE(transport->fetched.empty());
    // The same call works from these windows, so the refusals above come from the label and the
    // page's origin.
    for (const auto* label : {"main", "tray-menu", "chat"}) {
        EXPECT_TRUE(call("updater:check", {}, label)) << label;
    }
}

// The page's value counts only when it is positive and below the limit: 1000 is kept, and 1e12 is
// cut to 30000. Zero and negative values also give 30000, so they mean neither an instant timeout
// nor an endless one.
TEST(UpdaterTimeouts, ThePageMayOnlyShortenThem) {
    const std::chrono::milliseconds longest{30000};
    EXPECT_EQ(bounded_timeout(std::nullopt, longest), longest);
    EXPECT_EQ(bounded_timeout(1000.0, longest), std::chrono::milliseconds(1000));
    EXPECT_EQ(bounded_timeout(1e12, longest), longest);
    EXPECT_EQ(bounded_timeout(0.0, longest), longest);
    EXPECT_EQ(bounded_timeout(-5.0, longest), longest);
}

} // namespace
} // namespace quillarby::desktop::updater

namespace quillarby::desktop::updater {
namespace {

// Holds a download in the middle of its body until the test lets it go on.
class HeldTransport final : public UpdateTransport {
public:
    // Guards in_body and go_on. The one condition variable serves both directions: the transport
    // announces in_body, and the test announces go_on.
    std::mutex mutex;
    std::condition_variable changed;
    bool in_body = false;
    bool go_on = false;
    testing::FakeTransport inner;

    Result<> fetch(const std::string& url, std::chrono::milliseconds timeout,
                   BodyReceiver& receiver) override {
        // Only the package is held back; the manifest goes through the inner fake, so the check
        // can finish without another thread.
        if (url != testing::kPackageUrl) {
            return inner.fetch(url, timeout, receiver);
        }
        const std::string package(fixtures::package_sh);
        if (auto started = receiver.on_start(package.size()); !started) {
            return started;
        }
        if (auto first = receiver.on_bytes(package.substr(0, 10)); !first) {
            return first;
        }
        // Taken only after the first 10 bytes are delivered, so in_body means that the download
        // has really begun and has part of its package.
        std::unique_lock lock(mutex);
        in_body = true;
        changed.notify_all();
        // Waiting lets go of the mutex, so the test can set go_on. The condition is checked before
        // the first sleep, so a go-ahead given early is not lost.
        changed.wait(lock, [&] { return go_on; });
        // The mutex is held again during this call. That blocks nobody, because the test does not
        // take it after setting go_on.
        return receiver.on_bytes(package.substr(10));
    }
};

// The download runs on its own thread and is held in the middle of its body, while this thread
// tries a second download, an install and a release. The release succeeds at once, and the held
// download then fails and removes its file.
TEST(UpdaterServiceDownloads, OneAtATimeAndAReleaseDuringItDiscardsThePackage) {
    auto transport = std::make_shared<HeldTransport>();
    transport->inner.replies[testing::kEndpoint] = testing::whole_reply(testing::manifest_json());
    auto files = std::make_shared<testing::FakePackageFiles>();
    UpdaterService service(testing::test_settings(), transport, files);
    const auto offered = service.check(kCheckTimeout);
    ASSERT_TRUE(offered && *offered);
    const auto rid = (*offered)->rid;

    // Written by the download thread and read only after join(), which makes the access safe
    // without a lock.
    Result<> first = failure("not run");
    std::thread download(
        [&] { first = service.download(rid, kDownloadTimeout, [](const nlohmann::json&) {}); });
    {
        std::unique_lock lock(transport->mutex);
        // Without this wait the calls below could run before the download has begun, and the
        // second one might become the first.
        transport->changed.wait(lock, [&] { return transport->in_body; });
    }
    // This and the install must answer at once instead of waiting for their turn: the held
    // download goes on only after them, so waiting would block the test for good.
    const auto second = service.download(rid, kDownloadTimeout, [](const nlohmann::json&) {});
    const auto install = service.install(rid);
    ASSERT_TRUE(service.release(rid));
    {
        const std::lock_guard lock(transport->mutex);
        // Changed under the mutex, so the transport cannot miss it between checking the condition
        // and going to sleep.
        transport->go_on = true;
    }
    transport->changed.notify_all();
    download.join();

    // The refusals are checked after join(): a failing ASSERT leaves the test, and destroying a
    // thread that is still joinable ends the program.
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "The update is already being downloaded or installed.");
    ASSERT_FALSE(install);
    EXPECT_EQ(install.error(), "The update is already being downloaded or installed.");
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), "The update was released during its download.");
    // A single file shows that the refused second download did not create one of its own.
    ASSERT_EQ(files->files.size(), 1u);
    EXPECT_TRUE(files->files[0]->removed);
    EXPECT_FALSE(files->files[0]->started);
}

} // namespace
} // namespace quillarby::desktop::updater
