#pragma once
// A horizontal row of full-width pages that snaps to one page. Main thread
// only.
//
// Page i sits with its lower-left corner at x = i × view width inside the
// inner container (a page of zero size is given the view's size). After a
// drag the view settles on the nearest page; a drag of a quarter page or a
// flick (kFlickSpeed) goes at least one page in its direction. Settling and
// scrollToPage take kPageTurnTime with a cubic ease-out, driven by update.
// With bounce on, the first and last page can be dragged past and spring back;
// with bounce off the drag stops at them.
//
// The current page index changes as soon as a turn is decided (so two quick
// taps on a "next" arrow turn two pages); the page-turn callback runs when
// the view comes to rest on a page other than the one last reported.
//
// Pages may be filled when first needed: with a page filler set, the filler
// runs once for each page, when the page is first asked for (getPage,
// getPages) or first comes within one page of what the view shows (showing a
// page, scrolling to one, a drag). A view of many pages then builds only
// those the player looks at.

#include "engine/ui/ScrollView.h"

#include <functional>
#include <vector>

namespace eng {

class PageView : public ScrollView {
public:
    using PageTurnCallback = std::function<void(PageView* sender)>;

    static constexpr float kPageTurnTime = 0.3f;  // seconds
    static constexpr float kFlickSpeed = 300.0f;  // points per second
    static constexpr float kTurnFraction = 0.25f; // of the page width

    ENG_CREATE_FUNC(PageView)
    bool init() override;

    void addPage(Node* page);
    // Index clamped to 0..page count.
    void insertPage(Node* page, int index);
    void removePage(Node* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    size_t getPageCount() const { return pages_.size(); }
    // Nullptr out of range.
    Node* getPage(int index) const;
    std::vector<Node*> getPages() const;

    int getCurrentPageIndex() const { return current_; }
    // Shows the page at once (index clamped).
    void setCurrentPageIndex(int index);
    // Scrolls there in `time` seconds (index clamped to the pages there are).
    void scrollToPage(int index, float time = kPageTurnTime);
    void scrollToNextPage() { scrollToPage(current_ + 1); }
    void scrollToPreviousPage() { scrollToPage(current_ - 1); }

    void addPageTurnListener(PageTurnCallback cb) { onTurn_ = std::move(cb); }

    using PageFiller = std::function<void(Node* page, int index)>;
    void setPageFiller(PageFiller f) { filler_ = std::move(f); }

    void setContentSize(const Size& s) override;

protected:
    void onDragStarted() override;
    void onReleased(const Vec2& velocity) override;
    void onAutoScrollFinished() override;

private:
    void prunePages();
    void layoutPages();
    int clampIndex(int i) const;
    Vec2 positionOfPage(int i) const;
    // Fills pages first..last (clamped) that are not filled yet.
    void fillPages(int first, int last) const;

    std::vector<RefPtr<Node>> pages_;
    mutable std::vector<bool> filled_; // beside pages_
    PageFiller filler_;
    int current_ = 0;
    int dragStartPage_ = 0;
    int reported_ = 0;
    PageTurnCallback onTurn_;
};

} // namespace eng
