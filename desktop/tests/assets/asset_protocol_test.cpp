/*
 * Tests how requests for the program's pages and assets are answered, from the request's address
 * to the finished headers. A fixture table of packed files feeds a provider, and the protocol on
 * top picks the file, fills nonces into pages and writes their policy. Most tests use counted
 * nonces so that expected headers can be written out; one uses the protocol's own source to check
 * that nonces change. The last two call `process_page` directly, without a table.
 */
#include "asset_packing.h"
#include "assets/asset_protocol.h"
#include "assets/content_security_policy.h"
#include "assets/page_policy.h"
#include "fixture_table.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>

namespace quillarby::desktop {
namespace {

using testing::configured_policy;

std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The pointer leads into the response, which must outlive it. Names are compared exactly, case
// included.
const std::string* header(const AssetResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

/// The sources of `name` in the response's policy header (none when absent).
std::vector<std::string> directive_sources(const AssetResponse& response, std::string_view name) {
    const std::string* policy = header(response, "Content-Security-Policy");
    if (policy == nullptr) {
        return {};
    }
    for (const PolicyDirective& directive : parse_content_security_policy(*policy)) {
        if (directive.name == name) {
            return directive.sources;
        }
    }
    return {};
}

/// Counts up from 1, so each nonce is predictable.
NonceSource counting_nonces() {
    // The counter is shared, so copies of the returned function continue one sequence instead of
    // each starting at 1.
    auto next = std::make_shared<std::uint64_t>(0);
    return [next] { return ++*next; };
}

class AssetProtocolTest : public ::testing::Test {
protected:
    // Members are set up in this order, and each of the next two is made from the one before it,
    // so the order must stay.
    testing::FixtureTable fixture;
    AssetProvider provider{fixture.table()};
    AssetProtocol protocol{provider, std::string(configured_policy), counting_nonces()};

    std::string content_of(std::string_view path) const {
        for (const auto& file : fixture.files()) {
            if (file.path == path) {
                return file.content;
            }
        }
        // An unknown path gives an empty text, not an error.
        return {};
    }
    std::vector<std::string> script_digests() const { return fixture.packed().script_digests; }
};

TEST_F(AssetProtocolTest, ServesEachRequestFromTheRightFile) {
    struct Case {
        const char* request;
        const char* served;
    };
    // The cases cover the default page, dropped queries and fragments, an added .html, percent
    // escapes, doubled, trailing and backward slashes, and the fallback to the index page. Paths
    // are case-sensitive, so /ASSETS/ misses and falls back, as does the broken escape %zz.
    const Case cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"quillarby://localhost", "/index.html"},
        {"quillarby://localhost/", "/index.html"},
        {"/index.html?module=chat", "/index.html"},
        {"/index.html#section", "/index.html"},
        {"/chat", "/chat.html"},
        {"/chat.html/", "/chat.html"},
        {"/chat%2Ehtml", "/chat.html"},
        {"/chat%2ehtml?x=%2F", "/chat.html"},
        {"quillarby://localhost/tray.html", "/tray.html"},
        {"/assets/missing.js", "/index.html"},
        {"/ASSETS/main-Ab_d1234.js", "/index.html"},
        {"/assets/main-Ab_d1234.js", "/assets/main-Ab_d1234.js"},
        {"/assets//main-Ab_d1234.js", "/assets/main-Ab_d1234.js"},
        {"/assets\\main-Ab_d1234.js", "/assets/main-Ab_d1234.js"},
        {"/assets/%6Dain-Ab_d1234.js", "/assets/main-Ab_d1234.js"},
        {"/assets/main-Ab_d1234.js//", "/assets/main-Ab_d1234.js"},
        {"/assets/%zz", "/index.html"},
    };
    for (const Case& c : cases) {
        const AssetResponse response = protocol.answer(c.request);
        // A missing file is answered with the index page and 200, so the status alone does not
        // show a miss.
        EXPECT_EQ(response.status, 200) << c.request;
        const std::string body = text_of(response.body);
        const std::string served = c.served;
        // Pages are changed on the way out and cannot be compared byte for byte; other files can.
        if (served.ends_with(".html")) {
            EXPECT_EQ(response.content_type, "text/html") << c.request;
            ASSERT_NE(header(response, "Content-Security-Policy"), nullptr) << c.request;
            // The page's own title marks which page it is.
            const std::string file = content_of(served);
            // Takes the text from the opening title tag up to the closing one. A fixture page
            // without a title makes `substr` throw, which fails the test.
            const auto title = file.substr(file.find("<title>"));
            EXPECT_NE(body.find(title.substr(0, title.find("</title>"))), std::string::npos)
                << c.request;
        } else {
            EXPECT_EQ(body, content_of(served)) << c.request;
        }
    }
}

TEST_F(AssetProtocolTest, OtherFilesAreSentUnchangedWithTheirContentType) {
    const std::pair<const char*, const char*> cases[] = {
        {"/assets/main-Ab_d1234.js", "text/javascript"},
        {"/assets/main-Cs5s0001.css", "text/css"},
        {"/assets/geist-Fo1t0001.woff2", "font/woff2"},
        {"/assets/logo-Pn9g0001.png", "image/png"},
        {"/assets/icon-Sv9g0001.svg", "image/svg+xml"},
        {"/assets/data-Js0n0001.json", "application/json"},
    };
    for (const auto& [path, type] : cases) {
        const AssetResponse response = protocol.answer(path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(response.content_type, type) << path;
        // No headers at all, so the policy header is sent with pages only.
        EXPECT_TRUE(response.headers.empty()) << path;
        EXPECT_EQ(text_of(response.body), content_of(path)) << path;
    }
}

TEST_F(AssetProtocolTest, PagesGetFreshNoncesThatMatchTheirBody) {
    // Made without a nonce source, so this one uses the protocol's default.
    AssetProtocol system_random(provider, std::string(configured_policy));
    const std::regex body_nonce("<style nonce=\"([0-9]+)\">");
    std::vector<std::string> seen;
    for (int i = 0; i < 2; ++i) {
        const AssetResponse response = system_random.answer("/index.html");
        const std::string body = text_of(response.body);
        // A placeholder left in the page would be a nonce that anyone can know in advance.
        EXPECT_EQ(body.find(style_nonce_placeholder), std::string::npos);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(body, match, body_nonce));
        const std::vector<std::string> style = directive_sources(response, "style-src");
        // The whole list is compared, so the nonce in the header must be the one in the body and
        // there must be no second one.
        EXPECT_EQ(style, (std::vector<std::string>{"'self'", "'unsafe-inline'",
                                                   "'nonce-" + match[1].str() + "'"}));
        // The nonce is a plain decimal number without leading zeros.
        EXPECT_TRUE(match[1].str() == "0" || match[1].str().front() != '0');
        seen.push_back(match[1].str());
    }
    EXPECT_NE(seen[0], seen[1]);
}

TEST_F(AssetProtocolTest, EachPageGetsTheScriptDigestsAndItsStylePolicy) {
    // The expected list holds the digests of the whole table's scripts, not just those a page
    // uses, and is the same for the three pages.
    std::vector<std::string> script_src{"'self'"};
    const auto digests = script_digests();
    script_src.insert(script_src.end(), digests.begin(), digests.end());

    const std::vector<std::string> configured_style{"'self'", "'unsafe-inline'"};
    struct Case {
        const char* page;
        std::vector<std::string> style_src;
    };
    // The order matters: the pages share one counter, so the index page takes nonce 1 and the chat
    // page 2. The tray page takes none and keeps its configured styles.
    const Case cases[] = {
        {"/index.html", {"'self'", "'unsafe-inline'", "'nonce-1'"}},
        {"/chat.html", {"'self'", "'unsafe-inline'", "'nonce-2'"}},
        {"/tray.html", configured_style},
    };
    for (const Case& c : cases) {
        const AssetResponse response = protocol.answer(c.page);
        EXPECT_EQ(directive_sources(response, "script-src"), script_src) << c.page;
        EXPECT_EQ(directive_sources(response, "style-src"), c.style_src) << c.page;
        // The directives that receive no nonces or digests must come through as configured.
        for (const char* name : {"default-src", "connect-src", "img-src", "media-src"}) {
            ContentSecurityPolicy configured = parse_content_security_policy(configured_policy);
            EXPECT_EQ(directive_sources(response, name), directive_named(configured, name).sources)
                << c.page << ' ' << name;
        }
    }
    for (const auto& file : fixture.files()) {
        if (file.path.ends_with(".js")) {
            const AssetResponse script = protocol.answer(file.path);
            // The digest is taken from the bytes as served, because those are what the web view
            // hashes.
            const std::string digest = packing::sha256_hash_source(script.body);
            EXPECT_NE(std::find(digests.begin(), digests.end(), digest), digests.end())
                << file.path;
        }
    }
}

TEST(AssetProtocol, AnswersNotFoundWhenTheTableHasNoIndexPage) {
    // With an empty table the fallback to the index page fails too, which leaves the error answer.
    const AssetProvider empty(EmbeddedAssetTable{});
    const AssetProtocol protocol(empty, std::string(configured_policy), counting_nonces());
    // The message names the requested file, not the fallback, with query and outer slashes removed
    // and escapes decoded. The byte FF is not valid UTF-8 and becomes the replacement character
    // U+FFFD.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "asset not found: index.html"},
        {"quillarby://localhost", "asset not found: index.html"},
        {"/assets/app.js?x=1", "asset not found: assets/app.js"},
        {"/a%20b/", "asset not found: a b"},
        {"/%FF", "asset not found: \xEF\xBF\xBD"},
    };
    for (const auto& [request, body] : cases) {
        const AssetResponse response = protocol.answer(request);
        // A missing asset is reported as 500, not 404.
        EXPECT_EQ(response.status, 500) << request;
        EXPECT_EQ(response.content_type, "text/plain") << request;
        EXPECT_TRUE(response.headers.empty()) << request;
        EXPECT_EQ(text_of(response.body), body) << request;
    }
}

TEST(AssetProtocol, AFileThatFailsToDecodeFallsBackToTheNextAlternative) {
    testing::FixtureTable fixture;
    // Three bytes that do not unpack stand in for the chat page; the provider is made afterwards,
    // from the changed table.
    fixture.replace_packed("/chat.html", {1, 2, 3});
    const AssetProvider provider(fixture.table());
    const AssetProtocol protocol(provider, std::string(configured_policy), counting_nonces());
    const std::string body = text_of(protocol.answer("/chat.html").body);
    // The closing tag is part of the search, so a longer title that merely begins with this word
    // does not match.
    EXPECT_NE(body.find("<title>Quillarby</title>"), std::string::npos);
}

TEST(PagePolicy, NoncesFollowTheOccurrencesScriptFirst) {
    // The script stands between the two styles, which shows that numbering goes by kind first: the
    // script gets 1, the styles 2 and 3 in page order.
    const std::string page = "<style nonce=\"__QUILLARBY_STYLE_NONCE__\"></style>"
                             "<script nonce=\"__QUILLARBY_SCRIPT_NONCE__\"></script>"
                             "<style nonce=\"__QUILLARBY_STYLE_NONCE__\"></style>";
    const PolicySource sources[] = {{"script-src", "'sha256-a'"}, {"style-src", "'sha256-b'"}};
    struct Case {
        const char* policy;
        const char* header;
    };
    // In the first case script-src is missing, so it is appended with 'self' in front. In the
    // second, extra spaces and empty directives vanish, script-src keeps its single 'self', and
    // style-src gains one after 'none'. Nonces come before the given sources.
    const Case cases[] = {
        {"default-src 'self'; style-src 'self' 'unsafe-inline'",
         "default-src 'self'; style-src 'self' 'unsafe-inline' 'nonce-2' 'nonce-3' 'sha256-b'; "
         "script-src 'self' 'nonce-1' 'sha256-a'"},
        {"  script-src  https://cdn.test 'self' ;; style-src 'none' ;",
         "script-src https://cdn.test 'self' 'nonce-1' 'sha256-a'; style-src 'none' 'self' "
         "'nonce-2' 'nonce-3' 'sha256-b'"},
    };
    for (const Case& c : cases) {
        // A new counter for each case lets both expect the same numbers.
        const ProcessedPage processed = process_page(page, c.policy, sources, counting_nonces());
        EXPECT_EQ(processed.content_security_policy, c.header) << c.policy;
        EXPECT_EQ(processed.body, "<style nonce=\"2\"></style><script nonce=\"1\"></script>"
                                  "<style nonce=\"3\"></style>");
    }
}

TEST(PagePolicy, DirectivesWithoutNoncesOrSourcesStayAsConfigured) {
    const ProcessedPage processed =
        process_page("<p>no inline code</p>", configured_policy, {}, counting_nonces());
    // With nothing to add, the policy must survive parsing and writing without a changed
    // character.
    EXPECT_EQ(processed.content_security_policy, configured_policy);
    EXPECT_EQ(processed.body, "<p>no inline code</p>");
}

} // namespace
} // namespace quillarby::desktop
