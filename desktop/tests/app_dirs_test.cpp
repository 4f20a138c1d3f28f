/*
 * Checks where the program puts its data, using a fake environment in place of the real one. The
 * first test removes one source after another and watches the next take over; the second shows
 * that the window state does not follow the same chain.
 */
#include "app_dirs.h"
#include "fakes.h"

#include <gtest/gtest.h>

namespace quillarby::desktop {
namespace {

constexpr std::string_view kIdentifier = "com.quillarby.desktop";

TEST(AppDataDir, OverrideThenRoamingThenWorkingDirectoryThenDot) {
    testing::FakeEnvironment environment;
    environment.roaming = "/home/u/.roaming";
    environment.cwd = "/work/here";

    // The override wins even with the other sources present, and is used as given: no identifier
    // is appended and a relative path stays relative.
    environment.variables["QUILLARBY_APP_DIR"] = "/data/quill";
    EXPECT_EQ(app_data_dir(environment, kIdentifier), "/data/quill");
    environment.variables["QUILLARBY_APP_DIR"] = " "; // one space counts as set, unchanged
    EXPECT_EQ(app_data_dir(environment, kIdentifier), " ");
    environment.variables["QUILLARBY_APP_DIR"] = "relative/dir";
    EXPECT_EQ(app_data_dir(environment, kIdentifier), "relative/dir");

    environment.variables["QUILLARBY_APP_DIR"] = ""; // present but empty counts as unset
    EXPECT_EQ(app_data_dir(environment, kIdentifier), "/home/u/.roaming/com.quillarby.desktop");
    environment.variables.clear();
    EXPECT_EQ(app_data_dir(environment, kIdentifier), "/home/u/.roaming/com.quillarby.desktop");

    // From here on the identifier is no longer appended; the working directory is the data folder
    // itself.
    environment.roaming.reset();
    EXPECT_EQ(app_data_dir(environment, kIdentifier), "/work/here");
    environment.cwd.reset();
    EXPECT_EQ(app_data_dir(environment, kIdentifier), ".");
}

TEST(WindowStatePath, AlwaysInTheRoamingFolderOfTheIdentifier) {
    testing::FakeEnvironment environment;
    environment.variables["QUILLARBY_APP_DIR"] = "/data/quill";
    environment.roaming = "/home/u/.roaming";
    // The override is set and yet ignored, because this file stays with the roaming folder.
    EXPECT_EQ(
        window_state_path(environment, kIdentifier),
        std::filesystem::path("/home/u/.roaming/com.quillarby.desktop/main-window-state.json"));
    environment.roaming.reset();
    environment.cwd = "/work/here";
    // Without a roaming folder there is no path at all, even though a working directory is
    // available.
    EXPECT_EQ(window_state_path(environment, kIdentifier), std::nullopt);
}

} // namespace
} // namespace quillarby::desktop
