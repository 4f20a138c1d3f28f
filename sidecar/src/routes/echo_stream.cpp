/*
 * Registers a factory that builds a new EchoStream on each call; on_open keeps the channel that
 * on_message later sends every frame back through, so on_open has to come first.
 */
#include "routes/echo_stream.h"

namespace quillarby::sidecar {

namespace {

class EchoStream : public StreamHandler {
public:
    void on_open(std::shared_ptr<StreamChannel> channel) override { channel_ = std::move(channel); }
    void on_message(const nlohmann::json& frame) override {
        channel_->send(stream_event("echo", frame));
    }

private:
    std::shared_ptr<StreamChannel> channel_;
};

} // namespace

void register_echo_stream(RouteContext& context) {
    context.streams.add(kEchoStreamPath,
                        [](const Target&) { return std::make_unique<EchoStream>(); });
}

} // namespace quillarby::sidecar
