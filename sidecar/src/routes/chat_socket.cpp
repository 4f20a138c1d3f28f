#include "routes/chat_socket.h"

#include "chat/turn_engine.h"
#include "chat/turn_script.h"
#include "http/response.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// Frames a connection may leave waiting behind the one being handled.
constexpr std::size_t kMaxWaitingFrames = 64;

/// What every chat connection shares.
struct ChatTurns {
    ChatTurns(Store& store, const SidecarConfig& config)
        : chats(store), sounds(store, config.sound_library_dirs),
          engine(chats, sounds, make_path_guard(config)) {
        // A plan that was running when the sidecar last stopped can never finish now.
        chats.interrupt_running_workflows("Quillarby stopped before the plan finished.");
    }
    ChatStore chats;
    TurnSounds sounds;
    TurnEngine engine;
    std::shared_ptr<TurnScript> script; // only under the test switch
};

class ChatSocket : public StreamHandler, private TurnOutput {
public:
    explicit ChatSocket(std::shared_ptr<ChatTurns> turns) : turns_(std::move(turns)) {}
    ~ChatSocket() override { stop_worker(); }

    void on_open(std::shared_ptr<StreamChannel> channel) override {
        channel_ = std::move(channel);
        worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
    }

    void on_frame_text(std::string_view text) override {
        if (turns_->script) {
            turns_->script->record(text);
        }
    }

    void on_message(const json& frame) override {
        auto read = read_client_frame(frame);
        if (auto* error = std::get_if<FrameError>(&read)) {
            channel_->send(
                stream_event("error", {{"code", error->code}, {"message", error->message}}));
            return;
        }
        auto& client_frame = std::get<ClientFrame>(read);
        std::lock_guard lock(mutex_);
        if (std::holds_alternative<CancelFrame>(client_frame) && busy_) {
            stop_turn_ = true;
            wake_.notify_all();
            return;
        }
        if (jobs_.size() >= kMaxWaitingFrames) {
            channel_->send(
                stream_event("error", {{"code", "TOO_MANY_FRAMES"},
                                       {"message", "Too many chat frames are waiting."}}));
            return;
        }
        jobs_.push_back(std::move(client_frame));
        wake_.notify_all();
    }

    void on_unreadable_frame() override {
        channel_->send(stream_event(
            "error", {{"code", "INVALID_FRAME"}, {"message", "A chat frame must be JSON text."}}));
    }

    void on_close() override { stop_worker(); }

    std::size_t max_frame_bytes() const override { return kMaxChatFrameBytes; }

private:
    void stop_worker() {
        if (worker_.joinable()) {
            worker_.request_stop();
            {
                std::lock_guard lock(mutex_);
                wake_.notify_all();
            }
            worker_.join();
        }
    }

    void work(const std::stop_token& stop) {
        stop_ = stop;
        while (true) {
            ClientFrame job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, stop, [&] { return !jobs_.empty(); });
                if (stop.stop_requested()) {
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
                busy_ = true;
                stop_turn_ = false;
            }
            try {
                run(job);
            } catch (const std::exception& failure) {
                emit("error", {{"code", "INTERNAL_ERROR"}, {"message", failure.what()}});
            }
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
    }

    void run(const ClientFrame& job) {
        auto& engine = turns_->engine;
        if (const auto* send = std::get_if<SendFrame>(&job)) {
            if (auto frames = turns_->script ? turns_->script->take() : std::nullopt) {
                engine.run_scripted(*send, *frames, *this);
            } else {
                engine.run_send(*send, *this);
            }
        } else if (const auto* action = std::get_if<PlanActionFrame>(&job)) {
            engine.run_plan_action(*action, *this);
        } else if (const auto* answer = std::get_if<ClarificationFrame>(&job)) {
            engine.run_clarification(*answer, *this);
        } else if (const auto* cancel = std::get_if<CancelFrame>(&job)) {
            // Nothing runs on this connection: the stop is acknowledged all the same.
            json payload = json::object();
            if (cancel->chat_id) {
                payload["chatId"] = *cancel->chat_id;
            }
            if (cancel->turn_id) {
                payload["turnId"] = *cancel->turn_id;
            }
            emit("cancelled", std::move(payload));
        }
    }

    void emit(std::string_view event, json payload) override {
        channel_->send(stream_event(event, std::move(payload)));
    }

    bool pause() override {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, stop_, kChatPiecePause, [&] { return stop_turn_; });
        return !stop_turn_ && !stop_.stop_requested();
    }

    bool connection_ended() const override { return stop_.stop_requested(); }

    std::shared_ptr<ChatTurns> turns_;
    std::shared_ptr<StreamChannel> channel_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<ClientFrame> jobs_;
    bool busy_ = false;
    bool stop_turn_ = false;
    std::stop_token stop_;
    std::jthread worker_;
};

void register_script_routes(Router& router, std::shared_ptr<TurnScript> script) {
    router.add(http::verb::post, "/test/chat/script", [script](const Request& request) {
        json body = request.json();
        if (!body.is_object() || !body.contains("frames") || !body["frames"].is_array()) {
            throw ApiError(http::status::unprocessable_entity, "validation_error",
                           "A script needs \"frames\": a list of events.");
        }
        script->queue(std::move(body["frames"]));
        return json_response({{"queued", true}});
    });
    router.add(http::verb::get, "/test/chat/received", [script](const Request&) {
        return json_response({{"frames", script->received()}});
    });
    router.add(http::verb::delete_, "/test/chat/received", [script](const Request&) {
        script->clear_received();
        return json_response({{"cleared", true}});
    });
}

} // namespace

void register_chat_socket(RouteContext& context) {
    auto turns = std::make_shared<ChatTurns>(context.store, context.config);
    if (context.config.test_chat_script) {
        turns->script = std::make_shared<TurnScript>();
        register_script_routes(context.router, turns->script);
    }
    context.streams.add(kChatStreamPath,
                        [turns](const Target&) { return std::make_unique<ChatSocket>(turns); });
}

} // namespace quillarby::sidecar
