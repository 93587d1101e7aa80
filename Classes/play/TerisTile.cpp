/*
 * Turns a tile definition into a picture and its extra layers. Every change of kind or state goes
 * through updateDefine, which stores the definition and calls updateView; that picks a frame name,
 * applies it and then adds layers by comparing the name, not the kind. GameState steers the
 * redraw: a won board replaces it with the break animation, and drawing a gift kind writes the
 * gift fields back. The button, touch and break callbacks can run long after they are set up, so
 * they reach the tile through weak handles.
 */
#include "play/TerisTile.h"

#include "app/AudioCtrl.h"
#include "app/ContentScale.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "levels/GameState.h"
#include "play/EffectsCatalogue.h"

#include <cstdio>

namespace {

constexpr const char* kLockImage = "a_lock.png"; // image file, not a frame

// Kinds that always have a picture of their own.
bool hasPicture(TerisColor k) {
    switch (k) {
    case 1: case 2: case 3: case 4: case 5: case 10: case 11: case 18: case 19:
    case 25: case 26: case 27: case 28: case 29: case 30: case 31:
    case 41: case 42: case 43: case 44: case 45: case 46: case 47: case 48: case 49:
        return true;
    default:
        return false;
    }
}

eng::Vec2 centreOf(const eng::Node* n) {
    const eng::Size& s = n->getContentSize();
    return eng::Vec2(s.width / 2, s.height / 2);
}

// Pulse used by the dynamite's spark.
eng::ActionInterval* sparkPulse() {
    // One cycle lasts 0.2 s and ends at scale 0.7, the scale addFuse gives the spark, so the
    // endless repeat has no jump in size.
    return eng::Sequence::create({
        eng::Spawn::create({eng::ScaleTo::create(0.1f, 1.0f), eng::FadeTo::create(0.1f, 200)}),
        eng::Spawn::create({eng::ScaleTo::create(0.1f, 0.7f), eng::FadeTo::create(0.1f, 255)}),
    });
}

} // namespace

// Kinds in hasPicture get their name without a cache lookup, so a frame missing from the sheet
// shows up later, when it is applied. The remaining kinds of 1..49 are looked up first: kind 20
// gives "ic_20.png" if that frame is cached and an empty string if not.
std::string TerisTile::pictureName(TerisColor k) {
    if (k < 1 || k > 49) return std::string();
    char buf[24];
    std::snprintf(buf, sizeof buf, "ic_%d.png", int(k));
    // Goal kinds that tray pieces carry onto the board (6, 20, 32 to 40)
    // show their picture where the sheet has one; without it an occupied
    // cell would look empty.
    if (!hasPicture(k) && !eng::SpriteFrameCache::instance().getSpriteFrameByName(buf)) return std::string();
    return buf;
}

TerisTile* TerisTile::create(const TerisTileDefine& def, const eng::Size& size) {
    return eng::createObject<TerisTile>(def, size);
}

// The sheet must be loaded before updateView, because both the picture and the cache lookup in
// pictureName depend on it. The definition and size are stored first for the same reason:
// updateView reads the members, not the arguments.
bool TerisTile::init(const TerisTileDefine& def, const eng::Size& size) {
    if (!eng::Sprite::init()) return false;
    // Tiles are drawn from the shared sheet; loading it again is free, and
    // views built before the loading screen ran (tools, tests) still work.
    SpecialEfficiency::loadSharedSpriteSheet();
    def_ = def;
    size_ = size;
    updateView();
    return true;
}

void TerisTile::updateDefine(const TerisTileDefine& def, const eng::Size& size) {
    // Without this test a repeated call would run updateView again and add unnamed layers, such as
    // the underlays and the glow, a second time.
    if (def == def_) return;
    def_ = def;
    size_ = size;
    updateView();
}

void TerisTile::updateUsable(bool usable) {
    // The kind is kept while the tile is grey, so turning it usable again brings back the kind's
    // own picture and layers.
    updateDefine(TerisTileDefine(def_.color, usable ? kStateOccupied : kStateUnusable), size_);
}

void TerisTile::updateSpeColor(TerisColor kind) {
    // On a grey tile the new kind is only stored: updateView keeps choosing the grey picture until
    // the state changes.
    updateDefine(TerisTileDefine(kind, def_.state), size_);
}

void TerisTile::draw(eng::Renderer* r, const eng::Affine& world) {
    // A kind without a picture shows nothing of its own (its layers still
    // draw as children).
    if (picture_.empty()) return;
    eng::Sprite::draw(r, world);
}

void TerisTile::applyPicture(const std::string& name) {
    // Recorded even when empty. The sprite then still holds its former frame, and draw() relies on
    // the empty name to keep that frame off the screen.
    picture_ = name;
    if (name.empty()) return;
    // An unknown frame logs one line and keeps the previous picture.
    setSpriteFrame(name);
}

void TerisTile::updateView() {
    // The grey picture's name matches none of the tests below, so a grey tile gains no layers,
    // lock parts or gift look from its kind.
    const std::string name = def_.state == kStateUnusable ? std::string(kGreyPicture) : pictureName(def_.color);

    GameState* gs = GameState::instance();
    if (gs->boardPhase == 1) {
        // Level won: the tile breaks on the next action update instead of
        // redrawing, unless the play scene holds the animation back by then.
        stopAllActions();
        // Queued after stopAllActions, which would otherwise remove it. Stopping first also means
        // that several redraws of a won board leave one pending break, not a stack of them.
        runAction(eng::CallFunc::create([this]() {
            if (GameState::instance()->suppressBreakAnim) return;
            if (eng::FiniteTimeAction* a = brokenAction()) runAction(a);
        }));
        // The definition is already the new one here, while picture_ still names the frame drawn
        // last.
        return;
    }

    applyPicture(name);
    // Has to come before the overlays below, which use the same child name; a redraw from one
    // overlay kind to another would otherwise keep the old overlay under the new one.
    if (name != "ic_1.png") removeChildByName(kShadow);

    if (name == "ic_28.png") addOverlay("ic_28_1.png");
    if (name == "ic_3.png") {
        addOverlay("ic_3_1.png");
        addTileScaleBt(3);
    }
    if (name == "ic_5.png") addTileScaleBt(5);
    if (name == "ic_29.png") addOverlay("ic_29_1.png");
    if (name == "ic_30.png") addOverlay("ic_30_1.png");
    if (name == "ic_18.png") {
        addGlow();
        addTileScaleBt(18);
    }
    if (name == "ic_10.png") addUnderlay("ic_3.png");
    if (name == "ic_2.png" || name == "ic_4.png" || name == "ic_49.png") addUnderlay("ic_1.png");
    if (name == "ic_48.png") addUnderlay("ic_48_1.png");
    if (name == "ic_42.png" || name == "ic_43.png" || name == "ic_44.png") {
        applyGiftLook();
        // Clearing the flag lets only one piece take the gift: the next TerisShape::updateSpColor
        // falls through to the level's tasks. The kind written back reverses the 41 + giftKind
        // used there, so 43 gives 2.
        gs->giftPending = false;
        gs->giftKind = name == "ic_42.png" ? 1 : name == "ic_43.png" ? 2 : 3;
    }
    // Runs after applyGiftLook because the fuse is laid out from the enlarged content size.
    if (name == "ic_44.png") addFuse();
    if (name == "ic_25.png") {
        // Halves are hidden, not removed, so a later change to kind 26 can show them again. The
        // counter is added only when absent, which keeps a count that is already running instead
        // of restarting it at 5.
        if (eng::Node* l = getChildByName(kLeftLock)) l->setOpacity(0);
        if (eng::Node* r = getChildByName(kRightLock)) r->setOpacity(0);
        if (!getChildByName(kCounter)) addCounter();
    }
    if (name == "ic_27.png") {
        if (eng::Node* l = getChildByName(kLeftLock)) l->setOpacity(0);
        if (!getChildByName(kCounter)) addCounter();
        // A tile that was kind 26 already has its right half and its button, so only a tile
        // without them gets new ones here.
        if (!getChildByName(kRightLock)) {
            addLock(true);
            addLockButton(false);
        }
    }
    if (name == "ic_26.png") {
        if (!getChildByName(kCounter)) addCounter();
        // Both halves and their button; a tile that already carries them
        // (hidden by an earlier redraw) shows them again rather than
        // stacking a second set.
        eng::Node* l = getChildByName(kLeftLock);
        eng::Node* r = getChildByName(kRightLock);
        if (l) l->setOpacity(255); else addLock(false);
        if (r) r->setOpacity(255); else addLock(true);
        if (!getChildByName(kLockButton)) addLockButton(true);
    }
    if (name == "ic_31.png") {
        if (eng::ActionInterval* spin = SpecialEfficiency::levelRotationAnimationCreate())
            runAction(eng::RepeatForever::create(spin));
    }
    if (name == "ic_28.png" || name == "ic_29.png" || name == "ic_30.png") addTileScaleBt(29);
}

// The centre is taken from the tile's content size at the time of the call; a later resize does
// not move the layer. Returns nullptr when there is nothing to add, so callers must check before
// using the result.
eng::Sprite* TerisTile::addCentred(eng::Sprite* s, int z, const char* name) {
    if (!s) return nullptr; // unknown frame or file: logged, layer left out
    s->setPosition(centreOf(this));
    if (name) addChild(s, z, std::string(name));
    else addChild(s, z);
    return s;
}

void TerisTile::addOverlay(const char* frame) {
    addCentred(eng::Sprite::createWithSpriteFrameName(frame), 2, kShadow);
}

void TerisTile::addUnderlay(const char* frame) {
    addCentred(eng::Sprite::createWithSpriteFrameName(frame), -1);
}

void TerisTile::addGlow() {
    eng::Sprite* glow = addCentred(eng::Sprite::createWithSpriteFrameName("ic_18C.png"), 2);
    if (!glow) return;
    glow->runAction(eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.2f), eng::ScaleTo::create(0.3f, 1.0f)}));
}

void TerisTile::applyGiftLook() {
    const float cs = g_scaleForContent;
    setLocalZOrder(getLocalZOrder() + 5);
    // TerisShape::applyTileScale skips children with this name, so the enlarged scale survives
    // picking the piece up and putting it back.
    setName(kGiftName);
    setScaleX(getScaleX() * 2.3f);
    setScaleY(getScaleY() * 2.3f);
    setContentSize(eng::Size(size_.width + 12 * cs, size_.height + 12 * cs));
    // Moves the tile by half its size plus a margin on both axes. With a size of 50 x 50 and a
    // content scale of 1, the content size becomes 62 x 62 and the position shifts by (29, 29).
    setPosition(getPosition() + eng::Vec2(size_.width / 2 * cs + 4 * cs, size_.height / 2 * cs + 4 * cs));
}

void TerisTile::addFuse() {
    const eng::Size s = getContentSize();
    const float w = s.width, h = s.height;
    if (eng::Sprite* body = addCentred(eng::Sprite::createWithSpriteFrameName("e_explosive4.png"), -1))
        body->setContentSize(s);
    if (eng::Sprite* rope = eng::Sprite::createWithSpriteFrameName("e_explosive2.png")) {
        rope->setScale(0.6f);
        // Dividing by 1.15 and 1.01 places the rope near the top edge and the spark almost on it:
        // at a height of 62 they sit at about 54 and 61.
        rope->setPosition(w / 2.3f, h / 1.15f);
        addChild(rope, 2);
    }
    if (eng::Sprite* spark = eng::Sprite::createWithSpriteFrameName("e_explosive3.png")) {
        spark->setScale(0.7f);
        spark->setPosition(w / 3.05f, h / 1.01f);
        addChild(spark, 3);
        spark->runAction(eng::RepeatForever::create(sparkPulse()));
    }
}

void TerisTile::addCounter() {
    char frame[16];
    std::snprintf(frame, sizeof frame, "%d.png", kCounterStart);
    eng::Sprite* digit = addCentred(eng::Sprite::createWithSpriteFrameName(frame), 10, kCounter);
    // The tag carries the count itself, so it has to change together with the digit's frame.
    if (digit) digit->setTag(kCounterStart);
}

eng::Sprite* TerisTile::addLock(bool right) {
    eng::Sprite* lock = eng::Sprite::create(kLockImage);
    if (!lock) return nullptr;
    // Both halves use the same image; the right one is mirrored about the tile's centre. At
    // z-orders 11 and 12 they lie above the counter at 10.
    if (right) lock->setScaleX(-1);
    return addCentred(lock, right ? 11 : 12, right ? kRightLock : kLeftLock);
}

void TerisTile::addLockButton(bool both) {
    eng::Button* bt = eng::Button::create(kLockImage, kLockImage, kLockImage, eng::Button::TextureType::Local);
    if (!bt) return;
    bt->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    bt->setPosition(centreOf(this));
    bt->setOpacity(0); // invisible, still clickable
    addChild(bt, 12, std::string(kLockButton));
    eng::Weak<TerisTile> self(this);
    bt->addClickEventListener([self, both](eng::Node*) {
        TerisTile* t = self.get();
        if (!t) return;
        eng::Node* right = t->getChildByName(kRightLock);
        eng::Node* left = both ? t->getChildByName(kLeftLock) : nullptr;
        if (!right && !left) return;
        // One shake (and its one sound) shared by the halves.
        eng::ActionInterval* shake = SpecialEfficiency::RockL();
        if (right) right->runAction(shake);
        // An action drives one node at a time, so the left half gets a clone when the right one
        // already runs the original. With no right half it takes the original.
        if (left) left->runAction(right ? shake->clone() : shake);
    });
}

void TerisTile::addTileScaleBt(int k) {
    const float cs = g_scaleForContent;
    const int n = GameState::instance()->boardSize;
    // The scale at which the bounce ends, fixed when the area is made. With a content scale of 1
    // on a board of size 10, a tap grows the tile to 1.1 and then settles it at 0.8, each in 0.1
    // s.
    const float base = n == 9 ? cs * 0.9f : n == 10 ? cs * 0.8f : cs;
    const int z0 = getLocalZOrder();
    // The first call decides the sound and the end scale; later redraws leave the existing area
    // and its listener alone.
    if (getChildByName(kTapArea)) return;

    eng::Sprite* area = addCentred(eng::Sprite::createWithSpriteFrameName("ic_41.png"), 5, kTapArea);
    if (!area) return;
    // The area only catches the finger; the tile's own picture shows.
    area->setOpacity(0);

    auto* listener = eng::EventListenerTouchOneByOne::create();
    // The touch must travel on, since the same finger may also be picking up the tray piece this
    // tile belongs to.
    listener->setSwallowTouches(false);
    eng::Weak<TerisTile> self(this);
    eng::Weak<eng::Sprite> areaRef(area);
    listener->onTouchBegan = [self, areaRef, k, z0, base](eng::Touch* touch) {
        TerisTile* t = self.get();
        eng::Sprite* a = areaRef.get();
        if (!t || !a) return false;
        // Testing in the area's own space takes the scale of the tile and of its piece into
        // account, so a small resting piece has an equally small touch area.
        const eng::Vec2 p = a->convertToNodeSpace(touch->getLocation());
        const eng::Size& s = a->getContentSize();
        if (!eng::Rect(0, 0, s.width, s.height).containsPoint(p)) return false;
        eng::Weak<TerisTile> w(t);
        t->runAction(eng::Sequence::create({
            eng::Spawn::create({eng::CallFunc::create([w, k, z0]() {
                                    // Raised for the growing half so that the enlarged tile covers
                                    // its neighbours; the second half puts the order back.
                                    if (TerisTile* tt = w.get()) tt->setLocalZOrder(z0 + 100);
                                    if (k == 5) AudioCtrl::playEffect("tangguodianji.mp3");
                                    else if (k == 3) AudioCtrl::playEffect("duck.mp3");
                                }),
                                eng::ScaleTo::create(0.1f, 1.1f)}),
            eng::Spawn::create({eng::CallFunc::create([w, z0]() {
                                    if (TerisTile* tt = w.get()) tt->setLocalZOrder(z0);
                                }),
                                eng::ScaleTo::create(0.1f, base)}),
        }));
        return true;
    };
    eng::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, area);
}

// Only builds the action; the caller has to run it on this tile. The burst and the shrinking start
// together after the delay, so the whole takes 0.7 s.
eng::FiniteTimeAction* TerisTile::brokenAction() {
    eng::Weak<TerisTile> self(this);
    return eng::Sequence::create({
        eng::DelayTime::create(0.5f),
        eng::Spawn::create({eng::CallFunc::create([self]() {
                                TerisTile* t = self.get();
                                eng::Scene* scene = eng::Director::instance()->getRunningScene();
                                if (!t || !scene) return;
                                eng::ParticleSystem* burst = SpecialEfficiency::particleOverBrokenCreate();
                                if (!burst) return;
                                // The burst is a child of the scene, not of the tile, so it needs
                                // world coordinates and does not shrink with the tile. The
                                // position is read after the delay, which covers a tile that moved
                                // meanwhile.
                                const eng::Vec2 at = t->getParent()
                                                         ? t->getParent()->convertToWorldSpace(t->getPosition())
                                                         : t->getPosition();
                                burst->setPosition(at);
                                // The burst has a finite duration; it leaves the
                                // scene once its particles are gone.
                                if (burst->getDuration() >= 0) burst->setAutoRemoveOnFinish(true);
                                scene->addChild(burst, 10);
                            }),
                            eng::ScaleTo::create(0.2f, 0)}),
    });
}
