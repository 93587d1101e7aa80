#pragma once
// Boss views on a board view of a running scene: levels loaded as the game
// loads them (levelLayer::jumpToLevelN, no play scene), or a plain board
// with a boss put over one anchor tile.

#include "boardview/BoardViewFixture.h"

#include "engine/base/Settings.h"
#include "levels/LevelData.h"
#include "levels/levelLayer.h"
#include "play/bossSp.h"

#include <string>

namespace test {

class BossFixture : public BoardViewFixture {
protected:
    void TearDown() override {
        eng::Settings::release();
        LevelData::clearCache();
        BoardViewFixture::TearDown();
    }

    // Loads level n into the game state and the board model and puts a fresh
    // board view on the scene for it, without a play scene (the bosses are
    // left to the test). False when the level did not load.
    bool loadLevel(int n) {
        levelLayer::setPlaySceneFactory(nullptr);
        eng::Settings::release();
        eng::Settings::instance().setInt("levelBest", n);
        levelLayer::resetAttempt();
        levelLayer* map = levelLayer::create();
        if (!map) return false;
        map->jumpToLevelN(n);
        if (GameState::instance()->nowLevel != n) return false;
        if (board) board->removeFromParent();
        model = TerisBoardModel::boardModel();
        board = TerisBoard::create();
        board->setDesignSize(eng::Size(720, 720));
        board->setPosition(0, 280);
        scene_->addChild(board, 1);
        return true;
    }

    // A boss of `type` anchored at (col, row) of the current board, built as
    // a level would build it.
    bossSp* bossAt(int type, int col, int row) {
        GameState* gs = GameState::instance();
        for (int c : {col, col - 1})
            for (int r : {row, row + 1}) put(r, c, kTileBoss);
        gs->bossCells.emplace(eng::Vec2(float(col), float(row)), type);
        bossSp::buildBosses(board);
        return gs->bossSprites.empty() ? nullptr : gs->bossSprites.back();
    }

    // Steps 1/60 s frames until `seconds` have passed, calling probe(t)
    // after each frame with the time since the start.
    template <class Probe> void runFor(double seconds, Probe probe) {
        const int frames = int(seconds * 60 + 0.5);
        for (int f = 1; f <= frames; ++f) {
            frame();
            probe(f / 60.0);
        }
    }

    static int hits() { return GameState::instance()->bossHits; }
};

} // namespace test
