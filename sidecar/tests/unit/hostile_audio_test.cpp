// Hostile audio files: a WAVE header that claims more channels than any sound has, and names that
// lead to something other than a regular file. Every route that opens audio answers them with a
// client error, and nothing blocks on a file that never delivers data.

#include "app/config.h"
#include "render/bridge_simulation.h"
#include "routes/reverse_preview.h"
#include "routes/transfer.h"
#include "security/regular_file.h"
#include "sound/sound_file.h"
#include "sound_library_fixture.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

void put_u16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void put_u32(std::string& out, std::uint32_t value) {
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

/// A 16-bit PCM WAVE whose header claims `channels` channels and a data chunk of
/// `declared_bytes`, followed by `frames` frames of silence.
void write_wave_header(const fs::path& file, unsigned channels, std::uint32_t declared_bytes,
                       unsigned frames) {
    const unsigned block = channels * 2;
    std::string fmt;
    put_u16(fmt, 1);
    put_u16(fmt, channels);
    put_u32(fmt, 48000);
    put_u32(fmt, 48000 * block);
    put_u16(fmt, block);
    put_u16(fmt, 16);
    std::string body = "WAVEfmt ";
    put_u32(body, static_cast<std::uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    put_u32(body, declared_bytes);
    body.append(static_cast<std::size_t>(block) * frames, '\0');
    std::string riff = "RIFF";
    put_u32(riff, static_cast<std::uint32_t>(body.size()));
    std::ofstream(file, std::ios::binary) << riff << body;
}

/// Opens `file` on another thread; fails the test instead of hanging when the open blocks (and
/// then unblocks it by opening the FIFO's writing end).
std::variant<SoundFile, std::string> open_within_a_second(const fs::path& file) {
    auto opening = std::async(std::launch::async, [file] { return SoundFile::open(file); });
    if (opening.wait_for(5s) != std::future_status::ready) {
        ADD_FAILURE() << "opening " << file << " blocked";
        const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    return opening.get();
}

TEST(SidecarSoundFile, RefusesWhatIsNoRegularFileWithoutBlocking) {
    testing::TempDir dir;
    const fs::path fifo = dir.path() / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir.path() / "link to pipe.wav");
    fs::create_directories(dir.path() / "folder.wav");
    for (const fs::path& file : {fifo, dir.path() / "link to pipe.wav", dir.path() / "folder.wav",
                                 fs::path("/dev/zero")}) {
        SCOPED_TRACE(file);
        const auto opened = open_within_a_second(file);
        ASSERT_TRUE(std::holds_alternative<std::string>(opened));
        EXPECT_EQ(std::get<std::string>(opened), "not a regular file");
    }
}

TEST(SidecarRegularFile, ReadsOnlyRegularFilesWithinTheBound) {
    testing::TempDir dir;
    const fs::path fifo = dir.path() / "Project.rpp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async, [&] { return read_regular_file(fifo, 1024); });
    if (reading.wait_for(5s) != std::future_status::ready) {
        ADD_FAILURE() << "reading the FIFO blocked";
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    EXPECT_EQ(reading.get(), std::nullopt);
    EXPECT_EQ(read_regular_file(dir.path(), 1024), std::nullopt);
    EXPECT_EQ(read_regular_file(dir.path() / "missing", 1024), std::nullopt);
    testing::write_text_file(dir.path() / "small.txt", "twelve bytes");
    EXPECT_EQ(read_regular_file(dir.path() / "small.txt", 12), "twelve bytes");
    EXPECT_EQ(read_regular_file(dir.path() / "small.txt", 11), std::nullopt);
}

TEST(SidecarSoundFile, RefusesHeadersWithMoreChannelsThanASoundHas) {
    testing::TempDir dir;
    // A header that claims 1,024 channels and far more data than the file holds.
    write_wave_header(dir.path() / "damaged.wav", 1024, 0x7FFFFFF0U, 4);
    // Within the bound, the file opens; its data chunk is cut to what is there.
    write_wave_header(dir.path() / "wide.wav", kMaxSoundChannels, 0x7FFFFFF0U, 4);
    const auto damaged = SoundFile::open(dir.path() / "damaged.wav");
    ASSERT_TRUE(std::holds_alternative<std::string>(damaged));
    EXPECT_EQ(std::get<std::string>(damaged), "the file declares 1024 channels (at most " +
                                                  std::to_string(kMaxSoundChannels) + " are read)");
    const auto wide = SoundFile::open(dir.path() / "wide.wav");
    ASSERT_TRUE(std::holds_alternative<SoundFile>(wide));
    EXPECT_EQ(std::get<SoundFile>(wide).info().channels, kMaxSoundChannels);
    EXPECT_EQ(std::get<SoundFile>(wide).info().frames, 4);
}

/// The small library with a damaged 1,024-channel sound in it, behind the routes that open a
/// sound's audio.
class HostileAudioRoutes : public ::testing::Test {
protected:
    HostileAudioRoutes() {
        config_.data_dir = data_.path();
        config_.sound_library_dirs = {library_.root()};
        RouteContext context{library_.router(), streams_, library_.store(), config_};
        register_reverse_preview_routes(context);
        register_transfer_routes(context, std::make_shared<BridgeSimulation>(), nullptr);
    }

    std::int64_t asset_id(const std::string& file) {
        return library_.store().with([&](Database& db) {
            auto select = db.prepare("SELECT id FROM sound_assets WHERE path LIKE ?1");
            select.bind(1, "%/" + file);
            return select.step() ? select.column_int64(0) : std::int64_t{-1};
        });
    }

    /// Indexes `file` while it reads as a short 2-channel sound, then writes it again with the
    /// header `write_wave_header` makes of the rest; answers the sound's id.
    std::int64_t indexed_then_rewritten(const std::string& file, unsigned channels,
                                        std::uint32_t declared_bytes, unsigned frames) {
        write_wave_header(library_.root() / file, 2, 400, 100);
        library_.library().start_indexing();
        library_.library().wait_until_indexed();
        const std::int64_t id = asset_id(file);
        write_wave_header(library_.root() / file, channels, declared_bytes, frames);
        return id;
    }

    testing::SoundLibraryFixture library_;
    testing::TempDir data_;
    SidecarConfig config_;
    WsRegistry streams_;
};

TEST_F(HostileAudioRoutes, AnswersADamagedWideHeaderWithAClientErrorOnEveryAudioRoute) {
    // Indexed while it still read as a 2-channel sound; then the header was damaged.
    const std::int64_t id = indexed_then_rewritten("Damaged Wide.wav", 1024, 0x7FFFFFF0U, 4);
    ASSERT_GT(id, 0);

    const std::string asset = "/sound-library/assets/" + std::to_string(id);
    const struct {
        http::verb method;
        std::string target;
        json body;
    } calls[] = {
        {http::verb::get, asset + "/reverse-preview", nullptr},
        {http::verb::post, asset + "/render", json::object()},
        {http::verb::post, asset + "/render", {{"mono", true}}},
        {http::verb::post, asset + "/render", {{"channels", {1}}}},
        {http::verb::post,
         asset + "/selection/render",
         {{"startSeconds", 0}, {"endSeconds", 0.001}}},
        {http::verb::post,
         asset + "/selection/spot-reaper",
         {{"startSeconds", 0}, {"endSeconds", 0.001}}},
        {http::verb::post,
         "/sound-library/assets/spot-reaper",
         {{"assetIds", {id}}, {"mono", true}}},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.target + " " + call.body.dump());
        const auto answer =
            library_.call(call.method, call.target, call.body.is_null() ? "" : call.body.dump());
        EXPECT_EQ(answer.result_int(), 415u) << answer.body();
        EXPECT_EQ(json::parse(answer.body())["error"]["code"], "unsupported_audio");
    }
}

TEST_F(HostileAudioRoutes, AnswersASoundLeftWithNoAudioWithAClientErrorOnEveryAudioRoute) {
    // Indexed with its audio; then only its header was left.
    const std::int64_t id = indexed_then_rewritten("Emptied.wav", 2, 0, 0);
    ASSERT_GT(id, 0);

    const std::string asset = "/sound-library/assets/" + std::to_string(id);
    for (const auto& [target, body] : std::vector<std::pair<std::string, std::string>>{
             {asset + "/reverse-preview", ""},
             {asset + "/render", "{}"},
             {asset + "/render", R"({"reverse":true,"mono":true})"}}) {
        SCOPED_TRACE(target + " " + body);
        const auto answer =
            library_.call(body.empty() ? http::verb::get : http::verb::post, target, body);
        EXPECT_EQ(answer.result_int(), 422u) << answer.body();
        EXPECT_NE(answer.body().find("The sound holds no audio."), std::string::npos)
            << answer.body();
    }
}

} // namespace
} // namespace quillarby::sidecar
