// The payout popup: the gain on its label, the coins sprayed into the counter on Done, and Done paying
// once however many taps arrive.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/RichTextLabel.h"
#include "game/framework/CanvasVisibilityController.h"
#include "game/garage/CurrencyGainPopup.h"
#include "tests/game/garage/EconomyFixture.h"

namespace zemba {
namespace {

class CurrencyGainPopupTest : public test::EconomyFixture {
protected:
    CurrencyGainPopupTest() {
        money = BuildMoney(10);
        popup = CurrencyGainPopup::Build(canvas->transform(), {0, 0, 0});
        Frames(1);
    }
    Button* Done() const { return popup->GetComponentInChildren<Button>(); }
    float Target() const { return popup->GetComponent<CanvasVisibilityController>()->target(); }

    ResourceController* money = nullptr;
    CurrencyGainPopup* popup = nullptr;
};

TEST_F(CurrencyGainPopupTest, DonePaysTheGainOnceWhenTheCoinsLandAndHidesThePopup) {
    EXPECT_EQ(Target(), 0.0f) << "hidden until shown";
    int callbacks = 0, credited = 0;
    popup->Show(150, [&] { ++callbacks; }, [&] {
        ++credited;
        EXPECT_EQ(money->GetResource(), 160);
    });
    EXPECT_EQ(popup->gainText->text(), "<sprite index=0> 150");
    Seconds(0.5);  // faded in
    ASSERT_TRUE(Tap(*Done()));
    popup->OnDoneTapped();  // a second tap in the same frame
    Frames(1);
    popup->OnDoneTapped();
    EXPECT_EQ(callbacks, 1) << "the callback runs at the tap";
    EXPECT_EQ(Target(), 0.0f);
    EXPECT_EQ(money->GetResource(), 10) << "the coins are still flying";
    Seconds(2.0);
    EXPECT_EQ(money->GetResource(), 160);
    EXPECT_EQ(credited, 1);
    EXPECT_FALSE(popup->IsShowing());
}

TEST_F(CurrencyGainPopupTest, ShowingAgainPaysAgain) {
    popup->Show(20, {});
    popup->OnDoneTapped();
    Seconds(2.0);
    popup->Show(30, {});
    popup->OnDoneTapped();
    Seconds(2.0);
    EXPECT_EQ(money->GetResource(), 60);
}

}  // namespace
}  // namespace zemba
