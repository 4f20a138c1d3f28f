#pragma once
// The supervisor's diagnostic lines ("sidecar: ...", "sidecar terminated: ...").

#include <string_view>

namespace quillarby::desktop::sidecar {

class DiagnosticSink {
public:
    virtual ~DiagnosticSink() = default;
    virtual void write_line(std::string_view line) = 0;
};

/// Writes each line whole to standard error; lines are dropped silently when there is none.
class StandardErrorDiagnostics final : public DiagnosticSink {
public:
    void write_line(std::string_view line) override;
};

} // namespace quillarby::desktop::sidecar
