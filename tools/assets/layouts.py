"""The layout files (.csb) in the engine's JSON layout format, version 1
(engine/layout/FORMAT.md). Positions are design points, y up.

Names the game looks up are kept exactly; nodes that only decorate carry
plain descriptive names.
"""

FONT = "Comfortaa-Bold.ttf"
INK = [43, 50, 92]
WHITE = [255, 255, 255]
YELLOW = [255, 206, 64]
CREAM = [255, 248, 231]


def node(kind, name, pos=(0, 0), children=None, **kw):
    n = {"type": kind, "name": name, "position": [pos[0], pos[1]]}
    n.update(kw)
    n["children"] = children or []
    return n


def sprite(name, pos, image, **kw):
    return node("Sprite", name, pos, image=image, **kw)


def frame(n):
    return {"frame": n}


def file(n):
    return {"file": n}


def label(name, pos, text, size, color=WHITE, outline=INK, ow=3, **kw):
    extra = dict(text=text, font=FONT, fontSize=size, color=color, hAlign="center")
    if outline:
        extra.update(outlineColor=outline, outlineWidth=ow)
    extra.update(kw)
    return node("Label", name, pos, **extra)


def button(name, pos, image, children=None, **kw):
    extra = dict(normal=image, pressed=image, disabled=image, pressedAction=True, zoomScale=-0.04)
    extra.update(kw)
    return node("Button", name, pos, children, **extra)


def doc(root, animations=None, autoplay=None):
    d = {"layout": 1, "designSize": [720, 1280], "root": root}
    if animations:
        d["animations"] = animations
    if autoplay:
        d["autoplay"] = autoplay
    return d


def hidden(n):
    n["visible"] = False
    return n


# ---------------------------------------------------------------- goal nodes

def goal_nodes(cx, cy, dark, big=44, icon=1.0, sp=1.0, flights=False):
    """The goal groups of the goal bar and the goal banner, all hidden; the
    game shows the group of the level's goal kind.

    flights: the goal bar, where collected tiles fly to "x3Logo" for goal
    kinds 3 and 4 alike: the score-and-task group then shows its task in
    x3's first task place, so the flights land on the icon that is shown,
    and its score to the right."""
    col = INK if dark else WHITE
    out = None if dark else INK
    sep = lambda name, x, y: hidden(sprite(name, (x, y), file("goal_x.png"), color=col if dark else WHITE))
    num = lambda name, x, y, s: hidden(label(name, (x, y), "0", s, col, out))
    logo = lambda name, x, y, s: hidden(sprite(name, (x, y), frame("ic_1.png"), scale=s * icon))
    if flights:
        score_task = [
            num("x2ScoreTex", cx + 46 * sp, cy, big * 0.6),
            logo("x2Logo", cx - 110 * sp, cy, 0.72), sep("x2dian1", cx - 74 * sp, cy),
            num("x2Tex", cx - 46 * sp, cy, big * 0.8),
        ]
    else:
        score_task = [
            num("x2ScoreTex", cx, cy + 26, big * 0.7),
            logo("x2Logo", cx - 55 * sp, cy - 22, 0.62), sep("x2dian1", cx - 10 * sp, cy - 22),
            num("x2Tex", cx + 35 * sp, cy - 22, big * 0.75),
        ]
    return [
        num("x0ScoreTex", cx, cy, big),
        logo("x1Logo", cx - 62 * sp, cy, 0.9), sep("x1dian1", cx - 8 * sp, cy), num("x1Tex", cx + 48 * sp, cy, big),
    ] + score_task + [
        logo("x3Logo", cx - 110 * sp, cy, 0.72), sep("x3dian1", cx - 68 * sp, cy), num("x3Tex", cx - 32 * sp, cy, big * 0.85),
        logo("x3Logo1", cx + 34 * sp, cy, 0.72), sep("x3dian2", cx + 76 * sp, cy), num("x3Tex1", cx + 112 * sp, cy, big * 0.85),
    ]


# ---------------------------------------------------------------- screens

def level_layer():
    bar = sprite("top_bg", (360, 1180), file("top_bar.png"), children=[
        button("Button_4", (62, 112), file("btn_back.png")),
        sprite("levelBadge", (172, 112), file("level_badge.png")),
        label("levelCaption", (172, 135), "LEVEL", 20, WHITE, INK, 2),
        label("Text_10", (172, 99), "1", 40, WHITE, INK, 3),
        sprite("goalSlot", (428, 112), file("goal_slot.png")),
        button("pgc_pause", (658, 112), file("btn_pause.png")),
    ] + goal_nodes(428, 112, dark=False, flights=True))
    # The wheel button and its charge bar (132 wide, centred on the button)
    # stay inside the 720-wide design; the hint hand ("handsly", whose y the
    # game puts just under the button) points up at the button.
    wheel = node("Node", "e_zhi1_1", (640, 320), children=[
        button("Button_1", (0, 0), file("wheel_btn.png"), anchor=[0.5, 0.3]),
    ])
    root = node("Node", "GameLevelRoot", (0, 0), size=[720, 1280], children=[
        sprite("trayBackdrop", (360, 205), file("tray_bg.png")),
        sprite("pgc_board", (360, 732), file("d_8_8.png")),
        node("Node", "boardBottomHolder", (48, 420)),
        node("Node", "boardTopHolder", (672, 1044)),
        node("Node", "pgc_choice", (330, 200), size=[720, 240], anchor=[0.5, 0.5]),
        wheel,
        node("Node", "handsly", (640, 330)),
        bar,
    ])
    return doc(root)


def choose():
    deco = [
        sprite("decoDuck", (110, 1130), frame("ic_3.png"), rotation=-12, scale=1.2),
        sprite("decoCandy", (612, 1150), frame("ic_5.png"), rotation=10, scale=1.1),
        sprite("decoBolt", (96, 690), frame("ic_18.png"), rotation=8, scale=1.0),
        sprite("decoBomb", (626, 700), frame("ic_25.png"), rotation=-8, scale=1.0),
        sprite("decoGift", (600, 420), frame("ic_46.png"), rotation=14, scale=0.9),
        sprite("decoHammer", (120, 400), frame("ic_42.png"), rotation=-10, scale=0.9),
    ]
    root = node("Node", "ChooseRoot", (0, 0), size=[720, 1280], children=deco + [
        sprite("title", (360, 900), file("home_title.png")),
        sprite("Sprite_18", (360, 400), file("b_button_-groove.png")),
        sprite("Sprite_17", (360, 520), file("e_play.png")),
        node("Node", "Node_1", (360, 520)),
        node("Node", "Node_2", (360, 520), children=[
            button("Button_4", (0, 0), file("b_button.png")),
        ]),
        label("hint", (360, 300), "TAP TO PLAY", 34, WHITE, INK, 3),
    ])
    anims = [{
        "name": "idle", "duration": 2.0, "loop": True,
        "tracks": [{"node": "title", "property": "scale",
                    "keys": [{"t": 0, "value": 1.0, "ease": "sineInOut"}, {"t": 1.0, "value": 1.04,
                                                                           "ease": "sineInOut"},
                             {"t": 2.0, "value": 1.0}]}],
    }]
    return doc(root, anims, "idle")


def splash():
    tiles = []
    tracks = []
    for k, (f, x) in enumerate((("ic_1.png", 210), ("ic_3.png", 310), ("ic_5.png", 410), ("ic_18.png", 510))):
        nm = "bounce%d" % k
        tiles.append(sprite(nm, (x, 520), frame(f)))
        t0 = 0.15 * k
        tracks.append({"node": nm, "property": "position", "keys": [
            {"t": 0, "value": [x, 520]}, {"t": t0, "value": [x, 520], "ease": "quadOut"},
            {"t": t0 + 0.3, "value": [x, 580], "ease": "quadIn"}, {"t": t0 + 0.6, "value": [x, 520]},
            {"t": 1.2, "value": [x, 520]}]})
    tracks.append({"node": "Text_1", "property": "opacity", "keys": [
        {"t": 0, "value": 255, "ease": "sineInOut"}, {"t": 0.6, "value": 120, "ease": "sineInOut"},
        {"t": 1.2, "value": 255}]})
    root = node("Node", "SplashRoot", (0, 0), size=[720, 1280], children=[
        sprite("bg", (360, 640), file("b_beijing.png")),
        sprite("logo", (360, 820), file("splash_logo.png")),
    ] + tiles + [
        sprite("bar", (360, 380), file("loading1.png")),
        label("Text_1", (360, 320), "Loading...", 32, WHITE, INK, 3),
    ])
    anims = [{"name": "animation1", "duration": 1.2, "loop": True, "tracks": tracks}]
    return doc(root, anims)


def goals():
    root = node("Node", "GoalsRoot", (0, 0), size=[560, 420], children=[
        sprite("card", (280, 190), file("goal_card.png")),
        sprite("ribbon", (280, 372), file("panel_ribbon.png"), scale=0.78),
        label("levelCaption", (250, 378), "LEVEL", 36, WHITE, INK, 3),
        label("Text_10", (375, 378), "1", 42, YELLOW, INK, 4),
        label("goalCaption", (280, 290), "GOAL", 30, [34, 190, 214], None),
        sprite("x2ScoreLogo", (195, 215), frame("ic_6.png"), scale=0.55, visible=False),
        button("Button_8", (498, 52), file("btn_round.png"), scale=0.72, children=[
            sprite("mapIcon", (50, 52), file("icon_home.png")),
        ]),
    ] + goal_nodes(280, 180, dark=True, big=52, icon=1.3, sp=1.35))
    # the score line of goal kind 3 sits beside its star
    for n in root["children"]:
        if n["name"] == "x2ScoreTex":
            n["position"] = [300, 215]
    return doc(root)


def result_nodes(cy):
    dark = WHITE
    mk = lambda name, x: hidden(sprite(name, (x, cy), file("f_huode.png"), scale=0.8))
    logo = lambda name, x: hidden(sprite(name, (x, cy), frame("ic_1.png"), scale=0.8))
    return [
        hidden(label("x0ScoreTex", (270, cy), "0", 46, dark, INK)), mk("x0dui", 390),
        logo("x1Logo", 250), mk("x1dui", 350),
        logo("x2Logo", 150), mk("x2dui1", 225),
        hidden(sprite("x2ScoreLogo", (320, cy), frame("ic_6.png"), scale=0.7)),
        hidden(label("x2ScoreTex", (390, cy), "0", 36, dark, INK)), mk("x2dui2", 465),
        logo("x3Logo", 180), mk("x3dui1", 255), logo("x3Logo1", 355), mk("x3dui2", 430),
    ]


def result(win):
    kids = [
        sprite("panel", (300, 380), file("panel_bg.png")),
        sprite("ribbon", (300, 752), file("panel_ribbon.png"), scale=0.92),
        sprite("f_tgameover_6", (300, 760), file("f_win.png" if win else "f_lose.png"), scale=0.82),
        label("goalCaption", (300, 520), "GOAL", 30, [34, 190, 214], None),
        sprite("goalBand", (300, 440), file("goal_slot.png"), scale=[1.6, 1.0]),
    ]
    if win:
        kids += [
            sprite("trophy", (300, 625), file("f_trophy1.png"), scale=0.62),
            button("btnNext", (300, 265), file("btn_green.png"), title="NEXT", titleFont=FONT,
                   titleFontSize=44, zoomScale=0.1, children=[
                       sprite("nextIcon", (258, 58), file("icon_next.png"), scale=0.8)]),
            button("Button_5", (300, 120), file("btn_round.png"), children=[
                sprite("mapIcon", (50, 52), file("icon_home.png"))]),
            button("btnNext_0", (470, 120), file("btn_orange.png"), scale=0.5, title="RETRY", titleFont=FONT,
                   titleFontSize=40),
        ]
    else:
        kids += [
            label("question", (300, 630), "Keep going?", 40, [255, 99, 107], None),
            button("btnNext_0", (300, 275), file("btn_green.png"), title="CONTINUE", titleFont=FONT,
                   titleFontSize=38, children=[
                       sprite("videoBadge", (278, 100), file("btn_round.png"), scale=0.56),
                       sprite("videoIcon", (278, 100), file("icon_video.png"), scale=0.7)]),
            button("btnNext", (385, 125), file("btn_orange.png"), scale=0.78, title="RETRY", titleFont=FONT,
                   titleFontSize=42, children=[
                       sprite("retryIcon", (262, 58), file("icon_retry.png"), scale=0.8)]),
            button("Button_5", (150, 125), file("btn_round.png"), children=[
                sprite("mapIcon", (50, 52), file("icon_home.png"))]),
        ]
    root = node("Node", "ResultRoot", (0, 0), size=[600, 820], children=kids + result_nodes(440))
    return doc(root)


def pause():
    root = node("Node", "PauseRoot", (0, 0), size=[600, 720], children=[
        sprite("panel", (300, 350), file("panel_bg.png"), size=[600, 680]),
        sprite("ribbon", (300, 676), file("panel_ribbon.png"), scale=0.86),
        label("pause_title", (300, 684), "PAUSED", 50, WHITE, INK, 4),
        button("btnClose", (560, 676), file("btn_round.png"), scale=0.8, children=[
            sprite("closeIcon", (50, 52), file("icon_close.png"))]),
        # the game sets the play symbol's scale to 1
        button("btnResume", (300, 478), file("btn_resume.png"), children=[
            sprite("e_play_7", (89, 88), file("e_play.png"))]),
        button("btnRestart", (300, 300), file("btn_orange.png"), children=[
            sprite("restartIcon", (52, 58), file("icon_retry.png")),
            label("restartText", (184, 58), "RESTART", 38, WHITE, INK, 3)]),
        button("btnAudioOn", (300, 160), file("btn_round.png"), children=[
            sprite("e_on_9", (50, 52), file("e_on.png"))]),
        label("soundText", (300, 88), "SOUND", 30, INK, None),
    ])
    return doc(root)


def wheel():
    import math
    gifts = []
    pics = ["gift_hammer.png", "gift_missile.png", "gift_dynamite.png", "gift_hammer.png", "gift_dynamite.png",
            "gift_missile.png"]
    for c in range(6):
        a = math.radians(60 * c)
        x = round(280 - 185 * math.sin(a), 2)
        y = round(280 + 185 * math.cos(a), 2)
        gifts.append(sprite("gift%d" % c, (x, y), file(pics[c]), rotation=-60 * c, scale=1.5))
    disc = sprite("e_turntable1_1", (360, 700), file("e_turntable.png"), children=[
        sprite("e_turntable_lamp1_9", (280, 280), file("e_turntable_lamp1.png"), z=3),
    ] + gifts)
    root = node("Node", "WheelRoot", (0, 0), children=[
        sprite("ribbon", (360, 1060), file("panel_ribbon.png")),
        label("title", (360, 1068), "LUCKY WHEEL", 50, WHITE, INK, 4),
        sprite("rim", (360, 700), file("e_turntable_frame.png")),
        disc,
        button("Button_12", (360, 700), file("e_turntable_needle.png"), anchor=[0.5, 80 / 190], zoomScale=0.06,
               children=[sprite("e_turntable_needle_play1_10", (75, 80), file("e_turntable_needle_play.png"))]),
        button("Button_1", (640, 1000), file("btn_round.png"), scale=0.8, children=[
            sprite("closeIcon", (50, 52), file("icon_close.png"))]),
        label("hint", (360, 330), "Spin to win a gift!", 36, WHITE, INK, 3),
    ])
    return doc(root)


def all_layouts():
    return {
        "res/GameLevelLayer_kelpo.csb": level_layer(),
        "res/GameChoose_kelpo.csb": choose(),
        "res/SplashLayer_kelpo.csb": splash(),
        "res/gameGoals_kelpo.csb": goals(),
        "res/gameWin.csb": result(True),
        "res/gameFailLayer_kelpo.csb": result(False),
        "res/gamePauseLayer_kelpo.csb": pause(),
        "res/Slyer_Node.csb": wheel(),
    }
