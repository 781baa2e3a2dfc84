/*
 * Collects frame times one by one and works out the rate and percentiles only when asked, sorting
 * a copy so the samples stay in recorded order.
 */
#include "app/FrameTimer.h"

#include <algorithm>
#include <cmath>

namespace zemba {

void FrameTimer::Add(double seconds) {
    ++count;
    if (count <= WARM_UP_FRAMES) return;
    // The total goes on growing once the buffer is full, so the frame rate still covers the whole
    // run.
    total += seconds;
    if (samples.size() < CAPACITY) samples.push_back(seconds);
}

double FrameTimer::PercentileMs(double p) const {
    if (samples.empty()) return 0.0;
    std::vector<double> sorted(samples);
    std::sort(sorted.begin(), sorted.end());
    // With 5 samples, p50 gives 2.5, rounded up to rank 3, index 2. Rank 0, from p = 0, is raised
    // to 1.
    const double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
    const std::size_t i = static_cast<std::size_t>(std::max(1.0, rank)) - 1;
    return sorted[std::min(i, sorted.size() - 1)] * 1000.0;
}

double FrameTimer::FramesPerSecond() const {
    const int measured = count - WARM_UP_FRAMES;
    return measured > 0 && total > 0.0 ? static_cast<double>(measured) / total : 0.0;
}

nlohmann::ordered_json FrameTimer::Report() const {
    nlohmann::ordered_json j;
    j["framesMeasured"] = std::max(0, count - WARM_UP_FRAMES);
    j["framesPerSecond"] = FramesPerSecond();
    j["frameTimeMs"] = {{"p50", PercentileMs(50)}, {"p90", PercentileMs(90)}, {"p99", PercentileMs(99)},
                        {"max", PercentileMs(100)}};
    return j;
}

}  // namespace zemba
