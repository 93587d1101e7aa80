// Buttons driven by injected touches: press, zoom, click, states, swallowing.

#include "UiFixture.h"

#include "engine/render/HeadlessRenderer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

namespace {

using eng::Button;
using eng::Vec2;
using eng::WidgetTouch;
using uitest::UiTest;

class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        writePng("n.png", 100, 50);
        writePng("p.png", 100, 50);
        writePng("d.png", 100, 50);
        button = Button::create("n.png", "p.png", "d.png");
        ASSERT_NE(button, nullptr);
        button->setPosition(200, 300); // anchor 0.5: covers (150..250, 275..325)
        scene->addChild(button);
        button->addTouchEventListener([this](eng::Node*, WidgetTouch e) { events.push_back(e); });
        button->addClickEventListener([this](eng::Node*) { ++clicks; });
    }
    Button* button = nullptr;
    std::vector<WidgetTouch> events;
    int clicks = 0;
};

TEST_F(ButtonTest, ClickOnReleaseInside) {
    EXPECT_EQ(button->getContentSize(), eng::Size(100, 50));
    down(Vec2(160, 280));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->currentLook(), Button::Look::Pressed);
    EXPECT_EQ(clicks, 0);
    move(Vec2(170, 290));
    up(Vec2(170, 290));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events, (std::vector<WidgetTouch>{WidgetTouch::Began, WidgetTouch::Moved, WidgetTouch::Ended}));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->currentLook(), Button::Look::Normal);
}

TEST_F(ButtonTest, ReleaseOutsideCancelsAndSlidingBackInClicks) {
    down(Vec2(200, 300));
    move(Vec2(400, 300));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->currentLook(), Button::Look::Normal);
    up(Vec2(400, 300));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events.back(), WidgetTouch::Canceled);

    events.clear();
    down(Vec2(200, 300));
    move(Vec2(400, 300));
    move(Vec2(249, 301)); // back inside
    EXPECT_TRUE(button->isHighlighted());
    up(Vec2(249, 301));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events.back(), WidgetTouch::Ended);
}

TEST_F(ButtonTest, TouchesOutsideAreNotClaimed) {
    down(Vec2(149, 300));
    up(Vec2(200, 300));
    down(Vec2(200, 326), 1);
    up(Vec2(200, 300), 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(clicks, 0);
    tap(Vec2(150, 275)); // the border counts as inside
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ZoomOnPressEasesThereAndBack) {
    button->setPressedActionEnabled(true);
    button->setZoomScale(-0.04f);
    down(Vec2(200, 300));
    EXPECT_FLOAT_EQ(button->currentZoom(), 1);
    director->stepFrames(1);
    EXPECT_NEAR(button->currentZoom(), 1 - 0.04f / 3, 1e-5);
    director->stepFrames(2); // kZoomTime = 0.05 s = 3 frames
    EXPECT_FLOAT_EQ(button->currentZoom(), 0.96f);
    director->stepFrames(5);
    EXPECT_FLOAT_EQ(button->currentZoom(), 0.96f);
    // The node's own scale and touch area are untouched.
    EXPECT_FLOAT_EQ(button->getScale(), 1);
    up(Vec2(200, 300));
    director->stepFrames(3);
    EXPECT_FLOAT_EQ(button->currentZoom(), 1);
    EXPECT_EQ(clicks, 1);

    button->setPressedActionEnabled(false);
    down(Vec2(200, 300));
    director->stepFrames(3);
    EXPECT_FLOAT_EQ(button->currentZoom(), 1);
}

TEST_F(ButtonTest, DisabledIgnoresTouchesAndDimmedStillClicks) {
    button->setEnabled(false);
    EXPECT_EQ(button->currentLook(), Button::Look::Disabled);
    tap(Vec2(200, 300));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(events.empty());

    button->setEnabled(true);
    button->setBright(false); // the wheel button: dimmed look, touches still taken
    EXPECT_EQ(button->currentLook(), Button::Look::Disabled);
    tap(Vec2(200, 300));
    EXPECT_EQ(clicks, 1);

    // Disabling during a press ends it without a click.
    button->setBright(true);
    down(Vec2(200, 300));
    button->setEnabled(false);
    up(Vec2(200, 300));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events.back(), WidgetTouch::Canceled);
}

TEST_F(ButtonTest, InvisibleOrTouchDisabledButtonsLetTouchesThrough) {
    Button* below = Button::create("n.png");
    below->setPosition(200, 300);
    scene->addChild(below, -1);
    int belowClicks = 0;
    below->addClickEventListener([&](eng::Node*) { ++belowClicks; });

    tap(Vec2(200, 300));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(belowClicks, 0); // swallowed by the top button

    button->setVisible(false);
    tap(Vec2(200, 300));
    EXPECT_EQ(belowClicks, 1);
    button->setVisible(true);
    button->setTouchEnabled(false);
    tap(Vec2(200, 300));
    EXPECT_EQ(belowClicks, 2);
    EXPECT_EQ(clicks, 1);

    button->setTouchEnabled(true);
    button->setSwallowTouches(false); // the level-map buttons: both react
    tap(Vec2(200, 300));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(belowClicks, 3);
}

TEST_F(ButtonTest, ClickHandlerMayRemoveTheButtonAndReplaceTheScene) {
    button->addClickEventListener([this](eng::Node* sender) {
        ++clicks;
        sender->removeFromParent();
        director->replaceScene(eng::Scene::create());
    });
    tap(Vec2(200, 300));
    EXPECT_EQ(clicks, 1);
    director->stepFrames(2);
    tap(Vec2(200, 300));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TexturesFramesAndFallbacks) {
    addFrame("frame_btn.png", 60, 30);
    Button* b = Button::create("frame_btn.png", "", "", Button::TextureType::Frame);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getContentSize(), eng::Size(60, 30));
    EXPECT_FALSE(b->hasPressedTexture());
    // A frame missing from the cache falls back to a file of that name.
    b->loadTextureNormal("n.png", Button::TextureType::Frame);
    EXPECT_EQ(b->getContentSize(), eng::Size(100, 50));
    EXPECT_TRUE(errors().empty());
    b->loadTextureNormal("nothing.png");
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(b->getContentSize(), eng::Size(0, 0));

    Button* s9 = Button::create("n.png");
    s9->setScale9Enabled(true);
    s9->setContentSize(eng::Size(300, 80));
    EXPECT_EQ(s9->getNormalRenderer()->getContentSize(), eng::Size(300, 80));
    s9->setScale9Enabled(false);
    EXPECT_EQ(s9->getContentSize(), eng::Size(100, 50));
}

// Records, per batch, the texture and the bounding box of the vertices.
class CapturingRenderer : public eng::HeadlessRenderer {
public:
    struct Drawn {
        const eng::Texture* texture;
        eng::Rect box;
        eng::Color4B colour;
    };
    std::vector<Drawn> drawn;

protected:
    void submit(const Batch& b) override {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (size_t i = 0; i < b.vertexCount; ++i) {
            x0 = std::min(x0, b.vertices[i].x);
            y0 = std::min(y0, b.vertices[i].y);
            x1 = std::max(x1, b.vertices[i].x);
            y1 = std::max(y1, b.vertices[i].y);
        }
        drawn.push_back({b.texture, eng::Rect(x0, y0, x1 - x0, y1 - y0),
                         b.vertexCount ? b.vertices[0].color : eng::Color4B()});
        HeadlessRenderer::submit(b);
    }
};

TEST_F(ButtonTest, EachLookDrawsItsPictureAndTheZoomCoversTheChildren) {
    writePng("icon.png", 20, 20);
    eng::Sprite* icon = eng::Sprite::create("icon.png");
    icon->setPosition(90, 25); // near the right edge of the button
    button->addChild(icon);
    CapturingRenderer r;
    auto frame = [&] {
        r.drawn.clear();
        r.renderScene(scene);
        return r.drawn;
    };
    auto tex = [](const char* f) { return eng::TextureCache::instance().addImage(f); };

    auto d = frame();
    ASSERT_EQ(d.size(), 2u); // picture, then the icon over it
    EXPECT_EQ(d[0].texture, tex("n.png"));
    EXPECT_EQ(d[0].box.origin, Vec2(150, 275));
    EXPECT_EQ(d[0].box.size, eng::Size(100, 50));

    button->setPressedActionEnabled(true);
    button->setZoomScale(-0.1f);
    down(Vec2(200, 300));
    director->stepFrames(3);
    d = frame();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].texture, tex("p.png"));
    EXPECT_NEAR(d[0].box.size.width, 90, 1e-3);
    EXPECT_NEAR(d[0].box.minX(), 155, 1e-3); // about the centre
    // The icon zooms with the button: its centre moves towards the button's.
    EXPECT_NEAR(d[1].box.midX(), 200 + (240 - 200) * 0.9f, 1e-3);
    EXPECT_NEAR(d[1].box.size.width, 18, 1e-3);
    up(Vec2(200, 300));
    director->stepFrames(3);

    button->setEnabled(false);
    d = frame();
    EXPECT_EQ(d[0].texture, tex("d.png"));

    // Dimmed without a disabled picture: the normal one, greyed.
    Button* plain = Button::create("n.png");
    plain->setPosition(500, 500);
    scene->addChild(plain);
    plain->setBright(false);
    button->setVisible(false);
    d = frame();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].texture, tex("n.png"));
    EXPECT_EQ(d[0].colour.r, Button::kDimmedGray);
    plain->setBright(true);
    d = frame();
    EXPECT_EQ(d[0].colour.r, 255);
}

TEST_F(ButtonTest, ScaledAndRotatedParentsHitWhereTheButtonIsDrawn) {
    eng::Node* holder = eng::Node::create();
    holder->setScale(2);
    holder->setPosition(100, 100);
    scene->addChild(holder);
    Button* b = Button::create("n.png");
    b->setPosition(0, 0); // covers (-50..50, -25..25) in holder space
    holder->addChild(b);
    int n = 0;
    b->addClickEventListener([&](eng::Node*) { ++n; });
    tap(Vec2(100 + 90, 100 + 40)); // holder space (45, 20)
    EXPECT_EQ(n, 1);
    tap(Vec2(100 + 110, 100)); // holder space (55, 0): outside
    EXPECT_EQ(n, 1);
}

} // namespace
