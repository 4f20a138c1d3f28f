// One download of an update package for desktop/bench/update_download.sh, in its own process so
// that its peak memory is its own: over the program's HTTPS transport into a private package
// file, either verified against a minisign signature while it is written (as the updater does)
// or written unverified. Prints "seconds=<s> peak_rss_kib=<k> bytes=<n>".
//
//   quillarby_update_download_bench verified   URL CA_FILE FOLDER SIGNATURE_FILE PUBLIC_KEY_FILE
//   quillarby_update_download_bench unverified URL CA_FILE FOLDER

#include "curl_update_transport.h"
#include "package_download.h"
#include "private_package_files.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/resource.h>

namespace {

using namespace quillarby::desktop;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the body to the package file only.
class PlainWriter final : public updater::BodyReceiver {
public:
    explicit PlainWriter(updater::PackageFile& file) : file_(file) {}
    Result<> on_start(std::optional<std::uint64_t>) override { return {}; }
    Result<> on_bytes(std::string_view bytes) override {
        bytes_ += bytes.size();
        return file_.write(bytes);
    }
    std::uint64_t bytes() const { return bytes_; }

private:
    updater::PackageFile& file_;
    std::uint64_t bytes_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool verified = !args.empty() && args[0] == "verified";
    if (args.size() != (verified ? 6u : 4u)) {
        std::cerr << "usage: quillarby_update_download_bench verified|unverified URL CA_FILE "
                     "FOLDER [SIGNATURE_FILE PUBLIC_KEY_FILE]\n";
        return 2;
    }
    auto transport = linux_host::make_curl_update_transport({args[2]});
    linux_host::PrivatePackageFiles files(args[3]);
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t bytes = 0;
    if (verified) {
        const auto key = updater::read_minisign_public_key(read_file(args[5]));
        const auto signature = updater::read_minisign_signature(read_file(args[4]));
        if (!key || !signature) {
            std::cerr << "unreadable key or signature\n";
            return 1;
        }
        const updater::OfferedRelease release{"0.1.8-beta.1", "", "", args[1], *signature};
        auto package = updater::download_verified_package(
            *transport, files, release, *key, std::chrono::minutes(5),
            [&](const nlohmann::json& event) {
                if (event["event"] == "Progress") {
                    bytes += event["data"]["chunkLength"].get<std::uint64_t>();
                }
            });
        if (!package) {
            std::cerr << package.error() << "\n";
            return 1;
        }
    } else {
        auto package = files.create();
        if (!package) {
            std::cerr << package.error() << "\n";
            return 1;
        }
        PlainWriter writer(**package);
        if (auto fetched = transport->fetch(args[1], std::chrono::minutes(5), writer); !fetched) {
            std::cerr << fetched.error() << "\n";
            return 1;
        }
        if (auto completed = (*package)->complete(); !completed) {
            std::cerr << completed.error() << "\n";
            return 1;
        }
        bytes = writer.bytes();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::cout << "seconds=" << elapsed.count() << " peak_rss_kib=" << usage.ru_maxrss
              << " bytes=" << bytes << "\n";
    return 0;
}
