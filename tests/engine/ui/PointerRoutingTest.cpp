// Pointer routing: the topmost element that takes pointers consumes a press, so a finger on a button
// never reaches the touch surface behind it; groups, activation and raycast switches decide what takes
// pointers; clicks need the press and the release on the same button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UiEventSystem.h"
#include "tests/engine/ui/UiFixture.h"

namespace zemba {
namespace {

using test::RectParams;

// Stands for the game's TouchSurface: counts the presses it is given.
class PressCounter : public Component, public IPointerDownHandler {
public:
    // Keeps both the number of presses and the latest event, so tests can check that a press
    // arrived and also what it carried.
    void OnPointerDown(const PointerEventData& data) override {
        ++downs;
        last = data;
    }
    int downs = 0;
    PointerEventData last;
};

// The HUD in miniature: a full-screen touch surface, and a panel with a Play button over it.
struct Hud {
    Image* surfaceImage = nullptr;
    PressCounter* surface = nullptr;
    CanvasGroup* panelGroup = nullptr;
    Image* buttonImage = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

// Builds the scene anew for each test. Surface is made before Panel, so the panel and its button
// lie over it. Panel covers the screen too but has no graphic of its own, so a press beside the
// button goes through to Surface.
class PointerRoutingTest : public test::UiFixture {
protected:
    PointerRoutingTest() {
        events = GameObject::Create("EventSystem")->AddComponent<UiEventSystem>();
        // Anchors from corner to corner with zero extra size stretch the rect over its whole
        // parent.
        RectTransform* surface = MakeRect("Surface", RectParams{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        hud.surfaceImage = surface->gameObject().AddComponent<Image>();
        hud.surfaceImage->SetColor({1, 1, 1, 0});  // invisible, still takes pointers
        hud.surface = surface->gameObject().AddComponent<PressCounter>();
        RectTransform* panel = MakeRect("Panel", RectParams{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        hud.panelGroup = panel->gameObject().AddComponent<CanvasGroup>();
        // Centred on (400, 300), the button covers 300..500 by 250..350. CENTRE therefore hits it
        // and CORNER, at (50, 50), misses.
        RectTransform* play = MakeRect("Play", &panel->transform(), RectParams{.size = {200, 100}});
        hud.buttonImage = play->gameObject().AddComponent<Image>();
        hud.button = play->gameObject().AddComponent<Button>();
        hud.button->onClick.Add([this] { ++hud.clicks; });
    }
    // A press that nothing takes yields null, and a readable name in its place lets a failed
    // comparison print instead of crashing.
    static std::string NameOf(const GameObject* go) { return go ? go->name() : "(none)"; }

    UiEventSystem* events = nullptr;
    Hud hud;
};

const glm::vec2 CENTRE{400, 300};
const glm::vec2 CORNER{50, 50};

// One change to the scene and what a click should then do. The setup is a plain function pointer,
// so its lambdas can't capture anything and reach the scene only through the Hud they are given.
struct RoutingCase {
    const char* name;
    void (*setup)(Hud&);
    glm::vec2 point;
    const char* consumer;  // the element expected to take the press
    bool surfaceGetsPress;
    bool clicks;
};

class PointerRouting : public PointerRoutingTest, public ::testing::WithParamInterface<RoutingCase> {};

// The three checks are separate because consuming a press and clicking are different things: a
// button that isn't interactable still takes the press, keeping it from Surface, yet clicks stays
// 0.
TEST_P(PointerRouting, TopmostElementThatTakesPointersConsumesThePress) {
    const RoutingCase& c = GetParam();
    c.setup(hud);
    GameObject* hit = events->Click(c.point);
    EXPECT_EQ(NameOf(hit), c.consumer) << c.name;
    EXPECT_EQ(hud.surface->downs, c.surfaceGetsPress ? 1 : 0) << c.name;
    EXPECT_EQ(hud.clicks, c.clicks ? 1 : 0) << c.name;
}

// The cases fall into two kinds. Switching off interaction or the Button component leaves Play as
// the consumer without a click, whereas taking its image or panel out of raycasts lets the press
// fall to Surface.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerRouting,
    ::testing::Values(
        RoutingCase{"fingerOnButton", [](Hud&) {}, CENTRE, "Play", false, true},
        RoutingCase{"fingerBesideButton", [](Hud&) {}, CORNER, "Surface", true, false},
        RoutingCase{"buttonNotInteractable", [](Hud& h) { h.button->SetInteractable(false); }, CENTRE, "Play", false, false},
        RoutingCase{"groupNotInteractable", [](Hud& h) { h.panelGroup->interactable = false; }, CENTRE, "Play", false, false},
        RoutingCase{"buttonComponentDisabled", [](Hud& h) { h.button->SetEnabled(false); }, CENTRE, "Play", false, false},
        RoutingCase{"panelInactive", [](Hud& h) { h.panelGroup->gameObject().SetActive(false); }, CENTRE, "Surface", true, false},
        RoutingCase{"groupLetsPointersThrough", [](Hud& h) { h.panelGroup->blocksRaycasts = false; }, CENTRE, "Surface", true, false},
        RoutingCase{"disabledGroupHasNoSay",
                    [](Hud& h) {
                        h.panelGroup->blocksRaycasts = false;
                        // The flag above would by itself send the press to Surface, as in the case
                        // before. Disabling the group must cancel that effect.
                        h.panelGroup->SetEnabled(false);
                    },
                    CENTRE, "Play", false, true},
        RoutingCase{"childGroupIgnoresItsParent",
                    [](Hud& h) {
                        h.panelGroup->blocksRaycasts = false;
                        h.panelGroup->interactable = false;
                        auto* own = h.button->gameObject().AddComponent<CanvasGroup>();
                        // Both switches on the panel would stop the button. Its own group, left at
                        // its defaults, cuts off the parent's say, so the press lands on Play and
                        // clicks.
                        own->ignoreParentGroups = true;
                    },
                    CENTRE, "Play", false, true},
        RoutingCase{"imageNotARaycastTarget", [](Hud& h) { h.buttonImage->SetRaycastTarget(false); }, CENTRE, "Surface", true, false},
        RoutingCase{"imageDisabled", [](Hud& h) { h.buttonImage->SetEnabled(false); }, CENTRE, "Surface", true, false},
        RoutingCase{"labelOnTheButtonPassesToIt",
                    [](Hud& h) {
                        // The label becomes the topmost hit but has no Button, so the click has to
                        // travel up to its parent. That is why the consumer is Label while clicks
                        // is still 1.
                        GameObject* label = GameObject::Create("Label", &h.button->transform());
                        RectTransform::Require(*label).SetSizeDelta({180, 40});
                        label->AddComponent<RichTextLabel>("PLAY");
                    },
                    CENTRE, "Label", false, true},
        RoutingCase{"invisibleButtonStillTakesPointers", [](Hud& h) { h.buttonImage->SetAlpha(0.0f); }, CENTRE, "Play", false,
                    true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PointerRoutingTest, PressedOnTheButtonReleasedElsewhereDoesNotClick) {
    events->PointerDown(CENTRE);
    EXPECT_TRUE(hud.button->isPressed());
    // The release point lies over Surface, outside the button, so press and release don't share a
    // target and no click may follow.
    events->PointerUp(CORNER);
    EXPECT_FALSE(hud.button->isPressed());  // the release still goes to the element that was pressed
    EXPECT_EQ(hud.clicks, 0);
    EXPECT_EQ(hud.surface->downs, 0);
}

TEST_F(PointerRoutingTest, PressCarriesTheScreenPositionAndPointer) {
    // The point is away from the button, so Surface receives the event. A pointer id other than 0
    // shows that the id is passed along and not just left at a default.
    events->PointerDown({12.5f, 34.0f}, 3);
    EXPECT_EQ(hud.surface->last.position, glm::vec2(12.5f, 34.0f));
    EXPECT_EQ(hud.surface->last.pointerId, 3);
    EXPECT_EQ(hud.surface->last.hitObject, &hud.surface->gameObject());
}

TEST_F(PointerRoutingTest, ElementWithoutHandlerStillConsumesThePress) {
    // Created last under the canvas, it covers 375..425 by 275..325, right over the middle of the
    // button. It has an image but no handler, and the press must still not drop through to Play or
    // Surface.
    RectTransform* blocker = MakeRect("Blocker", RectParams{.size = {50, 50}});
    blocker->gameObject().AddComponent<Image>();
    EXPECT_EQ(NameOf(events->PointerDown(CENTRE)), "Blocker");  // the last sibling lies on top
    EXPECT_EQ(hud.surface->downs, 0);
    EXPECT_FALSE(hud.button->isPressed());
}

TEST_F(PointerRoutingTest, LaterSiblingLiesOnTopUntilReordered) {
    RectTransform* a = MakeRect("A", RectParams{.size = {50, 50}});
    RectTransform* b = MakeRect("B", RectParams{.size = {50, 50}});
    a->gameObject().AddComponent<Image>();
    b->gameObject().AddComponent<Image>();
    auto topName = [] {
        Graphic* g = UiEventSystem::RaycastTopmost(CENTRE);
        return g ? g->gameObject().name() : std::string("(none)");
    };
    EXPECT_EQ(topName(), "B");
    // Index 0 puts B before Surface and Panel as well as A, leaving A as the last sibling and so
    // the topmost.
    b->transform().SetSiblingIndex(0);  // now drawn first, under everything
    EXPECT_EQ(topName(), "A");
    EXPECT_EQ(hud.surface->downs, 0);  // a raycast sends nothing
}

// Works up the stacking rules one canvas at a time, asking after each step which graphic is
// topmost at the screen centre.
TEST_F(PointerRoutingTest, CanvasesStackBySortingOrderThenByKind) {
    auto canvasWithImage = [&](const char* name, int order, RenderMode mode) {
        Canvas* c = GameObject::Create(name)->AddComponent<Canvas>(mode);
        c->sortingOrder = order;
        RectTransform* r = MakeRect((std::string(name) + "Image").c_str(), &c->transform(), RectParams{.size = {20, 20}});
        r->gameObject().AddComponent<Image>();
        return c;
    };
    auto topName = [] {
        Graphic* g = UiEventSystem::RaycastTopmost(CENTRE);
        return g ? g->gameObject().name() : std::string("(none)");
    };
    // A world-space canvas straight ahead of the main camera, above everything by its order.
    auto* cam = GameObject::Create("MainCamera")->AddComponent<Camera>();
    cam->isMainCamera = true;
    Canvas* inWorld = canvasWithImage("InWorld", 100, RenderMode::WorldSpace);
    // Ten units along z puts the canvas in front of the camera, which stays at its default
    // placement. The scale shrinks the 20-unit image to 0.2 world units.
    inWorld->transform().SetPosition({0, 0, 10});
    inWorld->transform().SetLocalScale(glm::vec3(0.01f));

    EXPECT_EQ(topName(), "Play");  // every screen-space canvas lies over every world-space one
    canvasWithImage("Popup", 5, RenderMode::ScreenSpaceOverlay);
    // Order -1 must not win although this canvas is newer than Popup, which shows that creation
    // order counts only between equal orders.
    canvasWithImage("Below", -1, RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(topName(), "PopupImage");
    canvasWithImage("SamePopup", 5, RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(topName(), "SamePopupImage");  // equal orders: the later canvas lies on top

    // The loop walks a copy, so any change SetEnabled makes to the list of enabled canvases can't
    // upset the iteration.
    for (Canvas* c : std::vector<Canvas*>(Canvas::enabledCanvases()))
        if (c != inWorld) c->SetEnabled(false);
    EXPECT_EQ(topName(), "InWorldImage");  // and the world-space canvas does take pointers
}

// Records how many presses the counter had when Update ran, which tells whether input was
// dispatched earlier or later in the same frame.
class PhaseProbe : public Component {
public:
    explicit PhaseProbe(PressCounter* c) : counter(c) {}
    void Update() override { seenInUpdate = counter->downs; }
    PressCounter* counter;
    // No press count can be -1, so this value means that Update has not run yet.
    int seenInUpdate = -1;
};

TEST_F(PointerRoutingTest, QueuedPointersAreDispatchedInTheInputPhaseBeforeUpdate) {
    auto* probe = GameObject::Create("Probe")->AddComponent<PhaseProbe>(hud.surface);
    // This frame runs with nothing queued, so the 1 read below can only come from the second
    // frame.
    world.Frame(0.02);
    // Two full taps go into one frame. The first, at the corner, gives Surface its single press;
    // the second clicks the button and must leave that count at 1.
    events->QueuePointer(PointerPhase::Down, CORNER);
    events->QueuePointer(PointerPhase::Up, CORNER);
    events->QueuePointer(PointerPhase::Down, CENTRE);
    events->QueuePointer(PointerPhase::Up, CENTRE);
    EXPECT_EQ(hud.surface->downs, 0);  // nothing until the frame
    world.Frame(0.02);
    // A value of 0 here would mean that the queue was dispatched only after Update.
    EXPECT_EQ(probe->seenInUpdate, 1);
    EXPECT_EQ(hud.clicks, 1);
}

TEST_F(PointerRoutingTest, DispatchersAreCountableAndTheFirstEnabledIsCurrent) {
    auto* second = GameObject::Create("EventSystem2")->AddComponent<UiEventSystem>();
    EXPECT_EQ(GameObject::FindObjectsOfType<UiEventSystem>().size(), 2u);
    EXPECT_EQ(UiEventSystem::current(), events);
    // An inactive dispatcher is passed over without being destroyed, so the second takes its place
    // and the first can come back later.
    events->gameObject().SetActive(false);
    EXPECT_EQ(UiEventSystem::current(), second);
    Object::Destroy(&second->gameObject());
    world.Frame(0.02);
    // One dispatcher is inactive and the other destroyed, so none is left to be current. Callers
    // must be ready for null.
    EXPECT_EQ(UiEventSystem::current(), nullptr);
    events->gameObject().SetActive(true);
    EXPECT_EQ(UiEventSystem::current(), events);
    world.Frame(0.02);  // the destroyed dispatcher has left the frame
}

TEST_F(PointerRoutingTest, PointerIdOutOfRangeIsRefusedWithAWarning) {
    Debug::SetEchoToStderr(false);
    Debug::Clear();
    // MAX_POINTERS itself is already out of range, and -1 tests the other end. CORNER lies over
    // Surface, so a press that got past the check would show up in downs.
    EXPECT_EQ(events->PointerDown(CORNER, UiEventSystem::MAX_POINTERS), nullptr);
    EXPECT_EQ(events->PointerDown(CORNER, -1), nullptr);
    EXPECT_EQ(hud.surface->downs, 0);
    // One warning for each refused press.
    EXPECT_EQ(Debug::Count(LogType::Warning), 2u);
    Debug::SetEchoToStderr(true);
}

}  // namespace
}  // namespace zemba
