#pragma once
// The one audio-preview player the pages share. Owners ("sounds", "projects", "chat") command
// it with strictly increasing command ids per page; a command of another owner takes the player
// over, a command older than its owner's latest is answered without effect, and every status
// echoes the id of the command that produced it.

#include "preview/audio_output.h"
#include "sound/sound_file.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillarby::sidecar {

struct PreviewStatus {
    std::optional<std::string> owner;
    std::string state = "stopped"; // "playing", "stopped", "error"
    bool playing = false;
    double position = 0.0;
    double duration = 0.0;
    double range_start = 0.0;
    double range_end = 0.0;
    double rate = 1.0;
    bool loop = false;
    std::optional<double> command_id;
    std::string clock_source;
    /// In the "error" state: why (no audio output, the output failed).
    std::string error;
};

struct PreviewPlay {
    std::string owner;
    /// A file the caller has checked may be read.
    std::filesystem::path file;
    double start = 0.0;
    std::optional<double> range_start;
    /// None: to the end of the file.
    std::optional<double> end;
    double rate = 1.0;
    double volume = 1.0;
    bool loop = false;
    /// 0-based channels to hear; empty = all.
    std::vector<int> channels;
    bool mono = false;
    double command_id = 0.0;
};

struct PreviewConfigure {
    std::string owner;
    double command_id = 0.0;
    std::optional<double> rate;
    std::optional<double> volume;
    std::optional<bool> loop;
    std::optional<std::vector<int>> channels;
    std::optional<bool> mono;
};

struct PreviewFailure {
    enum class Kind {
        Unreadable,  // not audio libsndfile can read
        BadChannels, // a channel the file does not have
        BadRange,    // the end lies before the range start
    } kind;
    std::string message;
};

class PreviewPlayer {
public:
    explicit PreviewPlayer(AudioOutputFactory outputs);
    ~PreviewPlayer();
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    std::variant<PreviewStatus, PreviewFailure> play(const PreviewPlay& command);
    /// The same, with `command.file` opened already (or why it could not be).
    std::variant<PreviewStatus, PreviewFailure> play(const PreviewPlay& command,
                                                     std::variant<SoundFile, std::string> opened);
    std::variant<PreviewStatus, PreviewFailure> configure(const PreviewConfigure& command);
    PreviewStatus stop(const std::string& owner, double command_id);
    PreviewStatus status() const;

private:
    class Session;

    /// True (and the id recorded) unless the id is older than the owner's latest.
    bool accept(const std::string& owner, double command_id);
    /// Ends the current playback, keeping where it was.
    void end_session();
    PreviewStatus status_locked() const;

    AudioOutputFactory outputs_;
    mutable std::mutex mutex_;
    std::map<std::string, double> latest_command_;
    std::unique_ptr<Session> session_;
    /// The player's state when no playback runs (or the one that ended).
    PreviewStatus idle_;
};

} // namespace quillarby::sidecar
