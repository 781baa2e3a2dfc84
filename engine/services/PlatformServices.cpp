/*
 * Builds the services over one data folder and tracks the current bundle. Bundles form a chain:
 * each remembers the one that was current at its construction, and `g_current` points at the
 * newest. Building A and then B makes B current; destroying B brings A back.
 */
#include "engine/services/PlatformServices.h"

#include <string>

#include "engine/core/Assert.h"
#include "engine/storage/PersistentFolder.h"

namespace zemba {
namespace {
PlatformServices* g_current = nullptr;
}

PlatformServices::PlatformServices(World& world) : PlatformServices(world, PersistentFolder::Path()) {}

PlatformServices::PlatformServices(World& world, const std::filesystem::path& dataFolder)
    : folder(dataFolder),
      analyticsFile(folder / LocalAnalytics::FILE_NAME, "analytics events"),
      remoteConfig(world, folder),
      adMediation(world),
      previous(g_current) {
    for (int i = 0; i < ANALYTICS_SERVICE_COUNT; ++i)
        analytics[static_cast<std::size_t>(i)] =
            std::make_unique<LocalAnalytics>(world, static_cast<AnalyticsService>(i), analyticsFile);
    // Done last, so Current() does not return this bundle until its analytics array is filled.
    g_current = this;
}

PlatformServices::~PlatformServices() {
    if (g_current == this) g_current = previous;
}

PlatformServices& PlatformServices::Install(World& world, const std::filesystem::path& folder) {
    return static_cast<PlatformServices&>(*world.AdoptSystem(std::make_unique<PlatformServices>(world, folder)));
}

PlatformServices* PlatformServices::Current() { return g_current; }

LocalAnalytics& PlatformServices::Analytics(AnalyticsService service) {
    const auto index = static_cast<std::size_t>(service);
    ZEMBA_ASSERT(index < analytics.size(), "not an analytics service");
    // If the assertion lets execution continue, an index out of range falls back to the first
    // service instead of reading past the array.
    return *analytics[index < analytics.size() ? index : 0];
}

}  // namespace zemba
