// Presentation of house ads: the full-screen house interstitial and the row
// of house-ad icons. Layouts come from the creatives' folders; their names
// are built from catalogue names, which are used only when they are plain
// file names (creativeFile).

#include "promo/InterInstance.h"

#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/base/Random.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "levels/ScreenKit.h"
#include "promo/CreativeFiles.h"
#include "promo/LoadccbInstance.h"

#include <climits>
#include <vector>

namespace {

constexpr int kInterZOrder = 103;
constexpr int kRowZOrder = 21;
constexpr int kFrameZOrder = 10;
constexpr int kClipZOrder = -1;
constexpr float kFrameStep = 130.0f;

// A creative's layout file name from its pattern ("VuIconAd_%s.ccbi") and
// the creative's name.
std::string layoutFile(const char* pattern, const std::string& name) {
    std::string out(pattern);
    const size_t at = out.find("%s");
    return at == std::string::npos ? out : out.replace(at, 2, name);
}

// A creative's layout by its full path. Its folder is a search path, so the
// pictures it names are found (a creative installed by an earlier process
// joins the search paths here).
eng::Node* loadCreativeLayout(const std::string& path) {
    eng::Files::instance().addSearchPath(path.substr(0, path.rfind('/') + 1));
    return LoadccbInstance::loadFromCCB(path, nullptr);
}

int toInt(const std::string& text) {
    const int64_t v = promo::parseDecimal(text);
    return v < INT_MIN || v > INT_MAX ? 0 : int(v);
}

} // namespace

void InterInstance::doshowInter(int index) {
    eng::Scene* scene = eng::Director::instance()->getRunningScene();
    if (!scene || scene->getChildByName("vuInter")) return;
    if (index < 0 || size_t(index) >= creativeNames.size()) return;
    currentAdId = size_t(index) < adIds.size() ? toInt(adIds[size_t(index)]) : 0;
    const std::string file =
        creativeFile(index, layoutFile("VuInterstitialAd_%s.ccbi", creativeNames[size_t(index)]));
    if (file.empty()) return;
    eng::Node* root = loadCreativeLayout(file);
    // Nothing shown, nothing reported.
    if (!root) return;
    scene->addChild(root, kInterZOrder, screenkit::kHouseInterName);
    // A creative is drawn for the design size: fitted whole to the safe
    // area, its dimmer over the whole screen.
    screenkit::fitDesignLayer(root);
    upToServer("show");
}

void InterInstance::addIconList(eng::Node* parent, const eng::Vec2& position) {
    if (!parent) return;
    if (eng::Sprite* bg = eng::Sprite::create("overvuIncon.png")) {
        bg->setPosition(position);
        bg->setScale(1.1f, 1.3f);
        bg->setName("overLayerBg");
        parent->addChild(bg, kRowZOrder);
        bg->setOpacity(0);
        bg->runAction(eng::Spawn::create(
            {eng::FadeIn::create(0.5f),
             eng::Sequence::create({eng::ScaleTo::create(0.2f, 1.2f), eng::ScaleTo::create(0.3f, 1.0f)})}));
        if (eng::Sprite* gameIcon = eng::Sprite::create("game_icon.png")) {
            gameIcon->setScale(0.9f);
            const eng::Size& s = bg->getContentSize();
            gameIcon->setPosition(eng::Vec2(s.width / 2, s.height / 2 + 85));
            bg->addChild(gameIcon);
        }
    }

    auto* scroll = eng::ScrollView::create();
    scroll->setDirection(eng::ScrollView::Direction::Horizontal);
    scroll->setBounceEnabled(true);
    scroll->setInertiaScrollEnabled(true);
    scroll->setScrollBarEnabled(false);
    scroll->setBackGroundColor(eng::Color3B{255, 255, 255});
    scroll->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    scroll->setName("myScorll");
    scroll->setContentSize(eng::Size(595, 119));
    scroll->setInnerContainerSize(eng::Size(15 + kFrameStep * float(creativeNames.size()), 119));
    scroll->setPosition(position);
    parent->addChild(scroll, kRowZOrder);

    std::vector<std::pair<eng::Node*, std::string>> frames;
    for (size_t k = 0; k < readyList.size(); ++k) {
        const std::string& t = readyList[k];
        eng::Sprite* frame = eng::Sprite::create("tubiaobiankuang1.png");
        if (!frame) continue;
        frame->setName(t);
        frame->setContentSize(eng::Size(118, 118));
        frame->setPosition(eng::Vec2(74 + kFrameStep * float(k), 59));
        scroll->addChild(frame, kFrameZOrder);
        // The layout's icon and a second, identical one over it.
        addClipCCbi(frame, t);
        addClipCCbi(frame, t);
        frames.emplace_back(frame, t);
    }
    // Each icon is built afresh after a while, so its opening animation plays
    // again. The action dies with its frame.
    for (const auto& [frame, t] : frames) {
        const float delay = 5.52f + 1.2f * eng::Random::uniformReal(0.0f, 1.0f);
        const std::string indexText = t;
        eng::Weak<InterInstance> self(this);
        frame->runAction(eng::Sequence::create(
            {eng::DelayTime::create(delay), eng::CallFuncN::create([self, indexText](eng::Node* n) {
                 InterInstance* inter = self.get();
                 if (!inter) return;
                 n->removeAllChildren();
                 inter->addClipCCbi(n, indexText);
             })}));
    }
}

void InterInstance::addClipCCbi(eng::Node* frame, const std::string& indexText) {
    if (!frame || !promo::isPlainFileName(indexText)) return;
    const int64_t index = promo::parseDecimal(indexText);
    if (std::to_string(index) != indexText || index < 0 || size_t(index) >= creativeNames.size()) return;
    const std::string file = creativeFile(int(index), layoutFile("VuIconAd_%s.ccbi", creativeNames[size_t(index)]));
    if (file.empty()) return;
    eng::Node* icon = loadCreativeLayout(file);
    if (!icon) return;
    eng::Sprite* stencil = eng::Sprite::create("tubiaobiankuang.png");
    if (stencil) {
        stencil->setContentSize(eng::Size(200, 200));
        stencil->setPosition(eng::Vec2(0, 0));
    }
    eng::ClippingNode* clip = stencil ? eng::ClippingNode::create(stencil) : eng::ClippingNode::create();
    clip->setInverted(false);
    clip->setAlphaThreshold(0.05f);
    icon->setName(indexText);
    clip->addChild(icon);
    clip->setPosition(eng::Vec2(9, 9));
    frame->addChild(clip, kClipZOrder);
}
