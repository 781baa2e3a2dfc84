/*
 * Holds two process-wide lists: reusable command buffers and registered renderer features. A
 * buffer is taken under a name, filled, then released empty for a later taker. Features are set up
 * on being added and asked for their passes, in that same order, each time CollectPasses runs for
 * a camera.
 */
#include "engine/render/RenderFeature.h"

#include <algorithm>

namespace zemba {
namespace {
struct PoolEntry {
    // Held by pointer so a buffer handed out keeps its address when the pool's vector grows.
    std::unique_ptr<CommandBuffer> buffer;
    bool taken = false;
};
std::vector<PoolEntry>& Pool() {
    static std::vector<PoolEntry> p;
    return p;
}
std::vector<std::shared_ptr<ScriptableRendererFeature>>& Features() {
    static std::vector<std::shared_ptr<ScriptableRendererFeature>> f;
    return f;
}
}  // namespace

CommandBuffer* CommandBufferPool::Get(std::string_view bufferName) {
    for (auto& e : Pool())
        if (!e.taken) {
            e.taken = true;
            e.buffer->name = bufferName;
            return e.buffer.get();
        }
    Pool().push_back({std::make_unique<CommandBuffer>(), true});
    Pool().back().buffer->name = bufferName;
    return Pool().back().buffer.get();
}

void CommandBufferPool::Release(CommandBuffer* buffer) {
    for (auto& e : Pool())
        if (e.buffer.get() == buffer) {
            // Emptying the list keeps its storage, so the next recording can reuse it.
            e.buffer->Clear();
            e.taken = false;
        }
}

int CommandBufferPool::liveCount() {
    return static_cast<int>(std::count_if(Pool().begin(), Pool().end(), [](const PoolEntry& e) { return e.taken; }));
}

void RendererFeatures::Add(std::shared_ptr<ScriptableRendererFeature> feature) {
    if (!feature) return;
    feature->Create();
    Features().push_back(std::move(feature));
}
void RendererFeatures::Clear() { Features().clear(); }
const std::vector<std::shared_ptr<ScriptableRendererFeature>>& RendererFeatures::All() { return Features(); }

void RendererFeatures::CollectPasses(ScriptableRenderer& renderer, const RenderingData& data) {
    // The queue is emptied first, or passes left from the previous camera would be queued again.
    renderer.ClearQueue();
    for (auto& f : Features())
        if (f->isActive) f->AddRenderPasses(renderer, data);
}

}  // namespace zemba
