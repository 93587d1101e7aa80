// The row of house-ad icons: its frames and masked icons, the rebuild of each
// icon after its delay, and what a tap on an icon shows.

#include "HouseAdFixture.h"

#include "engine/base/Random.h"
#include "engine/scene/ClippingNode.h"
#include "promo/InterLayer.h"
#include "promo/VuIcon.h"

#include <algorithm>

namespace test {
namespace {

// Puts rows on a plain 720 by 1280 node of its own. A test prepares creative files, names and
// readyList first and calls addRow() last, because the row takes its frames and first icons from
// them at that moment.
class IconRow : public HouseAdFixture {
protected:
    void SetUp() override {
        HouseAdFixture::SetUp();
        // A skip inside the base SetUp only returns from that function, so without this check the
        // lines below would run on a fixture that may be half set up.
        if (IsSkipped()) return;
        // A stand-in for a level result screen.
        screen_ = eng::Node::create();
        screen_->setContentSize(eng::Size(720, 1280));
        scene_->addChild(screen_, 1);
    }
    void addRow() { inter()->addIconList(screen_, eng::Vec2(360, 400)); }
    // Frames are named after their readyList entry, so "2" finds the frame of creative 2 wherever
    // it stands in the row. Gives null if the row or the frame is missing.
    eng::Node* frame(const std::string& t) const { return row(screen_) ? row(screen_)->getChildByName(t) : nullptr; }

    eng::Node* screen_ = nullptr;
};

TEST_F(IconRow, FramesFollowTheReadyListWithTwoMaskedIconsEach) {
    // A fifth creative that shares the Gems pictures.
    std::filesystem::copy_file(inCreative(0, "VuIconAd_Gems.ccbi"), inCreative(4, "VuIconAd_Extra.ccbi"));
    // Folder number, name and ad id belong together by index: with four creatives already there,
    // both pushes land at index 4, matching folder 4 above and the entry "4" in readyList.
    inter()->creativeNames.push_back("Extra");
    inter()->adIds.push_back("105");
    inter()->readyList = {"2", "0", "4", "1", "3"};
    addRow();

    eng::ScrollView* r = row(screen_);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getLocalZOrder(), 21);
    EXPECT_EQ(r->getContentSize(), eng::Size(595, 119));
    EXPECT_EQ(r->getDirection(), eng::ScrollView::Direction::Horizontal);
    EXPECT_EQ(r->getPosition(), eng::Vec2(360, 400));
    eng::Node* bg = screen_->getChildByName("overLayerBg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getLocalZOrder(), 21);

    const std::vector<std::string> order{"2", "0", "4", "1", "3"};
    ASSERT_EQ(r->getChildrenCount(), order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(order[k]);
        eng::Node* f = r->getChildren()[k];
        EXPECT_EQ(f->getName(), order[k]);
        // The step is 130 and a frame is 118 wide, which leaves 12 between neighbours. The last
        // one, k = 4, stands at 74 + 520 = 594.
        EXPECT_EQ(f->getPosition(), eng::Vec2(74 + 130 * float(k), 59));
        EXPECT_EQ(f->getLocalZOrder(), 10);
        EXPECT_EQ(f->getContentSize(), eng::Size(118, 118));
        // Two is the count before the rebuild, which brings it down to one, so no time may be
        // advanced before this check.
        ASSERT_EQ(f->getChildrenCount(), 2u);
        for (eng::Node* c : f->getChildren()) {
            auto* clip = dynamic_cast<eng::ClippingNode*>(c);
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->getLocalZOrder(), -1);
            EXPECT_EQ(clip->getPosition(), eng::Vec2(9, 9));
            EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.05f);
            EXPECT_FALSE(clip->isInverted());
            ASSERT_NE(clip->getStencil(), nullptr);
            EXPECT_EQ(clip->getStencil()->getContentSize(), eng::Size(200, 200));
            // The cast also gives null when no child has that name, so this covers both a missing
            // icon and one of the wrong class.
            EXPECT_NE(dynamic_cast<VuIcon*>(clip->getChildByName(order[k])), nullptr);
        }
    }
}

TEST_F(IconRow, AMissingIconLayoutLeavesItsFrameEmpty) {
    std::filesystem::remove(inCreative(1, "VuIconAd_Farm.ccbi"));
    inter()->readyList = {"0", "1"};
    addRow();
    ASSERT_NE(frame("1"), nullptr) << "the frame still shows";
    EXPECT_EQ(frame("1")->getChildrenCount(), 0u);
    EXPECT_EQ(frame("0")->getChildrenCount(), 2u);
    // The longest delay is 5.52 + 1.2 = 6.72 s, so 7.0 s covers any draw without seeding the
    // generator.
    advance(7.0); // past every rebuild: still nothing for the missing one
    EXPECT_EQ(frame("1")->getChildrenCount(), 0u);
    EXPECT_EQ(frame("0")->getChildrenCount(), 1u);
}

TEST_F(IconRow, EachIconIsBuiltAfreshAfterItsOwnDelay) {
    inter()->readyList = {"3", "1", "0"};
    eng::Random::seed(1234);
    std::vector<double> delays;
    // Draws the delays the row is about to draw, one per icon in readyList order. They lie between
    // 5.52 and 6.72 s; a draw of 0.5 gives 6.12 s.
    for (int k = 0; k < 3; ++k) delays.push_back(5.52 + 1.2 * eng::Random::uniformReal(0.0f, 1.0f));
    // Seeding again makes addRow() repeat the same three draws. Any other use of the generator
    // before or between the row's own draws would shift the expected delays.
    eng::Random::seed(1234);
    addRow();

    // Weak handles do not keep the old icons alive, so an empty handle later proves that the node
    // was really released and not just taken out of its frame.
    std::vector<eng::Weak<eng::Node>> firstIcons;
    for (const char* t : {"3", "1", "0"}) firstIcons.emplace_back(frame(t)->getChildren().front());
    // Sorts indices rather than delays, so names, delays and firstIcons still match by k while the
    // clock only runs forward. Delays of 6.5, 5.6 and 6.1 would give the order 1, 2, 0.
    std::vector<size_t> byDelay{0, 1, 2};
    std::sort(byDelay.begin(), byDelay.end(), [&](size_t a, size_t b) { return delays[a] < delays[b]; });
    double now = 0;
    const char* names[] = {"3", "1", "0"};
    for (size_t k : byDelay) {
        SCOPED_TRACE(names[k]);
        // Stops 0.05 s short of the delay, then steps 0.05 s past it. With now at 5.65 and a delay
        // of 6.00, this advances 0.30 to 5.95 and the next step reaches 6.05. Neighbouring delays
        // must be at least 0.1 s apart or the step turns negative, so check that when changing the
        // seed.
        advance(delays[k] - 0.05 - now);
        ASSERT_EQ(frame(names[k])->getChildrenCount(), 2u) << "not yet";
        EXPECT_EQ(frame(names[k])->getChildren().front(), firstIcons[k].get());
        advance(0.1);
        now = delays[k] + 0.05;
        ASSERT_EQ(frame(names[k])->getChildrenCount(), 1u);
        eng::Node* fresh = frame(names[k])->getChildren().front();
        EXPECT_FALSE(firstIcons[k]) << "the old icon is gone";
        EXPECT_NE(dynamic_cast<VuIcon*>(fresh->getChildByName(names[k])), nullptr);
    }
    advance(20.0); // once only
    for (const char* t : names) EXPECT_EQ(frame(t)->getChildrenCount(), 1u);
}

TEST_F(IconRow, OnlyATapShowsTheIconsInterstitial) {
    inter()->readyList = {"0", "1", "2", "3"};
    addRow();
    advance(0.5);
    // The finger may move less than 30 sideways for a tap: 29 still shows the ad, while 30 does
    // not, in either direction.
    struct Case {
        float dx;
        bool shows;
    } cases[] = {{40, false}, {-30, false}, {30, false}, {29, true}, {10, true}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // Looked up again in each round, because the rounds together run past the rebuild delays
        // and a button kept from an earlier round could belong to an icon already replaced.
        eng::Node* button = iconButton(screen_, "2");
        ASSERT_NE(button, nullptr);
        const eng::Vec2 at = centreOf(button);
        touch(at, at + eng::Vec2(c.dx, 0));
        ASSERT_EQ(shown() != nullptr, c.shows);
        if (shown()) {
            EXPECT_EQ(inter()->currentAdId, 103);
            EXPECT_EQ(inter()->placeName, "VuOverBanner");
            shown()->removeFromParent();
            // Outlasts the 0.5 s during which icon taps stay blocked after a tap, so the next
            // round is judged by its distance alone.
            advance(0.6);
        }
        // A drag may have scrolled the row; putting it back gives every round the same starting
        // place.
        row(screen_)->jumpToLeft();
        advance(1.0);
    }
}

TEST_F(IconRow, TheHiddenPartOfAnIconBeyondTheViewportTakesNoTap) {
    // Five frames: the fifth (x = 594) reaches past the 595 wide viewport.
    for (const char* layout : {"VuIconAd_", "VuInterstitialAd_"})
        std::filesystem::copy_file(inCreative(0, layout + std::string("Gems.ccbi")),
                                   inCreative(4, layout + std::string("Extra.ccbi")));
    inter()->creativeNames.push_back("Extra");
    inter()->adIds.push_back("105");
    inter()->readyList = {"0", "1", "2", "3", "4"};
    addRow();
    advance(0.5);
    eng::Node* button = iconButton(screen_, "4");
    ASSERT_NE(button, nullptr);
    const float viewRight = row(screen_)->convertToWorldSpace(eng::Vec2(595, 0)).x;
    const eng::Vec2 centre = centreOf(button);
    // Makes sure the point tapped next still lies on the icon, 10 beyond the visible edge.
    // Otherwise the tap would miss the icon and prove nothing.
    ASSERT_GT(centre.x + 40, viewRight + 10);
    tap(eng::Vec2(viewRight + 10, centre.y));
    EXPECT_EQ(shown(), nullptr);

    // The same icon answers 10 inside the edge, so it was the viewport that stopped the first tap
    // and not a dead button.
    tap(eng::Vec2(viewRight - 10, centre.y));
    EXPECT_NE(shown(), nullptr);
}

TEST_F(IconRow, TapOnTheAdsOwnRowReplacesItOnceTapsAreAllowedAgain) {
    inter()->readyList = {"0", "1", "2", "3"};
    addRow();
    advance(0.5);
    tap(centreOf(iconButton(screen_, "2")));
    eng::Node* first = shown();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(inter()->iconTapsAllowed);

    advance(0.3); // within the 0.5 s: a tap on the ad's own row does nothing
    tap(centreOf(iconButton(first, "0")));
    // Runs well past the block, so a tap that had only been put off would show up here too.
    advance(1.0);
    EXPECT_EQ(shown(), first);
    EXPECT_EQ(inter()->currentAdId, 103);

    EXPECT_TRUE(inter()->iconTapsAllowed);
    inter()->placeName = "VuBackEnter"; // kept by the replacement
    tap(centreOf(iconButton(first, "0")));
    advance(0.3);
    EXPECT_EQ(shown(), first) << "fading out";
    EXPECT_LT(first->getOpacity(), 255);
    // Taken while the ad still exists; after the next advance the plain pointer must not be used.
    eng::Weak<eng::Node> old(first);
    advance(0.3);
    EXPECT_FALSE(old) << "faded out and removed";
    auto* next = dynamic_cast<InterLayer*>(shown());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->storeLink().find("com.example.gems"), std::string::npos);
    EXPECT_EQ(inter()->currentAdId, 101);
    ASSERT_TRUE(settle());
    // Ad 103 showed first but is expected second, so this list does not follow the order of
    // showing. The places differ because a tap on the screen's row sets VuOverBanner, while a
    // replacement keeps the name already set.
    EXPECT_EQ(reportedActions(), (std::vector<std::string>{"show 101 VuBackEnter", "show 103 VuOverBanner"}));
}

// Creatives whose icon layout lacks what a tap needs: the row still builds and
// a tap on them shows nothing.
TEST_F(IconRow, IconsWithoutTheirMembersTakeNoTaps) {
    const std::string sprite = R"({"type": "Sprite", "name": "btnSp", "position": [50, 50],
        "image": {"file": "Gems_icon.png"}, "memberVarAssignmentName": "btnSp"})";
    const std::string tag = R"({"type": "Node", "name": "tag", "memberVarAssignmentName": "tag"})";
    auto layout = [](const std::string& children) {
        return R"({"layout": 1, "root": {"type": "Layer", "class": "VuIcon", "size": [100, 100],
            "children": [)" + children + "]}}";
    };
    // Puts the tag one level down, inside a box. DeepTag therefore has both members, yet it must
    // refuse taps like the layouts that lack one.
    const std::string nestedTag = R"({"type": "Node", "name": "box", "position": [50, 50],
        "children": [)" + tag + "]}";
    const std::vector<std::pair<std::string, std::string>> odd{
        {"NoTag", layout(sprite)},
        {"NoButton", layout(tag)},
        {"DeepTag", layout(sprite + "," + nestedTag)},
    };
    inter()->readyList.clear();
    for (const auto& [name, text] : odd) {
        const size_t index = inter()->creativeNames.size();
        ASSERT_TRUE(eng::Files::writeFile(inCreative(index, "VuIconAd_" + name + ".ccbi"), text));
        // Each creative gets a working interstitial, so a missing one cannot be the reason that
        // nothing shows.
        std::filesystem::copy_file(inCreative(0, "VuInterstitialAd_Gems.ccbi"),
                                   inCreative(index, "VuInterstitialAd_" + name + ".ccbi"));
        // Must come before the name is pushed, while the size still equals the new creative's own
        // index.
        inter()->readyList.push_back(std::to_string(inter()->creativeNames.size()));
        inter()->creativeNames.push_back(name);
        inter()->adIds.push_back("7");
    }
    addRow();
    advance(0.5);
    for (const auto& t : inter()->readyList) {
        ASSERT_NE(frame(t), nullptr);
        ASSERT_EQ(frame(t)->getChildrenCount(), 2u) << t;
        // Taps the frame's centre, since NoButton has no button to aim at.
        tap(centreOf(frame(t)));
    }
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(IconRow, TapsAreAllowedAgainWhenTheTappedIconGoesEarly) {
    inter()->readyList = {"0", "1"};
    addRow();
    advance(0.5);
    tap(centreOf(iconButton(screen_, "1")));
    ASSERT_NE(shown(), nullptr);
    ASSERT_FALSE(inter()->iconTapsAllowed);
    screen_->removeFromParent(); // the result screen goes within the 0.5 s
    // No time has been advanced since the tap, so the removal itself must lift the block. If only
    // a timer on the icon did so, it would go with the icon and later rows would stay dead.
    EXPECT_TRUE(inter()->iconTapsAllowed);
}

} // namespace
} // namespace test
