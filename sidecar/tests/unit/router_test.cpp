/*
 * Checks that a router picks the right handler for a method and path, and that a request target is
 * split and decoded correctly. The router tests register handlers that answer with their own name
 * and send requests through reach(), which turns a match, an unknown path or a wrong method into
 * one string to compare. No dispatcher or connection takes part; the handlers are called directly.
 */
#include "http/response.h"
#include "http/router.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

Handler named(std::string name) {
    return [name](const Request&) { return json_response(name); };
}

/// The name of the handler a request reaches, or "404" / "405:<allowed>".
std::string reach(const Router& router, http::verb method, std::string_view path,
                  PathParams* params = nullptr) {
    auto found = router.match(method, path);
    if (auto* none = std::get_if<Router::NoMatch>(&found)) {
        if (none->allowed.empty()) {
            return "404";
        }
        std::string allowed = "405:";
        // The verbs are joined without a separator, in the order the router gives them, so GET and
        // DELETE read 405:GETDELETE.
        for (auto verb : none->allowed) {
            allowed += std::string(http::to_string(verb));
        }
        return allowed;
    }
    auto& match = std::get<Router::Match>(found);
    if (params != nullptr) {
        *params = match.params;
    }
    HttpRequest raw{method, std::string(path), 11};
    // The handler answers with its name as a JSON string, so it has to be parsed to lose its
    // quotes.
    return nlohmann::json::parse((*match.handler)(Request(raw, {}, {})).body()).get<std::string>();
}

TEST(SidecarRouter, MatchesLiteralAndParameterSegments) {
    Router router;
    router.add(http::verb::get, "/health", named("health"));
    router.add(http::verb::get, "/plugins/{id}", named("plugin"));
    router.add(http::verb::get, "/plugins/search", named("search"));
    router.add(http::verb::delete_, "/plugins/{id}", named("delete"));
    router.add(http::verb::get, "/a/{x}/b/{y}", named("two"));

    // A literal pattern wins only for methods it has: /plugins/search is registered for GET alone,
    // so DELETE on it reaches the parameter pattern.
    const std::tuple<http::verb, std::string, std::string> cases[] = {
        {http::verb::get, "/health", "health"},
        {http::verb::get, "/health/", "404"},
        {http::verb::get, "/healthz", "404"},
        {http::verb::get, "/", "404"},
        {http::verb::post, "/health", "405:GET"},
        {http::verb::get, "/plugins/abc", "plugin"},
        {http::verb::get, "/plugins/search", "search"}, // literal beats parameter
        {http::verb::delete_, "/plugins/search", "delete"},
        {http::verb::put, "/plugins/abc", "405:GETDELETE"},
        {http::verb::get, "/plugins", "404"},
        {http::verb::get, "/plugins/", "404"}, // a parameter needs a non-empty segment
        {http::verb::get, "/a/1/b/2", "two"},
        {http::verb::get, "/a/1/c/2", "404"},
    };
    for (const auto& [method, path, expected] : cases) {
        EXPECT_EQ(reach(router, method, path), expected) << path;
    }
}

TEST(SidecarRouter, DecodesParametersAfterSplitting) {
    Router router;
    router.add(http::verb::get, "/plugins/{id}/image", named("image"));
    PathParams params;
    // Splitting comes first, so the %2F in the id does not add a segment; decoded earlier,
    // vst3/Synth One would make four segments and miss the pattern.
    EXPECT_EQ(reach(router, http::verb::get, "/plugins/vst3%2FSynth%20One/image", &params),
              "image");
    EXPECT_EQ(params.at("id"), "vst3/Synth One");
    // zz are no hex digits; a segment that cannot be decoded gives 404 rather than reaching a
    // handler.
    EXPECT_EQ(reach(router, http::verb::get, "/plugins/bad%zz/image"), "404");
}

TEST(SidecarRouter, RefusesMalformedAndDuplicatePatterns) {
    Router router;
    router.add(http::verb::get, "/x/{id}", named("x"));
    // Parameter names do not tell patterns apart: /x/{other} matches the same paths as /x/{id}, so
    // for the same method it is a duplicate.
    EXPECT_THROW(router.add(http::verb::get, "/x/{other}", named("dup")), std::logic_error);
    EXPECT_NO_THROW(router.add(http::verb::post, "/x/{id}", named("post")));
    EXPECT_THROW(router.add(http::verb::get, "no-slash", named("bad")), std::logic_error);
    EXPECT_THROW(router.add(http::verb::get, "/a//b", named("bad")), std::logic_error);
    EXPECT_THROW(router.add(http::verb::get, "/a/{}", named("bad")), std::logic_error);
}

TEST(SidecarTarget, SplitsPathAndDecodesQuery) {
    auto target = parse_target(
        "/sound-library/search?q=rain+drops&databaseIds=1&databaseIds=2&flag&e=%C3%A9");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->path, "/sound-library/search");
    // Pairs keep their order and repeats, a plus becomes a space, and a key without an equals sign
    // gets an empty value.
    const QueryParams expected = {{"q", "rain drops"},
                                  {"databaseIds", "1"},
                                  {"databaseIds", "2"},
                                  {"flag", ""},
                                  {"e", "\xc3\xa9"}};
    EXPECT_EQ(target->query, expected);

    HttpRequest raw{http::verb::get, "/x", 11};
    const Request request(raw, *target, {});
    EXPECT_EQ(request.query("q"), "rain drops");
    EXPECT_EQ(request.query_all("databaseIds"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(request.query("missing"), std::nullopt);

    for (const char* bad : {"", "noslash", "http://host/x", "/x?a=%2", "/bad%g0"}) {
        EXPECT_FALSE(parse_target(bad)) << bad;
    }
}

} // namespace
} // namespace quillarby::sidecar
