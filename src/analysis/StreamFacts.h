#pragma once

#include "analysis/StreamCodec.h"

#include <cstdint>
#include <optional>

// What a decoding stream knows of its sound before the first sample: read
// once when it is opened, the same for every consumer of the pass.
struct StreamFacts {
    StreamCodec Codec = StreamCodec::Unknown;
    std::uint32_t SampleRate = 0; // Hz
    int Channels = 0;
    // The depth the samples were stored at (16, 24, 32); 0 when the decoder
    // gives floats (every lossy codec) or the file does not say.
    int BitsPerSample = 0;
    // The length the container states, in sample frames; a header may lie.
    std::optional<std::int64_t> LengthFrames;
};
