/*
 * Keeps a row of pages inside the scroll view's container and moves the container so that one page
 * fills the view. pages_ and filled_ run in parallel, so an insertion or removal must change both.
 * current_ is the page decided on, while reported_ is the last one told to the listener; the two
 * are compared when a scroll finishes. A released drag picks its target page and ends in
 * scrollToPage like a programmatic turn.
 */
#include "engine/ui/PageView.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

bool PageView::init() {
    if (!ScrollView::init()) return false;
    setDirection(Direction::Horizontal);
    setInertiaScrollEnabled(false); // settling replaces the glide
    setScrollBarEnabled(false);
    return true;
}

void PageView::setContentSize(const Size& s) {
    ScrollView::setContentSize(s);
    layoutPages();
}

// Pages the game removed with removeFromParent are forgotten.
void PageView::prunePages() {
    // Compacts both lists in place and keeps their order: when B of A, B, C has left, C moves to
    // slot 1 and the lists shrink to 2.
    size_t w = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i]->getParent() != inner_) continue;
        if (w != i) {
            pages_[w] = std::move(pages_[i]);
            filled_[w] = filled_[i];
        }
        ++w;
    }
    pages_.resize(w);
    filled_.resize(w);
}

void PageView::fillPages(int first, int last) const {
    if (!filler_) return;
    for (int i = std::max(first, 0); i <= last && i < int(pages_.size()); ++i) {
        if (filled_[size_t(i)]) continue;
        // Marked before the call, so a filler that asks for the same page through getPage does not
        // start itself again.
        filled_[size_t(i)] = true;
        RefPtr<Node> page = pages_[size_t(i)]; // the filler may do anything
        filler_(page.get(), i);
    }
}

void PageView::layoutPages() {
    // The container does not exist until the base init has made it.
    if (!inner_) return;
    prunePages();
    const float w = size_.width;
    for (size_t i = 0; i < pages_.size(); ++i) {
        Node* p = pages_[i].get();
        if (p->getContentSize() == Size()) p->setContentSize(size_);
        Vec2 corner(float(i) * w, 0);
        if (p->isIgnoreAnchorPointForPosition()) {
            p->setPosition(corner);
        } else {
            Vec2 a = p->getAnchorPointInPoints();
            // A node's position is that of its anchor, so the scaled anchor offset is added to the
            // corner. Page 2 of a 320 wide view, 320 by 200 with its anchor in the middle, goes to
            // (800, 100).
            p->setPosition(corner + Vec2(a.x * p->getScaleX(), a.y * p->getScaleY()));
        }
    }
    // An empty view still gets a container one page wide.
    float n = float(std::max<size_t>(1, pages_.size()));
    Node* inner = inner_;
    inner->setContentSize(Size(n * w, size_.height));
    current_ = clampIndex(current_);
    // A drag or scroll in progress keeps its position and settles by itself.
    if (!isMoving()) inner->setPosition(positionOfPage(current_));
}

int PageView::clampIndex(int i) const {
    if (pages_.empty()) return 0;
    return std::clamp(i, 0, int(pages_.size()) - 1);
}

Vec2 PageView::positionOfPage(int i) const { return Vec2(-float(i) * size_.width, 0); }

void PageView::addPage(Node* page) { insertPage(page, int(pages_.size())); }

void PageView::insertPage(Node* page, int index) {
    if (!page) return;
    prunePages();
    ENG_ASSERT(page->getParent() == nullptr, "PageView::insertPage: the page already has a parent");
    if (page->getParent()) return;
    index = std::clamp(index, 0, int(pages_.size()));
    pages_.insert(pages_.begin() + index, RefPtr<Node>(page));
    filled_.insert(filled_.begin() + index, false);
    inner_->addChild(page);
    layoutPages();
}

void PageView::removePage(Node* page) {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].get() == page) {
            removePageAtIndex(int(i));
            return;
        }
    }
}

void PageView::removePageAtIndex(int index) {
    prunePages();
    if (index < 0 || index >= int(pages_.size())) return;
    // This reference keeps the page alive once the list has dropped its own.
    RefPtr<Node> page = pages_[index];
    pages_.erase(pages_.begin() + index);
    filled_.erase(filled_.begin() + index);
    page->removeFromParent();
    layoutPages();
}

void PageView::removeAllPages() {
    for (auto& p : pages_) p->removeFromParent();
    pages_.clear();
    filled_.clear();
    current_ = reported_ = 0;
    layoutPages();
}

Node* PageView::getPage(int index) const {
    if (index < 0 || index >= int(pages_.size())) return nullptr;
    fillPages(index, index);
    // The filler may have removed pages, so the index and then the parent are checked again.
    if (index >= int(pages_.size())) return nullptr;
    Node* p = pages_[index].get();
    return p->getParent() == inner_ ? p : nullptr;
}

std::vector<Node*> PageView::getPages() const {
    fillPages(0, int(pages_.size()) - 1);
    std::vector<Node*> out;
    for (const auto& p : pages_)
        if (p->getParent() == inner_) out.push_back(p.get());
    return out;
}

void PageView::setCurrentPageIndex(int index) {
    prunePages();
    current_ = clampIndex(index);
    stopScrolling();
    // Time 0 moves the container at once and runs the page-turn listener from within this call if
    // the page is a new one.
    startAutoScroll(positionOfPage(current_), 0);
    fillPages(current_ - 1, current_ + 1);
}

void PageView::scrollToPage(int index, float time) {
    prunePages();
    const int from = current_;
    current_ = clampIndex(index);
    startAutoScroll(positionOfPage(current_), time);
    // Every page the scroll passes shows on the way.
    fillPages(std::min(from, current_) - 1, std::max(from, current_) + 1);
}

void PageView::onDragStarted() {
    dragStartPage_ = current_;
    fillPages(current_ - 1, current_ + 1);
}

void PageView::onReleased(const Vec2& velocity) {
    const float w = size_.width;
    if (w <= 0 || pages_.empty()) return;
    float offset = -inner_->getPositionX();
    float dragged = inner_->getPositionX() - dragStartInner_.x; // > 0: finger moved right
    // Nearest page: an offset of 500 at width 320 gives 1.56, hence page 2.
    int target = int(std::lround(offset / w));
    // Nearest is still the starting page, so a shorter drag or a flick may turn it. At width 320,
    // a drag from page 1 by -90 rounds back to 1 but passes the -80 limit and goes to 2.
    // scrollToPage clamps a target beyond either end.
    if (target == dragStartPage_) {
        if (dragged <= -w * kTurnFraction || velocity.x <= -kFlickSpeed) target = dragStartPage_ + 1;
        else if (dragged >= w * kTurnFraction || velocity.x >= kFlickSpeed) target = dragStartPage_ - 1;
    }
    scrollToPage(target, kPageTurnTime);
}

void PageView::onAutoScrollFinished() {
    if (current_ == reported_) return;
    reported_ = current_;
    if (onTurn_) {
        // The copy keeps the function alive if the listener replaces itself.
        auto cb = onTurn_;
        cb(this);
    }
}

} // namespace eng
