/*
 * Keeps two maps of numbers, `active` looked up before `defaults`, and sends each answer to the
 * caller through the queue. A fetch either replaces `active` as a whole or leaves it alone, so a
 * read never sees a half-loaded file. The dependency check is the one step that uses a second
 * thread, and its single thread slot must be joined before it is reused or destroyed.
 */
#include "engine/services/LocalRemoteConfig.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/storage/File.h"
#include "engine/storage/JsonRecord.h"

namespace zemba {

LocalRemoteConfig::LocalRemoteConfig(World& world, std::filesystem::path dataFolder)
    : folder(std::move(dataFolder)), queue(world) {}

LocalRemoteConfig::~LocalRemoteConfig() { JoinDependencyWorker(); }

void LocalRemoteConfig::JoinDependencyWorker() {
    if (dependencyWorker.joinable()) dependencyWorker.join();
}

void LocalRemoteConfig::CheckAndFixDependencies(std::function<void(DependencyStatus)> onAnswer) {
    // Assigning over a std::thread that is still joinable ends the program, so the join has to
    // come before the assignment below.
    JoinDependencyWorker();  // an earlier check's worker has long posted its answer
    // The worker touches nothing of ours but the queue's thread-safe side.
    dependencyWorker = std::thread([this, status = dependencyStatus, answer = std::move(onAnswer)]() mutable {
        // `status` was copied when the check was asked for, so a later SetDependencyStatus does
        // not change an answer already on its way.
        queue.PostFromAnyThread([status, answer = std::move(answer)] {
            if (answer) answer(status);
        });
    });
}

void LocalRemoteConfig::SetDefaults(RemoteValues values, std::function<void()> onDone) {
    defaults = std::move(values);
    queue.Post([done = std::move(onDone)] {
        if (done) done();
    });
}

void LocalRemoteConfig::FetchAndActivate(std::function<void(FetchOutcome)> onDone) {
    // Read when the answer is delivered, as a download would land then: values stay as they were until
    // the caller is told.
    queue.Post([this, done = std::move(onDone)] {
        FetchOutcome outcome = Fetch();
        if (done) done(outcome);
    });
}

FetchOutcome LocalRemoteConfig::Fetch() {
    // A forced Succeeded falls through and reads the file, so it can still end as Failed when the
    // file is unusable.
    if (forcedOutcome && *forcedOutcome != FetchOutcome::Succeeded) return *forcedOutcome;
    const std::filesystem::path path = FilePath();
    if (!File::Exists(path)) {
        // With {"a":5} active and the file then deleted, the next fetch makes "a" read as its
        // default again.
        active.clear();
        return FetchOutcome::Succeeded;
    }
    std::string error;
    std::optional<std::string> text = File::ReadAllText(path, &error);
    std::optional<OrderedJson> json;
    if (text) json = JsonRecord::Parse(*text, &error);
    // Text such as [1] parses without an error, so the reason for the log line is supplied here.
    if (json && !json->is_object()) error = "not a JSON object";
    if (!text || !json || !json->is_object()) {
        Debug::LogError("Remote config file \"" + path.string() + "\" cannot be used (" + error +
                        "); the fetch failed and the values in use are kept.");
        return FetchOutcome::Failed;
    }
    // Built aside and moved in at the end; a key missing from the new file therefore loses its
    // earlier active value.
    RemoteValues values;
    for (const auto& [key, value] : json->items()) {
        if (value.is_number()) {
            values[key] = value.get<double>();
        } else {
            Debug::LogWarning("Remote config file \"" + path.string() + "\": \"" + key +
                              "\" is not a number; ignored.");
        }
    }
    active = std::move(values);
    return FetchOutcome::Succeeded;
}

double LocalRemoteConfig::GetDouble(std::string_view key) const {
    if (auto it = active.find(key); it != active.end()) return it->second;
    if (auto it = defaults.find(key); it != defaults.end()) return it->second;
    // emplace reports true only on the first insertion, which limits the warning to one per key
    // although this runs on every read.
    if (warnedKeys.emplace(key).second)
        Debug::LogWarning("Remote config: \"" + std::string(key) + "\" has neither a value nor a default; reads as 0.");
    return 0.0;
}

}  // namespace zemba
