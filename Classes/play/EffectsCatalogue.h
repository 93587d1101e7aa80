#pragma once
// The effects catalogue of level play: every frame animation, particle
// effect, flight path, screen snapshot and blurred backdrop the board, tiles,
// bosses and result screens ask for by name. Main thread only.
//
// The object is a stateless singleton (instance() / release()); every
// operation is also callable on the class. The only state is the snapshot
// counter, which numbers saved snapshots for the life of the process and is
// not reset by release().
//
// Frame animations load their sprite sheet into the shared sprite-frame
// cache on every call (a loaded sheet is not read again) and return a fresh
// one-shot action of duration frames x delay units x seconds per unit. When
// the sheet or its frames are missing (one log line from the cache), the
// factory answers a plain delay of that same duration instead of nothing, so
// the sequences built around it keep their timing and never receive null.
// Where a sound belongs to an effect it plays when the action is built.

#include "engine/actions/Actions.h"
#include "engine/math/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class Node;
class ParticleSystem;
class RenderTexture;
class Sprite;
} // namespace eng

class SpecialEfficiency {
public:
    static SpecialEfficiency* instance();
    static void release();

    // --- the shared sprite sheet ---------------------------------------------
    // Tiles, digits and marks ("ic_%d.png", "1.png".."5.png", "redline.png",
    // ...). Loaded by the loading screen; loading again is a no-op.
    static constexpr const char* kSharedSheet = "images.plist";
    static bool loadSharedSpriteSheet();

    // --- frame animations ------------------------------------------------------
    static eng::ActionInterval* levelFightAnimationCreate();   // lightning beam, with sound
    static eng::ActionInterval* levelRotationAnimationCreate(); // changing tile spins
    static eng::ActionInterval* congraAniCreate();             // success fireworks
    static eng::ActionInterval* levelRedLine();                // bomb warning line
    static eng::ActionInterval* levelPigPlayCreate();
    static eng::ActionInterval* levelBoss10Create();
    static eng::ActionInterval* levelBoss20Create();
    static eng::ActionInterval* levelGoldPlayCreate();
    // A random one of the six broken-pig variants.
    static eng::ActionInterval* levelBossSuccessCreate();
    static eng::ActionInterval* levelCoinBreak();
    // n = number of break variants the caller has for kind t (a value below
    // 1 is read as 1); locked bombs 26 and 27 use the sheets of 25.
    static eng::ActionInterval* levelTileBrokenNormal(int n, int t);
    // Kind 31 answers the green traffic light; kind 11 uses the sheet of 3.
    static eng::ActionInterval* levelTileDrop(int t);
    // 29 red, 28 green, any other value yellow.
    static eng::ActionInterval* levelTrafficLightAc(int t);
    static eng::ActionInterval* levelTileUp(int t);
    static eng::ActionInterval* levelLimBoom();
    static eng::ActionInterval* RockL();       // lock shake, with sound
    static eng::ActionInterval* lockDrop(int k); // lock falls, with sound
    static eng::ActionInterval* giftTurn1();
    static eng::ActionInterval* giftTurn2();
    static eng::ActionInterval* giftTurn3();
    // A random one of the six variants.
    static eng::ActionInterval* explosiveBroken();
    // d: the direction word of the sheet, "right" or "up".
    static eng::ActionInterval* giftDirec(const std::string& d);
    static eng::ActionInterval* giftDrop1();
    static eng::ActionInterval* giftDrop2();
    static eng::ActionInterval* daodanAni();
    static eng::ActionInterval* daodanyanwu();
    static eng::ActionInterval* daodanFire();
    static eng::ActionInterval* phonograph();

    // --- particle effects ------------------------------------------------------
    // Scale 1, particle life 1 s +- 1 s. A missing or broken file (one log
    // line) gives an inert system that never emits, so callers can add,
    // stop and restart it as usual.
    static eng::ParticleSystem* levelParticleNomal(int i); // "particle_texture%d.plist"
    // "particle_Over.plist", start and end colour RGB (203, 203, 203), alpha 1.
    static eng::ParticleSystem* particleOverBrokenCreate();

    // --- flight paths (C library rand()) -------------------------------------
    // Relative path of a tile flung off the board (p is not used).
    static eng::BezierConfig tileBz(const eng::Vec2& p);
    // Relative path of a rising tile from `from` to `to`.
    static eng::BezierConfig tileBzUp(const eng::Vec2& from, const eng::Vec2& to);
    // Absolute missile path.
    static eng::BezierConfig daodanBz(const eng::Vec2& from, const eng::Vec2& to);
    // Absolute path of a boss note flying to the goal bar.
    static eng::BezierConfig yinfuBz(const eng::Vec2& from, const eng::Vec2& to);

    // --- snapshots and blur ----------------------------------------------------
    // Called with the snapshot and the full path of the written file ("" when
    // unsaved or when writing failed).
    using SnapshotCallback = std::function<void(eng::RenderTexture*, const std::string& path)>;
    // Renders the running scene into a render texture of the window size.
    // save: numbers it ("ScreenShot_%04d.png", first 0001, RGBA, in the
    // writable directory) and calls back once written (a later frame).
    // Unsaved: calls back at once with "". Nullptr without a director scene.
    static eng::RenderTexture* ScreenShot(bool save, SnapshotCallback callback);
    // The sprite's picture blurred into a new render texture of its content
    // size (cleared to transparent). Nullptr for a sprite without a picture.
    static eng::RenderTexture* SpriteBlurer(eng::Sprite* sprite, float radius, float samples);
    // A blurred snapshot of the screen, named "spriteBlur", centred on the
    // running scene at z-order z; callers remove it by that name. Nullptr
    // without a running scene.
    static constexpr const char* kBlurNodeName = "spriteBlur";
    static eng::Sprite* addSpriteBlurer(int z);
    // Number of snapshots saved so far by this process.
    static int snapshotCounter();

    // --- other -----------------------------------------------------------------
    // Scales an effect node to the board: content scale on 8 x 8, x 0.88 on
    // 9 x 9, x 0.8 on 10 x 10; another board size leaves it unchanged.
    static void scaleSetting(eng::Node* node);
    // A sprite of the cache frame with that name; nullptr (one log line)
    // when the frame is unknown.
    static eng::Sprite* createSpriteWithPlist(const std::string& name);
    // Whole seconds since the Unix epoch (eng::Clock): the clock of every
    // time the game stores or compares.
    static int64_t getNowTime();

private:
    SpecialEfficiency() = default;
};
