/*
 * Holds the fixed table that ties a column id to its SQL expression, its kind of comparison and
 * its place in a record. One function hands out the whole table in its written order, the other
 * scans it for one id. Both refer straight into the constant array, so nothing is copied and no
 * locking is needed.
 */
#include "sound/sound_columns.h"

#include <algorithm>
#include <array>

namespace quillarby::sidecar {

namespace {

using enum ColumnKind;

// The size is written out and has to change with the rows: one row too many does not compile, and
// one too few leaves a blank column at the end.
constexpr std::array<SoundColumn, 35> kColumns = {{
    {"name", "a.name", Text, false},
    {"duration", "a.duration", Number, false},
    {"sampleRate", "a.sample_rate", Number, false},
    {"channels", "a.channels", Number, false},
    {"tags", "a.tags", Tags, true},
    {"bitDepth", "a.bit_depth", Number, false},
    {"fileFormat", "a.file_format", Text, true},
    {"path", "a.path", Text, false},
    {"library", "a.library", Text, true},
    {"description", "a.description", Text, true},
    {"originator", "a.originator", Text, true},
    {"tape", "a.tape", Text, true},
    {"scene", "a.scene", Text, true},
    {"take", "a.take", Text, true},
    {"note", "a.note", Text, true},
    {"project", "a.project", Text, true},
    {"category", "a.category", Text, true},
    {"subcategory", "a.subcategory", Text, true},
    {"reference", "a.reference", Text, true},
    {"origDate", "a.orig_date", Text, true},
    {"dateAdded", "a.date_added", Text, true},
    {"smartDesc", "a.smart_desc", Text, true},
    {"ucsCatid", "a.ucs_catid", Text, true},
    {"ucsCategory", "a.ucs_category", Text, true},
    {"ucsSubcategory", "a.ucs_subcategory", Text, true},
    {"ucsFxname", "a.ucs_fxname", Text, true},
    {"ucsCreatorid", "a.ucs_creatorid", Text, true},
    {"ucsSourceid", "a.ucs_sourceid", Text, true},
    {"ucsUsercategory", "a.ucs_usercategory", Text, true},
    {"ucsVendorcategory", "a.ucs_vendorcategory", Text, true},
    {"ucsUserdata", "a.ucs_userdata", Text, true},
    {"ucsSource", "a.ucs_source", Text, true},
    {"ucsConfidence", "a.ucs_confidence", Number, true},
    {"size", "a.size", Number, false},
    {"extension", "a.extension", Text, false},
}};

} // namespace

std::span<const SoundColumn> sound_columns() {
    return kColumns;
}

const SoundColumn* find_sound_column(std::string_view id) {
    // The id must match exactly, letter case included: "sampleRate" finds "a.sample_rate", while
    // "samplerate" gives nullptr.
    const auto it = std::find_if(kColumns.begin(), kColumns.end(),
                                 [&](const SoundColumn& column) { return column.id == id; });
    return it == kColumns.end() ? nullptr : &*it;
}

} // namespace quillarby::sidecar
