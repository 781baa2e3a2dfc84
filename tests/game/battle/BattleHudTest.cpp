// The battle HUD: damage numbers ("-{n}", "DESTROYED!", their colours, their place on screen and
// their 1.3 s life), the player's health bar following hits, repairs and the car, the speed gauge,
// the foe counter "alive/total", and a layout that fits a phone held upright and a landscape window
// without taking a finger meant for steering.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/battle/DamageCounterPoolable.h"
#include "game/battle/DamageDisplayer.h"
#include "game/battle/EnginePowerDisplayer.h"
#include "game/battle/FoeCounterDisplayer.h"
#include "game/battle/PlayerDamageDisplayer.h"
#include "game/battle/PlayerHealthDisplayer.h"
#include "game/vehicle/CollisionDamageGenerator.h"
#include "game/vehicle/VehicleController.h"
#include "tests/game/battle/BattleTestScene.h"

namespace zemba {
namespace {

using test::LightCar;
using test::MakeLightCar;
using Preset = DamageCounterPoolable::ColorPreset;

// Static helpers are checked with tables of values, and the Hud fixture runs the assembled HUD
// with its managers, camera and label pool. A hit takes a label from the pool, places it near the
// projected point, animates it and hands it back, so the tests follow a label by whether it is
// inside the pool. Fixed steps of 0.02 s turn frame counts into exact times. The layout test makes
// its own world for each screen size, because there the size has to be set before the HUD is
// built.
TEST(DamageNumber, IsTheScaledDamageRoundedHalfToEvenAndNeverZero) {
    struct Case {
        float scaler, damage;
        int shown;
    };
    // The product is taken in float. 0.35f lies slightly below 0.35, yet ten times it rounds to
    // exactly 3.5 in float and so goes to the even 4; worked out in double it would stay under 3.5
    // and give 3.
    const Case cases[] = {
        {10, 0.04f, 1},  // 0.4 rounds to 0, shown as 1
        {10, 0.25f, 2},  // 2.5 rounds to the even 2
        {10, 0.35f, 4},  // 3.5 rounds to the even 4
        {10, 1.26f, 13}, {1, 0.5f, 1}, {1, 1.5f, 2}, {1, 2.5f, 2}, {10, 0.0f, 1}, {10, 12.0f, 120},
    };
    for (const Case& c : cases) EXPECT_EQ(DamageCounterPoolable::ShownNumber(c.scaler, c.damage), c.shown) << c.scaler << " x " << c.damage;
}

TEST(DamageNumber, PresetsAreVerticalGradients) {
    // Left and right corners match in each row, so the colour changes only from top to bottom.
    const VertexGradient white = DamageCounterPoolable::Gradient(Preset::White);
    EXPECT_EQ(white.topLeft, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(white.topRight, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(white.bottomLeft, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(white.bottomRight, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    const VertexGradient red = DamageCounterPoolable::Gradient(Preset::Red);
    EXPECT_EQ(red.topLeft, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(red.topRight, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(red.bottomLeft, glm::vec4(0.4f, 0, 0.075f, 1));
    EXPECT_EQ(red.bottomRight, glm::vec4(0.4f, 0, 0.075f, 1));
}

// The HUD over a duel's managers, on a 720 x 1280 screen.
class Hud : public ::testing::Test {
protected:
    // Fifty frames make one second, so Step(15) is 0.3 s.
    static constexpr double DT = 0.02;

    void SetUp() override {
        camera = test::MakeCamera();
        // The batch stays open until SetUp returns, so the pool's recipe and the HUD are set up
        // before it closes.
        CreationBatch batch;
        game = GameObject::Create("GameManager")->AddComponent<GameManager>();
        GameObject::Create("Battle")->AddComponent<BattleElementsManager>();
        pools = GameObject::Create("Pools")->AddComponent<PoolingManager>();
        pools->poolRecipes = {&DamageCounterRecipe()};
        hud = BuildBattleHud();
    }
    void Step(int frames = 1) { world.RunFrames(frames, DT); }
    Pool& Labels() { return *pools->GetPool(DamageCounterRecipe()); }
    // Searches the scene instead of asking the pool, then drops the labels that are parked. The
    // tests check the size before they use the first entry, so the order of the search does not
    // matter.
    std::vector<DamageCounterPoolable*> LabelsOut() {
        std::vector<DamageCounterPoolable*> out;
        for (DamageCounterPoolable* l : GameObject::FindObjectsOfType<DamageCounterPoolable>())
            if (!l->insidePool) out.push_back(l);
        return out;
    }
    static CollisionDamage Hit(float damage, bool showIndicator = true) {
        CollisionDamage d;
        d.damage = damage;
        d.showIndicator = showIndicator;
        return d;
    }

    World world;
    Camera* camera = nullptr;
    GameManager* game = nullptr;
    PoolingManager* pools = nullptr;
    BattleHud hud;
};

TEST_F(Hud, AHitShowsMinusItsNumberNearItsScreenPointAndGoesBackAfter13Seconds) {
    const glm::vec3 hitAt{1.0f, 1.0f, 2.0f};
    // The displayer's factor is 10 here, so 2.5 damage reads "-25".
    hud.damage->ShowDamage(Hit(2.5f), hitAt, Preset::White);
    const std::vector<DamageCounterPoolable*> out = LabelsOut();
    ASSERT_EQ(out.size(), 1u);
    DamageCounterPoolable* label = out[0];
    EXPECT_EQ(label->label->text(), "-25");
    EXPECT_TRUE(label->label->enableVertexGradient);
    EXPECT_EQ(label->label->colorGradient.bottomLeft, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(label->transform().parent(), &hud.damage->canvas->transform()) << "on the HUD canvas";
    const glm::vec3 screen = camera->WorldToScreenPoint(hitAt);
    const glm::vec3 placed = label->transform().position();
    // Labels are scattered around the hit so that they do not pile up: up to 144 pixels sideways
    // and 36 up or down. Both limits are fractions of the width, 720, not of the height.
    EXPECT_LE(std::fabs(placed.x - screen.x), 0.2f * 720.0f + 1e-3f);
    EXPECT_LE(std::fabs(placed.y - screen.y), 0.05f * 720.0f + 1e-3f);
    // It pops up, rises 200 canvas units over 1.25 s from 0.1 s, and is gone at 1.3 s.
    const float startY = label->transform().localPosition().y;
    Step(15);  // 0.3 s
    EXPECT_FLOAT_EQ(label->label->transform().localScale().x, 1.0f);
    // At 0.3 s the rise has run for 0.2 s of its 1.25, which makes 200 x 0.16 = 32 units, so the
    // movement is linear.
    EXPECT_NEAR(label->transform().localPosition().y - startY, 200.0f * 0.2f / 1.25f, 0.5f);
    EXPECT_FALSE(label->insidePool);
    // 15 + 49 = 64 frames, or 1.28 s: one frame short of the end, with the label nearly faded but
    // still out.
    Step(49);  // 1.28 s
    EXPECT_FALSE(label->insidePool);
    EXPECT_LT(label->label->alpha(), 0.2f);
    // 66 frames make 1.32 s, past the 1.3 s life.
    Step(2);
    EXPECT_TRUE(label->insidePool);
    // The text inside the label is moved back to its centre on return, so that the next use does
    // not start from an offset.
    EXPECT_EQ(label->label->transform().localPosition(), glm::vec3(0.0f));
    // Nothing still moves it once it is back.
    const glm::vec3 parked = label->transform().localPosition();
    Step(10);
    EXPECT_EQ(label->transform().localPosition(), parked);
}

TEST_F(Hud, AHitWithoutAnIndicatorShowsNothing) {
    hud.damage->ShowDamage(Hit(5.0f, false), {0, 1, 0}, Preset::Red);
    EXPECT_TRUE(LabelsOut().empty());
    // As many labels queued as were ever created means that none is out or lost.
    EXPECT_EQ(Labels().QueuedCount(), Labels().CreatedCount());
}

TEST_F(Hud, AHitBehindTheCameraShowsNothing) {
    hud.damage->ShowDamage(Hit(5.0f), {0, 9, -30}, Preset::White);
    EXPECT_TRUE(LabelsOut().empty());
    EXPECT_EQ(Labels().QueuedCount(), Labels().CreatedCount()) << "the label went straight back";
}

TEST_F(Hud, DestroyedShakesAndComesBackToRest) {
    hud.damage->ShowDestroyed({0, 1, 0}, Preset::White);
    ASSERT_EQ(LabelsOut().size(), 1u);
    DamageCounterPoolable* label = LabelsOut()[0];
    EXPECT_EQ(label->label->text(), "DESTROYED!");
    // The shake moves the text inside the label, while the rise moves the label itself, so the
    // shake can be measured here on its own.
    RectTransform& text = RectTransform::Require(label->label->gameObject());
    float widest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Step();
        // The largest offset over 1.2 s is kept, because any single frame could fall near the
        // middle of the shake.
        widest = std::max(widest, glm::length(text.anchoredPosition()));
    }
    EXPECT_GT(widest, 2.0f) << "it shook";
    // Both axes can reach their limit at once, so the bound is the diagonal and not the strength
    // along one axis.
    EXPECT_LE(widest, glm::length(glm::vec2(label->strength)) + 1e-3f);
    // Brings the total to 66 frames, 1.32 s, when the label is back in the pool with its text at
    // rest.
    Step(6);
    EXPECT_TRUE(label->insidePool);
    EXPECT_EQ(text.anchoredPosition(), glm::vec2(0.0f));
}

TEST_F(Hud, ALabelIsTiltedOnceInItsLifeWithin25Degrees) {
    std::map<const DamageCounterPoolable*, float> firstTilt;
    std::set<float> angles;
    for (int round = 0; round < 40; ++round) {
        hud.damage->ShowDamage(Hit(1.0f), {0, 1, 0}, Preset::White);
        const std::vector<DamageCounterPoolable*> out = LabelsOut();
        ASSERT_EQ(out.size(), 1u);
        const float angle = RectTransform::Require(out[0]->gameObject()).localAngle();
        EXPECT_LE(std::fabs(angle), 25.0f + 1e-3f);
        // emplace leaves an existing entry alone and reports that it was not fresh, so first holds
        // the tilt from the label's first use, to compare with the current one.
        const auto [first, fresh] = firstTilt.emplace(out[0], angle);
        if (!fresh) {
            EXPECT_FLOAT_EQ(angle, first->second) << "a reused label keeps its tilt";
        }
        angles.insert(angle);
        // 1.4 s outlasts the label's life, so every round starts with none out and the size check
        // above can ask for exactly one.
        Step(70);
    }
    EXPECT_EQ(firstTilt.size(), Labels().CreatedCount()) << "first in, first out: every label has been out";
    // Reused labels repeat their tilt, so more than ten different angles also needs a pool of more
    // than ten labels.
    EXPECT_GT(angles.size(), 10u);
}

TEST_F(Hud, ThePlayersCarShowsItsHitsInRed) {
    LightCar player = MakeLightCar("Player", {0, 0.5f, 0}, true);
    // Armour of 0.25 lets three quarters through: 1.2 x 0.75 = 0.9, which is shown as 9.
    player.receiver->Initialize(0.25f);
    player.root->AddComponent<PlayerDamageDisplayer>();
    player.Hit(1.2f, true);
    ASSERT_EQ(LabelsOut().size(), 1u);
    EXPECT_EQ(LabelsOut()[0]->label->text(), "-9") << "the hit after armour: 0.9 x 10";
    EXPECT_EQ(LabelsOut()[0]->label->colorGradient.topLeft, glm::vec4(1, 0, 0, 1));
    player.Hit(3.0f, false);
    // The label of the first hit is still out because no frame has run, so the count stays at 1
    // instead of reaching 2.
    EXPECT_EQ(LabelsOut().size(), 1u) << "a ram shows no number";
}

TEST_F(Hud, TheHealthBarFollowsHitsRepairsAndRespawns) {
    LightCar player = MakeLightCar("Player", {2, 0.5f, 3}, true);
    hud.health->Initialize(player.unit);
    Image* fill = hud.health->fillImage.Get();
    Image* ghost = hud.health->bgFillImage.Get();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);

    player.Hit(30.0f);
    // The car has 100 hit points, so 30 damage leaves 0.7 of the bar.
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.7f);
    EXPECT_FLOAT_EQ(ghost->fillAmount(), 1.0f) << "the ghost keeps the health before the hit";
    EXPECT_FLOAT_EQ(ghost->alpha(), 1.0f);
    // Half a second into the one-second fade. The bounds are wide because only a fade in progress
    // matters here, not its curve.
    Step(25);
    EXPECT_GT(ghost->alpha(), 0.05f);
    EXPECT_LT(ghost->alpha(), 0.95f);
    // A second hit within the second: the ghost jumps to the health before it and fades afresh.
    player.Hit(20.0f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(ghost->fillAmount(), 0.7f);
    EXPECT_FLOAT_EQ(ghost->alpha(), 1.0f);
    // 0.6 s after the second hit but 1.1 s after the first: a ghost still visible shows that the
    // first fade was replaced and did not run on.
    Step(30);
    EXPECT_GT(ghost->alpha(), 0.0f) << "a full second from the second hit";
    // 51 frames since the second hit, 1.02 s, so the fade is complete.
    Step(21);
    EXPECT_FLOAT_EQ(ghost->alpha(), 0.0f);

    // The argument is a share of full health, not points: 0.5 + 0.25 = 0.75.
    player.unit->RepairVehicle(0.25f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.75f);
    EXPECT_FLOAT_EQ(ghost->alpha(), 0.0f) << "a repair leaves no ghost";
    player.Wreck();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
    player.unit->Respawn();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);

    // Just below the car on screen, as of the end of each frame.
    player.rb->SetVelocity({3, 0, 0});
    Step(5);
    // Two world units down along the camera's own up axis, then projected, so the bar sits below
    // the car on screen however the camera is tilted. The point is computed after the frames have
    // run; a bar placed before the car's last move would miss it.
    const glm::vec3 expected = camera->WorldToScreenPoint(player.root->transform().position() - 2.0f * camera->transform().up());
    const glm::vec3 at = hud.health->barHolder->transform().position();
    EXPECT_NEAR(at.x, expected.x, 1e-2f);
    EXPECT_NEAR(at.y, expected.y, 1e-2f);
}

TEST(SpeedGauge, NeedleAndReadOut) {
    struct Case {
        float speed, limit, angle;
    };
    // The needle turns from 90 to -90 degrees over the range, angle = 90 - 180 x speed / limit:
    // 6.25 of 25 gives 90 - 45 = 45. Above the limit it stays at -90, and a limit of 0 gives the
    // rest angle instead of a division by zero.
    const Case needle[] = {{0, 25, 90}, {12.5f, 25, 0}, {25, 25, -90}, {50, 25, -90}, {6.25f, 25, 45}, {10, 0, 90}};
    for (const Case& c : needle) EXPECT_FLOAT_EQ(EnginePowerDisplayer::NeedleAngle(c.speed, c.limit), c.angle) << c.speed << " of " << c.limit;
    // The read-out is speed x 3.6: 12.5 gives 45, and 12.49 gives 44.96, which is cut to 44.
    EXPECT_EQ(EnginePowerDisplayer::ReadOut(12.5f), 45);
    EXPECT_EQ(EnginePowerDisplayer::ReadOut(12.49f), 44) << "truncated, not rounded";
    EXPECT_EQ(EnginePowerDisplayer::ReadOut(0.0f), 0);
}

TEST_F(Hud, TheGaugeSettlesOnASteadySpeed) {
    struct Case {
        float speed;
        float angle;
        const char* text;
    };
    // The speeds go from the middle to beyond the limit and then to zero, so the needle has to
    // swing both ways from where the last case left it. At 50 the needle is pinned at its end
    // while the number goes on to 180.
    for (const Case& c : {Case{12.5f, 0.0f, "45"}, Case{50.0f, -90.0f, "180"}, Case{0.0f, 90.0f, "0"}}) {
        GameObject* car = GameObject::Create("Car");
        auto* body = car->AddComponent<Rigidbody>();
        body->useGravity = false;
        auto* controller = car->AddComponent<VehicleController>();
        controller->SetEnabled(false);  // the body keeps the speed it is given
        // The gauge takes its full-scale speed from the car's damage generator, so the car needs
        // this component as well as a controller.
        car->AddComponent<CollisionDamageGenerator>()->speedUpperLimit = 25.0f;
        body->SetVelocity({0, 0, c.speed});
        hud.speedGauge->Initialize(controller);
        // Six seconds, so that the needle has settled to within a thousandth of a degree.
        Step(300);
        EXPECT_NEAR(hud.speedGauge->needleRect->localAngle(), c.angle, 1e-3f) << c.speed;
        EXPECT_EQ(hud.speedGauge->speedText->text(), c.text) << c.speed;
        Object::Destroy(car);
    }
}

TEST_F(Hud, TheFoeCounterReadsAliveOverTotal) {
    RichTextLabel* label = hud.foeCounter->counterLabel.Get();
    EXPECT_EQ(label->text(), "0/0");
    std::vector<LightCar> foes;
    for (int i = 0; i < 3; ++i) foes.push_back(MakeLightCar("Foe", {static_cast<float>(i) * 5, 0.5f, 10}, false));
    // Registering raises both numbers, and a wreck lowers only the first, so the total keeps
    // counting foes that are gone.
    for (const LightCar& f : foes) hud.foeCounter->RegisterFoe(f.unit);
    EXPECT_EQ(label->text(), "3/3");
    foes[1].Wreck();
    EXPECT_EQ(label->text(), "2/3");
    // This foe is alive and already counted; counting it again would give 3/4.
    hud.foeCounter->RegisterFoe(foes[0].unit);
    EXPECT_EQ(label->text(), "2/3") << "counted once";
    // The respawn does not raise the count, and the second wreck must not lower it to 1/3.
    foes[1].unit->Respawn();
    foes[1].Wreck();
    EXPECT_EQ(label->text(), "2/3") << "a foe counts down once";
    hud.foeCounter->RegisterFoe(foes[1].unit);
    EXPECT_EQ(label->text(), "2/3") << "and is never counted back";
}

// Every piece lies inside the screen on a phone held upright and in a landscape window, and no
// graphic of the HUD takes a pointer.
TEST(HudLayout, FitsUprightAndLandscapeScreensAndTakesNoPointers) {
    for (const glm::ivec2 screen : {glm::ivec2(1080, 2340), glm::ivec2(720, 1280), glm::ivec2(1280, 720), glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
        World world;
        // Set before the HUD is built, so that its canvas is laid out for this screen from the
        // start.
        Screen::SetSize(screen.x, screen.y);
        BattleHud hud = BuildBattleHud();
        // Switched on so that the banner is measured along with the rest.
        BuildSurviveBanner(hud.canvas->transform())->gameObject().SetActive(true);
        // No frame runs in this test, so the layout is brought up to date by hand before any
        // corners are read.
        Canvas::ForceUpdateCanvases();
        // The pieces placed by anchors (the health bar and the damage numbers go where the cars are).
        const Transform& canvas = hud.canvas->transform();
        // Two of the five are skipped below, which leaves three anchored pieces. A piece added to
        // the canvas stops the test here until this count is changed, so its place in the layout
        // gets considered.
        ASSERT_EQ(canvas.childCount(), 5);
        for (int i = 0; i < canvas.childCount(); ++i) {
            RectTransform* piece = &RectTransform::Require(canvas.GetChild(i)->gameObject());
            if (piece->gameObject().name() == "PlayerHealthBar" || piece->gameObject().name() == "DamageNumbers") continue;
            std::array<glm::vec2, 4> corners{};
            ASSERT_TRUE(piece->GetScreenCorners(corners)) << piece->gameObject().name();
            for (const glm::vec2 c : corners) {
                EXPECT_GE(c.x, 0.0f) << piece->gameObject().name();
                EXPECT_GE(c.y, 0.0f) << piece->gameObject().name();
                EXPECT_LE(c.x, static_cast<float>(screen.x)) << piece->gameObject().name();
                EXPECT_LE(c.y, static_cast<float>(screen.y)) << piece->gameObject().name();
            }
        }
        std::vector<Graphic*> graphics;
        hud.canvas->GetComponentsInChildren(graphics, true);
        // Guards the loop below, which would pass without checking anything if the search found no
        // graphics.
        EXPECT_GT(graphics.size(), 10u);
        // A graphic that takes pointers would catch touches meant for steering, so even decorative
        // ones must have this off.
        for (const Graphic* g : graphics) EXPECT_FALSE(g->raycastTarget()) << g->gameObject().name();
    }
}

}  // namespace
}  // namespace zemba
