#pragma once
// Matches a learning choice against this computer's sound index, by what the choice names only:
// no file it names is opened.

#include "personalization/learning_file.h"
#include "store/database.h"

#include <optional>
#include <string>

namespace quillarby::sidecar {

enum class MatchKind { Path, Identity, NearDuplicate, TasteOnly, Unmatched };

struct ChoiceMatch {
    MatchKind kind = MatchKind::Unmatched;
    /// The indexed sound it stands for (empty for taste only and not found).
    std::string path;
};

/// Same path: Path; the same file name and size elsewhere: Identity; the same file name without
/// its extension, in any letter case: NearDuplicate; a choice with only tags: TasteOnly.
ChoiceMatch match_choice(Database& db, const LearningChoice& choice);

/// The number of indexed sounds; nothing when this store has no sound index.
std::optional<std::int64_t> indexed_sound_count(Database& db);

} // namespace quillarby::sidecar
