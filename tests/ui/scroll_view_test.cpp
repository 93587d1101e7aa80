// Scroll and page views driven by injected drags and the fixed-step director.

#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"

#include <cmath>

namespace {

using eng::PageView;
using eng::ScrollView;
using eng::Size;
using eng::Vec2;
using uitest::UiTest;

// The house-ad icon row: 595 x 119 viewport, inner width 15 + 130 x 8.
class ScrollViewTest : public UiTest {
protected:
    // The base SetUp must run first, since it provides the scene that the view is added to. The
    // inner row, 1055 points wide, is wider than the 595-point viewport, so there are 460 points
    // to scroll.
    void SetUp() override {
        UiTest::SetUp();
        view = ScrollView::create();
        view->setDirection(ScrollView::Direction::Horizontal);
        view->setContentSize(Size(595, 119));
        view->setInnerContainerSize(Size(15 + 130 * 8, 119));
        view->setPosition(50, 100);
        scene->addChild(view);
    }
    float x() const { return view->getInnerContainerPosition().x; }
    // Lowest x at rest, where the row's right edge meets the viewport's: 595 - 1055 = -460.
    // Scrolling right makes x more negative, so resting positions lie between minX() and 0.
    float minX() const { return 595.0f - (15 + 130 * 8); }
    ScrollView* view = nullptr;
};

TEST_F(ScrollViewTest, StartsTopLeftAndChildrenLiveInTheInnerContainer) {
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    eng::Node* frame = eng::Node::create();
    frame->setName("2");
    // The view hands the child to its inner container, and the count covers the container's
    // children, not the container itself.
    view->addChild(frame, 10);
    EXPECT_EQ(view->getChildByName("2"), frame);
    EXPECT_EQ(frame->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildrenCount(), 1u);
    view->removeChildByName("2");
    EXPECT_EQ(view->getChildrenCount(), 0u);

    ScrollView* tall = ScrollView::create();
    tall->setContentSize(Size(100, 100));
    // With y growing upward, showing the top of content taller than the viewport takes a negative
    // offset: 100 - 400 = -300. In the fixture's row both heights are 119, so y is 0 there.
    tall->setInnerContainerSize(Size(100, 400));
    EXPECT_EQ(tall->getInnerContainerPosition(), Vec2(0, -300)); // top edge shown
}

TEST_F(ScrollViewTest, DragFollowsTheFingerAfterTheThreshold) {
    down(Vec2(400, 150));
    move(Vec2(395, 150)); // under the threshold: nothing moves
    EXPECT_FLOAT_EQ(x(), 0);
    // The offset is measured from the touch-down point, 380 - 400 = -20, not from the last ignored
    // move at 395, which would give -15.
    move(Vec2(380, 150)); // past it: the whole way from the start
    EXPECT_FLOAT_EQ(x(), -20);
    EXPECT_TRUE(view->isDragging());
    move(Vec2(300, 160)); // vertical motion is ignored
    EXPECT_FLOAT_EQ(x(), -100);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    director->advance(1.0); // resting finger: no speed
    // Lifting after the rest must start no glide, so two more seconds leave x at 300 - 400 = -100.
    up(Vec2(300, 160));
    director->advance(2.0);
    EXPECT_FLOAT_EQ(x(), -100);
}

TEST_F(ScrollViewTest, FlickGlidesWithInertiaAndStaysInBounds) {
    // This drag also lifts the finger, straight after the last move, so the view still has the
    // drag's speed at release.
    drag(Vec2(500, 150), Vec2(440, 150), 4); // 15 points a frame = 900 points/s
    float released = x();
    EXPECT_FLOAT_EQ(released, -60);
    director->stepFrames(1);
    EXPECT_LT(x(), released);
    director->advance(0.5);
    float mid = x();
    // Long enough for friction to end the glide. It stops near -60 - 300 = -360, short of the edge
    // at -460, so the distance checked below comes from friction and not from the bounds.
    director->advance(3.0);
    float rest = x();
    EXPECT_LT(rest, mid);
    EXPECT_FALSE(view->isMoving());
    // About v / friction beyond the release point: 900 / 3 = 300.
    EXPECT_NEAR(rest - released, -300, 30);
    EXPECT_GE(rest, minX());
}

TEST_F(ScrollViewTest, BounceSpringsBackToTheEdgeExactly) {
    // The content already rests at its left edge, so all 200 points of travel go past it. The last
    // argument keeps the finger down, which leaves the lift to the up() below.
    drag(Vec2(100, 150), Vec2(300, 150), 10, false);
    // Past the left edge the content follows at half speed.
    EXPECT_GT(x(), 0);
    EXPECT_LT(x(), 200);
    director->advance(0.5); // the finger rests before lifting: no glide
    up(Vec2(300, 150));
    director->advance(0.8);
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_FALSE(view->isMoving());

    // A hard flick past the right edge comes back to exactly the edge too.
    drag(Vec2(600, 150), Vec2(100, 150), 5);
    // The drag asks for 500 points where only 460 exist. The time covers both the overshoot and
    // the way back, and the view must land on the edge itself, not near it.
    director->advance(3.0);
    EXPECT_FLOAT_EQ(x(), minX());
}

TEST_F(ScrollViewTest, WithoutBounceTheDragStopsAtTheEdge) {
    view->setBounceEnabled(false);
    drag(Vec2(100, 150), Vec2(300, 150), 10);
    EXPECT_FLOAT_EQ(x(), 0);
    view->setInertiaScrollEnabled(false);
    // 40 points a frame would glide on with inertia enabled. With it off, the content stays where
    // the finger left it.
    drag(Vec2(600, 150), Vec2(400, 150), 5);
    EXPECT_FLOAT_EQ(x(), -200);
    director->advance(2.0);
    EXPECT_FLOAT_EQ(x(), -200); // no inertia
    // Starting from -200, another 500 points would reach -700, so the drag is held at -460.
    drag(Vec2(600, 150), Vec2(100, 150), 5);
    EXPECT_FLOAT_EQ(x(), minX());
}

TEST_F(ScrollViewTest, ScrollToMovesOverTimeAndJumpsAtOnce) {
    view->scrollToPercentHorizontal(100, 1.0f);
    director->advance(0.5);
    // Halfway through the second the content only has to be somewhere between the edges, so this
    // check holds for linear and eased motion alike.
    EXPECT_LT(x(), 0);
    EXPECT_GT(x(), minX());
    director->advance(0.5);
    EXPECT_FLOAT_EQ(x(), minX());
    view->jumpToLeft();
    EXPECT_FLOAT_EQ(x(), 0);
    // The percentage is taken of the scrollable 460 points, not of the row's full width: 50 gives
    // -230.
    view->jumpToPercentHorizontal(50);
    EXPECT_FLOAT_EQ(x(), minX() / 2);
}

TEST_F(ScrollViewTest, DraggingOnAButtonScrollsAndCancelsTheClick) {
    // The picture has to exist before Button::create reads it. Its 118-point size makes (59, 59)
    // the button's centre in its own coordinates.
    writePng("icon.png", 118, 118);
    eng::Button* b = eng::Button::create("icon.png");
    b->setPosition(74, 59);
    view->addChild(b);
    int clicks = 0;
    b->addClickEventListener([&](eng::Node*) { ++clicks; });
    // A world position, valid for the current scroll offset only. It has to be computed again once
    // the row has moved.
    Vec2 at = b->convertToWorldSpace(Vec2(59, 59));

    tap(at);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(x(), 0);

    // The button travels with the row, so the finger is still over it when it lifts. The click is
    // lost because the drag took the touch over, not because the finger left the button.
    drag(at, at - Vec2(40, 0), 4);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(x(), -40);
    EXPECT_FALSE(b->isHighlighted());
    director->advance(3.0);

    // A button scrolled out of the viewport cannot be pressed there.
    view->jumpToRight();
    // At x = -460 the button's centre lies at 74 - 460 = -386 in the viewport, far left of its
    // edge at 0, so this tap hits a place where the button is clipped away.
    tap(b->convertToWorldSpace(Vec2(59, 59)));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, ATouchCutShortByRemovalDoesNotJamTheView) {
    writePng("icon.png", 118, 118);
    eng::Button* b = eng::Button::create("icon.png");
    b->setPosition(74, 59);
    view->addChild(b);
    Vec2 at = b->convertToWorldSpace(Vec2(59, 59));
    // The button goes away in the middle of a press (its icon row rebuilt).
    down(at);
    // Five points are below the drag threshold, so the press still belongs to the button when it
    // is removed.
    move(at - Vec2(5, 0));
    b->removeFromParent();
    up(at - Vec2(5, 0));
    // A fresh touch must scroll as usual. If the view still waited for the end of the lost press,
    // x would stay at 0.
    drag(Vec2(400, 150), Vec2(360, 150), 4);
    EXPECT_FLOAT_EQ(x(), -40);

    // The view itself leaves the scene mid-drag and comes back.
    view->retain();
    drag(Vec2(400, 150), Vec2(360, 150), 4, false);
    // Leaving the scene drops the parent's reference, and the retain above keeps the view alive
    // until addChild takes a new one. The release must therefore come after addChild.
    view->removeFromParent();
    up(Vec2(360, 150));
    scene->addChild(view);
    view->release();
    director->advance(3.0);
    // Where the interrupted drag settles is not fixed here, so the next drag is measured relative
    // to it.
    float rest = x();
    drag(Vec2(400, 150), Vec2(360, 150), 4);
    EXPECT_FLOAT_EQ(x(), rest - 40);
}

TEST_F(ScrollViewTest, ForeignListenersStillSeeTheRow) {
    // The house-ad icons use plain, non-swallowing listeners of their own.
    eng::Node* icon = eng::Node::create();
    icon->setContentSize(Size(118, 118));
    view->addChild(icon);
    int began = 0, ended = 0;
    auto* l = eng::EventListenerTouchOneByOne::create();
    // Returning true claims the touch, which is what makes onTouchEnded arrive later. Unlike a
    // button's click, this listener's touch is not cancelled when the row starts to scroll: it
    // sees one begin and one end.
    l->onTouchBegan = [&](eng::Touch*) { ++began; return true; };
    l->onTouchEnded = [&](eng::Touch*) { ++ended; };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, icon);
    drag(Vec2(100, 150), Vec2(60, 150), 4);
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(x(), -40);
}

// --- page view ------------------------------------------------------------------------

class PageViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        pages = PageView::create();
        // Centred on (360, 640), the view covers x 0 to 720 and y 190 to 1090, so the drags at y
        // 640 run through its middle.
        pages->setContentSize(Size(720, 900));
        pages->setAnchorPoint(Vec2(0.5f, 0.5f));
        pages->setPosition(360, 640);
        for (int i = 0; i < 3; ++i) {
            eng::Node* p = eng::Node::create();
            p->setContentSize(Size(720, 925));
            p->setTag(i);
            pages->insertPage(p, i);
        }
        scene->addChild(pages);
        // Registered after the pages are inserted, so turns records only what happens in the test
        // itself.
        pages->addPageTurnListener([this](PageView*) { turns.push_back(pages->getCurrentPageIndex()); });
    }
    float x() const { return pages->getInnerContainerPosition().x; }
    PageView* pages = nullptr;
    std::vector<int> turns;
};

TEST_F(PageViewTest, PagesSitSideBySide) {
    ASSERT_EQ(pages->getPageCount(), 3u);
    EXPECT_EQ(pages->getPage(1)->getPosition(), Vec2(720, 0));
    EXPECT_EQ(pages->getPage(2)->getPosition(), Vec2(1440, 0));
    // Three pages of 720 give the width. The height is the view's 900, not the pages' own 925.
    EXPECT_EQ(pages->getInnerContainerSize(), Size(2160, 900));
    EXPECT_EQ(pages->getPage(3), nullptr);
}

TEST_F(PageViewTest, ScrollToPageSnapsAndReportsOnce) {
    pages->scrollToPage(1);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1); // decided at once
    // The glide takes 0.3 seconds: halfway the container is between the pages, and after the
    // second 0.15 it is exactly on page 1.
    director->advance(0.15);
    EXPECT_LT(x(), 0);
    EXPECT_GT(x(), -720);
    director->advance(0.15);
    EXPECT_FLOAT_EQ(x(), -720);
    EXPECT_EQ(turns, std::vector<int>{1});

    // Two quick "next" taps turn two pages; past the last page is clamped.
    pages->scrollToPage(pages->getCurrentPageIndex() + 1);
    // The call before has already made 2 the current index, although its glide has not moved yet.
    // This one asks for page 3 and is held at 2, the last page.
    pages->scrollToPage(pages->getCurrentPageIndex() + 1);
    director->advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_FLOAT_EQ(x(), -1440);
    pages->scrollToPage(-3);
    director->advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(x(), 0);

    // Unlike scrollToPage, this moves the container at once, with no frame stepped.
    pages->setCurrentPageIndex(2);
    EXPECT_FLOAT_EQ(x(), -1440);
}

// One way of dragging and letting go. Distance or speed can turn the page: 100 slow points stay
// and 200 turn, while a flick of 60 points in 3 frames, 1200 points a second, turns as well. A
// long slow drag goes to the nearest page: -720 - 500 = -1220 is closer to -1440 than to -720.
struct DragCase {
    const char* what;
    float dx;     // finger travel
    int steps;    // moves, one frame apart
    float rest;   // seconds the finger rests before lifting
    int expected; // page after settling, starting from page 1
};

class PageDrag : public PageViewTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PageDrag, SettlesOnAPage) {
    // Starting on the middle page leaves a neighbour on either side, so a case can turn both ways.
    pages->setCurrentPageIndex(1);
    const DragCase& c = GetParam();
    Vec2 from(360, 640);
    drag(from, from + Vec2(c.dx, 0), c.steps, false);
    // Half a second of rest takes the speed away, so distance alone decides. A rest of 0 keeps the
    // flick's speed for the release.
    director->advance(c.rest);
    up(from + Vec2(c.dx, 0));
    director->advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), c.expected);
    EXPECT_FLOAT_EQ(x(), -720.0f * float(c.expected));
    EXPECT_FALSE(pages->isMoving());
}

INSTANTIATE_TEST_SUITE_P(
    Drags, PageDrag,
    ::testing::Values(DragCase{"short slow drag stays", -100, 20, 0.5f, 1},
                      DragCase{"quarter page slow drag turns", -200, 20, 0.5f, 2},
                      DragCase{"short flick turns", -60, 3, 0, 2},
                      DragCase{"flick right turns back", 60, 3, 0, 0},
                      DragCase{"long slow drag lands on the nearest", -500, 30, 0.5f, 2},
                      DragCase{"tiny drag below the threshold", -8, 2, 0, 1}),
    uitest::ByWhat());

TEST_F(PageViewTest, BounceAtTheFirstPage) {
    drag(Vec2(100, 640), Vec2(400, 640), 10, false);
    EXPECT_GT(x(), 0); // dragged past the first page
    // Lifted at 30 points a frame, this is also a flick to the right, but with no page before the
    // first the view springs back to 0.
    up(Vec2(400, 640));
    director->advance(0.5);
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);

    pages->setBounceEnabled(false);
    drag(Vec2(100, 640), Vec2(400, 640), 10, false);
    EXPECT_FLOAT_EQ(x(), 0);
    up(Vec2(400, 640));
}

TEST_F(PageViewTest, ButtonsOnPagesClickOnlyOnTaps) {
    writePng("c_checkpoint1.png", 120, 120);
    eng::Button* b = eng::Button::create("c_checkpoint1.png");
    // With swallowing off the touch also travels on past the button, and a drag must still turn
    // the page without clicking.
    b->setSwallowTouches(false);
    b->setPosition(360, 500);
    pages->getPage(0)->addChild(b);
    int clicks = 0;
    b->addClickEventListener([&](eng::Node*) { ++clicks; });
    Vec2 at = b->convertToWorldSpace(Vec2(60, 60));
    tap(at);
    EXPECT_EQ(clicks, 1);
    drag(at, at - Vec2(300, 0), 3);
    director->advance(0.5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
}

TEST_F(PageViewTest, RemovedPagesAreForgotten) {
    // Removed through the node and not through the view, yet the page list must drop it too.
    pages->getPage(1)->removeFromParent();
    EXPECT_EQ(pages->getPages().size(), 2u);
    pages->removePageAtIndex(0);
    EXPECT_EQ(pages->getPageCount(), 1u);
    EXPECT_EQ(pages->getPage(0)->getTag(), 2);
    // The last page moves up from 1440 to the first slot, so positions follow the index and leave
    // no gap.
    EXPECT_EQ(pages->getPage(0)->getPosition(), Vec2(0, 0));
}

} // namespace
