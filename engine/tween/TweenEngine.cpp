// Slots live in a deque so that a callback which creates tweens never moves the slot whose callback is
// running. A killed or finished slot is only marked dead; it is cleared and handed back to the free list
// at the end of Update, when no user code is on the stack, so a callback may kill anything (itself
// included) without destroying the closure it is running in.
#include "engine/tween/TweenEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <glm/ext/quaternion_common.hpp>
#include <glm/ext/quaternion_geometric.hpp>

namespace zemba {
namespace {

// These are the alternative indices of the getter and setter variants: Create stores
// getter.index() as the slot's kind, and Write unpacks by the same numbers. Reordering the
// variants means changing these and the cases in Write.
constexpr std::size_t KIND_FLOAT = 0;
constexpr std::size_t KIND_VEC2 = 1;
constexpr std::size_t KIND_QUAT = 4;
constexpr std::size_t MAX_RESERVE = std::size_t{1} << 20;
// A fixed start, so an engine whose SetShakeSeed is never called draws the same shake sequence on
// each run.
constexpr std::uint64_t DEFAULT_SHAKE_SEED = 0x5EEDu;

glm::quat UnpackQuat(const glm::vec4& v) {
    glm::quat q;  // by field: the constructor's argument order depends on glm's configuration
    q.x = v.x;
    q.y = v.y;
    q.z = v.z;
    q.w = v.w;
    return q;
}
glm::vec4 PackQuat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::vec4 NormalizeQuat(const glm::vec4& v) { return PackQuat(glm::normalize(UnpackQuat(v))); }

// Negative, NaN and infinite frame times count as no time passed, so they cannot spoil a tween's
// position.
float NonNegativeTime(float t) { return std::isfinite(t) && t > 0.0f ? t : 0.0f; }

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

// A slot goes through three states: alive; retired, when it is dead but still listed in order with
// its closures intact; and free, once Release has emptied it and put its index on freeList.
// Handles name a slot by index and generation, so they stop matching at the moment of retirement.
struct TweenEngine::Impl {
    struct Slot {
        std::uint32_t generation = 1;
        bool alive = false;    // neither killed nor complete
        bool started = false;  // delay over, start value read
        // The start value was given by From or FromValue, so Begin must not read it from the
        // getter.
        bool fromSet = false;
        bool unscaled = false;
        // Until Begin runs, end holds an offset from the start value; Begin turns it into an
        // absolute value.
        bool relative = false;
        bool shake = false;
        std::size_t kind = KIND_FLOAT;
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::Linear;
        EaseParams easeParams;
        const void* target = nullptr;
        glm::vec4 start{0.0f};  // shakes: the anchor
        glm::vec4 end{0.0f};
        float duration = 0.0f;
        float delayLeft = 0.0f;
        float position = 0.0f;  // seconds into the current loop
        int loops = 1;          // -1 endless
        std::int64_t loopIndex = 0;  // endless loops keep only its parity
        AnyGetter getter;
        AnySetter setter;
        TweenCallback onComplete;
        TweenCallback onKill;
        TweenCallback onUpdate;
        std::uint32_t callbackEdits = 0;
        ShakePath shakePath;
    };

    // Counts user code on the stack; Update refuses to run inside it.
    struct UserScope {
        // Tied to scope so the count is restored even when user code throws.
        explicit UserScope(Impl& owner) : impl(owner) { ++impl.userDepth; }
        ~UserScope() { --impl.userDepth; }
        UserScope(const UserScope&) = delete;
        UserScope& operator=(const UserScope&) = delete;
        Impl& impl;
    };

    TweenEngine& engine;
    std::deque<Slot> slots;
    std::vector<std::uint32_t> freeList;
    std::vector<std::uint32_t> order;  // slots holding a tween (alive or awaiting release), creation order
    std::size_t aliveCount = 0;
    bool updating = false;
    bool needsRelease = false;
    int userDepth = 0;
    std::uint64_t shakeState = DEFAULT_SHAKE_SEED;
    std::function<void(std::string_view)> warningSink;

    explicit Impl(TweenEngine& owner) : engine(owner) {}

    void Warn(const std::string& text) const {
        const std::string line = "TweenEngine: " + text;
        if (warningSink) warningSink(line);
        else std::fprintf(stderr, "%s\n", line.c_str());
    }

    // Null for a handle of another engine, an index out of range, or a tween that has ended, even
    // when a newer tween has since taken the same slot, because the generation differs. Callers
    // look up again after running user code through a handle.
    Slot* Find(const TweenHandle& h) {
        if (h.engine != &engine || h.index >= slots.size()) return nullptr;
        Slot& s = slots[h.index];
        return s.alive && s.generation == h.generation ? &s : nullptr;
    }

    void GrowBookkeeping() {
        // Keeps release and creation free of allocation for every slot that exists; grows geometrically
        // when tweens outrun the reservation one at a time.
        const std::size_t n = slots.size();
        // Capacity 4 with 5 slots reserves 8. A slot appears at most once in each list, so
        // capacity for every slot means the push_back calls in Release and Create need no
        // allocation.
        if (freeList.capacity() < n) freeList.reserve(std::max(n, freeList.capacity() * 2));
        if (order.capacity() < n) order.reserve(std::max(n, order.capacity() * 2));
    }

    std::uint32_t Acquire() {
        if (freeList.empty()) {
            slots.emplace_back();
            GrowBookkeeping();
            return static_cast<std::uint32_t>(slots.size() - 1);
        }
        const std::uint32_t i = freeList.back();
        freeList.pop_back();
        return i;
    }

    // Runs the user's getter, which may kill this very tween; callers check alive or call Find
    // again before going on.
    glm::vec4 Read(Slot& s) {
        UserScope scope(*this);
        return std::visit([](auto& getter) { return TweenEngine::Pack(getter()); }, s.getter);
    }

    void Write(Slot& s, const glm::vec4& v) {
        UserScope scope(*this);
        switch (s.kind) {
            case 0: std::get<0>(s.setter)(v.x); break;
            case 1: std::get<1>(s.setter)(glm::vec2(v.x, v.y)); break;
            case 2: std::get<2>(s.setter)(glm::vec3(v.x, v.y, v.z)); break;
            case 3: std::get<3>(s.setter)(v); break;
            default: std::get<4>(s.setter)(UnpackQuat(v)); break;
        }
    }

    // The callback runs from a local so that replacing it from inside itself (handle.OnUpdate(...))
    // cannot destroy the closure while it runs; it goes back unless it was replaced meanwhile.
    void Call(Slot& s, TweenCallback Slot::*which) {
        if (!(s.*which)) return;
        TweenCallback running = std::move(s.*which);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
        s.*which = nullptr;
        const std::uint32_t edits = s.callbackEdits;
        {
            UserScope scope(*this);
            running();
        }
        if (s.callbackEdits == edits) s.*which = std::move(running);
    }

    glm::vec4 ValueAt(const Slot& s, float e) const {
        if (s.shake) {
            const glm::vec3 offset = s.shakePath.Sample(e);
            return s.start + glm::vec4(offset, 0.0f);
        }
        // Rotations take the shortest arc through slerp, which expects unit quaternions; Create,
        // Begin and the From calls normalize them beforehand.
        if (s.kind == KIND_QUAT) return PackQuat(glm::slerp(UnpackQuat(s.start), UnpackQuat(s.end), e));
        return s.start * (1.0f - e) + s.end * e;  // exact at both ends
    }

    glm::vec4 FinalValue(const Slot& s) const {
        // A shake ends on its anchor, and a yoyo with an even number of loops ends where it began:
        // 2 loops are once there and once back. An endless yoyo that is completed by hand goes to
        // its end value.
        const bool backAtStart = s.shake || (s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0);
        return backAtStart ? s.start : s.end;
    }

    // Runs once, after the delay, so the start value is what the target holds at that moment and
    // not when the tween was made. A relative tween with offset 2 that starts at 3 ends at 5.
    void Begin(Slot& s) {
        s.started = true;
        if (s.shake) {
            s.start = Read(s);
            return;
        }
        if (s.fromSet) return;
        s.start = Read(s);
        if (s.kind == KIND_QUAT) {
            s.start = NormalizeQuat(s.start);
            // The offset stands on the right of the product, so it turns about the axes of the
            // starting rotation.
            if (s.relative) s.end = PackQuat(UnpackQuat(s.start) * UnpackQuat(s.end));
        } else if (s.relative) {
            s.end = s.start + s.end;
        }
    }

    void Retire(Slot& s) {
        s.alive = false;
        // Bumping the generation makes every existing handle to this tween stale. Zero is skipped
        // when the counter wraps.
        if (++s.generation == 0) s.generation = 1;
        --aliveCount;
        needsRelease = true;
    }

    // Final value, OnUpdate, then removal with OnComplete and OnKill. The setter or OnUpdate may kill
    // the tween themselves; then it is gone already and OnComplete does not fire.
    void Finish(Slot& s) {
        Write(s, FinalValue(s));
        if (!s.alive) return;
        Call(s, &Slot::onUpdate);
        if (!s.alive) return;
        // Retired before the callbacks, so inside OnComplete the handle is already inactive and a
        // Kill on it returns false instead of ending the tween twice. The slot is not on the free
        // list yet, so tweens created by the callback get other slots.
        Retire(s);
        Call(s, &Slot::onComplete);
        Call(s, &Slot::onKill);
    }

    void Stop(Slot& s, bool complete) {
        if (complete) {
            // Completing a tween still in its delay has to begin it first: the final value may
            // depend on the start value, as with relative tweens, shakes and even yoyos.
            if (!s.started) {
                Begin(s);
                if (!s.alive) return;
            }
            Finish(s);
            return;
        }
        // A plain kill leaves the target at its last written value and fires OnKill but not
        // OnComplete.
        Retire(s);
        Call(s, &Slot::onKill);
    }

    // Advances one tween by dt: uses up the delay, begins, folds the time into loops, then writes
    // the eased value. After each piece of user code it checks alive, since a getter, setter or
    // callback may have ended the tween.
    void Step(Slot& s, float dt) {
        float remaining = dt;
        if (!s.started) {
            if (remaining < s.delayLeft) {
                s.delayLeft -= remaining;
                return;
            }
            // Time left over from the delay counts towards the tween: a 0.5 s delay and a 0.7 s
            // frame put it 0.2 s in.
            remaining -= s.delayLeft;
            s.delayLeft = 0.0f;
            Begin(s);
            if (!s.alive) return;
            // Finishes at once whatever the loop count, endless included, which also keeps zero
            // out of the divisions below.
            if (s.duration <= 0.0f) {
                Finish(s);
                return;
            }
        }
        // With no time passed there is no write and no OnUpdate, so a tween on scaled time rests
        // while dt is 0.
        if (remaining <= 0.0f) return;

        const double d = s.duration;
        double pos = static_cast<double>(s.position) + static_cast<double>(remaining);
        if (pos >= d) {
            // One long frame can cross several loops. With d = 1, position 0.8 and 2.5 s to go,
            // pos is 3.3 and passed is 3: a tween of 3 loops finishes, one of 5 moves to loop
            // index 3 at 0.3 s.
            const double passed = std::floor(pos / d);
            if (s.loops > 0) {
                if (passed >= static_cast<double>(s.loops - s.loopIndex)) {
                    Finish(s);
                    return;
                }
                s.loopIndex += static_cast<std::int64_t>(passed);
            } else {
                // fmod reduces the count to 0 or 1 before the cast, so a huge number of passed
                // loops cannot overflow the integer.
                s.loopIndex = (s.loopIndex + static_cast<std::int64_t>(std::fmod(passed, 2.0))) % 2;
            }
            pos -= passed * d;
            // Rounding in the subtraction can leave pos slightly outside the loop; it then starts
            // at 0.
            if (!(pos >= 0.0 && pos < d)) pos = 0.0;
        }
        s.position = static_cast<float>(pos);
        float f = static_cast<float>(pos / d);
        // Odd loops mirror the fraction before easing, so the way back retraces the same curve in
        // reverse.
        if (s.loopType == LoopType::Yoyo && s.loopIndex % 2 == 1) f = 1.0f - f;
        Write(s, ValueAt(s, Evaluate(s.ease, f, s.easeParams)));
        if (!s.alive) return;
        Call(s, &Slot::onUpdate);
    }

    // Empties every dead slot and compacts order in place, keeping creation order. The write
    // position never passes the read position, so no unread entry is overwritten. Update calls
    // this after its pass; slots killed between updates stay reserved until then.
    void Release() {
        std::size_t kept = 0;
        for (const std::uint32_t i : order) {
            Slot& s = slots[i];
            if (s.alive) {
                order[kept++] = i;
                continue;
            }
            // Switching to an empty alternative destroys the closure and whatever it captured.
            s.getter.emplace<0>();
            s.setter.emplace<0>();
            s.onComplete = nullptr;
            s.onKill = nullptr;
            s.onUpdate = nullptr;
            s.target = nullptr;
            freeList.push_back(i);
        }
        order.resize(kept);
        needsRelease = false;
    }

    int StopMatching(const void* target, bool matchAll, bool complete) {
        int count = 0;
        const std::size_t n = order.size();  // tweens their callbacks start are left alone
        // Goes by index because callbacks may append to order and move its storage. Entries do not
        // shift meanwhile, as Release runs from Update and Update refuses to start inside user
        // code.
        for (std::size_t k = 0; k < n; ++k) {
            Slot& s = slots[order[k]];
            // A callback may already have ended a later tween; it is skipped here and not counted.
            // Targets are compared as addresses and never dereferenced.
            if (!s.alive || (!matchAll && s.target != target)) continue;
            Stop(s, complete);
            ++count;
        }
        return count;
    }
};

// ---- TweenEngine ------------------------------------------------------------------------------------

TweenEngine::TweenEngine() : impl(std::make_unique<Impl>(*this)) {}
// Defined here, where Impl is complete, as unique_ptr requires. Remaining tweens are dropped
// without OnComplete or OnKill.
TweenEngine::~TweenEngine() = default;

void TweenEngine::Reserve(std::size_t tweens) {
    if (tweens > MAX_RESERVE) {
        impl->Warn("Reserve(" + std::to_string(tweens) + ") is beyond reason; reserving " +
                   std::to_string(MAX_RESERVE));
        tweens = MAX_RESERVE;
    }
    const std::size_t old = impl->slots.size();
    // The pool grows but never shrinks; a request at or below the present size changes nothing.
    if (tweens <= old) return;
    impl->slots.resize(tweens);
    impl->GrowBookkeeping();
    // Newest slots go under the existing free ones, lowest index on top.
    impl->freeList.insert(impl->freeList.begin(), tweens - old, 0);
    // Growing from 2 slots to 5 puts 4, 3, 2 at the bottom of the list. Acquire takes from the
    // back, so older free slots go first, then 2, 3 and 4.
    for (std::size_t k = 0; k < tweens - old; ++k)
        impl->freeList[k] = static_cast<std::uint32_t>(tweens - 1 - k);
}

std::size_t TweenEngine::Capacity() const { return impl->slots.size(); }
// Counts tweens still waiting out their delay as well.
std::size_t TweenEngine::ActiveCount() const { return impl->aliveCount; }

// Affects shakes made from now on; existing ones have their path built already.
void TweenEngine::SetShakeSeed(std::uint64_t seed) { impl->shakeState = seed; }

void TweenEngine::SetWarningSink(std::function<void(std::string_view)> sink) { impl->warningSink = std::move(sink); }

TweenHandle TweenEngine::Create(const void* target, AnyGetter getter, AnySetter setter, glm::vec4 end, float duration) {
    const bool hasGetter = std::visit([](const auto& f) { return static_cast<bool>(f); }, getter);
    const bool hasSetter = std::visit([](const auto& f) { return static_cast<bool>(f); }, setter);
    if (!hasGetter || !hasSetter) {
        impl->Warn("a tween needs both a getter and a setter; none was made");
        return {};
    }
    if (!(std::isfinite(duration) && duration >= 0.0f)) {
        impl->Warn("tween duration " + Number(duration) + " is not a time; using 0");
        duration = 0.0f;
    }
    // A reused slot still carries its former settings, so they are all reset below. Exceptions are
    // the generation, which must keep what Retire left, and the callbacks, which Release has
    // emptied.
    const std::uint32_t i = impl->Acquire();
    Impl::Slot& s = impl->slots[i];
    s.alive = true;
    s.started = false;
    s.fromSet = false;
    s.unscaled = false;
    s.relative = false;
    s.shake = false;
    // Taken from the getter alone. Write picks the setter's alternative by this number, so both
    // must be of the same type or std::get throws.
    s.kind = getter.index();
    s.loopType = LoopType::Restart;
    s.ease = defaultEase;
    s.easeParams = {};
    s.target = target;
    s.start = glm::vec4(0.0f);
    s.end = s.kind == KIND_QUAT ? NormalizeQuat(end) : end;
    s.duration = duration;
    s.delayLeft = 0.0f;
    s.position = 0.0f;
    s.loops = 1;
    s.loopIndex = 0;
    s.getter = std::move(getter);
    s.setter = std::move(setter);
    impl->order.push_back(i);
    ++impl->aliveCount;
    return TweenHandle(this, i, s.generation);
}

TweenHandle TweenEngine::CreateShake(const void* target, AnyGetter getter, AnySetter setter, glm::vec3 strength,
                                     const ShakeParams& params) {
    // The end value is a placeholder, as a shake finishes on its anchor.
    const TweenHandle h = Create(target, std::move(getter), std::move(setter), glm::vec4(0.0f), params.duration);
    Impl::Slot* s = impl->Find(h);
    if (!s) return h;
    ShakeParams checked = params;
    // Create has replaced an unusable duration by 0, so the path is built from the checked one.
    checked.duration = s->duration;
    if (checked.vibrato < 1) {
        impl->Warn("shake vibrato " + std::to_string(params.vibrato) + " is below 1; using 1");
        checked.vibrato = 1;
    }
    s->shake = true;
    // Overrides the engine's default ease, so the path is walked at an even pace.
    s->ease = Ease::Linear;
    // Advances shakeState, so successive shakes differ while the whole sequence still follows from
    // the seed.
    s->shakePath.Build(s->kind == KIND_VEC2 ? 2 : 3, strength, checked, impl->shakeState);
    return h;
}

void TweenEngine::Update(float dt, float unscaledDt) {
    // userDepth also covers callbacks run by a Kill outside Update. A nested pass could release
    // the slot whose closure is still on the stack.
    if (impl->updating || impl->userDepth > 0) {
        impl->Warn("Update called from inside a tween callback; ignored");
        return;
    }
    const float scaled = NonNegativeTime(dt);
    const float unscaled = NonNegativeTime(unscaledDt);
    impl->updating = true;
    const std::size_t n = impl->order.size();  // tweens made during this pass wait for the next
    for (std::size_t k = 0; k < n; ++k) {
        Impl::Slot& s = impl->slots[impl->order[k]];
        // A tween ended by an earlier one in this pass is still listed, hence the check.
        if (s.alive) impl->Step(s, s.unscaled ? unscaled : scaled);
    }
    impl->updating = false;
    if (impl->needsRelease) impl->Release();
}

bool TweenEngine::Kill(TweenHandle handle, bool complete) {
    Impl::Slot* s = impl->Find(handle);
    if (!s) return false;
    impl->Stop(*s, complete);
    return true;
}

int TweenEngine::KillTarget(const void* target, bool complete) {
    // Tweens without a target store null, so matching null would stop all of them.
    if (!target) return 0;
    return impl->StopMatching(target, false, complete);
}

int TweenEngine::KillAll(bool complete) { return impl->StopMatching(nullptr, true, complete); }

bool TweenEngine::IsActive(TweenHandle handle) const { return impl->Find(handle) != nullptr; }

bool TweenEngine::IsPlaying(TweenHandle handle) const {
    const Impl::Slot* s = impl->Find(handle);
    return s && s->started;
}

// ---- TweenHandle ------------------------------------------------------------------------------------

TweenHandle TweenHandle::SetEase(Ease ease, const EaseParams& params) const {
    if (!engine) return *this;
    if (auto* s = engine->impl->Find(*this)) {
        if (static_cast<int>(ease) >= EASE_COUNT) {
            engine->impl->Warn("unknown ease " + std::to_string(static_cast<int>(ease)) + "; using Linear");
            ease = Ease::Linear;
        }
        s->ease = ease;
        // Stored unchecked, since Evaluate replaces unusable parameters on each call.
        s->easeParams = params;
    }
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds) const {
    if (!engine) return *this;
    auto* s = engine->impl->Find(*this);
    if (!s) return *this;
    if (!(std::isfinite(seconds) && seconds >= 0.0f)) {
        engine->impl->Warn("tween delay " + Number(seconds) + " is not a time; using 0");
        seconds = 0.0f;
    }
    // Step reads the delay just until the tween begins, so a later value would never be used.
    if (s->started) {
        engine->impl->Warn("SetDelay on a tween that has already begun has no effect");
        return *this;
    }
    s->delayLeft = seconds;
    return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
    if (!engine) return *this;
    auto* s = engine->impl->Find(*this);
    if (!s) return *this;
    if (count < -1) {
        engine->impl->Warn("loop count " + std::to_string(count) +
                           " is neither -1 (endless) nor a count; playing once");
        count = 1;
    }
    // A count of 0 is taken as 1 without a warning.
    s->loops = count == 0 ? 1 : count;
    s->loopType = type;
    return *this;
}

TweenHandle TweenHandle::SetUpdate(bool unscaled) const {
    if (!engine) return *this;
    if (auto* s = engine->impl->Find(*this)) s->unscaled = unscaled;
    return *this;
}

TweenHandle TweenHandle::SetRelative(bool relative) const {
    if (!engine) return *this;
    // Begin is where this is read, so it has to be set before the delay runs out.
    if (auto* s = engine->impl->Find(*this)) s->relative = relative;
    return *this;
}

TweenHandle TweenHandle::SetTarget(const void* target) const {
    if (!engine) return *this;
    if (auto* s = engine->impl->Find(*this)) s->target = target;
    return *this;
}

// Swaps the direction: with the target at 10 and a tween made towards 0, it jumps to 0 and runs
// back to 10.
TweenHandle TweenHandle::From() const {
    if (!engine) return *this;
    auto* s = engine->impl->Find(*this);
    if (!s) return *this;
    if (s->shake) {
        engine->impl->Warn("From on a shake has no meaning; ignored");
        return *this;
    }
    glm::vec4 current = engine->impl->Read(*s);
    if (!engine->impl->Find(*this)) return *this;  // the getter killed it
    if (s->kind == KIND_QUAT) current = NormalizeQuat(current);
    s->start = s->end;
    s->end = current;
    // The write below changes the target, so a second read in Begin would take the new value for
    // the original.
    s->fromSet = true;
    // Written right away, so the start value already shows during a delay.
    engine->impl->Write(*s, s->start);
    return *this;
}

// Sets the start and leaves the end value as given to Create.
TweenHandle TweenHandle::FromValue(std::size_t kind, glm::vec4 value) const {
    if (!engine) return *this;
    auto* s = engine->impl->Find(*this);
    if (!s) return *this;
    if (s->shake || kind != s->kind) {
        engine->impl->Warn("From value is not of the tween's type; ignored");
        return *this;
    }
    s->start = kind == KIND_QUAT ? NormalizeQuat(value) : value;
    s->fromSet = true;
    engine->impl->Write(*s, s->start);
    return *this;
}

TweenHandle TweenHandle::OnComplete(TweenCallback callback) const {
    if (!engine) return *this;
    if (auto* s = engine->impl->Find(*this)) {
        // Replaces the earlier callback instead of adding to it; on a tween that has ended, the
        // new one is discarded without being called.
        s->onComplete = std::move(callback);
        ++s->callbackEdits;
    }
    return *this;
}

TweenHandle TweenHandle::OnKill(TweenCallback callback) const {
    if (!engine) return *this;
    if (auto* s = engine->impl->Find(*this)) {
        s->onKill = std::move(callback);
        ++s->callbackEdits;
    }
    return *this;
}

TweenHandle TweenHandle::OnUpdate(TweenCallback callback) const {
    if (!engine) return *this;
    if (auto* s = engine->impl->Find(*this)) {
        s->onUpdate = std::move(callback);
        ++s->callbackEdits;
    }
    return *this;
}

// A handle without an engine, such as the one Create returns on failure, answers false here and in
// the two queries below.
bool TweenHandle::Kill(bool complete) const { return engine && engine->Kill(*this, complete); }
bool TweenHandle::IsActive() const { return engine && engine->IsActive(*this); }
bool TweenHandle::IsPlaying() const { return engine && engine->IsPlaying(*this); }

}  // namespace zemba
