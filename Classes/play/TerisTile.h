#pragma once
// The view of one tile definition (kind and state): the kind's picture
// "ic_%d.png" from the shared sprite sheet and the extra layers some kinds
// carry, the enlarged gift look, the grey look of an unusable tray piece,
// the tap reaction of decorative kinds and the break animation of a won
// level. The board view keeps one per occupied cell; tray pieces are built
// from them. Main thread only.
//
// The look changes only through the update operations, and only when the
// definition really changes. Layers added by one redraw stay until a later
// redraw removes or hides them ("shadow" goes on every redraw to a picture
// other than "ic_1.png"; lock halves are hidden when a bomb loses its locks).
//
// Named children (looked up by the board view and the play scene):
//   "shadow"  overlay of kinds 3, 28, 29, 30
//   "Tex"     countdown digit of kinds 25, 26, 27; its tag is the count left
//   "Left", "Right"  lock halves (26 both, 27 right); "btRock" their button
//   "scaleBt" touch area of the tap reaction (3, 5, 18, 28, 29, 30)
// A gift tile (42, 43, 44) is itself named "isGift".

#include "board/TerisTileDefine.h"
#include "engine/actions/Action.h"
#include "engine/scene/Sprite.h"

#include <string>

class TerisTile : public eng::Sprite {
public:
    static constexpr const char* kShadow = "shadow";
    static constexpr const char* kCounter = "Tex";
    static constexpr const char* kLeftLock = "Left";
    static constexpr const char* kRightLock = "Right";
    static constexpr const char* kLockButton = "btRock";
    static constexpr const char* kTapArea = "scaleBt";
    static constexpr const char* kGiftName = "isGift";
    static constexpr const char* kGreyPicture = "ic_graysquare.png";
    static constexpr int kCounterStart = 5;

    // The frame name of kind k: "ic_%d.png" for the tile kinds, and for the
    // other kinds of 1..49 when the sprite-frame cache has that frame; ""
    // otherwise (and for every value outside 1..49): the tile then shows
    // nothing of its own.
    static std::string pictureName(TerisColor k);

    // size: the size the board or piece gives its tiles (design units); only
    // the gift look uses it. Nullptr when the sprite cannot be initialised.
    static TerisTile* create(const TerisTileDefine& def, const eng::Size& size);
    bool init(const TerisTileDefine& def, const eng::Size& size);

    // An equal definition changes nothing, not even the stored size.
    void updateDefine(const TerisTileDefine& def, const eng::Size& size);
    // Same kind, state 1 (usable) or 2 (unusable, grey).
    void updateUsable(bool usable);
    // Same state, another kind.
    void updateSpeColor(TerisColor kind);
    // Redraws from the definition (see the class comment).
    void updateView();

    // The break animation of a won level: 0.5 s, then the grey burst on the
    // running scene (z-order 10) at the tile's world position while the
    // tile shrinks to nothing in 0.2 s.
    eng::FiniteTimeAction* brokenAction();
    // The tap reaction (at most one per tile); k picks the sound: 5 candy,
    // 3 duck, others silent.
    void addTileScaleBt(int k);

    const TerisTileDefine& tileDefine() const { return def_; }
    const eng::Size& tileSize() const { return size_; }
    // The frame name the last redraw showed ("" when the kind has none).
    const std::string& shownPicture() const { return picture_; }

    void draw(eng::Renderer* r, const eng::Affine& world) override;

private:
    void applyPicture(const std::string& name);
    eng::Sprite* addCentred(eng::Sprite* s, int z, const char* name = nullptr);
    void addOverlay(const char* frame);
    void addUnderlay(const char* frame);
    void addGlow();
    void applyGiftLook();
    void addFuse();
    void addCounter();
    eng::Sprite* addLock(bool right);
    void addLockButton(bool both);

    TerisTileDefine def_;
    eng::Size size_;
    std::string picture_;
};
