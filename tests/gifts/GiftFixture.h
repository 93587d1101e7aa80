#pragma once
// A board view with the gift effects installed, a recording boss-damage seam
// and helpers to lay a gift and read which cells emptied.

#include "boardview/BoardViewFixture.h"

#include "play/TerisBoardGift.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace test {

class GiftFixture : public BoardViewFixture {
protected:
    using Cell = std::pair<int, int>; // (row, col)

    void SetUp() override {
        BoardViewFixture::SetUp();
        if (IsSkipped()) return;
        TerisBoardGift::install();
        TerisBoardGift::setBossDamage([this](bossSp* boss, int hits) { damage.push_back({boss, hits}); });
    }
    void TearDown() override {
        TerisBoardGift::setBossDamage(nullptr);
        BoardViewFixture::TearDown();
    }

    // Fake boss views: the seam only passes them on.
    static bossSp* fakeBoss(uintptr_t i) { return reinterpret_cast<bossSp*>(0x1000 + 0x10 * i); }

    // Every cell a plain block.
    void fill(int n) {
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) put(r, c, kTileBlock);
    }
    // The gift piece as a placement lays it: the gift kind in its lower-left
    // cell, gift blocks in the other three (those on the board).
    void layGift(int row, int col, TerisColor kind) {
        for (int r = row; r <= row + 1; ++r)
            for (int c = col; c <= col + 1; ++c)
                if (model->onBoard(r, c)) put(r, c, kTileGiftBlock);
        put(row, col, kind);
    }
    std::set<Cell> emptyCells() const {
        std::set<Cell> out;
        for (int r = 0; r < model->rows; ++r)
            for (int c = 0; c < model->cols; ++c)
                if (model->cellAt(r, c)->state == kStateEmpty) out.insert({r, c});
        return out;
    }
    int kindAt(int r, int c) const { return model->cellAt(r, c)->color; }

    struct Damage {
        bossSp* boss;
        int hits;
        bool operator==(const Damage& o) const { return boss == o.boss && hits == o.hits; }
    };
    std::vector<Damage> damage;
};

} // namespace test
