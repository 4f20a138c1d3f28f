// The library's folders: the configured ones, the sources users import (kept in the store), the
// project folders the preferences set, and the sidecar's own renders and takes.

#include "app/config.h"
#include "routes/all_routes.h"
#include "sound/library_folders.h"
#include "sound/sound_library.h"
#include "sound_fixtures.h"
#include "store/store.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using Verdict = PathGuard::Verdict;

class SidecarLibraryFolders : public ::testing::Test {
protected:
    SidecarLibraryFolders() {
        for (const auto* file : {"configured/a.wav", "mine/b.wav", "mine/deep/c.wav", "other/d.wav",
                                 "single/e.wav", "single/f.wav"}) {
            testing::write_text_file(dir_.path() / file, "x");
        }
        // The tests build several LibraryFolders on this one store, which is how they imitate a
        // restart.
        store_ = std::make_unique<Store>(dir_.path() / "sidecar.sqlite3", all_migrations());
        std::vector<std::string> notices;
        // The library gets no configured folders of its own, so the two databases created here
        // start without sound folders.
        library_ = std::make_shared<SoundLibrary>(*store_, std::vector<fs::path>{}, notices);
        database_ = library_->create_database("Mine").id;
        other_ = library_->create_database("Other").id;
    }
    // Canonical form resolves links in the temporary directory's own path, so these paths can be
    // compared for equality with the stored sources. Only the directory is resolved; the relative
    // part is appended as given.
    fs::path at(const std::string& relative) const { return fs::canonical(dir_.path()) / relative; }
    // Asks for the guard anew at each check, so a verdict reflects the sources added or removed
    // just before.
    Verdict sound(LibraryFolders& folders, const std::string& relative) const {
        return folders.sounds()->check(at(relative).string()).verdict;
    }

    testing::TempDir dir_;
    std::unique_ptr<Store> store_;
    std::shared_ptr<SoundLibrary> library_;
    std::int64_t database_ = 0;
    std::int64_t other_ = 0;
};

TEST_F(SidecarLibraryFolders, ImportedFoldersAndFilesAreKeptAsTheirDatabasesSources) {
    LibraryFolders folders(*store_, {dir_.path() / "configured"});
    EXPECT_EQ(sound(folders, "configured/a.wav"), Verdict::Allowed);
    EXPECT_EQ(sound(folders, "mine/b.wav"), Verdict::Outside);

    // The list goes from {mine/deep} to {mine}, stays {mine} when the inner folder is added again,
    // and ends as {mine, single/e.wav}.
    folders.add_source(database_, at("mine/deep"));
    folders.add_source(database_, at("mine"));         // takes the place of the folder inside it
    folders.add_source(database_, at("mine/deep"));    // already inside a source
    folders.add_source(database_, at("single/e.wav")); // a file alone
    folders.add_source(other_, at("other"), at("other").string()); // its own library folder
    EXPECT_EQ(folders.sources(database_), (std::vector{at("mine"), at("single/e.wav")}));
    // The path passed as third argument is the folder itself, so it is taken as the database's own
    // root and not kept as a source. That is also why other/d.wav stays outside below.
    EXPECT_TRUE(folders.sources(other_).empty());
    EXPECT_EQ(sound(folders, "mine/deep/c.wav"), Verdict::Allowed);
    EXPECT_EQ(sound(folders, "single/e.wav"), Verdict::Allowed);
    EXPECT_EQ(sound(folders, "single/f.wav"), Verdict::Outside); // only the file was chosen
    EXPECT_EQ(sound(folders, "other/d.wav"), Verdict::Outside);

    // Kept across a restart; a removed database takes its sources with it.
    LibraryFolders restarted(*store_, {});
    // The second object is given no configured folders, so what it knows about sources can only
    // come from the store.
    EXPECT_EQ(restarted.sources(database_), folders.sources(database_));
    EXPECT_EQ(sound(restarted, "mine/b.wav"), Verdict::Allowed);
    // The database is taken out of service before its row is deleted, and its folders are
    // forgotten last, so that the guard in use stops allowing them as well.
    ASSERT_TRUE(library_->take_out_of_service(database_));
    store_->with([&](Database& db) { db.exec("DELETE FROM sound_databases WHERE name = 'Mine'"); });
    restarted.forget_database(database_);
    EXPECT_EQ(sound(restarted, "mine/b.wav"), Verdict::Outside);
    // A fresh object reads the store again, which shows that the sources are gone from there and
    // not just from the memory of the one above.
    EXPECT_TRUE(LibraryFolders(*store_, {}).sources(database_).empty());
}

TEST_F(SidecarLibraryFolders, EverythingAlsoHoldsTheProjectFoldersRendersAndTakes) {
    SidecarConfig config;
    config.data_dir = dir_.path() / "data";
    // This folder is never created; a configured folder that is missing must not keep the others
    // from working.
    config.sound_library_dirs = {dir_.path() / "not-there"};
    const auto folders = LibraryFolders::of(*store_, config);
    testing::write_text_file(dir_.path() / "projects" / "Scene.preview.wav", "x");
    folders->set_project_folders({dir_.path() / "projects"});
    testing::write_text_file(renders_folder(config) / "clip.wav", "x");
    testing::write_text_file(takes_folder(config) / "take.wav", "x");
    // The open store's file lies directly in the temporary directory, not in data, so writing this
    // text does not touch it.
    testing::write_text_file(config.data_dir / "sidecar.sqlite3", "x");
    // The last row is the boundary that matters: renders and takes can be read, but a file
    // directly in the data directory is outside for all three guards. The first row shows that a
    // project folder opens its files to projects and everything without making them library
    // sounds.
    const struct {
        fs::path file;
        Verdict everything;
        Verdict sounds;
        Verdict projects;
    } cases[] = {
        {dir_.path() / "projects" / "Scene.preview.wav", Verdict::Allowed, Verdict::Outside,
         Verdict::Allowed},
        {renders_folder(config) / "clip.wav", Verdict::Allowed, Verdict::Outside, Verdict::Outside},
        {takes_folder(config) / "take.wav", Verdict::Allowed, Verdict::Outside, Verdict::Outside},
        {config.data_dir / "sidecar.sqlite3", Verdict::Outside, Verdict::Outside, Verdict::Outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(folders->everything()->check(c.file.string()).verdict, c.everything);
        EXPECT_EQ(folders->sounds()->check(c.file.string()).verdict, c.sounds);
        EXPECT_EQ(folders->projects()->check(c.file.string()).verdict, c.projects);
    }
    // A project folder dropped in the preferences is no longer read.
    folders->set_project_folders({});
    // The guard is fetched again after the change, and the file still exists, so the verdict
    // depends on the folder list alone.
    EXPECT_EQ(folders->everything()->check(cases[0].file.string()).verdict, Verdict::Outside);
}

} // namespace
} // namespace quillarby::sidecar
