// Frame times of a run, kept in a buffer sized once, and what the run report says about them: frames
// per second and frame-time percentiles. The first frames (scene building, shader compiles) are left
// out of the percentiles so that they describe steady play.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace zemba {

class FrameTimer {
public:
    static constexpr int WARM_UP_FRAMES = 10;
    static constexpr std::size_t CAPACITY = 1 << 20;  // frames kept; later ones only count

    FrameTimer() { samples.reserve(CAPACITY); }
    void Add(double seconds);
    int frames() const { return count; }
    // Nearest-rank percentile of the frames after the warm-up, in milliseconds; 0 with none.
    double PercentileMs(double p) const;
    double FramesPerSecond() const;
    nlohmann::ordered_json Report() const;

private:
    std::vector<double> samples;
    double total = 0.0;
    int count = 0;
};

}  // namespace zemba
