// The verified download over a fake transport: the events the page gets, and every bad body
// ending in an error with the package file removed.
#include "package_download.h"
#include "updater_test_support.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::updater {
namespace {

using testing::FakePackageFiles;
using testing::FakeReply;
using testing::FakeTransport;
using testing::kPackageUrl;

const std::string kPackage(fixtures::package_sh);

// The signature file must parse, but it need not match the package or the key: another key's
// signature gets through here and is refused only by the download.
OfferedRelease fixture_release(std::string_view signature_file = fixtures::package_sh_minisig) {
    return OfferedRelease{"0.1.8-beta.1", "", "", kPackageUrl,
                          read_minisign_signature(signature_file).value()};
}

struct DownloadRun {
    // Starts as a failure, so a run that never stored its result cannot pass for a successful
    // download.
    Result<std::unique_ptr<PackageFile>> result = failure("not run");
    std::vector<nlohmann::json> events;
    FakePackageFiles files;
};

// The transport lives only for this call. The files and events stay in `run`, so a test can look
// at them after the download has ended.
void download(DownloadRun& run, FakeReply reply,
              std::string_view signature_file = fixtures::package_sh_minisig) {
    FakeTransport transport;
    transport.replies[kPackageUrl] = std::move(reply);
    run.result = download_verified_package(
        transport, run.files, fixture_release(signature_file), testing::test_settings().public_key,
        std::chrono::seconds(1), [&](const nlohmann::json& event) { run.events.push_back(event); });
}

TEST(PackageDownload, WritesAndVerifiesTheGenuinePackage) {
    DownloadRun run;
    download(run, testing::whole_reply(kPackage, 50));
    ASSERT_TRUE(run.result) << run.result.error();
    ASSERT_EQ(run.files.files.size(), 1u);
    // The fake keeps its record of the file after the PackageFile is gone, which is what lets
    // `removed` be read after the reset below.
    const auto& file = *run.files.files.front();
    EXPECT_EQ(file.bytes, kPackage);
    EXPECT_TRUE(file.completed);
    EXPECT_FALSE(file.removed);
    // A small package: its length, one progress step with all of it, the end.
    const std::vector<nlohmann::json> expected = {
        {{"event", "Started"}, {"data", {{"contentLength", kPackage.size()}}}},
        {{"event", "Progress"}, {"data", {{"chunkLength", kPackage.size()}}}},
        {{"event", "Finished"}}};
    EXPECT_EQ(run.events, expected);
    // Letting go of the result is what deletes the package; until then the caller owns a complete,
    // verified file.
    run.result->reset();
    EXPECT_TRUE(file.removed);
}

TEST(PackageDownload, ReportsProgressInStepsThatAddUpToThePackage) {
    // A legacy-free large body cannot be signed here, so the steps are checked on a body whose
    // signature fails at the end: the progress is reported before the verdict.
    DownloadRun run;
    // The 1000 bytes beyond three steps must still be reported, if need be in a last event shorter
    // than a step.
    const std::string body(3 * kProgressStep + 1000, 'x');
    FakeReply reply = testing::whole_reply(body, 64 * 1024);
    // With no announced length, the Started event carries an empty data object instead of a
    // contentLength.
    reply.announced.reset();
    download(run, reply);
    ASSERT_FALSE(run.result);
    // The Started event and at least three Progress events.
    ASSERT_GE(run.events.size(), 4u);
    EXPECT_EQ(run.events.front(),
              (nlohmann::json{{"event", "Started"}, {"data", nlohmann::json::object()}}));
    std::uint64_t reported = 0;
    // Index 0 is the Started event. Everything after it must be Progress, so a Finished event
    // fails the test although the whole body has arrived.
    for (std::size_t i = 1; i < run.events.size(); ++i) {
        ASSERT_EQ(run.events[i]["event"], "Progress");
        const auto step = run.events[i]["data"]["chunkLength"].get<std::uint64_t>();
        // Only the last event may be smaller than a step.
        EXPECT_TRUE(step >= kProgressStep || i + 1 == run.events.size()) << step;
        reported += step;
    }
    EXPECT_EQ(reported, body.size());
}

struct BadBodyCase {
    const char* name;
    FakeReply reply;
    std::string signature_file;
    std::string error;
};

void PrintTo(const BadBodyCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case spoils one thing, and the expected text shows which check caught it. A transport error
// must reach the caller unchanged.
std::vector<BadBodyCase> bad_bodies() {
    const std::string prehashed(fixtures::package_sh_minisig);
    std::string tampered = kPackage;
    // The length stays the same, so the size checks pass and only the signature can reveal the
    // change.
    tampered[10] = 'X';
    FakeReply longer = testing::whole_reply(kPackage + "echo more\n");
    // The announced length is set back to the genuine one, which leaves the 10 added bytes beyond
    // it.
    longer.announced = kPackage.size();
    FakeReply shorter = testing::whole_reply(kPackage.substr(0, 20));
    shorter.announced = kPackage.size();
    // There is no body at all: the refusal has to come from the announced length alone.
    FakeReply oversized{kMaxPackageBytes + 1, {}, {}};
    return {
        {"tampered", testing::whole_reply(tampered), prehashed,
         "The update package does not match its signature."},
        {"longer than announced", longer, prehashed,
         "The update package is longer than announced."},
        {"cut short", shorter, prehashed, "The update package was cut short."},
        {"announced beyond the limit", oversized, prehashed,
         "The update package is larger than the updater accepts."},
        {"transport failure", FakeReply{{}, {}, "SSL peer certificate was not OK"}, prehashed,
         "SSL peer certificate was not OK"},
        {"another key", testing::whole_reply(kPackage),
         std::string(fixtures::package_sh_other_key_minisig),
         "The update signature was made with another key."},
    };
}

class BadPackageBodies : public ::testing::TestWithParam<BadBodyCase> {};

TEST_P(BadPackageBodies, EndInAnErrorWithTheFileRemoved) {
    DownloadRun run;
    download(run, GetParam().reply, GetParam().signature_file);
    ASSERT_FALSE(run.result);
    EXPECT_EQ(run.result.error(), GetParam().error);
    // A case may be refused before a file is made, so an empty list passes. Any file that was made
    // must be gone and must not have been started.
    for (const auto& file : run.files.files) {
        EXPECT_TRUE(file->removed);
        EXPECT_FALSE(file->started);
    }
    // The page learns of the failure from the result; a Finished event would tell it that the
    // package is good.
    for (const auto& event : run.events) {
        EXPECT_NE(event["event"], "Finished");
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, BadPackageBodies, ::testing::ValuesIn(bad_bodies()));

} // namespace
} // namespace quillarby::desktop::updater
