#include "PlayerBot.h"

#include "ShowCard.h"

#include "board/TerisBoardModel.h"
#include "engine/base/Director.h"
#include "engine/base/Settings.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "levels/GameState.h"
#include "levels/chooseScene.h"
#include "levels/levelLayer.h"
#include "play/LevelGoals.h"
#include "play/LevelResult.h"
#include "play/Slyder.h"
#include "play/TerisBoard.h"
#include "play/TerisChoice.h"
#include "play/TerisShape.h"
#include "play/TerisTile.h"
#include "play/levelPlayLead.h"
#include "play/levelPlaySly.h"
#include "play/levelPlayScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bot {
namespace {

// Frames the board must stay unchanged before the bot looks at it: the
// step's clearing, bomb countdowns and blasts come a few frames apart.
constexpr int kQuietFrames = 6;
// After a gift: the missiles land up to 2.4 s later, the dynamite 1.2 s.
constexpr int kGiftSettleFrames = 170;
// On a result screen: let the panel and its buttons arrive.
constexpr int kFailPanelFrames = 75;
constexpr int kSuccessPanelFrames = 300;
// With retryAfterFailure: every this many failures, give up instead.
constexpr int kGiveUpEvery = 4;
// Frames on a result screen after a tap before the bot taps again.
constexpr int kResultRetapFrames = 600;

// The guided first placements: the tray slot and the origin of each step
// (the overlay's hole and the hand show them).
struct Guided {
    int slot, row, col;
};
constexpr Guided kGuided[4] = {{0, 0, 0}, {0, 3, 1}, {1, 1, 3}, {2, 3, 5}};

eng::Vec2 worldCentre(eng::Node* n) {
    const eng::Rect bb = n->getBoundingBox();
    const eng::Vec2 local(bb.midX(), bb.midY());
    return n->getParent() ? n->getParent()->convertToWorldSpace(local) : local;
}

bool shown(eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

struct AllowCtx {
    int guidedStep;
    const std::vector<Move>* refused;
};

bool allowed(int slot, int row, int col, void* p) {
    const AllowCtx& ctx = *static_cast<AllowCtx*>(p);
    if (ctx.guidedStep >= 1 && ctx.guidedStep <= 3) {
        const Guided& g = kGuided[ctx.guidedStep];
        if (slot != g.slot || row != g.row || col != g.col) return false;
    }
    for (const Move& m : *ctx.refused)
        if (m.slot == slot && m.row == row && m.col == col) return false;
    return true;
}

} // namespace

PlayerBot::PlayerBot(TouchSink sink, Options options)
    : sink_(std::move(sink)), options_(options), planner_(options.weights) {}

void PlayerBot::tap(const eng::Vec2& world) {
    sink_(eng::TouchPhase::Began, 1, world);
    sink_(eng::TouchPhase::Ended, 1, world);
}

bool PlayerBot::tapNode(eng::Node* node) {
    if (!node || !node->getParent() || !shown(node)) return false;
    tap(worldCentre(node));
    return true;
}

void PlayerBot::beforeFrame() {
    eng::Scene* running = eng::Director::instance()->getRunningScene();
    if (wait_ > 0) {
        --wait_;
        return;
    }
    // A full-screen ad plays over the game (the host's card takes every
    // touch): wait for it to close.
    if (running && running->getChildByName(desktop::ShowCard::kName)) return;
    if (auto* play = dynamic_cast<levelPlayScene*>(running)) {
        onPlayScene(*play);
        return;
    }
    if (options_.playFromMenus) onMenus(running);
}

void PlayerBot::onPlayScene(levelPlayScene& scene) {
    if (&scene != scene_) {
        scene_ = &scene;
        drops_ = refused_ = spins_ = 0;
        quietFrames_ = 0;
        lastCells_.clear();
        movesBefore_ = -1;
        refusedMoves_.clear();
        resultFrames_ = 0;
        resultTapped_ = false;
        sinceResultTap_ = 0;
        bannerTapped_ = false;
    }
    if (scene.levelWon || scene.levelOver) {
        onResult(scene);
        return;
    }
    // The goal banner: a tap beside it sends it away.
    if (eng::Node* banner = scene.getChildByName(goals::kBannerName)) {
        if (!bannerTapped_) {
            bannerTapped_ = true;
            eng::Director* d = eng::Director::instance();
            tap(d->getVisibleOrigin() + eng::Vec2(d->getVisibleSize().width / 2, 40));
        }
        (void)banner;
        return;
    }
    // The first wheel offer after the guidance: the screen dimmed but for a
    // hole over the wheel button, which takes the tap.
    if (scene.getChildByName(levelPlayLead::kMaskSly)) {
        if (tapNode(scene.slyButton)) spins_ += 1;
        wait_ = 30;
        return;
    }
    if (!settled(scene)) return;
    if (maybeSpin(scene)) return;
    play(scene);
}

void PlayerBot::onResult(levelPlayScene& scene) {
    ++resultFrames_;
    // A tap the screen did not take (it came too early, or something lay
    // over the button) is made again.
    if (resultTapped_ && ++sinceResultTap_ < kResultRetapFrames) return;
    resultTapped_ = false;
    sinceResultTap_ = 0;
    if (scene.levelOver) {
        if (resultFrames_ < kFailPanelFrames) return;
        eng::Node* panel = scene.getChildByName(result::kFailName);
        if (!panel) return;
        // The continue button ("btnNext_0") wants a video: refused. Every
        // few failures the player gives up and comes back through the map.
        ++failures_;
        const bool retry = options_.retryAfterFailure && failures_ % kGiveUpEvery != 0;
        resultTapped_ = tapNode(panel->getChildByName(retry ? "btnNext" : "Button_5"));
        return;
    }
    if (!options_.nextAfterSuccess || resultFrames_ < kSuccessPanelFrames) return;
    // After the last level the next button leaves for the map: from there
    // the campaign starts again at level 1.
    const GameState& gs = *GameState::instance();
    if (options_.playFromMenus && !levelLayer::canStartLevel(gs.nowLevel + 1)) mapTarget_ = 1;
    if (eng::Node* panel = scene.getChildByName(result::kSuccessName))
        resultTapped_ = tapNode(panel->getChildByName("btnNext"));
}

bool PlayerBot::settled(levelPlayScene& scene) {
    // The board must have stopped changing.
    const auto& cells = TerisBoardModel::boardModel()->cells;
    std::vector<int> now;
    now.reserve(cells.size() * 2);
    for (const TerisTileDefine& c : cells) {
        now.push_back(c.state);
        now.push_back(c.state ? c.color : 0);
    }
    if (now == lastCells_) ++quietFrames_;
    else quietFrames_ = 0;
    lastCells_ = std::move(now);

    if (movesBefore_ >= 0) {
        // Did the last drop land?
        const int moves = GameState::instance()->moveCount;
        if (moves == movesBefore_) {
            ++refused_;
            refusedMoves_.push_back(lastMove_);
            predicting_ = false;
        } else {
            refusedMoves_.clear();
        }
        movesBefore_ = -1;
    }
    if (quietFrames_ < kQuietFrames) return false;
    if (predicting_) {
        predicting_ = false;
        predictionCheck_(predicted_, readBoard(scene));
    }
    if (scene.touchLock || scene.trackedTouch != -1 || !scene.tray) return false;
    if (scene.getChildByName(TerisChoice::kBlockerName)) return false; // the tray is sliding in
    // The wheel spinning, and its overlay until the prize is handed over.
    if (scene.getChildByName(levelPlaySly::kMask)) return false;
    for (eng::Node* child : scene.getChildren())
        if (dynamic_cast<Slyder*>(child)) return false;
    return true;
}

bool PlayerBot::maybeSpin(levelPlayScene& scene) {
    eng::Button* button = scene.slyButton;
    if (!options_.useWheel || !scene.slyCharged || !button || !button->isEnabled() || !shown(button)) return false;
    // Not while the guidance shows its moves: they are the only ones it takes.
    const int guided = eng::Settings::instance().getInt(levelPlayLead::kStepKey, 0);
    if (guided >= 1 && guided <= 3) return false;
    // A gift is worth most on a crowded board.
    TerisBoardModel* model = TerisBoardModel::boardModel();
    int used = 0;
    for (const TerisTileDefine& c : model->cells) used += c.state != kStateEmpty;
    if (used * 100 < int(model->cells.size()) * 35 || !model->checkHasFour()) return false;
    if (!tapNode(button)) return false;
    ++spins_;
    wait_ = 30;
    return true;
}

BotBoard PlayerBot::readBoard(levelPlayScene& scene) {
    TerisBoardModel* model = TerisBoardModel::boardModel();
    const GameState& gs = *GameState::instance();
    const int n = model->rows;
    BotBoard board(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const TerisTileDefine* cell = model->cellAt(r, c);
            if (!cell || cell->state == kStateEmpty) continue;
            // A bomb's count is what its tile shows.
            int count = 5;
            if (cell->color == kTileBomb && scene.board) {
                if (TerisTile* view = scene.board->tileAt(r, c))
                    if (eng::Node* tex = view->getChildByName(TerisTile::kCounter)) count = tex->getTag();
            }
            board.set(r, c, cell->color, count);
        }
    board.setTasks(gs.taskType1, gs.taskType2);
    board.setBossLines(gs.bossRows, gs.bossColumns);
    return board;
}

void PlayerBot::play(levelPlayScene& scene) {
    const BotBoard board = readBoard(scene);
    const Goals goals = currentGoals();

    std::vector<Piece> pieces;
    for (int i = 0; i < scene.tray->choiceCnt(); ++i) {
        TerisShape* shape = scene.tray->choiceAt(i);
        if (!shape || !shape->isUsable() || !shown(shape)) continue;
        Piece p;
        p.slot = i;
        for (const eng::Vec2& c : shape->shapePoints()) p.cells.push_back(Offset{int8_t(c.x), int8_t(c.y)});
        p.kind = shape->tileDef().color;
        p.specialKind = shape->specialPoints().empty() ? 0 : shape->specialKind();
        pieces.push_back(std::move(p));
    }
    if (pieces.empty()) return; // the failure test decides

    AllowCtx ctx{eng::Settings::instance().getInt(levelPlayLead::kStepKey, 0), &refusedMoves_};
    const std::vector<Move> moves = planner_.plan(board, pieces, goals, &allowed, &ctx);
    if (moves.empty()) {
        // Nothing fits that the bot would lay: let time pass (the failure
        // test runs on its own).
        wait_ = 30;
        return;
    }
    const Move& m = moves.front();
    bool gift = false;
    for (const Piece& p : pieces)
        if (p.slot == m.slot) gift = p.specialKind == kTileHammer || p.specialKind == kTileMissile || p.specialKind == kTileDynamite;
    if (std::getenv("BOT_TRACE"))
        std::fprintf(stderr, "frame %llu drop slot %d at %d,%d (guided %d, moves %d)\n",
                     (unsigned long long)eng::Director::instance()->frameCount(), m.slot, m.row, m.col, ctx.guidedStep,
                     GameState::instance()->moveCount);
    drag(scene, m.slot, m.row, m.col);
    lastMove_ = m;
    ++drops_;
    if (gift) wait_ = kGiftSettleFrames;
    if (predictionCheck_) {
        predicted_ = board;
        for (const Piece& p : pieces)
            if (p.slot == m.slot) predicted_.place(p.cells, m.row, m.col, p.kind, p.specialKind);
        predicting_ = true;
    }
}

void PlayerBot::drag(levelPlayScene& scene, int slot, int row, int col) {
    TerisChoice& tray = *scene.tray;
    eng::Node* parent = tray.parent();
    if (!parent || !scene.board) return;
    const eng::Rect region = tray.choiceRegion(slot);
    const eng::Vec2 begin = parent->convertToWorldSpace(eng::Vec2(region.midX(), region.midY()));
    movesBefore_ = GameState::instance()->moveCount;
    sink_(eng::TouchPhase::Began, 1, begin);
    const eng::Vec2 probe = begin + eng::Vec2(0, 10);
    sink_(eng::TouchPhase::Moved, 1, probe);
    TerisShape* piece = tray.currentChoice();
    eng::Vec2 finger = probe;
    if (piece && piece->getParent()) {
        const eng::Vec2 anchor = piece->getParent()->convertToWorldSpace(piece->originTileAnchor());
        finger = probe + (scene.board->positionForGrid(row, col) - anchor);
        sink_(eng::TouchPhase::Moved, 1, finger);
    }
    sink_(eng::TouchPhase::Ended, 1, finger);
    quietFrames_ = 0;
}

void PlayerBot::onMenus(eng::Node* running) {
    if (auto* home = dynamic_cast<chooseScene*>(running)) {
        // The play button starts the level most recently started.
        if (tapNode(home->playButton())) wait_ = 30;
        return;
    }
    auto* map = dynamic_cast<levelLayer*>(running);
    if (!map || !map->inputEnabled()) return;
    eng::PageView* pages = map->pageView();
    if (mapTarget_ > 0 && pages) {
        // The page of the level, then its button.
        const int page = (mapTarget_ - 1) / levelLayer::kLevelsPerPage;
        const int shown = pages->getCurrentPageIndex();
        if (shown != page) {
            tapNode(shown > page ? map->leftArrow() : map->rightArrow());
            wait_ = 40;
            return;
        }
        if (eng::Node* p = pages->getPage(page)) {
            if (tapNode(p->getChildByTag(mapTarget_))) {
                mapTarget_ = 0;
                wait_ = 30;
                return;
            }
        }
    }
    // Back home, whose play button starts the level again.
    if (tapNode(map->backButton())) wait_ = 30;
}

} // namespace bot
