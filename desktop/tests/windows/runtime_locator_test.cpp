// The runtime search under wine, whose prefix has no web-view runtime installed.

#include "runtime_locator.h"
#include "webview_runtime.h"

#include <gtest/gtest.h>

namespace quillarby::desktop::webview {
namespace {

TEST(RuntimeLocator, WithoutAnInstalledRuntimeNamesTheMissingRuntime) {
    const auto runtime = locate_webview_runtime();
    ASSERT_FALSE(runtime) << runtime->string();
    EXPECT_EQ(runtime.error(), kMissingWebViewRuntimeMessage);
}

} // namespace
} // namespace quillarby::desktop::webview
