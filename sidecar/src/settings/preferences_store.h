#pragma once
// Where the preferences live: the document in the database, the AI key in its own file. A save
// changes both or neither, even when the process is killed half way:
//   1. the new key is staged beside the key file under the next key version;
//   2. the document is committed together with that version;
//   3. the staged key is renamed over the key file.
// At start, a staged key of the committed version finishes step 3 and any other is discarded.
// The stand-in calls no AI provider, so the "key" it keeps is only the key's mask: the key
// itself is never written anywhere.
// A deletion commits "deletion pending" first and removes the file after; a pending deletion is
// retried at start.

#include "settings/api_key_file.h"
#include "settings/preferences.h"
#include "store/store.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace quillarby::sidecar {

/// Called between the steps of a save with the step's name: "key-staged", "document-committed",
/// "deletion-committed". Tests use it to end the process there.
using SaveStepHook = std::function<void(std::string_view step)>;

/// Files beside the database that a save touches.
struct PreferencesFiles {
    /// `vx_config.json` of the desktop program; its `shortcuts` follow every good save. Empty:
    /// none is written.
    std::filesystem::path shortcut_config;
    /// Test only: while this file exists, the next save fails (500) and removes it. Empty: off.
    std::filesystem::path fail_next_save_flag;
};

class PreferencesStore {
public:
    /// Reconciles a save that was cut short, then serves.
    PreferencesStore(Store& store, ApiKeyFile keys, SaveStepHook hook = {},
                     PreferencesFiles files = {});

    /// The GET answer.
    nlohmann::json view();
    /// Applies a checked save; answers the new view.
    nlohmann::json save(const PreferencesSave& change);

private:
    void reconcile();
    void step(std::string_view name) const;

    Store& store_;
    const ApiKeyFile keys_;
    const SaveStepHook hook_;
    const PreferencesFiles files_;
};

/// The hook of the `--test-crash-at=<step>` switch: kills the process (SIGKILL) at that step.
SaveStepHook crash_at_step(std::string step);

} // namespace quillarby::sidecar
