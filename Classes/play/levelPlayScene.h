#pragma once
// The scene that runs one level. Level loading (levelLayer::jumpToLevelN)
// fills the game state and the board and choice models, then builds this
// scene through the play-scene factory, which this module installs at load
// time. The scene builds the screen from "GameLevelLayer_kelpo.csb", puts
// the board view (TerisBoard) on it and the tray (TerisChoice) under it,
// turns touches into drags, previews and drops, and drives every step:
// lay the piece, clear lines one frame later, refill the tray, and test for
// success ("check", 0.5 s later) and failure ("OverLim").
//
// The scene connects the models, the views and the services; the rules live
// in the board and choice models.
//
// Seams. Goals and results, the wheel and guidance, bosses and the pause
// layer are built in their own modules. Each installs its operations into
// levelPlayScene::hooks() once at load time (a static registration in its
// .cpp). Every hook receives the scene; the scene's state below is public
// for them. An empty hook does the documented fallback, so that the play
// loop runs with any subset installed. Hooks are called on the main thread
// only, from inside the scene's touch handlers, scheduled callbacks and
// event listeners; a hook that starts delayed work runs it as actions or
// schedules on the scene (or a child), so that it dies with the scene.
//
// Ownership: the scene owns its nodes and the tray object; the board model,
// the choice model and the game state are process-wide and outlive it, so
// leaving a level (clearAndBackToLevel) empties the board and the tray.

#include "board/TerisTileDefine.h"
#include "engine/base/Events.h"
#include "engine/base/Object.h"
#include "engine/math/Geometry.h"
#include "engine/scene/Node.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Button;
class ProgressBar;
class Sprite;
} // namespace eng
class TerisBoard;
class TerisBoardModel;
class TerisChoice;
class TerisTile;
class bossSp;

class levelPlayScene : public eng::Scene {
public:
    // --- seams into the other play modules ------------------------------------
    struct Hooks {
        using SceneOp = std::function<void(levelPlayScene&)>;

        // Goals and results.
        // Fills the goal bar ("top_bg" groups) when the scene is built.
        SceneOp setLayerTaskUI;
        // The goal banner, run by "initGoal" 0.1 s after the build. The hook
        // must call scene.goalBannerClosed() when the banner is gone.
        // Fallback: goalBannerClosed() at once.
        SceneOp initGoals;
        // Listener of "getScore": refresh the goal bar, then the success test.
        // Fallback: checkLevelSuccess().
        SceneOp updateScore;
        // The success test; sets touchLock / levelWon and opens the success
        // screen at most once (successShown). Fallback: nothing.
        SceneOp checkLevelSuccess;
        // The failure screen. The scene has already set levelOver and
        // touchLock. Its continue refills the tray itself (scene.tray) and
        // clears levelOver and touchLock. Fallback: nothing (the level stays
        // locked; the back button still leaves).
        SceneOp gameOverUI;

        // Wheel button and guidance.
        // Sets up the wheel group, button and bar at the build.
        SceneOp initSlyStatue;
        // Start or restart the guidance after the goal banner. Fallback: none.
        SceneOp initfirstLead;
        // After a successful drop while "Vu_new" <= 3: advance the guidance.
        SceneOp advanceLead;
        // At a touch end while the wheel button is disabled.
        SceneOp checkCanSlyUse;
        // From the failure test: disable the wheel button when no 2x2 is free.
        SceneOp checkSlyCanUse;
        // Each run of "check": the wheel bar from GameState::wheelCharge.
        SceneOp refreshSlyBar;
        // Whether the wheel button is currently disabled (for the touch-end
        // test). Fallback: slyButton is set and not enabled.
        std::function<bool(levelPlayScene&)> slyButtonDisabled;
        // "resumSly" arrived; GameState::wheelVideoReady is already true.
        // Fallback: slyButton enabled and bright.
        SceneOp onResumSly;
        // First-start milestone event at the build, first-end at success.
        SceneOp udFunc;
        SceneOp udFuncEnd;
        // Stop and hide the wheel hint hand (at every touch begin).
        // Fallback: `hand` stopped and hidden.
        SceneOp hideHintHand;

        // Bosses.
        // Builds the boss view of `type` over `tile` (the tile view of the
        // boss's anchor cell), adds it to the board at z-order 10 with the
        // tile's scale and starts its entry animation. Return it to be
        // listed in GameState::bossSprites; nullptr lists nothing.
        std::function<bossSp*(levelPlayScene&, int type, TerisTile* tile)> createBoss;
        // Full lines crossed boss lines `hits` times: every listed boss
        // view runs runBreakAction(hits) and its stay time is reset.
        std::function<void(levelPlayScene&, int hits)> bossesHit;
        // A step without a full line: every boss view addStaytime().
        SceneOp bossesStay;
        // The boss goal is met: every boss view breaks apart.
        SceneOp bossesDefeated;
        // The player gave up: every boss view leaves the greyed board.
        SceneOp bossesRemove;

        // Pause layer: add it to the scene at z-order 10 (the scene has
        // checked boardPhase and played the button sound).
        SceneOp openPause;
    };
    static Hooks& hooks();

    // --- lifecycle --------------------------------------------------------------
    static levelPlayScene* create();
    bool init() override;
    ~levelPlayScene() override;
    // Per frame: hands over a gift won on the lucky wheel (into the tray's
    // middle slot).
    void update(float dt) override;

    // --- the play loop ----------------------------------------------------------
    // Whether the dragged piece may be laid, and at which origin cell.
    bool tryLayCurrentShape(int& row, int& col);
    // Lays the dragged piece at (row, col) and starts the step.
    void putLipAndRefresh(TerisBoardModel* model, int row, int col);
    // One frame after a drop: lightning beams and full lines, then "check".
    void checkGameStateAfterStep(int cellCount);
    // Clears lines: mode 1 full lines, 2 lightning beams. `extra` is unused.
    void removeFunc(const std::vector<int>& rows, const std::vector<int>& cols, int extra, int mode);
    using PieceMap = std::map<std::pair<float, float>, int>; // cell centre (world) -> kind
    void setRowsParticle(const PieceMap& pieces);
    void setColsParticle(const PieceMap& pieces);
    // The falling locks of a locked bomb at a world position.
    void fourLockDrop(bool turned, const eng::Vec2& position);
    // Shakes the running scene for `duration` seconds.
    void setShockScreen(float duration);
    // Where the combo sign is shown (scene space).
    eng::Vec2 convertLablePos() const;
    // Schedules the failure test "OverLim" 0.5 s later.
    void checkGameOver();
    // Leaves for the level map; empties the board and the tray. The button
    // sound plays unless the tap that led here has played it already.
    void clearAndBackToLevel(bool clickSound = true);
    // Called by the goal banner when it closes: first tray fill, guidance.
    void goalBannerClosed();
    // The success test through its hook (also used by the step code).
    void checkLevelSuccess();

    // --- state (public for the other play modules) ------------------------------
    eng::Node* layoutRoot = nullptr;        // "kelpoCsb"
    eng::Sprite* background = nullptr;      // "b_beijing.png"
    TerisBoard* board = nullptr;            // child of the scene
    eng::Node* trayHolder = nullptr;        // layout child "pgc_choice"
    eng::RefPtr<TerisChoice> tray;
    eng::Button* pauseButton = nullptr;     // "top_bg"/"pgc_pause"
    eng::Button* backButton = nullptr;      // "top_bg"/"Button_4"
    int trackedTouch = -1;
    bool touchLock = false;
    bool levelWon = false;
    bool levelOver = false;
    bool successShown = false;
    int linesThisStep = 0;
    eng::Vec2 lastDropPoint;                // touch location, y + 150
    // Layout units the layout's bottom group (tray, wheel group) moved down
    // to reach the bottom of the safe area; 0 on a 9:16 screen.
    float bottomShift = 0;

    // Wheel button and guidance: members of the scene, set up and used by
    // that module's hooks (all null / initial until then).
    eng::Node* slyGroup = nullptr;          // layout child "e_zhi1_1"
    eng::Button* slyButton = nullptr;       // its "Button_1"
    eng::ProgressBar* slyBar = nullptr;     // the charge bar
    eng::Sprite* hand = nullptr;            // guidance hand, reused as the wheel hint hand
    bool slyCharged = false;
    int freeHintsLeft = 0;

    // Named callbacks, z-orders and sounds used by the loop.
    static constexpr const char* kLayoutFile = "GameLevelLayer_kelpo.csb";
    static constexpr const char* kLayoutName = "kelpoCsb";
    static constexpr const char* kCheck = "check";
    static constexpr const char* kOverLim = "OverLim";
    static constexpr const char* kClose = "close";
    static constexpr const char* kInitGoal = "initGoal";
    static constexpr const char* kAfterDrop = "afterDrop"; // the step's next-frame clearing
    static constexpr float kTouchLockTime = 0.21f;  // seconds
    static constexpr float kCheckDelay = 0.5f;      // seconds
    static constexpr float kOverLimDelay = 0.5f;    // seconds
    static constexpr float kDropLift = 150;         // design units added to the drop point's y
    static constexpr float kTrayHolderY = 200;      // layout units, before the bottom group's shift
    static constexpr int kPreviewKind = 45;
    static constexpr int kComboZ = 8; // over the guidance overlay, under the pause layer

private:
    void buildLayout(eng::Node* layout);
    void pinBars();
    void buildBoardAndTray();
    void buildButtons();
    void buildBosses();
    void buildListeners();
    void finishBuild();

    bool onTouchBegan(eng::Touch* touch);
    void onTouchMoved(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void onTouchCancelled(eng::Touch* touch);
    void updatePreview();
    // While the wheel button is disabled: whether it can be enabled now.
    void recheckSlyButton();
    void runCheck();
    void overLim();
    void showCombo(int lines);

    eng::EventSubscription scoreSub_;
    eng::EventSubscription slySub_;
    eng::EventListener* touchListener_ = nullptr; // owned by the dispatcher, bound to this node
};
