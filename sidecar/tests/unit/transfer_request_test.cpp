/*
 * Checks the readers that turn a JSON request body into options, or refuse it with a
 * ValidationError that names the offending key, and a simulated bridge that takes file paths only
 * while it is ready. The refusals run through one table, where refused_at turns the outcome of a
 * reader into a plain string to compare.
 */
#include "http/validation.h"
#include "render/bridge_simulation.h"
#include "render/transfer_request.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

using nlohmann::json;

/// The key a body is refused at, or "" when it is read.
template <class Read> std::string refused_at(Read read, const json& body) {
    // Catches ValidationError alone, so any other exception escapes and fails the test instead of
    // passing for a refusal.
    try {
        read(body);
        return "";
    } catch (const ValidationError& error) {
        // The last element of loc must be a string: a refusal located at an array index would
        // throw here. A bad entry such as channels [-1] is therefore expected at "channels" and
        // not at index 0.
        return error.issues().front().loc.back().get<std::string>();
    }
}

TEST(SidecarTransferRequest, ReadsRenderAndSelectionOptions) {
    // 0.5 and 1.25 are exact in binary, so they can be compared for equality after parsing.
    const auto options =
        read_selection_options(json::parse(R"({"channels":[2,0],"channelRoles":["FR","FL"],
            "mono":true,"reverse":false,"startSeconds":0.5,"endSeconds":1.25})"));
    EXPECT_EQ(options.channels, (std::vector<int>{2, 0}));
    EXPECT_TRUE(options.mono);
    EXPECT_FALSE(options.reverse);
    EXPECT_EQ(options.start_seconds, 0.5);
    EXPECT_EQ(options.end_seconds, 1.25);
    // Render options may all be left out, while a selection without endSeconds is refused in the
    // next test.
    const auto plain = read_render_options(json::object());
    EXPECT_TRUE(plain.channels.empty());
    EXPECT_FALSE(plain.start_seconds);
}

TEST(SidecarTransferRequest, RefusesIllFormedBodiesAtTheirKey) {
    // The lambdas drop the results of the readers, which gives all three the one signature that
    // the table stores.
    const auto selection = [](const json& body) { read_selection_options(body); };
    const auto ids = [](const json& body) { read_asset_ids(body); };
    const auto learning = [](const json& body) { check_learning_fields(body); };
    const struct {
        std::function<void(const json&)> read;
        const char* body;
        // Empty means the body must be read without a refusal; each reader has one such row, so
        // that refusing everything cannot pass.
        const char* key;
    } cases[] = {
        {selection, R"({"startSeconds":0,"endSeconds":1})", ""},
        {selection, R"({"startSeconds":0})", "endSeconds"},
        {selection, R"({"startSeconds":"0","endSeconds":1})", "startSeconds"},
        {selection, R"({"startSeconds":0,"endSeconds":1,"channels":[-1]})", "channels"},
        {selection, R"({"startSeconds":0,"endSeconds":1,"channels":[1.5]})", "channels"},
        {selection, R"({"startSeconds":0,"endSeconds":1,"channels":[1024]})", "channels"},
        {selection, R"({"startSeconds":0,"endSeconds":1,"channelRoles":[1]})", "channelRoles"},
        {selection, R"({"startSeconds":0,"endSeconds":1,"mono":"yes"})", "mono"},
        {ids, R"({"assetIds":[3,1]})", ""},
        {ids, R"({"assetIds":[]})", "assetIds"},
        {ids, R"({"assetIds":[3,3]})", "assetIds"},
        {ids, R"({"assetIds":[0]})", "assetIds"},
        {ids, R"({})", "assetIds"},
        {learning, R"({"query":"rain","previewedAboveIds":[4]})", ""},
        {learning, R"({"previewedAboveIds":[-4]})", "previewedAboveIds"},
        {learning, R"({"query":7})", "query"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refused_at(c.read, json::parse(c.body)), c.key) << c.body;
    }
    // The ids 1 to 1001 are positive and distinct, so neither the range rule nor the duplicate
    // rule applies and only the length can cause the refusal.
    json many = {{"assetIds", json::array()}};
    for (int id = 1; id <= 1001; ++id) {
        many["assetIds"].push_back(id);
    }
    EXPECT_EQ(refused_at(ids, many), "assetIds");
}

TEST(SidecarBridgeSimulation, PlacesOnlyWhenReadyAndWordsEachRefusal) {
    BridgeSimulation bridge;
    EXPECT_EQ(bridge.state(), "not-running");
    // place returns the wording of the refusal, or nullopt when the paths were taken.
    EXPECT_EQ(bridge.place({"/r/a.wav"}), BridgeSimulation::refusal("not-running"));
    // An unknown state name is reported by false and not by an exception.
    EXPECT_FALSE(bridge.set_state("exploded"));
    EXPECT_TRUE(bridge.set_state("ready"));
    EXPECT_EQ(bridge.place({"/r/a.wav", "/r/b.wav"}), std::nullopt);
    // The path /r/a.wav appears once, so the earlier refused call left nothing behind, and the
    // order given is kept.
    EXPECT_EQ(bridge.placed(), (std::vector<std::string>{"/r/a.wav", "/r/b.wav"}));
    // Walks the bridge's own list of states, so a state added there without a refusal text fails
    // here.
    for (const auto state : BridgeSimulation::states()) {
        EXPECT_EQ(BridgeSimulation::refusal(state).has_value(), state != "ready") << state;
    }
}

} // namespace
} // namespace quillarby::sidecar
