#include "GiftFixture.h"

using test::GiftFixture;

TEST_F(GiftFixture, Placeholder) {
    fill(8);
    layGift(3, 3, kTileHammer);
    frame();
    EXPECT_FALSE(emptyCells().empty());
}
