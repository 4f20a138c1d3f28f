/*
 * Checks how a module path becomes the path of one loadable binary, and how a loader is picked
 * from a path's extension. The fixture fills a fake file system, so each test states which paths
 * exist, what a folder lists and which paths raise errors. Two kinds of trouble are kept apart: a
 * Failure carries a code that the tests compare, while a FileSystemError reaches the caller as an
 * exception. The choice of loader looks at the path text alone.
 */
#include "fakes.h"
#include "module_resolution.h"
#include "windows_path.h"

#include <gtest/gtest.h>

namespace quillarby::plugin_host {
namespace {

using testing::FakeFileSystem;

// Gives "resolved" when nothing was thrown, so a path that resolves by mistake shows as a readable
// mismatch. Exceptions of other types leave the function and fail the test.
std::string failure_code(const std::u16string& path, FakeFileSystem& file_system) {
    try {
        resolve_module_path(path, file_system);
    } catch (const Failure& failure) {
        return failure.code;
    }
    return "resolved";
}

class ModuleResolution : public ::testing::Test {
protected:
    // The entries are bare names that get no kind of their own; just the bundle and its
    // architecture folder are registered as directories.
    void bundle(const std::u16string& path, std::vector<std::u16string> entries) {
        file_system.kinds[path] = PathKind::directory;
        const std::u16string folder = join_windows_path(path, u"Contents\\x86_64-win");
        file_system.kinds[folder] = PathKind::directory;
        file_system.listings[folder] = std::move(entries);
    }
    FakeFileSystem file_system;
};

TEST_F(ModuleResolution, FilesPassUnchangedAndBundlesYieldTheirOneBinary) {
    file_system.kinds[u"C:\\p\\Synth.vst3"] = PathKind::file;
    file_system.kinds[u"C:\\p\\odd.name"] = PathKind::file;
    EXPECT_EQ(resolve_module_path(u"C:\\p\\Synth.vst3", file_system), u"C:\\p\\Synth.vst3");
    EXPECT_EQ(resolve_module_path(u"C:\\p\\odd.name", file_system), u"C:\\p\\odd.name");

    // Of the three entries one ends in .vst3, so the other two do not make the choice ambiguous.
    bundle(u"C:\\b\\Synth.vst3", {u"Synth.pdb", u"helper.dll", u"Synth.vst3"});
    EXPECT_EQ(resolve_module_path(u"C:\\b\\Synth.vst3", file_system),
              u"C:\\b\\Synth.vst3\\Contents\\x86_64-win\\Synth.vst3");
    // A bundle is recognised by being a directory, not by its extension, and its trailing
    // backslash must not be doubled in the joined path.
    bundle(u"C:\\b\\slash\\", {u"x.vst3"});
    EXPECT_EQ(resolve_module_path(u"C:\\b\\slash\\", file_system),
              u"C:\\b\\slash\\Contents\\x86_64-win\\x.vst3");
}

TEST_F(ModuleResolution, FailureCodes) {
    file_system.kinds[u"C:\\b\\only32"] = PathKind::directory;
    file_system.kinds[u"C:\\b\\only32\\Contents\\x86-win"] = PathKind::directory;
    file_system.kinds[u"C:\\b\\filearch"] = PathKind::directory;
    file_system.kinds[u"C:\\b\\filearch\\Contents\\x86_64-win"] = PathKind::file;
    // The code is the same for no candidate and for several: upper-case .VST3 does not match, and
    // a bare .vst3 does not count as a binary either.
    bundle(u"C:\\b\\upper", {u"Synth.VST3"});
    bundle(u"C:\\b\\two", {u"a.vst3", u"b.vst3"});
    bundle(u"C:\\b\\fileanddir", {u"a.vst3", u"sub.vst3"});
    bundle(u"C:\\b\\empty.clap", {});
    bundle(u"C:\\b\\dotname", {u".vst3"});

    EXPECT_EQ(failure_code(u"", file_system), "module_missing");
    // Neither this path nor the drive-relative C:plugin.clap is absolute, and both get the same
    // code as an absolute path where nothing exists.
    EXPECT_EQ(failure_code(u"plugin.clap", file_system), "module_missing");
    EXPECT_EQ(failure_code(u"C:plugin.clap", file_system), "module_missing");
    EXPECT_EQ(failure_code(u"C:\\nothing.clap", file_system), "module_missing");
    EXPECT_EQ(failure_code(u"C:\\b\\only32", file_system), "unsupported_architecture");
    EXPECT_EQ(failure_code(u"C:\\b\\filearch", file_system), "unsupported_architecture");
    EXPECT_EQ(failure_code(u"C:\\b\\upper", file_system), "ambiguous_binary");
    EXPECT_EQ(failure_code(u"C:\\b\\two", file_system), "ambiguous_binary");
    EXPECT_EQ(failure_code(u"C:\\b\\fileanddir", file_system), "ambiguous_binary");
    EXPECT_EQ(failure_code(u"C:\\b\\empty.clap", file_system), "ambiguous_binary");
    EXPECT_EQ(failure_code(u"C:\\b\\dotname", file_system), "ambiguous_binary");
}

TEST_F(ModuleResolution, FileSystemErrorsAreNotFailures) {
    file_system.failing.insert(u"C:\\locked\\x.clap");
    EXPECT_THROW(resolve_module_path(u"C:\\locked\\x.clap", file_system), FileSystemError);
    bundle(u"C:\\b\\unreadable", {});
    // Here the bundle itself can be looked up and the error comes one step later, at its
    // architecture folder.
    file_system.failing.insert(u"C:\\b\\unreadable\\Contents\\x86_64-win");
    EXPECT_THROW(resolve_module_path(u"C:\\b\\unreadable", file_system), FileSystemError);
}

TEST(SelectLoader, ByLowerCasedExtension) {
    // The last extension of the last path component decides, and vst3 is the fallback: a.clap.bak
    // and C:\p.dll\x both go there.
    const std::pair<std::u16string, LoaderKind> cases[] = {
        {u"C:\\p\\a.dll", LoaderKind::vst2},       {u"C:\\p\\A.DLL", LoaderKind::vst2},
        {u"C:\\p\\a.clap", LoaderKind::clap},      {u"C:\\p\\a.CLAP", LoaderKind::clap},
        {u"C:\\p\\a.vst3", LoaderKind::vst3},      {u"C:\\p\\a.clap.bak", LoaderKind::vst3},
        {u"C:\\p\\noextension", LoaderKind::vst3}, {u"C:\\p.dll\\x", LoaderKind::vst3},
    };
    for (const auto& [path, kind] : cases) {
        EXPECT_EQ(select_loader(path), kind);
    }
}

} // namespace
} // namespace quillarby::plugin_host
