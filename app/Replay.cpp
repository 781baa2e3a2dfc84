/*
 * Records a run's touch input as JSON lines while it plays, and reads such a file back with strict
 * checks. Open writes the header, WriteFrame adds one line per frame, and Close adds the end line
 * with the frame count and state hash. Load passes the first line to ReadHeader and the following
 * ones to ReadFrame until the end line, and stops at the first fault. Events of all frames lie in
 * one vector, and EventsOf cuts out a frame's share. Writing and reading must change together,
 * since the checks accept just the form the writer produces.
 */
#include "app/Replay.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/BuildVersion.h"
#include "engine/storage/File.h"

namespace zemba {
namespace {

using Kind = InputSystem::FingerEventKind;

// Indexed by the enum's value in both directions, so the order here has to follow FingerEventKind.
// A renamed entry makes files that hold the old name unreadable.
constexpr std::string_view KIND_NAMES[] = {"down", "move", "up", "cancel"};
// The longest finger entry: a kind, an int and two doubles in their longest shortest form, with the
// punctuation; and what a frame line holds besides its fingers.
constexpr std::size_t MAX_EVENT_CHARS = 96;
// Besides its events a frame line has 30 characters of keys and punctuation and two numbers of at
// most 24 each: 78, which fits in 96.
constexpr std::size_t MAX_FRAME_CHARS = 96;
// 1 GiB. The shortest frame line is 19 bytes, so a file within this limit has fewer than 57
// million frames, and frame numbers fit an int.
constexpr std::size_t MAX_REPLAY_BYTES = std::size_t{1} << 30;

std::string_view KindName(Kind kind) { return KIND_NAMES[static_cast<std::size_t>(kind)]; }

// The match is exact, case included; `out` is left alone when the name is unknown.
bool ParseKind(const nlohmann::json& value, Kind& out) {
    if (!value.is_string()) return false;
    const std::string& name = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < std::size(KIND_NAMES); ++i)
        if (name == KIND_NAMES[i]) {
            out = static_cast<Kind>(i);
            return true;
        }
    return false;
}

// Whole numbers pass too, which the reader needs: PutNumber writes 300.0 as 300. `out` may be set
// even when the result is false, so callers must test the result first.
bool FiniteNumber(const nlohmann::json& value, double& out) {
    if (!value.is_number()) return false;
    out = value.get<double>();
    return std::isfinite(out);
}

// Exactly 16 lower-case hex digits, the form Close prints with %016llx; upper case or a missing
// leading zero is refused.
bool IsHash(const nlohmann::json& value) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Why one frame line is unsound, or empty when it reads; the frame and its events join `out`.
std::string ReadFrame(const nlohmann::json& line, int index, Replay& out) {
    if (!line.is_object()) return "a frame line is not a JSON object";
    const auto frame = line.find("frame");
    // Each line carries its own number, so a lost, repeated or swapped line shows up at once
    // instead of shifting the input by a frame.
    if (frame == line.end() || !frame->is_number_integer() || frame->get<long long>() != index)
        return "the field 'frame' should be " + std::to_string(index);
    double dt = 0.0;
    const auto dtField = line.find("dt");
    if (dtField == line.end() || !FiniteNumber(*dtField, dt) || dt < 0.0) return "the field 'dt' is not seconds, 0 or more";
    // The frame's events start where the shared vector ends now. With 0, 2 and 1 events in the
    // first three frames, firstEvent is 0, 0 and 2.
    Replay::Frame f{dt, static_cast<std::uint32_t>(out.events.size()), 0};
    if (const auto fingers = line.find("fingers"); fingers != line.end()) {
        if (!fingers->is_array() || fingers->size() > InputSystem::QUEUE_CAPACITY)
            return "the field 'fingers' is not a list of at most " + std::to_string(InputSystem::QUEUE_CAPACITY) + " events";
        for (const nlohmann::json& e : *fingers) {
            InputSystem::FingerEvent event{};
            double x = 0.0, y = 0.0;
            if (!e.is_array() || e.size() != 4 || !ParseKind(e[0], event.kind) || !e[1].is_number_integer() ||
                !FiniteNumber(e[2], x) || !FiniteNumber(e[3], y))
                return "a finger event is not [\"down\"|\"move\"|\"up\"|\"cancel\", finger, x, y]";
            const long long finger = e[1].get<long long>();
            // Tested while still a long long, because the cast to int below would silently change
            // a larger id.
            if (finger < std::numeric_limits<int>::min() || finger > std::numeric_limits<int>::max())
                return "a finger id is out of range";
            event.fingerId = static_cast<int>(finger);
            // The recorder widened floats to double, so narrowing them here gives back the same
            // floats.
            event.position = {static_cast<float>(x), static_cast<float>(y)};
            out.events.push_back(event);
        }
        f.eventCount = static_cast<std::uint32_t>(fingers->size());
    }
    // Added after every event has been read. A bad event leaves earlier ones of its line in
    // `out.events` with no frame, so `out` must not be used after a failure.
    out.frames.push_back(f);
    return {};
}

// Why the header is unsound (other builds and formats first), or empty when it reads.
std::string ReadHeader(const nlohmann::json& line, ReplayHeader& out) {
    if (!line.is_object() || !line.contains("zembaReplay")) return "it is not a replay file";
    const nlohmann::json& format = line["zembaReplay"];
    if (!format.is_number_integer()) return "damaged at line 1: the field 'zembaReplay' is not a format number";
    if (format.get<long long>() != REPLAY_FORMAT)
        return "it is replay format " + format.dump() + "; this build reads format " + std::to_string(REPLAY_FORMAT);
    const auto build = line.find("build");
    if (build == line.end() || !build->is_string()) return "damaged at line 1: the field 'build' is not text";
    out.build = build->get<std::string>();
    if (out.build != BuildVersion())
        return "it was recorded by build '" + out.build + "'; this is build '" + BuildVersion() + "'";
    const auto seed = line.find("seed");
    // The parser stores non-negative whole numbers as unsigned, so this test also refuses negative
    // seeds and keeps all 64 bits of large ones.
    if (seed == line.end() || !seed->is_number_unsigned()) return "damaged at line 1: the field 'seed' is not a whole number";
    out.seed = seed->get<std::uint64_t>();
    const auto fixedDt = line.find("fixedDt");
    if (fixedDt == line.end() || !FiniteNumber(*fixedDt, out.fixedDt) || out.fixedDt < 0.0 || out.fixedDt > 1.0)
        return "damaged at line 1: the field 'fixedDt' is not seconds from 0 to 1";
    const auto scene = line.find("scene");
    // The upper bound makes the conversion to int below fit; the pixel limit of 65536 does the
    // same for the screen size.
    if (scene == line.end() || !scene->is_number_unsigned() || scene->get<std::uint64_t>() > 1000000)
        return "damaged at line 1: the field 'scene' is not a build index";
    out.scene = scene->get<int>();
    const auto screen = line.find("screen");
    const auto pixels = [](const nlohmann::json& v) {
        return v.is_number_unsigned() && v.get<std::uint64_t>() >= 1 && v.get<std::uint64_t>() <= 65536;
    };
    if (screen == line.end() || !screen->is_array() || screen->size() != 2 || !pixels((*screen)[0]) || !pixels((*screen)[1]))
        return "damaged at line 1: the field 'screen' is not [width, height] in pixels";
    out.screenWidth = (*screen)[0].get<int>();
    out.screenHeight = (*screen)[1].get<int>();
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] writing

ReplayWriter::~ReplayWriter() {
    // Closed without its end line: the file reads as cut off, which it is.
    if (file) std::fclose(file);
}

// A failed header write is not reported here. It sets the stream's error flag, which Close looks
// at.
bool ReplayWriter::Open(const std::string& path, const ReplayHeader& header, std::string& error) {
    file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::string("open: ") + std::strerror(errno);
        return false;
    }
    // Room for a frame with a full event queue, taken once so that WriteFrame needs no allocation.
    line.assign(InputSystem::QUEUE_CAPACITY * MAX_EVENT_CHARS + MAX_FRAME_CHARS, '\0');
    // The ordered variant keeps the keys in the order they are added, so `zembaReplay` opens the
    // file.
    nlohmann::ordered_json h;
    h["zembaReplay"] = REPLAY_FORMAT;
    h["build"] = header.build;
    h["seed"] = header.seed;
    h["fixedDt"] = header.fixedDt;
    h["scene"] = header.scene;
    h["screen"] = {header.screenWidth, header.screenHeight};
    const std::string text = h.dump() + '\n';
    std::fwrite(text.data(), 1, text.size(), file);
    frameCount = 0;
    return true;
}

// Appends to the line buffer at `used`. Text that does not fit is dropped whole, so the buffer is
// not overrun.
void ReplayWriter::Put(std::string_view text) {
    if (used + text.size() > line.size()) return;
    std::memcpy(line.data() + used, text.data(), text.size());
    used += text.size();
}

void ReplayWriter::PutNumber(double value) {
    // The shortest text that reads back as exactly this double; a float widened to double reads back
    // as the same float. Negative zero alone would read back as the integer 0.
    if (value == 0.0 && std::signbit(value)) return Put("-0.0");
    // Writes straight into the buffer with no terminating zero; if the digits do not fit, `used`
    // stays where it was.
    const auto [end, ec] = std::to_chars(line.data() + used, line.data() + line.size(), value);
    if (ec == std::errc()) used = static_cast<std::size_t>(end - line.data());
}

// Builds the whole line in the buffer and hands it to the stream in one call. A frame without
// events gets no `fingers` key, which ReadFrame takes as zero events.
void ReplayWriter::WriteFrame(double dt, std::span<const InputSystem::FingerEvent> events) {
    if (!file) return;
    used = 0;
    Put("{\"frame\":");
    PutNumber(frameCount);
    Put(",\"dt\":");
    PutNumber(dt);
    if (!events.empty()) {
        Put(",\"fingers\":[");
        for (std::size_t i = 0; i < events.size(); ++i) {
            const InputSystem::FingerEvent& e = events[i];
            Put(i ? ",[\"" : "[\"");
            Put(KindName(e.kind));
            Put("\",");
            PutNumber(e.fingerId);
            Put(",");
            PutNumber(e.position.x);
            Put(",");
            PutNumber(e.position.y);
            Put("]");
        }
        Put("]");
    }
    Put("}\n");
    std::fwrite(line.data(), 1, used, file);
    ++frameCount;
}

// After this call the writer counts as never opened: later frames are ignored and a second Close
// returns true without writing.
bool ReplayWriter::Close(std::uint64_t stateHash, std::string& error) {
    if (!file) return true;
    char end[96];
    // At most 62 characters with the largest frame count, so `n` stays below the buffer size.
    const int n = std::snprintf(end, sizeof end, "{\"end\":{\"frames\":%d,\"stateHash\":\"%016llx\"}}\n", frameCount,
                                static_cast<unsigned long long>(stateHash));
    std::fwrite(end, 1, static_cast<std::size_t>(n), file);
    // The stream's error flag stays set once a write fails, so a failure in an earlier frame is
    // found here too.
    const bool failed = std::fflush(file) != 0 || std::ferror(file);
    // Saved before fclose, which may change errno.
    const int why = errno;
    const bool closed = std::fclose(file) == 0;
    // Cleared even on failure, so the destructor does not close the stream a second time.
    file = nullptr;
    if (failed || !closed) {
        error = std::string("write: ") + std::strerror(failed ? why : errno);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] reading

std::span<const InputSystem::FingerEvent> Replay::EventsOf(int frame) const {
    // `frame` must be from 0 to frames.size() - 1; it is not checked. The span points into
    // `events` and holds while that vector is unchanged.
    const Frame& f = frames[static_cast<std::size_t>(frame)];
    return std::span<const InputSystem::FingerEvent>(events).subspan(f.firstEvent, f.eventCount);
}

bool Replay::Load(const std::string& path, Replay& out, std::string& error) {
    // Clears what an earlier load left, since the frame numbers are checked against the size of
    // `out.frames`.
    out = Replay{};
    const std::string refused = "cannot replay '" + path + "': ";
    std::string why;
    const std::optional<std::string> text = File::ReadAllText(path, &why, MAX_REPLAY_BYTES);
    if (!text) {
        error = refused + why;
        return false;
    }
    const std::string_view all = *text;
    std::size_t at = 0;
    int lineNumber = 0;
    bool ended = false;
    while (at < all.size()) {
        const std::size_t newline = all.find('\n', at);
        const bool complete = newline != std::string_view::npos;
        // A last line without its newline is still read. If it parses, just the newline is
        // missing, because an object cut short is not valid JSON.
        const std::string_view raw = all.substr(at, complete ? newline - at : std::string_view::npos);
        at = complete ? newline + 1 : all.size();
        ++lineNumber;
        if (ended) {
            error = refused + "damaged at line " + std::to_string(lineNumber) + ": there is more after the end line";
            return false;
        }
        const nlohmann::json line = nlohmann::json::parse(raw, nullptr, false);
        if (line.is_discarded()) {
            // A last line cut short is what a killed run or a cut-off copy leaves.
            if (!complete && lineNumber > 1) break;
            error = refused + (lineNumber == 1 ? std::string("it is not a replay file")
                                               : "damaged at line " + std::to_string(lineNumber) + ": it is not JSON");
            return false;
        }
        if (lineNumber == 1) {
            why = ReadHeader(line, out.header);
            if (!why.empty()) {
                error = refused + why;
                return false;
            }
            continue;
        }
        if (line.is_object() && line.contains("end")) {
            const nlohmann::json& end = line["end"];
            // The count catches what the line numbers cannot: with frames 0 to 9 present and an
            // end line saying 12, the last two were lost.
            if (!end.is_object() || !end.contains("frames") || !end["frames"].is_number_unsigned() ||
                end["frames"].get<std::uint64_t>() != out.frames.size() || !end.contains("stateHash") ||
                !IsHash(end["stateHash"])) {
                error = refused + "damaged at line " + std::to_string(lineNumber) + ": the end line does not match the " +
                        std::to_string(out.frames.size()) + " frames before it";
                return false;
            }
            out.stateHash = end["stateHash"].get<std::string>();
            ended = true;
            continue;
        }
        // The number of frames read so far is the number this line has to carry.
        why = ReadFrame(line, static_cast<int>(out.frames.size()), out);
        if (!why.empty()) {
            error = refused + "damaged at line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    if (lineNumber == 0) {
        error = refused + "it is empty";
        return false;
    }
    // Also reached by a file with a header and nothing else, reported as cut off after 0 frames.
    if (!ended) {
        const std::size_t n = out.frames.size();
        error = refused + "it is cut off after " + std::to_string(n) + (n == 1 ? " frame" : " frames") + " (no end line)";
        return false;
    }
    return true;
}

}  // namespace zemba
