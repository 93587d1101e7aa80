// The new-player guidance: overlay with a hole, the showing hand, and the
// first wheel offer.

#include "play/levelPlayLead.h"

#include "app/ContentScale.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Events.h"
#include "engine/base/Settings.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "play/TerisBoard.h"
#include "play/TerisChoice.h"
#include "play/TerisShape.h"
#include "play/levelPlayScene.h"
#include "play/levelPlaySly.h"

#include <cmath>
#include <string>

namespace levelPlayLead {
namespace {

// Where each step's piece goes: the origin cell.
struct Target {
    int row, col;
};
constexpr Target kTargets[4] = {{0, 0}, {3, 1}, {1, 3}, {3, 5}};

int step() { return eng::Settings::instance().getInt(kStepKey, 0); }

void removeOverlay(levelPlayScene& scene) {
    if (eng::Node* n = scene.getChildByName(kClip)) n->removeFromParent();
    if (eng::Node* n = scene.getChildByName(kFrame)) n->removeFromParent();
}

// A node's position in the scene's own space (where the overlay and the hand
// live), so that a shaking scene does not shift them against the board.
eng::Vec2 inScene(levelPlayScene& scene, eng::Node* n) {
    if (!n || !n->getParent()) return eng::Vec2();
    return scene.convertToNodeSpace(n->getParent()->convertToWorldSpace(n->getPosition()));
}

// A dark overlay from the frame `dark` with a hole ("Hole.png", scaled by
// holeScale) at `at` in the scene's space, as an inverted clipping node
// named clipName added to `parent` at clipZ, and the hole's frame
// ("TileIn.png") named frameName at frameZ. Returns the clipping node.
eng::Node* addHoleOverlay(levelPlayScene& scene, const std::string& dark, const eng::Vec2& at, float holeScale,
                          eng::Node& parent, int clipZ, const char* clipName, int frameZ, const char* frameName) {
    eng::Director* d = eng::Director::instance();
    const eng::Size v = d->getVisibleSize();
    const eng::Vec2 centre = scene.convertToNodeSpace(d->getVisibleOrigin() + eng::Vec2(v.width / 2, v.height / 2));

    eng::Sprite* cover = eng::Sprite::createWithSpriteFrameName(dark);
    if (!cover) cover = eng::Sprite::create(dark);
    eng::Sprite* hole = eng::Sprite::createWithSpriteFrameName("Hole.png");
    if (!hole) hole = eng::Sprite::create("Hole.png");
    if (!cover || !hole) return nullptr;
    cover->setPosition(centre);
    cover->setOpacity(175);
    if (g_scaleForContent < 0.9f) cover->setContentSize(v);
    hole->setName(kHole);
    hole->setPosition(at);
    hole->setScale(holeScale);

    eng::ClippingNode* clip = eng::ClippingNode::create(hole);
    if (!clip) return nullptr;
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    clip->addChild(cover);
    parent.addChild(clip, clipZ, clipName);

    eng::Scale9Sprite* frame = eng::Scale9Sprite::createWithSpriteFrameName("TileIn.png");
    if (!frame) frame = eng::Scale9Sprite::create("TileIn.png");
    if (frame) {
        const eng::Size fs = frame->getContentSize();
        frame->setCapInsets(eng::Rect(19, 19, fs.width - 38, fs.height - 38));
        const eng::Size hs = hole->getContentSize();
        frame->setContentSize(eng::Size(hs.width * holeScale, hs.height * holeScale));
        frame->setPosition(at);
        frame->setOpacity(175);
        parent.addChild(frame, frameZ, frameName);
    }
    return clip;
}

} // namespace

bool inProgress() {
    const int s = step();
    return s >= 1 && s <= 3;
}

void initfirstLead(levelPlayScene& scene) {
    if (!scene.hand) {
        scene.hand = eng::Sprite::createWithSpriteFrameName("hand.png");
        if (!scene.hand) scene.hand = eng::Sprite::create("hand.png");
        if (scene.hand) scene.addChild(scene.hand, levelPlaySly::kHandZ);
    }
    if (scene.hand) {
        scene.hand->setVisible(false);
        scene.hand->stopAllActions();
    }
    if (scene.slyButton) scene.slyButton->stopAllActions();
    if (step() != kDone) {
        // An unfinished guidance starts again from its first step.
        eng::Settings::instance().setInt(kStepKey, 1);
        leadMoveFunc(scene, 1, kTargets[1].row, kTargets[1].col);
    }
    levelPlaySly::checkCanSlyUse(scene);
}

void leadMoveFunc(levelPlayScene& scene, int n, int row, int col) {
    removeOverlay(scene);
    const float s = g_scaleForContent;
    eng::Vec2 at = inScene(scene, scene.layoutRoot ? scene.layoutRoot->getChildByName("pgc_board") : nullptr);
    if (n == 1) at.x -= kCellStep * s;
    else if (n == 2) at.y -= kCellStep * s;
    else if (n == 3) at.x += kCellStep * s;
    eng::Node* clip = addHoleOverlay(scene, "board_blackBox" + std::to_string(n) + ".png", at, 1, scene, kClipZ, kClip,
                                     kFrameZ, kFrame);
    if (!clip) return;

    eng::Weak<levelPlayScene> self(&scene);
    clip->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::CallFunc::create([self, n, row, col] {
                                               if (levelPlayScene* sc = self.get()) choiceFunc(*sc, n, row, col);
                                           })}));
}

void choiceFunc(levelPlayScene& scene, int piece, int row, int col) {
    if (!scene.hand || !scene.tray || !scene.board) return;
    TerisShape* shape = scene.tray->choiceAt(piece - 1);
    if (!shape) return;
    const eng::Vec2 lift(80, -80);
    const eng::Vec2 start = inScene(scene, shape) + lift;
    const eng::Vec2 end = scene.convertToNodeSpace(scene.board->positionForGrid(row, col)) + eng::Vec2(37 * g_scaleForContent, 0) + lift;
    eng::Sprite* hand = scene.hand;
    hand->stopAllActions();
    hand->setPosition(start);
    hand->setVisible(true);
    hand->setOpacity(0);
    using namespace eng;
    hand->runAction(Repeat::create(Sequence::create({FadeIn::create(0.3f), MoveTo::create(1, end), DelayTime::create(0.3f),
                                                     MoveTo::create(1, start), FadeOut::create(0.2f)}),
                                   3));
}

void advanceLead(levelPlayScene& scene) {
    const int from = step();
    if (from < 1 || from > 3) return;
    eng::Settings::instance().setInt(kStepKey, from + 1);
    if (scene.hand) {
        scene.hand->stopAllActions();
        scene.hand->setVisible(false);
    }
    if (from < 3) {
        const Target t = kTargets[from + 1];
        leadMoveFunc(scene, from + 1, t.row, t.col);
    } else {
        removeOverlay(scene);
        initFirstTimeSly(scene);
    }
}

void initFirstTimeSly(levelPlayScene& scene) {
    scene.slyCharged = true;
    levelPlaySly::showSlyCanUse(scene);
    eng::Settings::instance().setBool(kOfferedKey, true);
    eng::Button* button = scene.slyButton;
    if (!button || !button->getParent()) return;

    // The offer: the screen dimmed but for a hole over the wheel button,
    // which a tap through the hole opens. A tap anywhere else only takes
    // the overlay away; the button stays charged and keeps its hint.
    const eng::Rect box = button->getBoundingBox();
    const eng::Vec2 at = scene.convertToNodeSpace(
        button->getParent()->convertToWorldSpace(eng::Vec2(box.midX(), box.midY())));
    eng::Node* offer = eng::Node::create();
    scene.addChild(offer, kMaskSlyZ, kMaskSly);
    const float holeScale = g_scaleForContent * kOfferHoleSize / kHoleSize;
    if (!addHoleOverlay(scene, "board_blackBox4.png", at, holeScale, *offer, 0, kClip, 1, kFrame)) {
        offer->removeFromParent();
        return;
    }
    offer->setCascadeOpacityEnabled(true);
    offer->setOpacity(0);
    offer->runAction(eng::FadeTo::create(0.3f, 255));

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    eng::Weak<eng::Node> weakOffer(offer);
    const float reach = kOfferHoleSize * g_scaleForContent / 2;
    listener->onTouchBegan = [weakOffer, reach](eng::Touch* t) {
        eng::Node* o = weakOffer.get();
        eng::Node* hole = o ? o->getChildByName(kClip) : nullptr;
        auto* clip = dynamic_cast<eng::ClippingNode*>(hole);
        if (!clip || !clip->getStencil()) return false;
        const eng::Vec2 c = clip->convertToWorldSpace(clip->getStencil()->getPosition());
        const eng::Vec2 p = t->getLocation();
        // Through the hole the touch goes on to the wheel button.
        return std::fabs(p.x - c.x) > reach || std::fabs(p.y - c.y) > reach;
    };
    listener->onTouchEnded = [weakOffer](eng::Touch*) {
        if (eng::Node* o = weakOffer.get())
            o->runAction(eng::Sequence::create({eng::FadeOut::create(0.2f), eng::RemoveSelf::create()}));
    };
    eng::Director::instance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, offer);
}

} // namespace levelPlayLead
