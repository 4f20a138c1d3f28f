#include "routes/chat_socket.h"

#include "chat/turn_engine.h"
#include "chat/turn_script.h"
#include "http/connection_slots.h"
#include "http/response.h"
#include "routes/test_steps.h"

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace quillarby::sidecar {

namespace {

using nlohmann::json;

/// Frames a connection may leave waiting behind the one being handled.
constexpr std::size_t kMaxWaitingFrames = 64;

/// Test aid (`--test-plan-steps`): each step of a running plan waits for a step granted through
/// POST /test/chat/plan-steps, so tests find a plan still running where they left it.
class PlanStepGate {
public:
    void grant(std::uint64_t count) {
        std::lock_guard lock(mutex_);
        granted_ += count;
        wake_.notify_all();
    }

    /// Wakes the waiting steps to look at whether their turn was stopped.
    void wake() {
        std::lock_guard lock(mutex_);
        wake_.notify_all();
    }

    /// Takes a granted step; false when `stopped` turns true first.
    template <typename Stopped> bool take(Stopped stopped) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return granted_ > 0 || stopped(); });
        if (granted_ == 0) {
            return false;
        }
        --granted_;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t granted_ = 0;
};

/// What every chat connection shares, with the threads that run the turns of all of them.
struct ChatTurns {
    ChatTurns(Store& store, const SidecarConfig& config,
              std::shared_ptr<const LibraryFolders> folders)
        : chats(store), sounds(store, config.sound_library_dirs),
          engine(chats, sounds, std::move(folders)) {}
    ~ChatTurns() {
        // Running turns end at their next pause; waiting ones are dropped.
        stopping = true;
        if (plan_steps) {
            plan_steps->wake();
        }
        workers.stop();
        workers.join();
    }
    ChatTurns(const ChatTurns&) = delete;
    ChatTurns& operator=(const ChatTurns&) = delete;

    ChatStore chats;
    TurnSounds sounds;
    TurnEngine engine;
    std::shared_ptr<TurnScript> script;       // only under the test switch
    std::shared_ptr<PlanStepGate> plan_steps; // likewise
    ConnectionSlots sockets{kMaxChatSockets};
    std::atomic<bool> stopping = false;
    // Last, so that it stops before what its turns use goes.
    boost::asio::thread_pool workers{kChatTurnThreads};
};

/// The frames of one connection, handled one after the other on the shared turn threads, so that
/// a "cancel" can stop the turn that is streaming. Held by its socket and by its queued work.
class ChatConnection : public TurnOutput, public std::enable_shared_from_this<ChatConnection> {
public:
    ChatConnection(ChatTurns& turns, std::shared_ptr<StreamChannel> channel)
        : turns_(turns), channel_(std::move(channel)) {}

    void take(ClientFrame frame) {
        std::unique_lock lock(mutex_);
        if (std::holds_alternative<CancelFrame>(frame) && busy_) {
            stop_turn_ = true;
            wake_.notify_all();
            lock.unlock();
            wake_plan_steps();
            return;
        }
        if (jobs_.size() >= kMaxWaitingFrames) {
            channel_->send(
                stream_event("error", {{"code", "TOO_MANY_FRAMES"},
                                       {"message", "Too many chat frames are waiting."}}));
            return;
        }
        jobs_.push_back(std::move(frame));
        if (!scheduled_) {
            scheduled_ = true;
            post_next();
        }
    }

    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            jobs_.clear();
            wake_.notify_all();
        }
        wake_plan_steps();
    }

    void send_error(std::string_view code, std::string_view message) {
        emit("error", {{"code", code}, {"message", message}});
    }

private:
    void wake_plan_steps() {
        if (turns_.plan_steps) {
            turns_.plan_steps->wake();
        }
    }

    void post_next() {
        boost::asio::post(turns_.workers, [self = shared_from_this()] { self->run_next(); });
    }

    /// One frame on a turn thread; the next one is queued behind the other connections' work.
    void run_next() {
        ClientFrame job;
        {
            std::lock_guard lock(mutex_);
            if (closed_ || jobs_.empty()) {
                scheduled_ = false;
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
            send_error("INTERNAL_ERROR", failure.what());
        }
        std::lock_guard lock(mutex_);
        busy_ = false;
        if (!closed_ && !jobs_.empty()) {
            post_next();
        } else {
            scheduled_ = false;
        }
    }

    void run(const ClientFrame& job) {
        auto& engine = turns_.engine;
        if (const auto* send = std::get_if<SendFrame>(&job)) {
            if (auto frames = turns_.script ? turns_.script->take() : std::nullopt) {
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
        wake_.wait_for(lock, kChatPiecePause,
                       [&] { return stop_turn_ || closed_ || turns_.stopping; });
        return !stop_turn_ && !closed_ && !turns_.stopping;
    }

    bool plan_step() override {
        if (!turns_.plan_steps) {
            return pause();
        }
        // The gate's lock is taken before this connection's, never the other way round.
        return turns_.plan_steps->take([&] {
            std::lock_guard lock(mutex_);
            return stop_turn_ || closed_ || turns_.stopping;
        });
    }

    bool connection_ended() const override {
        std::lock_guard lock(mutex_);
        return closed_ || turns_.stopping;
    }

    ChatTurns& turns_;
    std::shared_ptr<StreamChannel> channel_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ClientFrame> jobs_;
    bool scheduled_ = false;
    bool busy_ = false;
    bool stop_turn_ = false;
    bool closed_ = false;
};

class ChatSocket : public StreamHandler {
public:
    ChatSocket(std::shared_ptr<ChatTurns> turns, ConnectionSlots::Slot slot)
        : turns_(std::move(turns)), slot_(std::move(slot)) {}
    ~ChatSocket() override {
        if (connection_) {
            connection_->close();
        }
    }
    ChatSocket(const ChatSocket&) = delete;
    ChatSocket& operator=(const ChatSocket&) = delete;

    void on_open(std::shared_ptr<StreamChannel> channel) override {
        connection_ = std::make_shared<ChatConnection>(*turns_, std::move(channel));
    }

    void on_frame_text(std::string_view text) override {
        if (turns_->script) {
            turns_->script->record(text);
        }
    }

    void on_message(const json& frame) override {
        auto read = read_client_frame(frame);
        if (auto* error = std::get_if<FrameError>(&read)) {
            connection_->send_error(error->code, error->message);
            return;
        }
        connection_->take(std::move(std::get<ClientFrame>(read)));
    }

    void on_unreadable_frame() override {
        connection_->send_error("INVALID_FRAME", "A chat frame must be JSON text.");
    }

    void on_close() override { connection_->close(); }

    std::size_t max_frame_bytes() const override { return kMaxChatFrameBytes; }

private:
    // The turn threads outlive every connection: the last socket keeps them.
    std::shared_ptr<ChatTurns> turns_;
    ConnectionSlots::Slot slot_;
    std::shared_ptr<ChatConnection> connection_;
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
    auto turns =
        std::make_shared<ChatTurns>(context.store, context.config, library_folders_of(context));
    if (context.config.test_chat_script) {
        turns->script = std::make_shared<TurnScript>();
        register_script_routes(context.router, turns->script);
    }
    if (context.config.test_plan_steps) {
        turns->plan_steps = std::make_shared<PlanStepGate>();
        add_step_grant_route(
            context.router, "/test/chat/plan-steps",
            [gate = turns->plan_steps](std::uint64_t count) { gate->grant(count); });
    }
    context.streams.add(kChatStreamPath, [turns](const Target&) {
        auto slot = turns->sockets.take();
        if (!slot) {
            throw ApiError(http::status::service_unavailable, "unavailable",
                           "Too many chat connections are open; close one and try again.");
        }
        return std::make_unique<ChatSocket>(turns, std::move(slot));
    });
}

} // namespace quillarby::sidecar
