// The payout popup: the gain on its label, the coins sprayed into the counter on Done, Done paying once
// however many taps arrive, and the payout's commit with the mark of a credited result surviving a kill
// at any moment: a killed game has either neither or both on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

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
    void Make() {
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
    Make();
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
    Make();
    popup->Show(20, {});
    popup->OnDoneTapped();
    Seconds(2.0);
    popup->Show(30, {});
    popup->OnDoneTapped();
    Seconds(2.0);
    EXPECT_EQ(money->GetResource(), 60);
}

TEST_F(CurrencyGainPopupTest, AGameKilledAtAnyMomentOfThePayoutKeepsTheCountAndTheMarkTogether) {
    constexpr const char* MARK = "kx_creditedResult";
    std::mt19937 random(12345);
    int paid = 0, unpaid = 0;
    for (int run = 0; run < 60; ++run) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            std::filesystem::remove(folder / (std::string(PreferenceStore::FILE_NAME) + suffix));
        int frames[2];
        ASSERT_EQ(pipe(frames), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The garage start-up's part, as it commits a battle payout: the mark rides with the count.
            close(frames[0]);
            Make();
            popup->Show(250, {}, [this] { money->CommitWith(MARK, 1); });
            popup->OnDoneTapped();
            for (;;) {
                Frames(1);
                const char tick = 1;
                if (write(frames[1], &tick, 1) != 1) _exit(3);
            }
        }
        close(frames[1]);
        const int wanted = std::uniform_int_distribution<int>(0, 110)(random);  // the coins land after about 80
        char tick = 0;
        for (int seen = 0; seen < wanted && read(frames[0], &tick, 1) == 1; ++seen) {}
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(frames[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";
        const int count = OnDisk("n_Money_count"), mark = OnDisk(MARK);
        if (mark == 1) {
            EXPECT_EQ(count, 260) << "killed after " << wanted << " frames";
            ++paid;
        } else {
            EXPECT_EQ(mark, -1);
            EXPECT_TRUE(count == 10 || count == -1) << "killed after " << wanted << " frames: " << count;
            ++unpaid;
        }
    }
    EXPECT_GT(paid, 0);
    EXPECT_GT(unpaid, 0);
}

}  // namespace
}  // namespace zemba
