/*
 * Keeps the tray of offered pieces on screen and handles picking them up and dragging them. Entry
 * i of pieces_ mirrors slot i of the shared TerisChoiceModel: the model is filled first,
 * updateFromModel rebuilds the pieces hidden, and slideIn then reveals them. The piece nodes hang
 * on a parent that is held only weakly. A touch sets current_ in onTouchBegan, drags that piece
 * and puts it back in onTouchEnded, unless takeCurrentChoice has handed it over first. Once every
 * slot is free, removeChoiceAt or refreshChoice starts the next fill.
 */
#include "play/TerisChoice.h"

#include "app/AudioCtrl.h"
#include "board/TerisBoardModel.h"
#include "board/TerisChoiceModel.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "play/TerisShape.h"

#include <cstdio>

namespace {

constexpr const char* kSource = "Classes/TerisChoice";
constexpr int kGuidanceDone = 4; // "Vu_new" once the new-player guidance is over

int guidanceStep() { return eng::Settings::instance().getInt("Vu_new", 0); }

std::string pieceName(int i) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "choice%d", i);
    return buf;
}

} // namespace

TerisChoiceModel* TerisChoice::model() { return TerisChoiceModel::choiceModel(); }

TerisChoice* TerisChoice::create(eng::Node* parent, const eng::Size& cellSize, const eng::Rect& trayRect) {
    return eng::createObject<TerisChoice>(parent, cellSize, trayRect);
}

// Builds pieces for whatever the model already holds, but they stay hidden until a slide-in shows
// them.
bool TerisChoice::init(eng::Node* parent, const eng::Size& cellSize, const eng::Rect& trayRect) {
    if (!parent) return false;
    parent_ = eng::Weak<eng::Node>(parent);
    cellSize_ = cellSize;
    tray_ = trayRect;
    current_ = -1;
    updateFromModel();
    return true;
}

TerisChoice::~TerisChoice() = default;

eng::Vec2 TerisChoice::toParent(const eng::Vec2& world) const {
    eng::Node* p = parent_.get();
    return p ? p->convertToNodeSpace(world) : world;
}

void TerisChoice::removePiece(TerisShape* piece) {
    if (piece && piece->getParent()) piece->removeFromParent();
}

// The nodes must leave the parent before the list is cleared, since the parent holds them too and
// would go on showing them.
void TerisChoice::dropAllPieces() {
    for (auto& piece : pieces_) removePiece(piece.get());
    pieces_.clear();
    current_ = -1;
}

void TerisChoice::updateFromModel() {
    dropAllPieces();
    eng::Node* parent = parent_.get();
    TerisChoiceModel* m = model();
    for (int i = 0; i < m->choiceCnt(); ++i) {
        const TerisShapeDefine* def = m->choiceAt(i);
        TerisShape* piece = def ? TerisShape::create(def->tileDef, cellSize_, def->cells) : nullptr;
        if (piece) {
            // Being hidden is the mark by which slideIn tells a new piece from one already lying
            // in the tray.
            piece->setVisible(false);
            if (parent) parent->addChild(piece, kPieceZ);
        }
        // An empty slot is stored as a null entry, so that indexes keep matching the model's
        // slots.
        pieces_.emplace_back(piece);
    }
}

void TerisChoice::clearChoice() {
    dropAllPieces();
    TerisChoiceModel* m = model();
    for (int i = 0; i < m->choiceCnt(); ++i) m->freeAt(i);
}

TerisShape* TerisChoice::choiceAt(int i) const {
    if (!ENG_CHECK(i >= 0 && i < int(pieces_.size()), kSource, "choiceAt")) return nullptr;
    return pieces_[size_t(i)].get();
}

eng::Rect TerisChoice::choiceRegion(int i) const {
    // Between clearChoice and the next fill there are no entries; the slots
    // keep their places.
    const float n = pieces_.empty() ? float(TerisChoiceModel::kSlotCount) : float(pieces_.size());
    // With three entries and a tray 600 wide starting at x = 0, a is 200 and slot 1 covers x from
    // 200 to 400.
    const float a = tray_.size.width / n;
    return eng::Rect(tray_.origin.x + a * float(i), tray_.origin.y + 30, a, tray_.size.height);
}

eng::Vec2 TerisChoice::choicePosition(int i) const {
    const eng::Rect r = choiceRegion(i);
    // Each slot is pulled 40 further left than the one before. In a 600 wide tray the centres 100,
    // 300 and 500 become 100, 260 and 420, and restPosition then puts the pieces at 170, 330 and
    // 490.
    return eng::Vec2(r.midX() - 40.0f * float(i), r.midY());
}

eng::Vec2 TerisChoice::restPosition(int i) const { return choicePosition(i) + eng::Vec2(70, -27); }

void TerisChoice::addBlocker() {
    eng::Node* parent = parent_.get();
    if (!parent) return;
    eng::Button* blocker = eng::Button::create(kBlockerImage);
    if (!blocker) return;
    eng::Director* d = eng::Director::instance();
    const eng::Size vs = d->getVisibleSize();
    // Fully transparent, so the player sees nothing while the button takes the touches.
    blocker->setOpacity(0);
    blocker->setScale(3);
    blocker->setPosition(d->getVisibleOrigin() + eng::Vec2(vs.width / 2, vs.height / 2));
    parent->addChild(blocker, kBlockerZ, std::string(kBlockerName));
    // The piece that added it removes one blocker when it arrives; a piece
    // removed mid-slide never does, so every blocker also goes by itself once
    // the slide is over rather than swallowing touches for good.
    blocker->runAction(eng::Sequence::create({eng::DelayTime::create(kSlideTime), eng::RemoveSelf::create()}));
}

void TerisChoice::showUpChoice(int mode, int score) {
    eng::Node* parent = parent_.get();
    if (!parent) return;
    TerisChoiceModel* m = model();
    // During the guidance every call deals a new tray, even if pieces are left. Afterwards a tray
    // with pieces left is kept as it is.
    if (guidanceStep() != kGuidanceDone || m->isChoiceEmpty()) {
        m->generateChoice(mode, score);
        updateFromModel();
    }
    // Has to run before slideIn, because it may replace the whole tray.
    confirmAbleFunc();
    slideIn();
    // While the middle slot is filled the model is not empty, so neither removal sets off another
    // fill.
    if (GameState::instance()->giftPending) {
        // Every slot was filled with the gift shape; only the middle one stays.
        removeChoiceAt(0, score);
        removeChoiceAt(2, score);
    }
}

// Swaps only the middle slot for a gift; the pieces on both sides stay where they are.
void TerisChoice::offerGift(int score) {
    eng::Node* parent = parent_.get();
    if (!parent) return;
    constexpr int kMiddle = 1;
    TerisChoiceModel* m = model();
    // After clearChoice the list is empty, so it is rebuilt before the middle entry is indexed.
    if (int(pieces_.size()) != TerisChoiceModel::kSlotCount) updateFromModel();
    // Otherwise a drag in progress would carry on with the gift that takes over this slot.
    if (current_ == kMiddle) current_ = -1;
    removePiece(pieces_[kMiddle].get());
    m->generateGiftAt(kMiddle, score);
    const TerisShapeDefine* def = m->choiceAt(kMiddle);
    TerisShape* gift = def ? TerisShape::create(def->tileDef, cellSize_, def->cells) : nullptr;
    if (gift) {
        gift->setVisible(false);
        parent->addChild(gift, kPieceZ);
    }
    pieces_[kMiddle] = gift;
    slideIn(kMiddle);
}

// Which pieces move is decided by their visibility alone; `only` just limits the colour update,
// and a negative value means the whole tray.
void TerisChoice::slideIn(int only) {
    eng::Node* parent = parent_.get();
    if (!parent) return;
    const float width = eng::Director::instance()->getVisibleSize().width;
    eng::Weak<TerisChoice> self(this);
    for (int i = 0; i < int(pieces_.size()) && i < TerisChoiceModel::kSlotCount; ++i) {
        TerisShape* piece = pieces_[size_t(i)].get();
        if (!piece || piece->isVisible()) continue;
        piece->setVisible(true);
        piece->setName(pieceName(i));
        // Starts one screen width to the right, so that the MoveBy of -width ends exactly at the
        // rest position.
        piece->setPosition(restPosition(i) + eng::Vec2(width, 0));
        piece->updateWhenBack2Choice();
        eng::Weak<eng::Node> weakParent(parent);
        piece->runAction(eng::Sequence::create({
            eng::CallFunc::create([self]() {
                if (TerisChoice* t = self.get()) t->addBlocker();
            }),
            eng::MoveBy::create(kSlideTime, eng::Vec2(-width, 0)),
            eng::CallFunc::create([weakParent]() {
                if (eng::Node* p = weakParent.get()) p->removeChildByName(kBlockerName);
            }),
        }));
    }

    // Scheduled callbacks, not actions on the parent: a board shake stops
    // every action on the scene, and would take the slide sound and the
    // goal items of a tray drawn in the same step with it. Each fill has
    // keys of its own, so a fill that follows within 1.3 s does not cancel
    // this one's.
    const int serial = ++fillSerial_;
    const float at[3] = {0.3f, 0.8f, 1.3f};
    for (int k = 0; k < 3; ++k) {
        char key[40];
        std::snprintf(key, sizeof key, "trayFill%d_%d", serial, k);
        parent->scheduleOnce(
            [self, first = k == 0, only](float) {
                TerisChoice* t = self.get();
                if (!t) return;
                if (first) {
                    AudioCtrl::playEffect(kSlideSound);
                    if (only < 0) t->upateSpColor();
                    else if (only < int(t->pieces_.size()) && t->pieces_[size_t(only)])
                        t->pieces_[size_t(only)]->updateSpColor();
                }
                t->refreshUsable();
            },
            at[k], key);
    }
}

// Works out again which pieces fit the board as it is now. It has to follow a board change before
// the usable flags can be relied on.
void TerisChoice::refreshUsable() {
    const TerisBoardModel* board = TerisBoardModel::boardModel();
    for (auto& piece : pieces_)
        if (piece) piece->updateUsable(board->canLayShape(piece->shapePoints()));
}

// Deals the tray again until at least one piece fits, at most kMaxRedraws times; after that the
// last tray stays even if nothing fits. A tray with an empty slot is left alone, so a partly
// played tray is never replaced here.
void TerisChoice::confirmAbleFunc() {
    const TerisBoardModel* board = TerisBoardModel::boardModel();
    for (int round = 0;; ++round) {
        if (int(pieces_.size()) < TerisChoiceModel::kSlotCount) return;
        for (auto& piece : pieces_)
            if (!piece) return;
        // The flag and the grey look go together, so a later refresh that
        // finds the same answer still shows it.
        bool any = false;
        for (auto& piece : pieces_) {
            piece->updateUsable(board->canLayShape(piece->shapePoints()));
            any = any || piece->isUsable();
        }
        if (any || round >= kMaxRedraws) return;
        clearChoice();
        model()->generateChoice(2, 0);
        updateFromModel();
    }
}

// Frees the slot in both the view and the model, and deals a new tray when it was the last one
// filled.
void TerisChoice::removeChoiceAt(int i, int score) {
    if (!ENG_CHECK(i >= 0 && i < int(pieces_.size()), kSource, "removeChoiceAt")) return;
    // A piece not shown yet has no name; it leaves the parent all the same.
    removePiece(pieces_[size_t(i)].get());
    pieces_[size_t(i)].reset();
    if (current_ == i) current_ = -1;
    TerisChoiceModel* m = model();
    m->freeAt(i);
    // After takeCurrentChoice the entry is already null while the node is still on the parent, so
    // it is found by the name slideIn gave it.
    if (eng::Node* parent = parent_.get()) parent->removeChildByName(pieceName(i));
    if (m->isChoiceEmpty()) {
        clearChoice();
        showUpChoice(3, score);
    }
}

void TerisChoice::upateChoiceState() { refreshUsable(); }

void TerisChoice::refreshChoice(int score) {
    if (model()->isChoiceEmpty()) showUpChoice(1, score);
}

// Reads the flags left by the last fit check and does not look at the board itself.
bool TerisChoice::haveUsableChoice() const {
    for (const auto& piece : pieces_)
        if (piece && piece->isUsable()) return true;
    return false;
}

TerisShape* TerisChoice::currentChoice() const {
    if (current_ < 0 || current_ >= int(pieces_.size())) return nullptr;
    return pieces_[size_t(current_)].get();
}

// Hands the held piece to the caller and frees its slot without dealing a new tray; refreshChoice
// does that later if no slot is left.
TerisShape* TerisChoice::takeCurrentChoice() {
    TerisShape* piece = currentChoice();
    if (!piece) {
        current_ = -1;
        return nullptr;
    }
    // The parent still holds the node; the caller removes it after laying.
    piece->retain();
    // Together with the retain this keeps the piece alive for the caller once the slot lets go of
    // it, so both must come before the reset.
    piece->autorelease();
    pieces_[size_t(current_)].reset();
    model()->freeAt(current_);
    current_ = -1;
    return piece;
}

void TerisChoice::upateSpColor() {
    for (auto& piece : pieces_)
        if (piece) piece->updateSpColor();
}

// Picks by slot region, not by the piece's outline, so a touch beside a small piece still takes
// it. Returns true only when a piece was lifted.
bool TerisChoice::onTouchBegan(eng::Touch* touch) {
    current_ = -1;
    if (!touch) return false;
    const eng::Vec2 p = toParent(touch->getLocation());
    int found = -1;
    for (int i = 0; i < int(pieces_.size()); ++i)
        if (pieces_[size_t(i)] && choiceRegion(i).containsPoint(p)) {
            found = i;
            break;
        }
    if (found < 0) return false;
    TerisShape* piece = pieces_[size_t(found)].get();
    // A piece that fits nowhere cannot be picked up, and current_ stays -1.
    if (!piece->isUsable()) return false;
    current_ = found;
    // New-player guidance: step 3 allows only the right piece, 2 the middle,
    // 1 the left one. The refused slot stays current until the touch ends.
    const int g = guidanceStep();
    if ((g == 3 && found != 2) || (g == 2 && found != 1) || (g == 1 && found != 0)) return false;
    piece->setPosition(piece->getPosition() + eng::Vec2(0, kPickupLift));
    piece->updateWhenPickup();
    return true;
}

void TerisChoice::onTouchMoved(eng::Touch* touch) {
    TerisShape* piece = currentChoice();
    if (!touch || !piece || !piece->isUsable()) return;
    // Placed from the finger's position each time, not moved by a difference, so the piece cannot
    // drift away from the touch.
    piece->setPosition(toParent(touch->getLocation()) + eng::Vec2(0, kDragLift));
}

void TerisChoice::onTouchEnded(eng::Touch* /*touch*/, bool /*flag*/) {
    // If the piece was taken during the drop, current_ is already -1 and nothing is moved back.
    if (TerisShape* piece = currentChoice()) {
        piece->setPosition(restPosition(current_));
        piece->updateWhenBack2Choice();
    }
    current_ = -1;
}
