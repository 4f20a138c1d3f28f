#pragma once

#include "failure.h"
#include "host_services.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillarby::plugin_host::testing {

// A clock that moves only when told to.
class FakeClock : public MonotonicClock {
public:
    std::int64_t now_ns() override { return now; }
    void advance_ms(std::int64_t milliseconds) { now += milliseconds * 1'000'000; }

    std::int64_t now = 1'000'000'000;
};

// A file system of named paths; paths in `failing` throw as an unreadable location would.
class FakeFileSystem : public FileSystem {
public:
    PathKind status(const std::u16string& path) override {
        if (failing.count(path) != 0) {
            throw FileSystemError("status failed");
        }
        const auto found = kinds.find(path);
        return found == kinds.end() ? PathKind::missing : found->second;
    }

    std::vector<std::u16string> list_directory(const std::u16string& path) override {
        if (failing.count(path) != 0) {
            throw FileSystemError("listing failed");
        }
        return listings[path];
    }

    std::map<std::u16string, PathKind> kinds;
    std::map<std::u16string, std::vector<std::u16string>> listings;
    std::set<std::u16string> failing;
};

} // namespace quillarby::plugin_host::testing
