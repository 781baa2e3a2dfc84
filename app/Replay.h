// Replays: a run's touch input, frame by frame, in a file that plays the run back on the build that
// recorded it. A player's bug report becomes a file a developer replays.
//
// What is recorded is what the input system applied each frame (InputSystem::AppliedEvents), so the
// platform's fingers and scripted ones alike, each down, move, up and cancel with its screen position,
// plus each frame's step in seconds; with the seed, the fixed frame step, the first scene and the
// screen size in the header, that is everything a run reads from outside (saves and preferences
// aside: a replay starts from the data folder it is given).
//
// The file, JSON lines (one JSON value per line, UTF-8):
//   {"zembaReplay":1,"build":"<BuildVersion()>","seed":S,"fixedDt":D,"scene":I,"screen":[W,H]}
//   {"frame":0,"dt":D}
//   {"frame":1,"dt":D,"fingers":[["down",1,640,158.4],["move",2,700.5,300]]}
//   ...
//   {"end":{"frames":N,"stateHash":"<16 hex digits>"}}
// fixedDt is 0 for a real-time run (each frame's own dt is in its line); scene is a build index;
// numbers are written in their shortest exact form, so floats and doubles read back bit for bit.
// A file without its end line (a run killed mid-way, a cut-off copy), from another format or another
// build is refused with one line saying which.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputSystem.h"

namespace zemba {

inline constexpr int REPLAY_FORMAT = 1;

struct ReplayHeader {
    std::string build;
    std::uint64_t seed = 0;
    double fixedDt = 0.0;  // seconds per frame; 0 = real time
    int scene = 0;         // build index
    int screenWidth = 1280;
    int screenHeight = 720;
};

// Streams a recording; allocates nothing once open.
class ReplayWriter {
public:
    ReplayWriter() = default;
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Creates (or replaces) the file and writes the header; false with an OS reason in `error`.
    bool Open(const std::string& path, const ReplayHeader& header, std::string& error);
    // Both do nothing on a writer that was never opened (a run without --record).
    void WriteFrame(double dt, std::span<const InputSystem::FingerEvent> events);
    // Writes the end line and closes; false when any byte of the recording failed to reach the file.
    bool Close(std::uint64_t stateHash, std::string& error);

private:
    void Put(std::string_view text);
    void PutNumber(double value);

    std::FILE* file = nullptr;
    std::vector<char> line;  // sized once for the longest frame line
    std::size_t used = 0;
    int frameCount = 0;
};

struct Replay {
    struct Frame {
        double dt;
        std::uint32_t firstEvent;
        std::uint32_t eventCount;
    };
    ReplayHeader header;
    std::vector<Frame> frames;
    std::vector<InputSystem::FingerEvent> events;
    std::string stateHash;  // the recording's at its end, hex

    std::span<const InputSystem::FingerEvent> EventsOf(int frame) const;

    // Reads and checks a whole file against this build; false with one line naming the file and what
    // is wrong with it.
    static bool Load(const std::string& path, Replay& out, std::string& error);
};

}  // namespace zemba
