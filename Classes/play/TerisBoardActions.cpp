// The special tiles that act on their own and the board-wide sweeps:
// operations of TerisBoardModel that start visual effects on the board view
// and the running scene. They live here, beside the views they drive, so the
// board rules in Classes/board stay free of any view.

#include "board/TerisBoardModel.h"

#include "app/AudioCtrl.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"
#include "play/TerisBoard.h"
#include "play/TerisTile.h"

#include <cstdio>

namespace {

// Runs the tile rules that follow a placement, changing the model's cells and showing the result
// on the board view and the running scene. installSpecialTiles hooks afterPlacement into the
// model; that pass counts bombs down, recolours changing tiles and, through a delayed action,
// sends a spent bomb to limitBoomDG, which empties the cell and blasts its neighbours through
// boom3x3. getRowAndColClear finds lightning pairs and hands them to boardAction by way of two
// shared pair lists. Tiles and warnings are found again by tag or name, not through kept pointers.
constexpr const char* kFile = "Classes/TerisBoardModel";
constexpr const char* kChangeCopy = "m_changeCopy";

eng::Scene* runningScene() {
    return eng::Director::instance()->getRunningScene();
}

// The cell index is the link between a bomb and its red line on the scene: index 12 gives "Ani12".
// afterPlacement names the line this way, and removeWarning builds the same name to find it.
std::string warningName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "Ani%d", index);
    return name;
}

void removeWarning(int index) {
    if (eng::Scene* scene = runningScene()) scene->removeChildByName(warningName(index));
}

eng::Sprite* spriteOfFrame(const std::string& frame) {
    if (eng::Sprite* s = SpecialEfficiency::createSpriteWithPlist(frame)) return s;
    return eng::Sprite::create(); // missing picture: the rule still runs
}

// A file-or-frame picture ("guangxiao.png", "fight1.png", "redline.png").
eng::Sprite* spriteOfName(const std::string& name) {
    if (eng::Sprite* s = eng::Sprite::create(name)) return s;
    return eng::Sprite::create();
}

// Null means no board, no child with that tag, or a child of another type. Callers test for it and
// can still work on the cell itself.
TerisTile* tileViewOf(TerisBoard* board, int index) {
    return board ? dynamic_cast<TerisTile*>(board->getChildByTag(TerisBoard::kTileTagBase + index)) : nullptr;
}

} // namespace

void TerisBoardModel::installSpecialTiles() {
    // The hook hands over a plain node, so the model needs no view type. If the node is not a
    // TerisBoard, the cast gives null and afterPlacement returns at once.
    setAfterPlacementPass([](TerisBoardModel& model, eng::Node* node, int row, int col) {
        model.afterPlacement(dynamic_cast<TerisBoard*>(node), row, col);
    });
}

// --- lightning ------------------------------------------------------------------------

bool TerisBoardModel::getRowAndColClear(TerisBoard* board, std::vector<int>& fireRows, std::vector<int>& fireCols) {
    // Reports the rows and columns that hold at least two occupied lightning tiles and starts
    // their beams; it empties no cell itself. With lightning in row 2 at columns 1 and 5, fireRows
    // becomes {2}.
    auto isLive = [](const TerisTileDefine& t) { return t.color == kTileLightning && t.state == kStateOccupied; };
    lightningRowPair.clear();
    lightningColPair.clear();

    fireRows.clear();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!isLive(cells[indexOf(r, c)])) continue;
            // A pair stores x as the column and y as the row, and boardAction reads it back that
            // way.
            lightningRowPair.emplace_back(float(c), float(r));
            if (lightningRowPair.size() == 2) {
                // Two are enough; further lightning in the row adds nothing. boardAction draws
                // whatever both lists hold and then empties them, so it has to run while just this
                // row's pair is stored.
                fireRows.push_back(r);
                boardAction(board);
                break;
            }
        }
        // Drops a lone lightning, which would otherwise pair up with one in the next row.
        if (lightningRowPair.size() != 2) lightningRowPair.clear();
    }
    fireCols.clear();
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (!isLive(cells[indexOf(r, c)])) continue;
            lightningColPair.emplace_back(float(c), float(r));
            if (lightningColPair.size() == 2) {
                fireCols.push_back(c);
                boardAction(board);
                break;
            }
        }
        if (lightningColPair.size() != 2) lightningColPair.clear();
    }
    return !fireRows.empty() || !fireCols.empty();
}

void TerisBoardModel::boardAction(TerisBoard* board) {
    eng::Scene* scene = runningScene();
    if (!board || !scene) {
        // Emptied here too, or the next row's scan would start with two entries already in the
        // list.
        lightningRowPair.clear();
        lightningColPair.clear();
        return;
    }
    std::vector<eng::Sprite*> rowMarks, colMarks;
    auto mark = [&](const TerisCells& pair, std::vector<eng::Sprite*>& marks) {
        for (const eng::Vec2& p : pair) {
            const int row = static_cast<int>(p.y), col = static_cast<int>(p.x);
            const eng::Vec2 at = board->positionForGrid(row, col);
            char name[32];
            // Row 2, column 5 gives "25". The name keeps a tile that belongs to both a row pair
            // and a column pair from putting two markers on the scene.
            std::snprintf(name, sizeof name, "%d%d", row, col);
            eng::Sprite* marker = spriteOfFrame("ic_19.png");
            marker->setOpacity(0);
            marker->setPosition(at);
            marker->setName(name);
            eng::Sprite* glow = spriteOfName("guangxiao.png");
            glow->setPosition(at);
            if (!scene->getChildByName(name)) {
                scene->addChild(marker, 5);
                marker->runAction(eng::Sequence::create({eng::DelayTime::create(0.3f), eng::ScaleTo::create(0.4f, 1.6f)}));
                scene->addChild(glow, 4);
                glow->removeFromParent();
            }
            // Pushed even if the marker stayed off the scene, because colRowFight reads nothing
            // but its position.
            marks.push_back(marker);
        }
    };
    mark(lightningRowPair, rowMarks);
    mark(lightningColPair, colMarks);
    colRowFight(board, rowMarks, colMarks);
    lightningRowPair.clear();
    lightningColPair.clear();
}

void TerisBoardModel::colRowFight(TerisBoard* board, const std::vector<eng::Sprite*>& rowMarks,
                                  const std::vector<eng::Sprite*>& colMarks) {
    eng::Scene* scene = runningScene();
    if (!board || !scene) return;
    // A row beam takes its x from cell (4, 4) and its y from the first marker; a column beam does
    // the reverse and is turned by 90 degrees. One marker is enough, as both of a pair share the
    // row or column.
    const eng::Vec2 middle = board->positionForGrid(4, 4);
    auto beam = [&](const eng::Vec2& at, float rotation) {
        eng::Sprite* s = spriteOfName("fight1.png");
        s->setPosition(at);
        s->setRotation(rotation);
        scene->addChild(s, 4);
        s->runAction(eng::Sequence::create({SpecialEfficiency::levelFightAnimationCreate(), eng::RemoveSelf::create()}));
    };
    if (!rowMarks.empty()) beam(eng::Vec2(middle.x, rowMarks.front()->getPositionY()), 0);
    if (!colMarks.empty()) beam(eng::Vec2(colMarks.front()->getPositionX(), middle.y), 90);
}

// --- after a placement ------------------------------------------------------------------

void TerisBoardModel::afterPlacement(TerisBoard* board, int row, int col) {
    // Without a board no bomb can tick, since the counters live in the views and not in the cells.
    if (!board) return;
    eng::Scene* scene = runningScene();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int index = indexOf(r, c);
            TerisTileDefine& cell = cells[index];
            if (cell.state == kStateEmpty) continue;
            TerisTile* view = tileViewOf(board, index);
            if (cell.color == kTileBomb) {
                if (r == row && c == col) continue; // laid by this very placement
                eng::Sprite* tex = view ? view->getChildByName<eng::Sprite>(TerisTile::kCounter) : nullptr;
                if (!tex) continue;
                // The sprite's tag is the real counter; the digit picture only shows it.
                const int left = tex->getTag();
                if (left > 1) {
                    char frame[16];
                    std::snprintf(frame, sizeof frame, "%d.png", left - 1);
                    tex->setSpriteFrame(frame);
                    tex->setTag(left - 1);
                    const std::string warning = warningName(index);
                    // left is the count before this step: at 4 the digit becomes 3 and the red
                    // line appears. The name check keeps later steps from adding a second line.
                    if (left <= 4 && scene && !scene->getChildByName(warning)) {
                        eng::Sprite* line = spriteOfName("redline.png");
                        line->runAction(eng::RepeatForever::create(SpecialEfficiency::levelRedLine()));
                        // The counter sits inside the tile but the line goes on the scene, so the
                        // position passes through world space.
                        line->setPosition(tex->getParent()->convertToWorldSpace(tex->getPosition()));
                        line->setName(warning);
                        scene->addChild(line);
                    }
                } else {
                    // Tag 0 marks a bomb that ran out; limitBoomTikOpration takes any other value
                    // as defused.
                    tex->setTag(0);
                    removeWarning(index);
                    const int bombRow = r, bombCol = c;
                    // The short delay lets this pass finish before the blast empties cells it has
                    // yet to visit. The lambda captures plain values and fetches the model anew
                    // when it runs.
                    board->runAction(eng::Sequence::create({
                        eng::DelayTime::create(0.02f),
                        eng::CallFuncN::create([index, bombCol, bombRow](eng::Node* node) {
                            TerisBoardModel::boardModel()->limitBoomDG(dynamic_cast<TerisBoard*>(node), index, bombCol, bombRow);
                        }),
                    }));
                }
            } else if (terisIsChangingKind(cell.color) && view) {
                view->stopAllActions();
                eng::Sprite* copy = spriteOfFrame("ic_31.png");
                copy->runAction(eng::Sequence::create({SpecialEfficiency::levelRotationAnimationCreate(), eng::RemoveSelf::create()}));
                copy->setPosition(view->getPosition());
                copy->setContentSize(view->getContentSize());
                copy->setScale(view->getScaleX(), view->getScaleY());
                copy->setName(kChangeCopy);
                board->addChild(copy, 20);
                // The model takes its new colour at once, while the copy above the tile is still
                // turning.
                cell.color = randomChangingKind();
                changed = true;
            }
        }
    }
}

// --- countdown bomb blast ---------------------------------------------------------------------

void TerisBoardModel::limitBoomDG(TerisBoard* board, int index, int col, int row) {
    if (board)
        for (int i = 0; i < 4; ++i) board->removeChildByName(kChangeCopy);
    if (!ENG_CHECK(index >= 0 && static_cast<size_t>(index) < cells.size(), kFile, "limitBoomDG")) return;
    // The bomb's own cell is emptied here because boom3x3 touches just the neighbours.
    cells[index].state = kStateEmpty;
    if (TerisTile* view = tileViewOf(board, index)) view->setName(TerisBoard::kUnusedName);
    setShockScreen(1);
    boom3x3(board, index, col, row);
    GameState::instance()->boardPhase = 2;
    changed = true;
}

void TerisBoardModel::boom3x3(TerisBoard* board, int index, int col, int row) {
    const int n = cols, nn = rows * cols;
    // A board without columns would make the modulo below divide by zero.
    if (n <= 0 || !ENG_CHECK(index >= 0 && index < nn, kFile, "boom3x3")) return;
    const int d = index;
    auto hit = [&](int j) {
        // Index j is column j % n and row j / n: on a board 8 wide, 20 is column 4, row 2.
        cells[j].state = kStateEmpty;
        if (board) boomTs(board, board->numToboardPos(j % n, j / n));
    };
    // Neighbours are index steps, so the side columns need their own test. On an 8 by 8 board
    // index 7 ends row 0, and 7 + 1 would already be the first cell of row 1; the hits there are
    // 6, 14 and 15.
    if ((d + 1) % n != 0) {          // not in the rightmost column
        if (d >= n - 1) hit(d + 1 - n);
        if (d < nn - 1) hit(d + 1);
        if (d + n < nn - 1) hit(d + 1 + n);
    }
    if (d % n != 0) {                // not in the leftmost column
        if (d >= 1) hit(d - 1);
        // Equality would need the first cell of the last row, which the column test has excluded,
        // so d - 1 + n stays below nn.
        if (d + n <= nn) hit(d - 1 + n);
        if (d > n) hit(d - 1 - n);
    }
    if (d + n < nn) hit(d + n);
    if (d >= n) hit(d - n);
    changed = true;
}

void TerisBoardModel::boomTs(TerisBoard* board, const eng::Vec2& position) {
    if (!board) return;
    eng::Sprite* flash = spriteOfFrame("ic_45.png");
    SpecialEfficiency::scaleSetting(flash);
    flash->setPosition(position);
    board->addChild(flash, 2);
    // Removed once faded: eight flashes per blast would otherwise stay.
    flash->runAction(eng::Sequence::create({eng::FadeOut::create(1.0f), eng::RemoveSelf::create()}));
}

void TerisBoardModel::setShockScreen(float duration) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    // The moves use absolute positions, so a shake that is cut short leaves no offset: the new one
    // still ends at (0, 0). Other actions running on the scene node itself stop as well.
    scene->stopAllActions();
    static const eng::Vec2 kOffsets[] = {{0, 30}, {30, 0}, {0, 24}, {24, 0}, {0, 16}, {16, 0},
                                         {0, 8},  {8, 0},  {0, 2},  {2, 0},  {0, 0}};
    std::vector<eng::FiniteTimeAction*> moves;
    // Eleven moves of duration / 14 each: a duration of 1 gives about 0.071 s per move and 0.79 s
    // in all.
    for (const eng::Vec2& o : kOffsets) moves.push_back(eng::MoveTo::create(duration / 14, o));
    scene->runAction(eng::Sequence::create(moves));
}

// --- end of level -------------------------------------------------------------------------------

void TerisBoardModel::overSuccess(TerisBoard* board) {
    if (GameState::instance()->missionType != 1) AudioCtrl::playEffect("mutouxiaochu.mp3");
    TerisBoard::PieceList pieces;
    const eng::Size s = board ? board->tileSize() : eng::Size();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int index = indexOf(r, c);
            const TerisTileDefine& cell = cells[index];
            if (cell.state == kStateEmpty) continue;
            removeWarning(index);
            if (!board) continue;
            char frame[32];
            std::snprintf(frame, sizeof frame, "ic_%d.png", cell.color);
            eng::Sprite* piece = spriteOfFrame(frame);
            if (TerisTile* view = tileViewOf(board, index)) {
                // Children such as a bomb's counter are not part of the copy and would otherwise
                // stay behind.
                view->removeAllChildren();
                piece->setPosition(view->getPosition());
                piece->setContentSize(view->getContentSize());
                piece->setScale(view->getScaleX(), view->getScaleY());
            } else {
                // With no view to copy from, the cell's centre is worked out: for tiles 70 wide,
                // column 2 gives 175.
                piece->setPosition((c + 0.5f) * s.width, (r + 0.5f) * s.height);
            }
            board->addChild(piece, 20);
            pieces.emplace_back(piece, cell.color);
        }
    }
    if (board) board->dropFunc(pieces, true);
    for (TerisTileDefine& cell : cells)
        if (cell.state == kStateOccupied && !terisIsBossKind(cell.color)) cell.state = kStateEmpty;
    changed = true;
}

// Greys the tiles through their views alone: the cells keep their state and colour, and changed is
// left as it was.
void TerisBoardModel::overSetEnable(TerisBoard* board) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int index = indexOf(r, c);
            if (cells[index].state == kStateEmpty) continue;
            removeWarning(index);
            if (TerisTile* view = tileViewOf(board, index)) {
                view->removeAllChildren();
                view->setSpriteFrame(TerisTile::kGreyPicture);
            }
        }
    }
}
