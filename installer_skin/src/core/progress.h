#pragma once
// The percentage shown on the progress pages, read from the stock progress bar.

namespace quillarby::skin {

inline constexpr int kProgressTrackWidth = 536;

// (position - low) * 100 / (high - low), truncated and held to 0..100; 0 for an empty range.
int progress_percent(int position, int low, int high);

// Width in logical pixels of the filled part of the track.
int progress_fill_width(int percent);

} // namespace quillarby::skin
