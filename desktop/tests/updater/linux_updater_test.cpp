// The Linux updater's platform part against local HTTPS servers with a throw-away authority:
// the libcurl transport's refusals (plain http, redirects to http, an unknown authority, a
// wrong host name, bad statuses, bodies cut short), and the whole verified download into
// private package files: every bad input ends in an error with nothing left and nothing run,
// and the package that starts is the file that was verified.
#include "curl_update_transport.h"
#include "https_url.h"
#include "linux_updater.h"
#include "package_download.h"
#include "private_package_files.h"
#include "update_test_server.h"
#include "updater_test_support.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace quillarby::desktop::updater {
namespace {

using linux_host::CurlTransportOptions;
using linux_host::make_curl_update_transport;
using linux_host::PrivatePackageFiles;

const std::string kPackage(fixtures::package_sh);

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    // An ofstream does not create missing folders, and some callers write into a folder that does
    // not exist yet, such as "package-left".
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Keeps the body and its announced length.
class RecordingReceiver final : public BodyReceiver {
public:
    // Empty both before the reply starts and when the reply has no length; started tells the two
    // apart.
    std::optional<std::uint64_t> announced;
    bool started = false;
    std::string body;
    Result<> on_start(std::optional<std::uint64_t> length) override {
        started = true;
        announced = length;
        return {};
    }
    Result<> on_bytes(std::string_view bytes) override {
        body.append(bytes);
        return {};
    }
};

// One set of servers for each suite: making the certificates takes a while.
class LinuxUpdater : public ::testing::Test {
protected:
    // The derived fixtures inherit this pair, so each of their suites makes its own servers and
    // stores them in the same static pointer. That works because suites run one after another and
    // the teardown frees the servers before the next suite begins.
    static void SetUpTestSuite() {
        shared_server = new testing::UpdateTestServer();
        write_file(shared_server->serve_dir() / "package.sh", kPackage);
        std::string tampered = kPackage;
        // One byte changes and the length stays the same, so the size cannot give the tampered
        // package away. This needs a package of at least three bytes with something other than 'X'
        // at that place.
        tampered[tampered.size() - 3] = 'X';
        write_file(shared_server->serve_dir() / "tampered.sh", tampered);
    }
    static void TearDownTestSuite() {
        delete shared_server;
        shared_server = nullptr;
    }

    std::shared_ptr<UpdateTransport> trusting_transport() {
        return make_curl_update_transport(CurlTransportOptions{server.ca_file()});
    }

    static inline testing::UpdateTestServer* shared_server = nullptr;
    // Bound anew for each test, as gtest constructs a fixture object per test, after
    // SetUpTestSuite has filled the pointer. A fixture that hides SetUpTestSuite without calling
    // this one would bind it to a null pointer.
    testing::UpdateTestServer& server = *shared_server;
};

// The configuration holds the Windows program's address; the Linux program's is its build's, the
// configured key staying (a test build replaces both).
TEST(LinuxUpdaterParts, CarryTheLinuxProgramsOwnAddress) {
    const auto folder = std::filesystem::temp_directory_path() / "quillarby-linux-updater-parts";
    const UpdaterParts parts = linux_host::linux_updater_parts(folder, std::nullopt);
    // Must be an ASSERT, since the lines below read the optional's value.
    ASSERT_TRUE(parts.endpoint.has_value());
    EXPECT_EQ(*parts.endpoint, linux_host::kLinuxUpdateEndpoint);
    EXPECT_TRUE(is_https_url(*parts.endpoint)) << *parts.endpoint;
    // Comparing with the constant alone would still pass if the constant itself were changed to
    // another platform's address; the written-out ending catches that.
    EXPECT_TRUE(parts.endpoint->ends_with("/beta/updates/linux-x86_64.json")) << *parts.endpoint;
    EXPECT_FALSE(parts.setting_override.has_value());
    std::filesystem::remove_all(folder);
}

struct TransportCase {
    const char* name;
    std::string path;
    // Picks one of the test servers by name; url() joins it with the path. The same "/package.sh"
    // therefore succeeds on "main" and fails on "unknown_ca" or "wrong_host".
    std::string server;
    /// Empty: the body arrives.
    std::string error;
};

void PrintTo(const TransportCase& c, std::ostream* out) {
    *out << c.name;
}

class CurlTransport : public LinuxUpdater, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(CurlTransport, FetchesOnlyVerifiedHttps) {
    RecordingReceiver receiver;
    const auto fetched = trusting_transport()->fetch(server.url(GetParam().path, GetParam().server),
                                                     std::chrono::seconds(20), receiver);
    // Folds both outcomes into one string, with success as the empty text. A case that expects
    // success thus prints the transport's error when it fails, and a case that expects an error
    // fails if the fetch succeeds.
    EXPECT_EQ(fetched ? std::string() : fetched.error(), GetParam().error);
    // The body is compared for successful cases alone: a transfer that breaks off may already have
    // handed over some bytes.
    if (GetParam().error.empty()) {
        EXPECT_EQ(receiver.body, kPackage);
    }
}

// Apart from the two status messages, the error texts are libcurl's own, so they depend on its
// wording. An unknown authority and a wrong host name share one text, and the server name alone
// separates those cases. The path with 3 redirects must arrive and the one with 9 must fail, so a
// new redirect limit has to stay between them.
INSTANTIATE_TEST_SUITE_P(
    Addresses, CurlTransport,
    ::testing::Values(
        TransportCase{"plain", "/package.sh", "main", ""},
        TransportCase{"through redirects", "/redirect/3/package.sh", "main", ""},
        TransportCase{"without announced length", "/chunked/package.sh", "main", ""},
        TransportCase{"too many redirects", "/redirect/9/package.sh", "main",
                      "Number of redirects hit maximum amount"},
        TransportCase{"a redirect to http", "/redirect-http/package.sh", "main",
                      "Unsupported protocol"},
        TransportCase{"an http address", "/package.sh", "plain", "Unsupported protocol"},
        TransportCase{"an unknown authority", "/package.sh", "unknown_ca",
                      "SSL peer certificate or SSH remote key was not OK"},
        TransportCase{"a certificate for another host", "/package.sh", "wrong_host",
                      "SSL peer certificate or SSH remote key was not OK"},
        TransportCase{"cut short", "/short/package.sh", "main", "Transferred a partial file"},
        TransportCase{"missing", "/nothing.sh", "main", "The server answered with status 404."},
        TransportCase{"a server error", "/status/500", "main",
                      "The server answered with status 500."}));

TEST_F(LinuxUpdater, TheSystemAuthoritiesAloneDoNotTrustTheTestAuthority) {
    RecordingReceiver receiver;
    // Default options name no extra authority file. Server and path are those of the "plain" case,
    // which succeeds, so the refusal comes from the missing authority.
    const auto fetched = make_curl_update_transport({})->fetch(server.url("/package.sh"),
                                                               std::chrono::seconds(20), receiver);
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), "SSL peer certificate or SSH remote key was not OK");
    // The TLS handshake fails before any HTTP reply exists, so the receiver must not have been
    // told of a start.
    EXPECT_FALSE(receiver.started);
}

TEST_F(LinuxUpdater, AnnouncesTheLengthOnlyWhenTheReplyHasOne) {
    RecordingReceiver sized;
    ASSERT_TRUE(
        trusting_transport()->fetch(server.url("/package.sh"), std::chrono::seconds(20), sized));
    EXPECT_EQ(sized.announced, kPackage.size());
    RecordingReceiver chunked;
    ASSERT_TRUE(trusting_transport()->fetch(server.url("/chunked/package.sh"),
                                            std::chrono::seconds(20), chunked));
    // A chunked reply carries no Content-Length. The length must then be absent and not 0, which
    // would announce an empty body.
    EXPECT_EQ(chunked.announced, std::nullopt);
}

// The whole download into private files, as the program does it.
class VerifiedDownload : public LinuxUpdater {
protected:
    void SetUp() override {
        // The package writes its marker to the path in this variable. A started process inherits
        // the environment, so the variable has to be set before start().
        LinuxUpdater::SetUp();
        ::setenv("QUILLARBY_TEST_UPDATE_MARKER", marker().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("QUILLARBY_TEST_UPDATE_MARKER"); }

    std::filesystem::path marker() const { return work.path() / "marker"; }
    std::filesystem::path packages() const { return work.path() / "updates"; }

    // The signature is that of the genuine package whatever the address serves, so altered or
    // lengthened bodies are checked against a signature they cannot match. On success the caller
    // owns the package file, and with it the private folder's lifetime.
    Result<std::unique_ptr<PackageFile>> download(const std::string& url) {
        OfferedRelease release{"0.1.8-beta.1", "", "", url,
                               read_minisign_signature(fixtures::package_sh_minisig).value()};
        return download_verified_package(*trusting_transport(), files, release,
                                         testing::test_settings().public_key,
                                         std::chrono::seconds(20), [](const nlohmann::json&) {});
    }

    // std::filesystem::is_empty throws for a missing path, so this also requires that the updates
    // folder itself outlives the cleaning.
    bool package_folder_is_empty() const { return std::filesystem::is_empty(packages()); }

    // The package's marker, once it has written it (it runs detached).
    std::string wait_for_marker() const {
        // Waits up to 200 * 25 ms = 5 s for the file to appear.
        for (int i = 0; i < 200 && !std::filesystem::exists(marker()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // A shell redirection creates the file before anything is written to it, so an existing
        // marker may still be empty; this allows 40 * 25 ms = 1 s more for the text.
        for (int i = 0; i < 40 && desktop::testing::read_text(marker()).empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return desktop::testing::read_text(marker());
    }

    // Has to stay above files: members are initialised in declaration order, and the initialiser
    // of files calls packages(), which reads work.
    desktop::testing::TempDir work;
    PrivatePackageFiles files{packages()};
};

TEST_F(VerifiedDownload, TheVerifiedPackageRunsAndLeavesNothingBehind) {
    auto package = download(server.url("/package.sh"));
    ASSERT_TRUE(package) << package.error();
    // One private folder with one private file.
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(packages())) {
        folders.push_back(entry.path());
    }
    ASSERT_EQ(folders.size(), 1u);
    struct stat folder_status {};
    struct stat file_status {};
    ASSERT_EQ(::stat(folders[0].c_str(), &folder_status), 0);
    ASSERT_EQ(::stat((folders[0] / "package").c_str(), &file_status), 0);
    // The folder must have exactly the owner's three permissions. For the file, the next check
    // only demands that group and others have none, leaving the owner's bits open.
    EXPECT_EQ(folder_status.st_mode & 0777, 0700u);
    EXPECT_EQ(file_status.st_mode & 0077, 0u);

    ASSERT_TRUE((*package)->start());
    // Waiting for the marker before the reset below keeps the removal of the package from racing
    // with its start. Destroying the PackageFile is what empties the folder.
    EXPECT_EQ(wait_for_marker(), "update package ran\n");
    package->reset();
    EXPECT_TRUE(package_folder_is_empty());
}

TEST_F(VerifiedDownload, TheFileThatStartsIsTheFileThatWasVerified) {
    auto package = download(server.url("/package.sh"));
    ASSERT_TRUE(package) << package.error();
    // The work folder is new for each test, so the first entry is this download's folder.
    const auto folder = std::filesystem::directory_iterator(packages())->path();
    // Another file put in the package's place after the check is never the one started.
    write_file(folder / "impostor",
               "#!/bin/sh\nprintf 'impostor ran\\n' >\"$QUILLARBY_TEST_UPDATE_MARKER\"\n");
    // The impostor must be executable; otherwise a start by path would fail for want of permission
    // instead of showing itself through the marker.
    std::filesystem::permissions(folder / "impostor", std::filesystem::perms::owner_all);
    // A rename replaces the directory entry but not the file behind it. Starting whatever the path
    // now names would run the impostor, so the expected marker text shows that start() holds on to
    // the verified file.
    std::filesystem::rename(folder / "impostor", folder / "package");
    ASSERT_TRUE((*package)->start());
    EXPECT_EQ(wait_for_marker(), "update package ran\n");
}

TEST_F(VerifiedDownload, APackageThatCannotStartReportsWhy) {
    auto package = files.create();
    ASSERT_TRUE(package) << package.error();
    // Sixty-four 0x01 bytes have neither a "#!" line nor an ELF header, so Linux refuses to
    // execute them with ENOEXEC, error 8. Creating the file directly bypasses the signature check,
    // which would have stopped these bytes earlier.
    ASSERT_TRUE((*package)->write(std::string(64, '\x01')));
    ASSERT_TRUE((*package)->complete());
    const auto started = (*package)->start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "Unable to start the update: Exec format error (os error 8)");
}

TEST_F(VerifiedDownload, AnUnfinishedPackageIsNeverStarted) {
    auto package = files.create();
    ASSERT_TRUE(package) << package.error();
    ASSERT_TRUE((*package)->write(kPackage));
    // The content is the runnable package, so the missing complete() call is the sole reason for
    // the refusal.
    const auto started = (*package)->start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "The update package is not complete.");
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

TEST_F(VerifiedDownload, AFileLeftByAnEarlierRunIsRemoved) {
    write_file(packages() / "package-left" / "package", kPackage);
    // The fixture's own files object was constructed before the leftover was written. A second
    // object on the same folder stands for the next program start, and its constructor does the
    // cleaning.
    PrivatePackageFiles fresh(packages());
    EXPECT_TRUE(package_folder_is_empty());
}

struct BadInputCase {
    const char* name;
    std::string path;
    std::string server;
    std::string error;
};

void PrintTo(const BadInputCase& c, std::ostream* out) {
    *out << c.name;
}

class BadDownloads : public VerifiedDownload, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadDownloads, EndInAnErrorWithNothingLeftAndNothingRun) {
    const auto package = download(server.url(GetParam().path, GetParam().server));
    ASSERT_FALSE(package);
    EXPECT_EQ(package.error(), GetParam().error);
    EXPECT_TRUE(package_folder_is_empty());
    // A package started by mistake would run detached; without this pause the marker check could
    // pass before it had written anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

// The first two cases get through the transport and are stopped by the signature check; the others
// already fail in the transport. Both routes must clean up alike.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BadDownloads,
    ::testing::Values(BadInputCase{"tampered", "/tampered.sh", "main",
                                   "The update package does not match its signature."},
                      BadInputCase{"longer than announced", "/longer/package.sh", "main",
                                   "The update package does not match its signature."},
                      BadInputCase{"cut short", "/short/package.sh", "main",
                                   "Transferred a partial file"},
                      BadInputCase{"redirected to http", "/redirect-http/package.sh", "main",
                                   "Unsupported protocol"},
                      BadInputCase{"an unknown authority", "/package.sh", "unknown_ca",
                                   "SSL peer certificate or SSH remote key was not OK"},
                      BadInputCase{"a wrong host name", "/package.sh", "wrong_host",
                                   "SSL peer certificate or SSH remote key was not OK"}));

} // namespace
} // namespace quillarby::desktop::updater
