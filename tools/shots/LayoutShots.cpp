// Renders each layout file the way its screen shows it (background, dimmed
// backdrop under panels, the goal group of one goal kind made visible) and
// saves the window as a PNG, so that every screen can be looked at.
//
//   layout_shots <Resources dir> <output dir> [<unpacked house-ad creatives dir>]
//
// With the third argument it also shows the first creative's house
// interstitial with the row of every creative's icon under it.

#include "engine/base/Director.h"
#include "engine/base/Files.h"
#include "engine/layout/CcbReader.h"
#include "engine/layout/LayoutReader.h"
#include "engine/platform/Window.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/ColorLayer.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Screen centres the layout root over the background. Centre does the same but puts a dimming
// layer between the two. Origin also dims, but leaves the root at the position its layout gives
// it.
enum class Place { Screen, Centre, Origin };

// The shot table in main fills this by position, so a field added or moved here shifts every row
// of that table. An empty list, map or string means the layout is left as loaded in that respect.
struct Shot {
    std::string layout;
    std::string out;
    Place place;
    std::vector<std::string> show;                 // hidden nodes the screen shows
    std::vector<std::string> hide;                 // nodes the screen hides
    std::map<std::string, std::string> texts;      // label texts the screen sets
    std::map<std::string, std::string> frames;     // pictures the screen sets
    std::string timeline;                          // animation to play
};

// Looks each name up anywhere below root and skips names that are not found, so a misspelt node
// name changes nothing and prints nothing. Texts need a Label and frames a Sprite; a node of
// another type is skipped as well. Hiding runs after showing, so a name in both lists ends up
// hidden.
void apply(Node* root, const Shot& s) {
    for (const auto& n : s.show)
        if (Node* c = root->findDescendantByName(n)) c->setVisible(true);
    for (const auto& n : s.hide)
        if (Node* c = root->findDescendantByName(n)) c->setVisible(false);
    for (const auto& [n, t] : s.texts)
        if (auto* l = dynamic_cast<Label*>(root->findDescendantByName(n))) l->setString(t);
    for (const auto& [n, f] : s.frames)
        if (auto* sp = dynamic_cast<Sprite*>(root->findDescendantByName(n))) sp->setSpriteFrame(f);
}

// A tile as the tile view draws it: picture, underlay, overlay, digit, locks.
Sprite* tile(int kind) {
    // The picture is looked up by frame name, so the sprite sheet has to be registered first,
    // which main does before drawing any shot. A kind without a picture gives null, and callers
    // leave that cell empty.
    Sprite* t = Sprite::createWithSpriteFrameName("ic_" + std::to_string(kind) + ".png");
    if (!t) return nullptr;
    Size cs = t->getContentSize();
    Vec2 mid(cs.width / 2, cs.height / 2);
    // Adds one centred picture to the tile at the given depth: negative depths lie behind the
    // tile's own picture, positive ones over it. A missing frame is skipped and the tile is still
    // returned.
    auto layer = [&](const std::string& frame, int z) {
        if (Sprite* l = Sprite::createWithSpriteFrameName(frame)) {
            l->setPosition(mid);
            t->addChild(l, z);
            return l;
        }
        // The cast is needed because both returns of the lambda must deduce the same type; a bare
        // nullptr would not compile next to the Sprite pointer above.
        return static_cast<Sprite*>(nullptr);
    };
    if (kind == 2 || kind == 4 || kind == 49) layer("ic_1.png", -1);
    if (kind == 10) layer("ic_3.png", -1);
    if (kind == 48) layer("ic_48_1.png", -1);
    if (kind == 3 || kind == 28 || kind == 29 || kind == 30) layer("ic_" + std::to_string(kind) + "_1.png", 2);
    if (kind == 18) layer("ic_18C.png", 2);
    // Kinds 25 to 27 share the digit. On top of it 26 gets two locks, one plain and one mirrored,
    // 27 only the mirrored one, and 25 none.
    if (kind >= 25 && kind <= 27) layer("5.png", 10);
    if (kind == 26 || kind == 27) {
        if (kind == 26)
            if (Sprite* l = Sprite::create("a_lock.png")) {
                l->setPosition(mid);
                t->addChild(l, 12);
            }
        if (Sprite* r = Sprite::create("a_lock.png")) {
            r->setPosition(mid);
            r->setScaleX(-1);
            t->addChild(r, 11);
        }
    }
    return t;
}

// A board of every tile kind and a tray of three pieces, on the play layout.
void sampleBoard(Node* root) {
    const int n = 8;
    // 624 / 8 gives 78 units per cell, so the eight columns run from x 48 to 672 in the layout's
    // coordinates.
    const float cell = 624.0f / n;
    const Vec2 origin(48, 420);
    // Zero marks an empty cell. Row 0 is the lowest on screen, since y grows upwards with r. The
    // second dimension must stay equal to n, which bounds the column loop.
    const int rows[4][8] = {{1, 1, 2, 0, 0, 4, 1, 1},
                            {3, 0, 5, 5, 0, 18, 0, 25},
                            {10, 11, 0, 0, 26, 27, 0, 1},
                            {28, 29, 30, 31, 0, 0, 48, 49}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < n; ++c)
            if (rows[r][c])
                if (Sprite* t = tile(rows[r][c])) {
                    // The half cell puts the tile's position at the middle of its cell: row 0,
                    // column 0 lands at 48 + 39 = 87, 420 + 39 = 459.
                    t->setPosition(origin.x + (c + 0.5f) * cell, origin.y + (r + 0.5f) * cell);
                    root->addChild(t, 1);
                }
    // tray pieces at the tray's rest positions, in the tray look (0.4 x 0.95)
    const std::vector<std::vector<std::pair<int, int>>> pieces = {
        {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}};
    // Kind used for the first cell of each piece; the remaining cells are kind 1. Only the middle
    // piece therefore shows a different tile.
    const int special[3] = {1, 3, 1};
    const float restX[3] = {160, 360, 560};
    for (int p = 0; p < 3; ++p) {
        Node* piece = Node::create();
        piece->setPosition(restX[p], 203);
        piece->setScale(0.4f);
        // Starting values outside any cell coordinate used above, so the first cell replaces both.
        int minX = 99, maxX = -99;
        for (auto [x, y] : pieces[p]) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        // Centres the piece horizontally on its rest position. Cells 0 to 2 give cx = 1 and
        // offsets of -78, 0 and 78; cells 0 to 1 give cx = 0.5 and offsets of -39 and 39. Height
        // is not centred: cell row 0 sits on the rest line and the others go up from it.
        float cx = (minX + maxX) / 2.0f;
        for (size_t k = 0; k < pieces[p].size(); ++k) {
            auto [x, y] = pieces[p][k];
            if (Sprite* t = tile(k == 0 ? special[p] : 1)) {
                t->setPosition((x - cx) * cell, y * cell);
                // This multiplies with the piece's 0.4, so a tray tile is drawn at 0.38 of its
                // picture size, while the spacing shrinks by 0.4 only and leaves a small gap.
                t->setScale(0.95f);
                piece->addChild(t, 2);
            }
        }
        root->addChild(piece, 3);
    }
}

// Tries the name as an image file first and as a sprite sheet frame second, so callers need not
// know where a picture lives. Returns null and leaves the parent untouched when neither exists.
Sprite* add(Node* parent, const std::string& file, Vec2 pos, int z, Vec2 anchor = Vec2(0.5f, 0.5f)) {
    Sprite* sp = Sprite::create(file);
    if (!sp) sp = Sprite::createWithSpriteFrameName(file);
    if (!sp) return nullptr;
    sp->setAnchorPoint(anchor);
    sp->setPosition(pos);
    parent->addChild(sp, z);
    return sp;
}

// The level map as the map scene builds it (it has no layout file): header,
// back button, page arrows and one page of twelve level buttons, with levels
// up to `best` open and the marker on `now`.
void levelMap(Scene* scene, int page, int best, int now) {
    const float W = 720, H = 1280;
    add(scene, "b_beijing.png", Vec2(W / 2, H / 2), 1);
    // The anchor is the middle of the bottom edge, so 1120 is where the header's lower edge sits,
    // whatever the height of the picture.
    Sprite* leather = add(scene, "c_leather.png", Vec2(W / 2, 1120), 2, Vec2(0.5f, 0));
    add(scene, "c_levellogo.png", leather->getPosition() + Vec2(0, 80), 3);
    Vec2 back = leather->getPosition() + Vec2(-220, 80);
    if (Sprite* b = add(scene, "d_zuo1.png", back, 3))
        add(b, "d_logo3.png", Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2), 2);
    add(scene, "d_zuo.png", back, 2);
    // The arrows are placed around (360, 140), at x 240 and 480. The right one is the same picture
    // mirrored.
    Vec2 q(W / 2, H / 2 - 500);
    if (Sprite* r = add(scene, "c_button1.png", q + Vec2(120, 0), 4)) r->setScaleX(-1);
    add(scene, "c_button1.png", q + Vec2(-120, 0), 4);
    add(scene, "d_zuo.png", q + Vec2(120, 0), 3);
    add(scene, "d_zuo.png", q + Vec2(-120, 0), 2);
    float w = 150, h = 150;
    for (int j = 0; j < 12; ++j) {
        // Zero-based level index across pages: page 1 starts at 12, which is shown as level 13.
        int k = page * 12 + j;
        // Columns are 1.3 * 150 = 195 apart, giving x 165, 360 and 555.
        float x = W / 2 + (j % 3 - 1) * 1.3f * w;
        // j / 3 is an integer division on purpose: it is the row number 0 to 3, giving y 700, 520,
        // 340 and 160.
        float y = 700 - 180 * (j / 3);
        // k counts from 0 and best from 1, so best = 8 opens indices 0 to 7, that is levels 1 to
        // 8.
        bool open = k < best;
        add(scene, open ? "c_checkpoint1.png" : "c_checkpoint3.png", Vec2(x, y), open ? 2 : 3);
        add(scene, "c_checkpoint2.png", Vec2(x, y - 8), 1);
        if (Label* n = Label::createWithBMFont("fonts/guankashuzi.fnt", std::to_string(k + 1))) {
            n->setAnchorPoint(Vec2(0.5f, 0.5f));
            n->setPosition(x, y + h / 2);
            scene->addChild(n, 4);
        }
        // now is a one-based level number. If it lies on another page, no marker is drawn.
        if (k + 1 == now) add(scene, "ic_now.png", Vec2(x + 60, y + 140), 5);
    }
}

// The home screen as the home scene builds it from its layout.
void homeScreen(Scene* scene) {
    const float W = 720, H = 1280;
    Node* tree = LayoutReader::createNode("GameChoose_kelpo.csb");
    if (!tree) return;
    tree->setAnchorPoint(Vec2(0.5f, 0.5f));
    tree->setPosition(W / 2, H / 2);
    scene->addChild(tree, 2);
    // The off-centre anchor is pinned to the screen corner, so 23% of the picture's width and 32%
    // of its height fall outside the screen.
    add(scene, "b_accessories3.png", Vec2(0, 0), 3, Vec2(0.23f, 0.32f));
    add(scene, "b_beijing.png", Vec2(W / 2, H / 2), 0);
    // The position and the button size have to be read before the loop below removes the nodes
    // they come from.
    Vec2 p = tree->getChildByName("Sprite_18")->getPosition() + Vec2(0, 120);
    Size bs = tree->getChildByName("Node_2")->getChildByName("Button_4")->getContentSize();
    for (const char* n : {"Sprite_18", "Sprite_17", "Node_1", "Node_2"}) tree->removeChildByName(n);
    Node* holder = Node::create();
    holder->setPosition(p);
    // The holder goes into the layout tree, not the scene, because p is in the tree's coordinates.
    // Its depth of 2 keeps the button above the groove added at depth 1.
    tree->addChild(holder, 2);
    if (Sprite* b = add(holder, "b_button.png", Vec2(0, 0), 2)) {
        if (Sprite* play = add(b, "e_play.png", Vec2(bs.width / 2, bs.height / 2), 1)) play->setScale(1.2f);
    }
    add(tree, "b_button_-groove.png", p, 1);
}

} // namespace

// Returns 2 for missing arguments, and 1 if the window does not open or at least one picture
// failed. A failed picture does not stop the ones after it.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: layout_shots <Resources dir> <output dir>\n");
        return 2;
    }
    std::string res = argv[1], outDir = argv[2];
    std::vector<std::string> paths = {res};
    for (const char* f : {"res", "fonts", "image", "imageplist", "Shaders", "music", "VuRes"})
        paths.push_back(res + "/" + f);
    Files::instance().setSearchPaths(paths);

    Window window;
    Window::Options o;
    o.width = 720;
    o.height = 1280;
    o.resizable = false;
    o.vsync = false;
    if (!window.open(o)) {
        std::fprintf(stderr, "layout_shots: no GL ES 2 window (run under xvfb-run)\n");
        return 1;
    }
    // The design size equals the requested window size, so coordinates in this tool can be read as
    // positions in a 720 x 1280 picture.
    Director::instance()->setDesignResolutionSize(720, 1280, ResolutionPolicy::ShowAll);
    SpriteFrameCache::instance().addSpriteFramesWithFile("images.plist");

    const std::vector<std::string> goal4 = {"x3Logo", "x3Tex", "x3Logo1", "x3Tex1", "x3dian1", "x3dian2"};
    // Values follow the field order of Shot: layout, output name, place, show, hide, texts,
    // frames, timeline. Output names must differ, or a later shot overwrites an earlier one.
    std::vector<Shot> shots = {
        {"SplashLayer_kelpo.csb", "splash.png", Place::Screen, {}, {}, {}, {}, "animation1"},
        {"GameChoose_kelpo.csb", "home.png", Place::Screen, {}, {}, {}, {}, ""},
        {"GameLevelLayer_kelpo.csb", "play_goal4.png", Place::Screen, goal4, {},
         {{"Text_10", "24"}, {"x3Tex", "12"}, {"x3Tex1", "7"}}, {{"x3Logo", "ic_3.png"}, {"x3Logo1", "ic_19.png"}},
         ""},
        {"GameLevelLayer_kelpo.csb", "play_goal3.png", Place::Screen, {"x2ScoreTex", "x2Logo", "x2dian1", "x2Tex"},
         {}, {{"Text_10", "7"}, {"x2ScoreTex", "80/35"}, {"x2Tex", "6"}}, {{"x2Logo", "ic_2.png"}}, ""},
        {"gameGoals_kelpo.csb", "goal_banner.png", Place::Centre, {"x1Logo", "x1dian1", "x1Tex"}, {},
         {{"Text_10", "12"}, {"x1Tex", "15"}}, {{"x1Logo", "ic_25.png"}}, ""},
        {"gameGoals_kelpo.csb", "goal_banner_score.png", Place::Centre, {"x0ScoreTex"}, {},
         {{"Text_10", "3"}, {"x0ScoreTex", "GOAL: 120"}}, {}, ""},
        {"gameWin.csb", "success.png", Place::Centre, {"x3Logo", "x3Logo1", "x3dui1", "x3dui2"}, {"btnNext_0"}, {},
         {{"x3Logo", "ic_5.png"}, {"x3Logo1", "ic_48.png"}}, ""},
        {"gameFailLayer_kelpo.csb", "failure.png", Place::Centre, {"x1Logo", "x1dui"}, {}, {},
         {{"x1Logo", "ic_3.png"}}, ""},
        {"gamePauseLayer_kelpo.csb", "pause.png", Place::Centre, {}, {}, {}, {}, ""},
        {"Slyer_Node.csb", "wheel.png", Place::Origin, {}, {}, {}, {}, ""},
    };
    int failed = 0;
    for (const auto& s : shots) {
        Scene* scene = Scene::create();
        Director::instance()->replaceScene(scene);
        // The frame is stepped while the new scene is still empty, so the layout's own animation
        // starts from zero at the advance further down.
        Director::instance()->stepFrames(1);
        Size vis = Director::instance()->getVisibleSize();
        Vec2 org = Director::instance()->getVisibleOrigin();
        Vec2 centre(org.x + vis.width / 2, org.y + vis.height / 2);
        if (Sprite* bg = Sprite::create("b_beijing.png")) {
            bg->setPosition(centre);
            scene->addChild(bg, 0);
        }
        Node* root = LayoutReader::createNode(s.layout);
        if (!root) {
            std::fprintf(stderr, "layout_shots: %s does not load\n", s.layout.c_str());
            ++failed;
            continue;
        }
        // Depth 1 lies between the background at 0 and the layout at 2, so only the background is
        // dimmed. Alpha 150 of 255 is about 59% black.
        if (s.place != Place::Screen) {
            scene->addChild(ColorLayer::create(Color4B(0, 0, 0, 150), vis.width, vis.height), 1);
        }
        if (s.place != Place::Origin) {
            root->setAnchorPoint(Vec2(0.5f, 0.5f));
            root->setPosition(centre);
        }
        apply(root, s);
        // Both play shots use the same layout; the output name picks the one that gets the sample
        // tiles, and the other keeps an empty board.
        if (s.layout == "GameLevelLayer_kelpo.csb" && s.out == "play_goal4.png") sampleBoard(root);
        scene->addChild(root, 2);
        if (!s.timeline.empty()) {
            if (ActionTimeline* tl = LayoutReader::createTimeline(s.layout)) {
                // The timeline is attached to the root before play, and the advance below then
                // moves it on, so the picture shows it part of the way through.
                root->runAction(tl);
                tl->play(s.timeline, true);
            }
        }
        Director::instance()->advance(0.4);
        GLRenderer* r = window.renderer();
        r->renderScene(scene);
        Image img;
        // The pixels are read before the swap, because the back buffer's contents are not
        // guaranteed afterwards. The PNG is written only if the read succeeded, and either failure
        // counts once.
        if (!r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img) ||
            !img.saveToPng(outDir + "/" + s.out, false)) {
            std::fprintf(stderr, "layout_shots: %s not saved\n", s.out.c_str());
            ++failed;
        }
        window.swap();
        std::printf("%s -> %s\n", s.layout.c_str(), s.out.c_str());
    }
    // These two scenes are put together in code, so they need no Shot entry and skip the backdrop,
    // placement and apply steps.
    for (int shot = 0; shot < 2; ++shot) {
        Scene* scene = Scene::create();
        Director::instance()->replaceScene(scene);
        Director::instance()->stepFrames(1);
        if (shot == 0)
            levelMap(scene, 0, 8, 8);
        else
            homeScreen(scene);
        Director::instance()->advance(0.2);
        GLRenderer* r = window.renderer();
        r->renderScene(scene);
        Image img;
        std::string out = shot == 0 ? "map.png" : "home_built.png";
        if (!r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img) ||
            !img.saveToPng(outDir + "/" + out, false))
            ++failed;
        window.swap();
        std::printf("%s\n", out.c_str());
    }
    if (argc > 3) {
        std::vector<std::string> p2 = paths;
        // The creatives folder is added to the resource folders instead of replacing them, since
        // the background below is still loaded from those.
        p2.push_back(std::string(argv[3]));
        Files::instance().setSearchPaths(p2);
        Scene* scene = Scene::create();
        Director::instance()->replaceScene(scene);
        Director::instance()->stepFrames(1);
        if (Sprite* bg = Sprite::create("b_beijing.png")) {
            bg->setPosition(360, 640);
            scene->addChild(bg, 0);
        }
        CcbReader* reader = CcbReader::create(NodeLoaderLibrary::createWithStandardLoaders());
        if (Node* inter = reader->load("VuInterstitialAd_Gems.ccbi")) {
            scene->addChild(inter, 103);
            // the icon row as the house-ad presentation builds it
            Vec2 at(360, 140);
            if (Sprite* rowBg = Sprite::create("overvuIncon.png")) {
                rowBg->setPosition(at);
                inter->addChild(rowBg, 21);
                if (Sprite* title = Sprite::create("game_icon.png")) {
                    title->setScale(0.9f);
                    title->setPosition(rowBg->getContentSize().width / 2, rowBg->getContentSize().height / 2 + 85);
                    rowBg->addChild(title);
                }
            }
            const char* names[] = {"Gems", "Farm", "Space", "Words"};
            for (int k = 0; k < 4; ++k) {
                Sprite* frame = Sprite::create("tubiaobiankuang1.png");
                // Without the border picture the row ends here; this is not counted as a failure,
                // and the interstitial is still saved.
                if (!frame) break;
                frame->setContentSize(Size(118, 118));
                frame->setPosition(at.x - 595 / 2.0f + 74 + 130 * k, at.y);
                // Steps of 130 from the left end of a 595-wide row centred on at.x: x is 136.5,
                // 266.5, 396.5 and 526.5.
                inter->addChild(frame, 22);
                CcbReader* r2 = CcbReader::create(NodeLoaderLibrary::createWithStandardLoaders());
                if (Node* ic = r2->load(std::string("VuIconAd_") + names[k] + ".ccbi")) {
                    ic->setPosition(9, 9);
                    // Depth -1 puts the icon behind its frame, so the border is drawn over the
                    // icon's edges. An icon that does not load leaves an empty frame.
                    frame->addChild(ic, -1);
                }
            }
            Director::instance()->advance(0.6);
            GLRenderer* r = window.renderer();
            r->renderScene(scene);
            Image img;
            if (!r->readPixels(0, 0, window.pixelWidth(), window.pixelHeight(), &img) ||
                !img.saveToPng(outDir + "/house_inter.png", false))
                ++failed;
            window.swap();
            std::printf("VuInterstitialAd_Gems.ccbi -> house_inter.png\n");
        } else {
            std::fprintf(stderr, "layout_shots: the house interstitial does not load\n");
            ++failed;
        }
    }
    window.close();
    Director::release();
    return failed ? 1 : 0;
}
