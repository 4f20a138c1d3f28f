#pragma once
// The bodies of the render and spot requests, read and checked: anything out of shape is a
// validation error at its key.

#include "render/clip_render.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillarby::sidecar {

/// `channels`, `channelRoles`, `mono` and `reverse` (each optional).
RenderOptions read_render_options(const nlohmann::json& body);

/// The render options with `startSeconds` and `endSeconds` (both required).
RenderOptions read_selection_options(const nlohmann::json& body);

/// `assetIds`: a non-empty list of distinct positive integers, in the order given.
std::vector<std::int64_t> read_asset_ids(const nlohmann::json& body);

/// Checks the search-learning fields that may come with a spot (`query`, `previewedAboveIds`).
void check_learning_fields(const nlohmann::json& body);

/// `path`, the file of a project selection.
std::string read_project_path(const nlohmann::json& body);

} // namespace quillarby::sidecar
