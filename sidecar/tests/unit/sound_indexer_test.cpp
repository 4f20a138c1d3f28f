/*
 * Runs the folder indexer and its store functions against real audio files and a database file in
 * a temporary directory. The fixture writes a small library with six readable sounds, opens a
 * store and registers the folder, but indexes nothing, so each fixture test begins with an empty
 * index. A test then indexes, changes the folder on disk, indexes again, and compares the returned
 * report with rows read back by SQL. Hooks passed to the indexer let some tests stop it, watch its
 * batches or keep the store busy. The last two tests leave the fixture aside and build their own
 * store.
 */
#include "joined_migrations.h"
#include "sound/indexer.h"
#include "sound/library_folders.h"
#include "sound/sound_schema.h"
#include "sound_fixtures.h"
#include "sound_library_fixture.h"
#include "temp_dir.h"

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace quillarby::sidecar {
namespace {

namespace fs = std::filesystem;
using testing::SoundSpec;
using testing::TempDir;
using testing::write_sound;

// One row of sound_assets; rows() fills it by position, so the fields must stay in the order of
// its SELECT columns.
struct IndexedRow {
    std::int64_t id;
    std::string name;
    std::string folder;
    double duration;
    std::int64_t channels;
};

// Copies the rows out while it has the store, so a test can keep a snapshot and compare it with a
// later one. Sorting by name makes the result comparable with a literal list.
std::vector<IndexedRow> rows(Store& store) {
    return store.with([](Database& db) {
        std::vector<IndexedRow> rows;
        auto select = db.prepare(
            "SELECT id, name, folder, duration, channels FROM sound_assets ORDER BY name");
        while (select.step()) {
            rows.push_back({select.column_int64(0), select.column_text(1), select.column_text(2),
                            select.column_double(3), select.column_int64(4)});
        }
        return rows;
    });
}

std::vector<std::string> names(const std::vector<IndexedRow>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.push_back(row.name);
    }
    return names;
}

class SidecarSoundIndexer : public ::testing::Test {
protected:
    // The order matters: fs::canonical throws for a path that does not exist, so the library is
    // written first, and the folder is registered under the resolved path that index() passes
    // later.
    SidecarSoundIndexer() {
        testing::write_small_library(root());
        root_ = fs::canonical(root());
        store_ = std::make_unique<Store>(
            dir_.path() / "db.sqlite3",
            testing::joined_migrations({sound_index_migrations(), library_folder_migrations()}));
        database_id_ =
            store_->with([&](Database& db) { return ensure_sound_database(db, root_).id; });
    }

    // The path as the temporary directory gives it, used for changing files. root_ is the same
    // folder with links resolved, the form in which the index stores its paths.
    fs::path root() const { return dir_.path() / "library"; }
    IndexReport index() { return index_library_folder(*store_, database_id_, root_); }

    TempDir dir_;
    fs::path root_;
    // Declared after dir_, so it is destroyed first, while the object that owns the directory of
    // its database file is still alive.
    std::unique_ptr<Store> store_;
    std::int64_t database_id_ = 0;
};

TEST_F(SidecarSoundIndexer, IndexesTheAudioFilesAndReportsTheUnreadableOnes) {
    TempDir outside;
    // A valid sound, so that only its place outside the library can be the reason for skipping the
    // link to it.
    write_sound(outside.path() / "elsewhere.wav", {1, 8000, 800});
    fs::create_symlink(outside.path() / "elsewhere.wav", root() / "Linked Out.wav");
    fs::create_symlink(outside.path(), root() / "Linked Folder Out");
    // Links to files and folders inside the library add no second copy of a sound.
    for (int i = 1; i <= 8; ++i) {
        // Directory entries come in no specified order, so with eight links it is likely that one
        // is met before the real file. The index must still hold the sound once, as "Rain
        // Heavy.flac".
        fs::create_symlink(root() / "Rain Heavy.flac",
                           root() / ("Rain Link " + std::to_string(i) + ".flac"));
    }
    fs::create_symlink(root() / "Subfolder", root() / "Subfolder Link");
    // A named pipe is listed, never opened (which would wait for a writer for ever).
    ASSERT_EQ(::mkfifo((root() / "Pipe.wav").c_str(), 0600), 0);
    // A WAVE file cut off after its header is no sound of duration 0.
    write_sound(root() / "Header Only.wav", {1, 8000, 800});
    // A plain PCM WAVE header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the
    // head of the data chunk. No sample is left.
    fs::resize_file(root() / "Header Only.wav", 44);

    const IndexReport report = index();
    // The six readable sounds of the fixture; the links, the pipe, the cut-off file and the broken
    // file add nothing.
    EXPECT_EQ(report.indexed, 6u);
    EXPECT_EQ(report.removed, 0u);
    EXPECT_TRUE(report.folder_error.empty());

    const auto indexed = rows(*store_);
    EXPECT_EQ(names(indexed),
              (std::vector<std::string>{"Ambience Forest.wav", "Door Metal Creak.wav",
                                        "Door Wood Slam.wav", "Footsteps Gravel.wav",
                                        "Rain Heavy.flac", "Wooden Box Drop.wav"}));
    store_->with([](Database& db) {
        auto paths = db.prepare("SELECT path FROM sound_assets");
        while (paths.step()) {
            const fs::path path = paths.column_text(0);
            // Resolving a path that is already real changes nothing, so a sound stored through one
            // of the links would differ here.
            EXPECT_EQ(fs::canonical(path), path) << "indexed by its real path";
        }
    });
    const auto footsteps = std::find_if(indexed.begin(), indexed.end(), [](const auto& row) {
        return row.name == "Footsteps Gravel.wav";
    });
    // The folder is stored relative to the library root, not as a full path.
    EXPECT_EQ(footsteps->folder, "Subfolder");
    // 24000 frames at 8000 frames per second make 3.0 seconds.
    EXPECT_DOUBLE_EQ(footsteps->duration, 3.0);
    EXPECT_EQ(footsteps->channels, 2);

    // The unreadable file and the link out of the folder are skipped with their reasons; the
    // text file and the hidden file are not audio files of the library at all.
    std::map<std::string, std::string> skipped;
    for (const auto& skip : report.skipped) {
        skipped[fs::path(skip.path).filename().string()] = skip.reason;
    }
    // Links that stay inside the library are not reported as skipped, which leaves these five. The
    // check is fatal because at() below throws for a name that is missing.
    ASSERT_EQ(skipped.size(), 5u);
    EXPECT_FALSE(skipped.at("broken.wav").empty());
    EXPECT_EQ(skipped.at("Header Only.wav"), "the file holds no audio, only a header");
    EXPECT_EQ(skipped.at("Linked Out.wav"), "links to a place outside the library folder");
    EXPECT_EQ(skipped.at("Linked Folder Out"), "links to a place outside the library folder");
    EXPECT_EQ(skipped.at("Pipe.wav"), "not a regular file (a named pipe)");
    // The skips are also kept in the database under the folder's id, so they can be read without
    // the report. Counting them here also shows up two skips with one file name, which the map
    // above would merge.
    const auto stored_skips =
        store_->with([&](Database& db) { return index_skips(db, database_id_); });
    EXPECT_EQ(stored_skips.size(), 5u);
}

TEST_F(SidecarSoundIndexer, ReadsOnlyNewAndChangedFilesAgainAndDropsTheGoneOnes) {
    index();
    const auto before = rows(*store_);

    const IndexReport again = index();
    // Nothing on disk has changed since the first run, so all six files are recognised from what
    // the index holds and none is stored again.
    EXPECT_EQ(again.indexed, 0u);
    EXPECT_EQ(again.unchanged, 6u);

    // A changed file keeps its id; a removed one leaves the index.
    write_sound(root() / "Door Wood Slam.wav", {1, 8000, 16000});
    fs::remove(root() / "Rain Heavy.flac");
    const IndexReport changed = index();
    EXPECT_EQ(changed.indexed, 1u);
    EXPECT_EQ(changed.removed, 1u);
    const auto after = rows(*store_);
    // Returns a copy of the row. The name must be in the list, because the search result is
    // dereferenced directly.
    const auto find = [](const std::vector<IndexedRow>& list, const std::string& name) {
        return *std::find_if(list.begin(), list.end(),
                             [&](const auto& row) { return row.name == name; });
    };
    // The changed file has to keep its row: a delete followed by an insert could give it a new id
    // and would lose what was attached to the old one.
    EXPECT_EQ(find(after, "Door Wood Slam.wav").id, find(before, "Door Wood Slam.wav").id);
    // The file was 8000 frames long, 1.0 second, and now has 16000 frames at the same rate.
    EXPECT_DOUBLE_EQ(find(after, "Door Wood Slam.wav").duration, 2.0);
    EXPECT_EQ(after.size(), before.size() - 1);
    // Peaks of the replaced analysis do not linger.
    const auto peaks = store_->with([](Database& db) {
        auto count = db.prepare("SELECT count(*) FROM sound_peaks");
        count.step();
        return count.column_int64(0);
    });
    // Five sounds remain, so five rows of peaks. Had the peaks of the removed and the replaced
    // sound both stayed, the count would be 6 + 1 = 7.
    EXPECT_EQ(peaks, static_cast<std::int64_t>(after.size()));
}

TEST_F(SidecarSoundIndexer, AFolderThatCannotBeWalkedDropsNothing) {
    index();
    const auto before = rows(*store_);
    // The registered path now leads nowhere. The indexer must tell this through folder_error and
    // not take every known file for deleted.
    fs::rename(root(), dir_.path() / "unmounted");
    const IndexReport report = index();
    EXPECT_FALSE(report.folder_error.empty());
    EXPECT_EQ(report.removed, 0u);
    EXPECT_EQ(rows(*store_).size(), before.size());
}

TEST_F(SidecarSoundIndexer, AnEmptiedFolderDropsNothingUntilItHoldsFilesAgain) {
    // The folder of a drive that is not mounted stays behind empty.
    index();
    const auto before = rows(*store_);
    const fs::path away = dir_.path() / "on the drive";
    fs::rename(root(), away);
    fs::create_directory(root());
    const IndexReport empty = index();
    // An empty folder can be walked without an error, so the indexer has to compare it with the
    // index: no files found but sounds known means that they are kept.
    EXPECT_EQ(empty.folder_error,
              "the folder is empty (is its drive mounted?); its sounds are kept until it holds "
              "files again");
    EXPECT_EQ(empty.removed, 0u);
    EXPECT_EQ(rows(*store_).size(), before.size());

    // Once it holds files again, the files that are not there are gone.
    fs::rename(away / "Door Wood Slam.wav", root() / "Door Wood Slam.wav");
    // A single file is enough for the folder to count as present again. The other five of the six
    // known sounds are then dropped.
    const IndexReport again = index();
    EXPECT_TRUE(again.folder_error.empty()) << again.folder_error;
    EXPECT_EQ(again.removed, before.size() - 1);
    EXPECT_EQ(names(rows(*store_)), std::vector<std::string>{"Door Wood Slam.wav"});

    // A folder of which the index holds no sound is simply empty.
    const fs::path fresh = dir_.path() / "fresh";
    fs::create_directory(fresh);
    const auto fresh_id =
        store_->with([&](Database& db) { return ensure_sound_database(db, fresh).id; });
    // The same empty state without known sounds gives no error, since there is nothing that a
    // removal could lose.
    const IndexReport nothing = index_library_folder(*store_, fresh_id, fs::canonical(fresh));
    EXPECT_TRUE(nothing.folder_error.empty()) << nothing.folder_error;
}

TEST_F(SidecarSoundIndexer, StopsBetweenFilesWhenAskedAndDropsNothing) {
    index();
    fs::remove(root() / "Rain Heavy.flac");
    IndexerHooks hooks;
    // Asks for a stop at the first chance, before the walk could have seen the whole folder.
    hooks.should_stop = [](const auto&) { return true; };
    const IndexReport report = index_library_folder(*store_, database_id_, root_, hooks);
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(report.removed, 0u);
    // The removed file still has its row: after an incomplete walk, a file that was not seen
    // cannot be told from one that is gone.
    EXPECT_EQ(rows(*store_).size(), 6u);
}

// Returns the first column of the first row as an integer, which suits count(*) queries because
// they give a row even when nothing matches.
std::int64_t count_of(Store& store, const std::string& sql) {
    return store.with([&](Database& db) {
        auto count = db.prepare(sql);
        count.step();
        return count.column_int64(0);
    });
}

TEST_F(SidecarSoundIndexer, StoresALargeFolderInBatchesCountingOnlyWhatIsStored) {
    index();
    // A sound that an edit tagged, then changed on disk: read again, it keeps its id, first
    // date and tags, and the text index still finds it by its tag.
    const std::string tagged = (root_ / "Door Wood Slam.wav").string();
    store_->with([&](Database& db) {
        // Sets the tag directly in the table, as something the audio file itself does not contain,
        // so reading the file again could not bring it back if it were lost.
        db.prepare("UPDATE sound_assets SET tags = 'hinge' WHERE path = ?1")
            .bind(1, std::string_view(tagged))
            .run();
    });
    const auto before = count_of(
        *store_, "SELECT id || date_added FROM sound_assets WHERE path = '" + tagged + "'");
    write_sound(root() / "Door Wood Slam.wav", {1, 8000, 16000});
    // Many sounds: more than one batch.
    constexpr int kMany = 300;
    fs::create_directory(root() / "Many");
    // One short sound outside the library serves as the source of 300 hard links. Unlike a
    // symbolic link, a hard link is a regular file with a path of its own, so each one is indexed
    // as a separate sound.
    write_sound(dir_.path() / "one.wav", {1, 8000, 80});
    for (int i = 0; i < kMany; ++i) {
        fs::create_hard_link(dir_.path() / "one.wav",
                             root() / "Many" / ("Batch Sound " + std::to_string(i) + ".wav"));
    }

    // The sounds this indexing has stored so far: new ones, and the changed one once read.
    const auto stored = [&] {
        return count_of(*store_, "SELECT count(*) FROM sound_assets WHERE folder = 'Many' OR"
                                 " (path = '" +
                                     tagged + "' AND duration = 2.0)");
    };
    int writes = 0;
    IndexerHooks hooks;
    hooks.progress = [&](const IndexReport& report) {
        ++writes;
        // Told once the batch is in the index, never before.
        EXPECT_EQ(stored(), static_cast<std::int64_t>(report.indexed));
    };
    hooks.file_done = [&](const IndexReport& report, const fs::path&) {
        // Between two batches the table may already be ahead of the report, so only "at least"
        // holds here, while progress below the same run demands equality.
        EXPECT_GE(stored(), static_cast<std::int64_t>(report.indexed));
    };
    const IndexReport report = index_library_folder(*store_, database_id_, root_, hooks);
    // The 300 new sounds and the changed one; the other five are unchanged and not counted.
    EXPECT_EQ(report.indexed, kMany + 1u);
    EXPECT_GT(writes, 1) << "progress is told during a long indexing";
    EXPECT_EQ(stored(), kMany + 1);

    // The tag and the new duration are part of the condition, so the row is found only if the
    // second reading kept the one and updated the other.
    EXPECT_EQ(count_of(*store_, "SELECT id || date_added FROM sound_assets WHERE path = '" +
                                    tagged + "' AND tags = 'hinge' AND duration = 2.0"),
              before);
    EXPECT_EQ(count_of(*store_, "SELECT count(*) FROM sound_assets_fts WHERE sound_assets_fts"
                                " MATCH 'hinge'"),
              1);
    // Every new sound is found by its words and by a part of its name.
    EXPECT_EQ(count_of(*store_, "SELECT count(*) FROM sound_assets_fts WHERE sound_assets_fts"
                                " MATCH 'batch AND sound'"),
              kMany);
    // The search text cuts into both words, "Batch" and "Sound", so an index of whole words would
    // not find it.
    EXPECT_EQ(count_of(*store_, "SELECT count(*) FROM sound_name_parts WHERE sound_name_parts"
                                " MATCH 'atch Soun'"),
              kMany);
    // The inner join leaves out a sound whose peaks_id points to no row, so a full count means
    // that all 300 have their peaks.
    EXPECT_EQ(count_of(*store_, "SELECT count(*) FROM sound_assets a JOIN sound_peaks p"
                                " ON p.id = a.peaks_id WHERE a.folder = 'Many'"),
              kMany);
}

// A batch that waits to be written (here the store is busy from the first file on) does not
// hold up the reading: the files read meanwhile join the next batch, and all are stored.
TEST_F(SidecarSoundIndexer, KeepsReadingWhileABatchWaitsToBeWritten) {
    constexpr int kMany = 300; // more than two batches
    fs::create_directory(root() / "Many");
    write_sound(dir_.path() / "one.wav", {1, 8000, 80});
    for (int i = 0; i < kMany; ++i) {
        fs::create_hard_link(dir_.path() / "one.wav",
                             root() / "Many" / ("Batch Sound " + std::to_string(i) + ".wav"));
    }
    // Guards holding, many_read and read_while_held, which the hook and the holder thread share.
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    int many_read = 0;
    bool read_while_held = false;
    std::thread holder;
    IndexerHooks hooks;
    hooks.file_done = [&](const IndexReport& report, const fs::path& path) {
        std::unique_lock lock(mutex);
        // The holder may be started only once, because assigning to a std::thread that is still
        // joinable terminates the program.
        if (report.found == 1) {
            holder = std::thread([&] {
                store_->with([&](Database&) {
                    std::unique_lock held(mutex);
                    holding = true;
                    changed.notify_all();
                    // Waiting releases the mutex, so later calls of the hook can go on counting,
                    // while the store stays taken. The result is the value of the condition at the
                    // end, false after a timeout.
                    read_while_held = changed.wait_for(held, std::chrono::seconds(5),
                                                       [&] { return many_read == kMany; });
                });
            });
            // Indexing goes on only when the store is really taken; otherwise a batch could slip
            // in first. The wait also gives up the mutex, which the holder needs to set the flag.
            changed.wait(lock, [&] { return holding; });
        }
        // The six sounds of the small library are not counted, since the increment runs only for
        // files whose parent folder is "Many".
        if (path.parent_path().filename() == "Many" && ++many_read == kMany) {
            changed.notify_all();
        }
    };
    const IndexReport report = index_library_folder(*store_, database_id_, root_, hooks);
    // Joined before read_while_held is looked at and before the locals that the thread refers to
    // go out of scope.
    holder.join();
    EXPECT_TRUE(read_while_held) << "the reading waited for the held batch";
    EXPECT_EQ(count_of(*store_, "SELECT count(*) FROM sound_assets WHERE folder = 'Many'"), kMany);
    EXPECT_EQ(count_of(*store_, "SELECT count(*) FROM sound_assets_fts WHERE sound_assets_fts"
                                " MATCH 'batch AND sound'"),
              kMany);
    // The index began empty, so the report must account for every row: 300 + 6 = 306.
    EXPECT_EQ(static_cast<std::int64_t>(report.indexed),
              count_of(*store_, "SELECT count(*) FROM sound_assets"));
}

TEST(SidecarSoundIndexStore, FilesBelowAFolderAreThoseOfItsPathsOnly) {
    TempDir dir;
    Store store(
        dir.path() / "db.sqlite3",
        testing::joined_migrations({sound_index_migrations(), library_folder_migrations()}));
    const auto [ours, theirs] = store.with([](Database& db) {
        return std::pair(ensure_sound_database(db, "/lib").id,
                         ensure_sound_database(db, "/other").id);
    });
    // Builds an entry from the path alone. No such file exists on disk, since these store
    // functions work on rows only.
    const auto file = [](const std::string& path) {
        IndexedFile indexed;
        indexed.path = path;
        indexed.name = fs::path(path).filename().string();
        indexed.extension = "wav";
        return indexed;
    };
    store.with([&](Database& db) {
        // The neighbours surround "/lib/A/" in byte order: space and '.' sort just before '/', and
        // '0' just after it. A bare prefix "/lib/A" would match all seven, but only two lie below
        // the folder.
        const std::vector<IndexedFile> our_files = {
            file("/lib/A/x.wav"),  file("/lib/A/sub/y.wav"), file("/lib/A 2/z.wav"),
            file("/lib/A2/w.wav"), file("/lib/A.wav"),       file("/lib/AB/q.wav"),
            file("/lib/A0/v.wav"),
        };
        store_indexed_files(db, ours, our_files, "2026-01-01T00:00:00Z");
        const std::vector<IndexedFile> their_files = {file("/lib/A/theirs.wav")};
        store_indexed_files(db, theirs, their_files, "2026-01-01T00:00:00Z");
    });
    const auto keys = [](const auto& map) {
        std::vector<std::string> list;
        for (const auto& entry : map) {
            list.push_back(entry.first);
        }
        // Sorted so that the comparison does not depend on the order in which the map yields its
        // keys.
        std::sort(list.begin(), list.end());
        return list;
    };
    const auto known = store.with([&](Database& db) { return known_files(db, ours, "/lib/A"); });
    EXPECT_EQ(keys(known), (std::vector<std::string>{"/lib/A/sub/y.wav", "/lib/A/x.wav"}));
    // The same folder seen from the other side: the rows of every database but the given one.
    const auto others =
        store.with([&](Database& db) { return files_of_other_databases(db, ours, "/lib/A"); });
    EXPECT_EQ(std::vector<std::string>(others.begin(), others.end()),
              std::vector<std::string>{"/lib/A/theirs.wav"});
    // The root already ends in a slash. Adding another would give "//", with which no stored path
    // begins, so it needs its own handling. The eighth file belongs to the other database and
    // stays out.
    const auto everything = store.with([&](Database& db) { return known_files(db, ours, "/"); });
    EXPECT_EQ(everything.size(), 7u);
}

TEST(SidecarSoundLibrary, LeavesOutFoldersThatDoNotExistAndKeepsDatabaseIds) {
    TempDir dir;
    testing::write_small_library(dir.path() / "a");
    Store store(
        dir.path() / "db.sqlite3",
        testing::joined_migrations({sound_index_migrations(), library_folder_migrations()}));
    std::int64_t first_id = 0;
    {
        std::vector<std::string> notices;
        SoundLibrary library(store, {dir.path() / "a", dir.path() / "missing"}, notices);
        ASSERT_EQ(library.databases().size(), 1u);
        // The missing folder costs one notice and not an exception, and the existing one is still
        // opened.
        EXPECT_EQ(notices.size(), 1u);
        first_id = library.databases()[0].row.id;
        EXPECT_EQ(library.databases()[0].row.name, "a");
    }
    std::vector<std::string> notices;
    // The first library is already destroyed; what carries the id over is the store, where the
    // same folder is found again.
    SoundLibrary again(store, {dir.path() / "a"}, notices);
    EXPECT_EQ(again.databases().at(0).row.id, first_id);
}

} // namespace
} // namespace quillarby::sidecar
