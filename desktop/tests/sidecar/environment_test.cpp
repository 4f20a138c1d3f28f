/*
 * Checks the environment handed to the sidecar: which variables are added, how their paths derive
 * from the host's folders, and how they are merged into an inherited environment. A fake host
 * supplies the folders, the process id and scripted resolver errors. The resource root is tested
 * on real files, because it depends on what kind of entry the manifest is.
 */
#include "sidecar/sidecar_environment.h"
#include "supervisor_fakes.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillarby::desktop::sidecar {
namespace {

using testing::FakeHost;
using testing::TempDir;

TEST(SidecarEnvironmentTest, NamesTheSevenVariablesInOrder) {
    FakeHost host;
    host.app_dir = "/home/u/.config/com.quillarby.desktop";
    host.resources = "/opt/quillarby";
    host.local_data = "/home/u/.local/share/com.quillarby.desktop";
    host.pid = 31337;

    const Result<EnvironmentAdditions> environment = sidecar_environment(host);
    ASSERT_TRUE(environment.has_value()) << environment.error();
    // The tools folder is `tools` under the local data folder, and the migration folder is a
    // sibling of the local data folder, two levels above `tools`. The order matters, as other
    // tests pick entries by index.
    const EnvironmentAdditions expected{
        {"QUILLARBY_APP_DIR", "/home/u/.config/com.quillarby.desktop"},
        {"QUILLARBY_TOOLS_DATA_DIR", "/home/u/.local/share/com.quillarby.desktop/tools"},
        {"QUILLARBY_TOOLS_MIGRATION_DIR", "/home/u/.local/share/Quillarby-model-migration"},
        {"QUILLARBY_HOST_PID", "31337"},
        {"QUILLARBY_RESOURCE_DIR", "/opt/quillarby"},
        {"SOUND_LIBRARY_WORKER_DLL_DIR", "/opt/quillarby/runtime/vc/x64"},
        {"QUILLARBY_KEYRING_SERVICE", "Quillarby"},
    };
    EXPECT_EQ(environment.value(), expected);
}

TEST(SidecarEnvironmentTest, PassesResolverErrorsAndRefusesAToolsFolderWithoutGrandparent) {
    FakeHost host;
    host.resources = "/opt/quillarby";
    host.resource_error = "no resource folder";
    EXPECT_EQ(sidecar_environment(host).error(), "no resource folder");

    // Each error is cleared before the next is set, so that only one cause is active at a time.
    host.resource_error.reset();
    host.local_data_error = "no local data folder";
    EXPECT_EQ(sidecar_environment(host).error(), "no local data folder");

    host.local_data_error.reset();
    // The tools folder would be /tools or just tools here, which is too short to have a
    // grandparent.
    for (const char* local_data : {"/", ""}) {
        host.local_data = local_data;
        EXPECT_EQ(sidecar_environment(host).error(), "Invalid Tools data directory") << local_data;
    }
    // The shortest accepted case: /data/tools has the root as its grandparent, so entry 2, the
    // migration folder, lies directly under it.
    host.local_data = "/data";
    EXPECT_EQ(sidecar_environment(host).value()[2].second, "/Quillarby-model-migration");
}

TEST(SidecarEnvironmentTest, ResourceRootIsTheOfflineFolderOnlyWithARegularManifest) {
    TempDir temp;
    const std::filesystem::path resources = temp.path();
    const std::filesystem::path offline = resources / "offline";
    EXPECT_EQ(resource_root(resources), resources);

    // This also creates the `offline` folder itself, which the later steps rely on.
    std::filesystem::create_directories(offline / "manifest.json");
    EXPECT_EQ(resource_root(resources), resources) << "a folder named manifest.json";

    std::filesystem::remove(offline / "manifest.json");
    std::ofstream(resources / "elsewhere.json") << "{}";
    // The link points to a regular file, so it is refused only if the check looks at the link
    // itself and does not follow it.
    std::filesystem::create_symlink(resources / "elsewhere.json", offline / "manifest.json");
    EXPECT_EQ(resource_root(resources), resources) << "a symbolic link";

    // The link has to go first, as writing through it would change elsewhere.json and leave the
    // link in place.
    std::filesystem::remove(offline / "manifest.json");
    std::ofstream(offline / "manifest.json") << "{}";
    EXPECT_EQ(resource_root(resources), offline);

    FakeHost host;
    host.resources = resources;
    host.local_data = "/data/com.quillarby.desktop";
    const EnvironmentAdditions environment = sidecar_environment(host).value();
    // Entry 4 is the resource folder variable and entry 5 the worker folder; only the former moves
    // to `offline`.
    EXPECT_EQ(environment[4].second, offline.native());
    EXPECT_EQ(environment[5].second, (resources / "runtime" / "vc" / "x64").native())
        << "the worker folder stays under the resource folder";
}

TEST(SidecarEnvironmentTest, PathsThatAreNoTextCarryReplacementCharacters) {
    // The byte FF can't occur in UTF-8 and becomes one U+FFFD, written as EF BF BD, while the x
    // after it is kept.
    EXPECT_EQ(path_text(std::filesystem::path("/data/\xFF"
                                              "x")),
              "/data/\xEF\xBF\xBDx");
}

TEST(SidecarEnvironmentTest, MergeAppendsInOrderAndReplacesInheritedNames) {
    const std::vector<std::string> inherited{"PATH=/bin", "QUILLARBY_KEYRING_SERVICE=Other",
                                             "HOME=/root", "EMPTY"};
    const EnvironmentAdditions additions{{"QUILLARBY_APP_DIR", "/a"},
                                         {"QUILLARBY_KEYRING_SERVICE", "Quillarby"}};
    // The inherited keyring entry is dropped from its place and the new one appended, so the name
    // occurs once. An inherited entry without an equals sign passes through unchanged.
    EXPECT_EQ(merge_environment(inherited, additions),
              (std::vector<std::string>{"PATH=/bin", "HOME=/root", "EMPTY", "QUILLARBY_APP_DIR=/a",
                                        "QUILLARBY_KEYRING_SERVICE=Quillarby"}));
}

} // namespace
} // namespace quillarby::desktop::sidecar
