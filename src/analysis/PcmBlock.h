#pragma once

#include <cstdint>
#include <span>

// One block of decoded sound, per channel at the file's own rate, before any
// mix-down. Valid only during the call it is handed to.
struct PcmBlock {
    std::span<const float* const> Channels; // Channels[c][i] for i < Frames; full scale is 1.0
    int Frames = 0;
    std::int64_t FirstFrame = 0; // where sample 0 of the block lies in the stream
};
