#include "app/host_watch.h"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quillarby::sidecar {
namespace {

TEST(SidecarHostWatch, CallsOnGoneOnceWhenTheHostEnds) {
    boost::asio::io_context io;
    int checks = 0;
    int gone_calls = 0;
    // The host "exists" for three checks, then not. The interval is tiny; the test waits for the
    // outcome, not for a time.
    HostWatch watch(
        io.get_executor(), 1234, [&] { ++gone_calls; }, std::chrono::milliseconds(1),
        [&](pid_t pid) {
            EXPECT_EQ(pid, 1234);
            return ++checks <= 3;
        });
    watch.start();
    io.run(); // returns when no more work is scheduled: after the host is found gone
    EXPECT_EQ(checks, 4);
    EXPECT_EQ(gone_calls, 1);
}

TEST(SidecarHostWatch, SeesRealProcesses) {
    EXPECT_TRUE(process_exists(::getpid()));
    EXPECT_TRUE(process_exists(1)); // exists even though we may not signal it
}

} // namespace
} // namespace quillarby::sidecar
