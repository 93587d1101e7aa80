"""Inventory of every resource the game asks for by name.

This is the one list of resources. `generate.py` writes it out as
`manifest.json` (read by the resource audit test) and draws every entry.

Folders (the game's search paths under Resources/):
  res/         layouts (.csb) and particle descriptions
  image/       single pictures loaded by file name
  imageplist/  sprite sheets (.plist + .png), the shared sheet "images.plist"
  fonts/       the bitmap font for level numbers and the TTF for labels
  Shaders/     the blur fragment shader
  music/       every sound effect and the background music
  VuRes/       pictures of the house-ad presentation

Each entry carries "use": where the game uses it, in plain words.
"""

TILE = 76          # tile pictures; board cells are 78 design units on 8 x 8
BOARD = 624        # board side in design units (8 cells of 78)

# --------------------------------------------------------------------------
# Tile pictures (frames of the shared sheet, named "ic_%d.png")
# --------------------------------------------------------------------------
TILE_FRAMES = {
    "ic_1.png": "plain block",
    "ic_2.png": "double ice (drawn over a plain block)",
    "ic_3.png": "duck tile",
    "ic_3_1.png": "duck tile overlay",
    "ic_4.png": "single ice (drawn over a plain block)",
    "ic_5.png": "candy tile",
    "ic_6.png": "collectable star carried by tray pieces; goal icon",
    "ic_10.png": "frozen duck (drawn over a duck tile)",
    "ic_11.png": "cracked frozen duck",
    "ic_18.png": "lightning tile",
    "ic_18C.png": "lightning tile's pulsing glow",
    "ic_19.png": "lightning goal icon and beam end marker",
    "ic_20.png": "collectable heart carried by tray pieces; goal icon",
    "ic_25.png": "countdown bomb",
    "ic_26.png": "countdown bomb with two locks",
    "ic_27.png": "countdown bomb with one lock",
    "ic_28.png": "changing tile, green face (circle lamp at the bottom)",
    "ic_28_1.png": "green face overlay",
    "ic_29.png": "changing tile, red face (square lamp at the top)",
    "ic_29_1.png": "red face overlay",
    "ic_30.png": "changing tile, yellow face (triangle lamp in the middle)",
    "ic_30_1.png": "yellow face overlay",
    "ic_31.png": "changing tile not yet turned (spinning)",
    "ic_41.png": "boss cell; debris and touch-area picture",
    "ic_42.png": "hammer gift",
    "ic_43.png": "missile gift",
    "ic_44.png": "dynamite gift",
    "ic_45.png": "placement preview and blast flash",
    "ic_46.png": "gift block",
    "ic_47.png": "spare collectable (gem)",
    "ic_48.png": "overlay tile (crystal)",
    "ic_48_1.png": "overlay tile's underlay",
    "ic_49.png": "boss cell of the second kind (cage over a plain block)",
    "ic_graysquare.png": "unusable tray piece",
}
for k in range(32, 41):
    TILE_FRAMES["ic_%d.png" % k] = "collectable kind %d carried by tray pieces; goal icon" % k

# --------------------------------------------------------------------------
# Other frames of the shared sheet "images.plist"
# --------------------------------------------------------------------------
SHARED_FRAMES = dict(TILE_FRAMES)
for d in range(1, 6):
    SHARED_FRAMES["%d.png" % d] = "countdown digit on a bomb"
for n in range(2, 13):
    SHARED_FRAMES["efficiency%d.png" % n] = "combo sign for %d lines in one step" % n
SHARED_FRAMES.update({
    "ic_now.png": "current-level marker on the level map",
    "a_zha2.png": "bomb mark behind a second goal logo",
    "hand.png": "guidance and wheel hint hand",
    "board_blackBox.png": "dark full-screen mask (scaled by 2 or 3)",
    "board_blackBox1.png": "guidance overlay, step 1",
    "board_blackBox2.png": "guidance overlay, step 2",
    "board_blackBox3.png": "guidance overlay, step 3",
    "board_blackBox4.png": "wheel offer overlay",
    "d_jindutiao.png": "wheel charge bar fill",
    "e_explosive2.png": "dynamite fuse rope",
    "e_explosive3.png": "dynamite fuse spark",
    "e_explosive4.png": "dynamite body",
    "daodan.png": "missile (nose down)",
    "fumes.png": "missile exhaust",
    "fight1.png": "lightning beam",
    "guangxiao.png": "lightning tile glow",
    "redline.png": "bomb warning ring",
    "Hole.png": "guidance hole stencil",
    "TileIn.png": "guidance hole frame (nine-slice, insets 19)",
})

# --------------------------------------------------------------------------
# Single pictures loaded by file name (folder, size)
# --------------------------------------------------------------------------
IMAGES = {
    # backgrounds and home screen
    "image/b_beijing.png": ((900, 1600), "background of home, map and play screens"),
    "image/b_accessories3.png": ((420, 300), "home screen corner decoration"),
    "image/b_button.png": ((300, 300), "home play button"),
    "image/b_button_-groove.png": ((340, 340), "groove under the home play button"),
    "image/e_play.png": ((100, 100), "play symbol (home play button at 1.2, pause resume button at 1)"),
    "image/btn_resume.png": ((170, 170), "round resume button of the pause panel"),
    "image/home_title.png": ((600, 260), "game title on the home screen"),
    # level map
    "image/c_leather.png": ((720, 170), "level map header band"),
    "image/c_levellogo.png": ((360, 90), "level map title"),
    "image/d_zuo1.png": ((96, 96), "back button"),
    "image/d_logo3.png": ((56, 56), "back arrow symbol"),
    "image/d_zuo.png": ((84, 84), "soft glow under the back button and the page arrows"),
    "image/c_button1.png": ((60, 60), "page arrow (points left; mirrored for right)"),
    "image/c_checkpoint1.png": ((150, 150), "open level button"),
    "image/c_checkpoint2.png": ((150, 150), "level button shadow"),
    "image/c_checkpoint3.png": ((150, 150), "locked level button"),
    # play screen
    "image/d_8_8.png": ((652, 652), "8 x 8 board frame"),
    "image/d_9_9.png": ((652, 652), "9 x 9 board frame"),
    "image/d_10_10.png": ((652, 652), "10 x 10 board frame"),
    "image/top_bar.png": ((720, 200), "goal bar background"),
    "image/goal_slot.png": ((300, 110), "goal display in the goal bar"),
    "image/goal_x.png": ((28, 28), "separator between a goal icon and its count"),
    "image/level_badge.png": ((150, 110), "level number badge"),
    "image/btn_pause.png": ((96, 96), "pause button"),
    "image/btn_back.png": ((96, 96), "back-to-map button"),
    "image/tray_bg.png": ((700, 240), "tray backdrop"),
    "image/d_jindudi.png": ((132, 26), "wheel charge bar background"),
    "image/d_jindutiao.png": ((124, 18), "wheel charge bar fill"),
    "image/wheel_btn.png": ((120, 120), "lucky-wheel button"),
    "image/handsly.png": ((8, 8), "invisible anchor of the wheel hint hand"),
    "image/a_lock.png": ((76, 76), "lock half over a locked bomb"),
    "image/a_guang.png": ((128, 128), "glow at a goal icon"),
    "image/a_gold1.png": ((56, 56), "pig boss coin; boss goal icon"),
    "image/a_gold2.png": ((56, 56), "phonograph boss note; boss goal icon"),
    "image/boss1.png": ((160, 160), "pig boss body"),
    "image/boss1_s.png": ((176, 176), "pig boss shadow"),
    "image/boss2.png": ((160, 160), "phonograph boss body"),
    "image/boss2_s.png": ((160, 160), "phonograph horn (pulsing part)"),
    "image/boss2_ss.png": ((160, 160), "phonograph disc (rotating)"),
    "image/PigBroken.png": ((64, 64), "pig boss debris"),
    "image/quanright.png": ((320, 156), "hammer shock wave to the right"),
    "image/quanup.png": ((156, 320), "hammer shock wave upward"),
    "image/e_explosive5.png": ((60, 14), "burning fuse bar"),
    "image/steak.png": ((32, 32), "missile trail texture"),
    "image/congratulation.png": ((64, 64), "firework starter sprite"),
    "image/Hole.png": ((170, 170), "guidance hole stencil"),
    "image/TileIn.png": ((64, 64), "guidance hole frame"),
    "image/board_blackBox.png": ((360, 640), "dark mask"),
    "image/hand.png": ((96, 110), "guidance hand"),
    "image/redline.png": ((100, 100), "bomb warning ring"),
    # result screens, pause, wheel
    "image/panel_bg.png": ((600, 760), "result and pause panel"),
    "image/panel_ribbon.png": ((640, 150), "panel title ribbon"),
    "image/f_win.png": ((420, 120), "success title"),
    "image/f_lose.png": ((420, 120), "failure title"),
    "image/f_huode.png": ((64, 64), "goal met check mark"),
    "image/f_huode1.png": ((64, 64), "goal not met mark"),
    "image/btn_green.png": ((300, 110), "main action button"),
    "image/btn_orange.png": ((300, 110), "second action button"),
    "image/btn_round.png": ((100, 100), "round close/menu button"),
    "image/icon_close.png": ((48, 48), "close symbol"),
    "image/icon_home.png": ((52, 52), "map symbol"),
    "image/icon_retry.png": ((52, 52), "retry symbol"),
    "image/icon_next.png": ((52, 52), "next symbol"),
    "image/icon_video.png": ((52, 52), "video symbol"),
    "image/e_on.png": ((64, 64), "sound on"),
    "image/e_off.png": ((64, 64), "sound off"),
    "image/goal_card.png": ((560, 360), "goal banner card"),
    "image/e_turntable.png": ((560, 560), "lucky-wheel disc"),
    "image/e_turntable_frame.png": ((620, 620), "lucky-wheel rim"),
    "image/e_turntable_lamp1.png": ((600, 600), "wheel rim lamps, phase 1"),
    "image/e_turntable_lamp2.png": ((600, 600), "wheel rim lamps, phase 2"),
    "image/e_turntable_needle.png": ((150, 190), "wheel spin button with pointer"),
    "image/e_turntable_needle_play.png": ((70, 70), "spin symbol on the button"),
    "image/e_turntable_props_light.png": ((300, 300), "glow behind the won prize"),
    "image/gift_hammer.png": ((96, 96), "wheel prize: hammer"),
    "image/gift_missile.png": ((96, 96), "wheel prize: missile"),
    "image/gift_dynamite.png": ((96, 96), "wheel prize: dynamite"),
    # loading screen and preloaded extras
    "image/splash_logo.png": ((520, 300), "splash title"),
    "image/loading1.png": ((420, 40), "loading bar"),
    "image/guangxiao1_.png": ((128, 128), "soft glow"),
    "image/rocketbaozha.png": ((128, 128), "rocket burst"),
    "image/f_trophy1.png": ((200, 200), "trophy"),
    "image/explosive0.png": ((96, 96), "dynamite piece"),
    # house-ad presentation
    "VuRes/overvuIncon.png": ((640, 200), "house-ad icon row background"),
    "VuRes/game_icon.png": ((260, 56), "house-ad row title"),
    "VuRes/tubiaobiankuang1.png": ((118, 118), "house-ad icon frame"),
    "VuRes/tubiaobiankuang.png": ((200, 200), "house-ad icon mask"),
}

# --------------------------------------------------------------------------
# Animation sheets: (plist, frame pattern, first, last, frame size, art, use)
# --------------------------------------------------------------------------
SHEETS = [
    ("shandian2_.plist", "shandian2_%05d.png", 0, 23, (720, 72), "beam",
     "lightning beam along a row or column; wide enough for every board from the centre of cell (4, 4)"),
    ("rotation.plist", "rotation_%05d.png", 0, 2, (TILE, TILE), "rotation", "changing tile spinning"),
    ("fireworks.plist", "f_fireworks_%d.png", 1, 36, (200, 200), "fireworks", "success fireworks"),
    ("redline.plist", "redline_%05d.png", 0, 22, (100, 100), "redline", "bomb warning ring pulsing"),
    ("pigPlay.plist", "z_pigplay_%d.png", 1, 30, (160, 160), "pigplay", "pig boss hit"),
    ("pigAction.plist", "z_pigdefault_%d.png", 1, 12, (160, 160), "pigidle", "pig boss idle"),
    ("yinfu.plist", "z_phonograph_horn%d.png", 1, 16, (160, 160), "horn", "phonograph horn playing"),
    ("goldPlay.plist", "z_goldplay_%d.png", 1, 30, (56, 56), "coinspin", "boss coin spinning"),
    ("goldBroken.plist", "z_pigbroken_%d.png", 1, 5, (160, 160), "coinburst", "pig boss bursting into coins"),
    ("limBoom.plist", "z_1_%d.png", 1, 42, (160, 160), "explosion", "countdown bomb explosion"),
    ("rockL.plist", "z_playlock%d.png", 1, 16, (TILE, TILE), "lockshake", "lock shaking"),
    ("gift1.plist", "q_giftturn1_%d.png", 1, 10, (TILE, TILE), "hammerturn", "hammer gift swinging"),
    ("gift2.plist", "e_base1_%d.png", 1, 36, (TILE, TILE), "missileturn", "missile gift launching"),
    ("explosive.plist", "e_explosive_broken%d.png", 1, 8, (TILE, TILE), "dynamiteturn", "dynamite igniting"),
    ("giftdrop.plist", "q_gift_drop1_%d.png", 1, 10, (TILE, TILE), "hammerdrop", "hammer falling away"),
    ("giftdrop2.plist", "e_diao1_%d.png", 1, 10, (TILE, TILE), "launcherdrop", "missile base falling away"),
    ("daodan.plist", "e_missile_down1_%d.png", 1, 10, (48, 96), "missile", "missile diving"),
    ("daodanyanwu.plist", "fumes_%05d.png", 0, 47, (48, 64), "fumes", "missile exhaust"),
    ("daodanFire.plist", "test1_%05d.png", 0, 15, (128, 128), "fire", "missile hit fire"),
    ("phonogragh.plist", "z_phonograph_drop1_%d.png", 1, 10, (160, 160), "phonobreak", "phonograph boss breaking"),
    ("up3.plist", "up3_%d.png", 1, 28, (TILE, TILE), "duckup", "duck flying to the goal bar"),
    ("drop3.plist", "drop3_%d.png", 1, 10, (TILE, TILE), "tiledrop:3", "duck tile falling"),
    ("drop5.plist", "drop5_%d.png", 1, 10, (TILE, TILE), "tiledrop:5", "candy tile falling"),
    ("greenTraffic.plist", "z_drop_green_%d.png", 1, 10, (TILE, TILE), "traffic:28", "green changing tile falling"),
    ("redTraffic.plist", "z_drop_red_%d.png", 1, 10, (TILE, TILE), "traffic:29", "red changing tile falling"),
    ("yellowTraffic.plist", "z_drop_yellow_%d.png", 1, 10, (TILE, TILE), "traffic:30", "yellow changing tile falling"),
    ("giftright.plist", "q_gift_right1_%d.png", 1, 15, (320, 156), "wave:right", "hammer wave to the right"),
    ("giftup.plist", "q_gift_up1_%d.png", 1, 15, (156, 320), "wave:up", "hammer wave upward"),
]
for v in range(1, 9):
    SHEETS.append(("drop1_%d.plist" % v, "drop1_%d_%%d.png" % v, 1, 8, (TILE, TILE), "shatter:1:%d" % v,
                   "plain block breaking, variant %d" % v))
for v in range(1, 5):
    SHEETS.append(("drop25_%d.plist" % v, "drop25_%d_%%d.png" % v, 1, 8, (TILE, TILE), "shatter:25:%d" % v,
                   "bomb fragment breaking, variant %d" % v))
for v in range(1, 8):
    SHEETS.append(("pigBroken%d.plist" % v, "y_pigbroken%d_%%d.png" % v, 1, 10, (64, 64), "pigpiece:%d" % v,
                   "pig boss debris, variant %d" % v))
for v in range(1, 7):
    SHEETS.append(("explosive%d.plist" % v, "e_explosive_broken%d_%%d.png" % v, 1, 10, (64, 64), "dynpiece:%d" % v,
                   "dynamite debris, variant %d" % v))
for k in range(1, 5):
    SHEETS.append(("dropLock%d.plist" % k, "z_drop%d_%%d.png" % k, 1, 10, (TILE, TILE), "lockdrop:%d" % k,
                   "lock piece %d falling" % k))

# Sheet textures the loading screen preloads that are not named after a
# sheet above ("images" is the shared sheet's texture).
PRELOAD_IMAGES = (
    ["guangxiao1_", "shandian2_", "loading1", "rotation", "drop1_8", "drop3", "up3", "yellowTraffic",
     "rotation", "rockL", "rocketbaozha", "redTraffic", "redline", "pigPlay"]
    + [x for i in range(1, 8) for x in ("pigBroken%d" % i, "drop1_%d" % i, "explosive%d" % (i - 1))]
    + ["pigAction", "limBoom", "gift1", "gift2", "giftdrop", "giftright", "giftup", "goldPlay", "f_trophy1",
       "fireworks", "drop25_1", "drop25_2", "drop25_3", "drop25_4", "daodan", "daodanyanwu", "phonogragh",
       "yinfu", "images"]
)

# --------------------------------------------------------------------------
# Particles (res/), fonts, shader, sounds
# --------------------------------------------------------------------------
PARTICLES = {
    "res/particle_texture1.plist": ("sparkle", "row and column clearing sparkles"),
    "res/particle_texture2.plist": ("ice", "ice shards when ice breaks"),
    "res/particle_texture3.plist": ("sparkle", "spare sparkle set"),
    "res/particle_Over.plist": ("over", "tile break at the end of a won level"),
}

FONTS = {
    "fonts/guankashuzi.fnt": "level numbers on the map buttons (bitmap font, digits)",
    "fonts/Comfortaa-Bold.ttf": "labels of every layout",
}

SHADERS = {
    "Shaders/example_Blur.fsh": "blurred backdrop under goal banner, pause and result screens",
}

EFFECT_SOUNDS = [
    "duck", "fail", "pig", "tangguodianji", "shandiantexiao", "shandianxiaochu", "anjian", "mutouxiaochu",
    "zhujinbi", "duihao", "tielianhuangdong", "tielianduankai", "zhadanbaozha", "chenggong", "bingpolie",
    "liushengji1", "daojudaodanqifei", "daojuchuizi", "daojudaodandiaoluo", "daojutnt", "zhuanpanzhuandong",
    "zhuanpanhuode", "liushengjiRota",
    # played but not preloaded
    "fanghui", "fangzhi", "naqi", "huadong", "jump", "zhuanpanyinxiao",
]
SOUNDS = {"music/%s.mp3" % s: "effect" for s in EFFECT_SOUNDS}
SOUNDS["music/bgm.mp3"] = "music"

# --------------------------------------------------------------------------
# Layouts: the children the game looks up by name (nested where the game
# looks inside a child), and the timelines it plays.
# --------------------------------------------------------------------------
GOAL_BAR_NODES = ["x0ScoreTex", "x1Logo", "x1dian1", "x1Tex", "x2ScoreTex", "x2Logo", "x2dian1", "x2Tex",
                  "x3Logo", "x3Tex", "x3Logo1", "x3Tex1", "x3dian1", "x3dian2"]
BANNER_NODES = GOAL_BAR_NODES + ["x2ScoreLogo"]
RESULT_NODES = ["x0ScoreTex", "x0dui", "x1Logo", "x1dui", "x2Logo", "x2ScoreLogo", "x2ScoreTex", "x2dui1",
                "x2dui2", "x3Logo", "x3Logo1", "x3dui1", "x3dui2"]

LAYOUTS = {
    "res/GameLevelLayer_kelpo.csb": {
        "use": "level-play screen",
        "children": {
            "top_bg": ["pgc_pause", "Button_4", "Text_10"] + GOAL_BAR_NODES,
            "pgc_board": [], "boardBottomHolder": [], "boardTopHolder": [], "pgc_choice": [],
            "e_zhi1_1": ["Button_1"], "handsly": [],
        },
    },
    "res/GameChoose_kelpo.csb": {
        "use": "home screen",
        "children": {"Sprite_18": [], "Sprite_17": [], "Node_1": [], "Node_2": ["Button_4"]},
    },
    "res/SplashLayer_kelpo.csb": {"use": "loading screen", "children": {}, "timelines": ["animation1"]},
    "res/gameGoals_kelpo.csb": {
        "use": "goal banner at the start of a level",
        "children": dict({"Text_10": [], "Button_8": []}, **{n: [] for n in BANNER_NODES}),
    },
    "res/gameWin.csb": {
        "use": "success screen",
        "children": dict({"btnNext_0": [], "btnNext": [], "Button_5": [], "f_tgameover_6": []},
                         **{n: [] for n in RESULT_NODES}),
    },
    "res/gameFailLayer_kelpo.csb": {
        "use": "failure screen",
        "children": dict({"btnNext_0": [], "btnNext": [], "Button_5": []}, **{n: [] for n in RESULT_NODES}),
    },
    "res/gamePauseLayer_kelpo.csb": {
        "use": "pause panel",
        "children": {"btnClose": [], "pause_title": [], "btnResume": ["e_play_7"], "btnRestart": [],
                     "btnAudioOn": ["e_on_9"]},
    },
    "res/Slyer_Node.csb": {
        "use": "lucky wheel",
        "children": {"e_turntable1_1": ["e_turntable_lamp1_9"] + ["gift%d" % i for i in range(6)],
                     "Button_1": [], "Button_12": ["e_turntable_needle_play1_10"]},
    },
}


def frame_files():
    """Frames of the shared sheet that are also written as single pictures
    into image/, for code that loads them by file name (the boss's tap
    button uses the file "ic_41.png", the beam the file "fight1.png")."""
    have = {p.rsplit("/", 1)[-1] for p in IMAGES}
    return sorted(n for n in SHARED_FRAMES if n not in have)


def sheet_frames(pattern, first, last):
    return [pattern % i for i in range(first, last + 1)]


def manifest():
    """The inventory as plain data for manifest.json."""
    sheets = [{
        "plist": "imageplist/images.plist", "texture": "imageplist/images.png",
        "frames": sorted(SHARED_FRAMES), "use": "shared sprite sheet: tiles, digits, marks",
    }]
    for plist, pattern, a, b, size, art, use in SHEETS:
        sheets.append({
            "plist": "imageplist/" + plist, "texture": "imageplist/" + plist.replace(".plist", ".png"),
            "pattern": pattern, "first": a, "last": b, "frameSize": list(size),
            "frames": sheet_frames(pattern, a, b), "use": use,
        })
    images = [{"path": p, "size": list(s), "use": u} for p, (s, u) in sorted(IMAGES.items())]
    return {
        "searchPaths": ["res", "fonts", "image", "imageplist", "Shaders", "music", "VuRes"],
        "images": images,
        "sheets": sheets,
        "preloadImages": [n + ".png" for n in PRELOAD_IMAGES],
        "frameFiles": frame_files(),
        "particles": [{"path": p, "use": u} for p, (_, u) in sorted(PARTICLES.items())],
        "fonts": [{"path": p, "use": u} for p, u in sorted(FONTS.items())],
        "shaders": [{"path": p, "use": u, "uniforms": ["resolution", "blurRadius", "sampleNum"]}
                    for p, u in SHADERS.items()],
        "sounds": [{"path": p, "kind": k} for p, k in sorted(SOUNDS.items())],
        "layouts": [{"path": p, "use": d["use"], "children": d["children"], "timelines": d.get("timelines", [])}
                    for p, d in sorted(LAYOUTS.items())],
        "data": ["levelData.json", "ad.json"],
    }
