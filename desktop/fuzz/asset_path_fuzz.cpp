// The `quillarby` scheme's path resolution, from a request URL to the answer over a small packed
// table: any request is answered without fault; the key it looks up is a clean "/"-rooted path;
// a file is served with its exact bytes, and a miss names the decoded path.

#include "assets/asset_protocol.h"
#include "assets/asset_request_path.h"
#include "fixture_table.h"
#include "fuzz_check.h"

#include <algorithm>
#include <string>

using namespace quillarby::desktop;
using quillarby::fuzz::check;

namespace {

struct Served {
    quillarby::desktop::testing::FixtureTable fixture;
    AssetProvider provider{fixture.table()};
    AssetProtocol protocol{provider, std::string(quillarby::desktop::testing::configured_policy),
                           [] { return std::uint64_t{42}; }};
};

const Served& served() {
    static const Served instance;
    return instance;
}

bool is_clean_key(std::string_view key) {
    return key.starts_with('/') && key.find("//") == std::string_view::npos &&
           key.find('\\') == std::string_view::npos && !key.ends_with("/.") &&
           key.find("/./") == std::string_view::npos && (key == "/" || !key.ends_with('/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view request = quillarby::fuzz::text_of(data, size);
    const std::string path = decoded_request_path(request);
    const std::string key = asset_key_of(path);
    check(is_clean_key(key), "the lookup key is not a clean rooted path");

    const AssetResponse response = served().protocol.answer(request);
    if (response.status == 200) {
        if (!response.content_type.starts_with("text/html")) {
            const std::string body(response.body.begin(), response.body.end());
            const auto& files = served().fixture.files();
            check(
                std::any_of(files.begin(), files.end(),
                            [&](const quillarby::desktop::testing::FixtureFile& file) { return file.content == body; }),
                "a file was served with bytes of no packed file");
        }
    } else {
        const std::string body(response.body.begin(), response.body.end());
        check(response.status == 500 && body == "asset not found: " + path,
              "a miss is not answered with the decoded path");
    }
    return 0;
}
