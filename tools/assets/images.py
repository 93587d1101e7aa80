"""Every single picture and every frame of the shared sheet, by name."""

import math
import random

from PIL import Image

import bosses
import effects
import tiles
from draw import (BLUE, BOARD, CELL, CORAL, CREAM, GRAY, GREEN, ICE, INK, INK2, MINT, ORANGE, PINK, PURPLE, SKY,
                  SKY_DEEP, SKY_LIGHT, STEEL, TEAL, WHITE, YELLOW, Canvas, mix, regular, rgba, shade, star_points,
                  tile_base)


def _solid(w, h, color, a=255):
    return Image.new("RGBA", (w, h), rgba(color, a))


def background(w, h):
    c = Canvas(w, h, 1)
    im = Image.new("RGBA", (w, h))
    top, bottom = SKY_LIGHT, SKY
    for y in range(h):
        col = mix(top, bottom, y / (h - 1))
        im.paste(rgba(col), (0, y, w, y + 1))
    c.im = im
    rnd = random.Random(3)
    # soft round "bubbles" and a few stars: flat decoration, low contrast
    for _ in range(26):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(20, 90)
        c.circle(x, y, r, fill=WHITE, alpha=rnd.randint(18, 40))
    for _ in range(18):
        x, y, r = rnd.uniform(0, w), rnd.uniform(0, h), rnd.uniform(6, 12)
        c.polygon(star_points(x, y, r, r * 0.45), fill=WHITE, alpha=70)
    # hills at the bottom
    c.ellipse((-200, h - 200, w * 0.6, h + 260), fill=shade(MINT, 0.95), alpha=150)
    c.ellipse((w * 0.35, h - 160, w + 260, h + 280), fill=MINT, alpha=160)
    return c.image()


def panel(w, h, color=CREAM, rim=None):
    c = Canvas(w, h, 2)
    rim = rim or shade(SKY_DEEP, 0.9)
    c.rrect((0, 8, w, h), 42, fill=shade(rim, 0.7))
    c.rrect((0, 0, w, h - 8), 42, fill=rim)
    c.rrect((14, 14, w - 14, h - 22), 32, fill=color)
    return c.image()


def button(w, h, color, r=None):
    c = Canvas(w, h, 2)
    r = r if r is not None else h * 0.42
    c.rrect((2, 10, w - 2, h - 2), r, fill=shade(color, 0.7))
    c.rrect((2, 2, w - 2, h - 10), r, fill=color)
    c.rrect((w * 0.1, 10, w * 0.9, h * 0.36), r * 0.5, fill=WHITE, alpha=70)
    return c.image()


def round_button(d, color):
    c = Canvas(d, d, 3)
    c.circle(d / 2, d / 2 + 4, d / 2 - 3, fill=shade(color, 0.7))
    c.circle(d / 2, d / 2 - 1, d / 2 - 4, fill=color)
    c.ellipse((d * 0.22, d * 0.12, d * 0.78, d * 0.4), fill=WHITE, alpha=70)
    return c.image()


def icon(name, size):
    c = Canvas(size, size, 4)
    s = size
    if name == "close":
        c.line([(s * 0.2, s * 0.2), (s * 0.8, s * 0.8)], WHITE, s * 0.18)
        c.line([(s * 0.8, s * 0.2), (s * 0.2, s * 0.8)], WHITE, s * 0.18)
    elif name == "home":          # a grid of four squares: the level map
        for x in (0.18, 0.56):
            for y in (0.18, 0.56):
                c.rrect((s * x, s * y, s * (x + 0.28), s * (y + 0.28)), s * 0.06, fill=WHITE)
    elif name == "retry":
        c.arc(s / 2, s / 2, s * 0.3, -60, 230, WHITE, s * 0.14)
        c.polygon([(s * 0.62, s * 0.05), (s * 0.9, s * 0.28), (s * 0.56, s * 0.4)], fill=WHITE)
    elif name == "next":
        c.polygon([(s * 0.2, s * 0.15), (s * 0.55, s * 0.5), (s * 0.2, s * 0.85)], fill=WHITE)
        c.polygon([(s * 0.5, s * 0.15), (s * 0.85, s * 0.5), (s * 0.5, s * 0.85)], fill=WHITE)
    elif name == "video":
        c.rrect((s * 0.08, s * 0.22, s * 0.68, s * 0.78), s * 0.1, fill=WHITE)
        c.polygon([(s * 0.66, s * 0.5), (s * 0.94, s * 0.26), (s * 0.94, s * 0.74)], fill=WHITE)
        c.polygon([(s * 0.28, s * 0.36), (s * 0.5, s * 0.5), (s * 0.28, s * 0.64)], fill=CORAL)
    elif name == "play":
        c.polygon([(s * 0.28, s * 0.15), (s * 0.88, s * 0.5), (s * 0.28, s * 0.85)], fill=WHITE, outline=INK,
                  width=s * 0.06)
    elif name == "back":
        c.polygon([(s * 0.12, s * 0.5), (s * 0.52, s * 0.14), (s * 0.52, s * 0.36), (s * 0.88, s * 0.36),
                   (s * 0.88, s * 0.64), (s * 0.52, s * 0.64), (s * 0.52, s * 0.86)], fill=WHITE)
    elif name == "pause":
        c.rrect((s * 0.26, s * 0.2, s * 0.42, s * 0.8), s * 0.05, fill=WHITE)
        c.rrect((s * 0.58, s * 0.2, s * 0.74, s * 0.8), s * 0.05, fill=WHITE)
    elif name in ("sound_on", "sound_off"):
        c.polygon([(s * 0.1, s * 0.38), (s * 0.3, s * 0.38), (s * 0.52, s * 0.16), (s * 0.52, s * 0.84),
                   (s * 0.3, s * 0.62), (s * 0.1, s * 0.62)], fill=WHITE, outline=INK, width=s * 0.04)
        if name == "sound_on":
            c.arc(s * 0.5, s * 0.5, s * 0.2, -45, 45, WHITE, s * 0.08)
            c.arc(s * 0.5, s * 0.5, s * 0.34, -45, 45, WHITE, s * 0.08)
        else:
            c.line([(s * 0.62, s * 0.34), (s * 0.9, s * 0.66)], CORAL, s * 0.1)
            c.line([(s * 0.9, s * 0.34), (s * 0.62, s * 0.66)], CORAL, s * 0.1)
    return c.image()


def board_frame(n):
    size, inner = 652, 624
    c = Canvas(size, size, 2)
    c.rrect((0, 6, size, size), 30, fill=shade(BOARD, 0.7))
    c.rrect((0, 0, size, size - 6), 30, fill=BOARD)
    o = (size - inner) / 2
    cell = inner / n
    for r in range(n):
        for q in range(n):
            x0 = o + q * cell
            y0 = o + r * cell - 3
            c.rrect((x0 + 2, y0 + 2, x0 + cell - 2, y0 + cell - 2), cell * 0.16, fill=CELL)
    return c.image()


def hand():
    c = Canvas(96, 110, 4)
    # a pointing hand: index finger up-left, flat and friendly
    c.rrect((34, 6, 52, 60), 9, fill=WHITE, outline=INK, width=4)
    c.rrect((24, 44, 78, 100), 18, fill=WHITE, outline=INK, width=4)
    for x in (52, 64):
        c.rrect((x - 2, 40, x + 12, 66), 7, fill=WHITE, outline=INK, width=3.5)
    c.rrect((14, 54, 34, 82), 9, fill=WHITE, outline=INK, width=3.5)
    c.rrect((36, 46, 50, 60), 4, fill=WHITE)
    c.rrect((28, 88, 74, 106), 6, fill=CORAL, outline=INK, width=3.5)
    return c.image()


def glow(size, color=WHITE, strength=230):
    c = Canvas(size, size, 1)
    c.circle(size / 2, size / 2, size * 0.3, fill=color, alpha=strength, blur=size * 0.09)
    return c.image()


def checkpoint(kind):
    """Level buttons of the map. The map puts the level number at the top
    edge of the button, so the node sits in the lower part of the picture and
    the number floats just above it."""
    c = Canvas(150, 150, 3)
    cx, cy, r = 75, 92, 46
    if kind == 2:
        c.ellipse((cx - 44, 126, cx + 44, 144), fill=INK, alpha=70)
        return c.image()
    col = ORANGE if kind == 1 else GRAY
    c.circle(cx, cy + 6, r, fill=shade(col, 0.7))
    c.circle(cx, cy, r, fill=col, outline=WHITE, width=5)
    c.circle(cx, cy, r - 12, fill=shade(col, 1.15))
    c.ellipse((cx - 30, cy - 40, cx + 30, cy - 24), fill=WHITE, alpha=80)
    if kind == 1:
        c.polygon(star_points(cx, cy + 2, 26, 11), fill=YELLOW, outline=INK, width=3)
    else:
        c.arc(cx, cy - 6, 13, 180, 360, INK2, 6)
        c.rrect((cx - 19, cy - 6, cx + 19, cy + 22), 6, fill=INK2)
        c.circle(cx, cy + 6, 4, fill=GRAY)
    return c.image()


def leather():
    c = Canvas(720, 170, 2)
    c.rrect((-40, 0, 760, 162), 40, fill=shade(SKY_DEEP, 0.75))
    c.rrect((-40, 0, 760, 154), 40, fill=SKY_DEEP)
    for x in range(20, 720, 48):
        c.circle(x, 140, 4, fill=WHITE, alpha=90)
    return c.image()


def title_text(w, h, text, size, color=YELLOW):
    c = Canvas(w, h, 2)
    c.text((w / 2, h / 2), text, size, fill=color, outline=INK, ow=max(3, size * 0.09), shadow=size * 0.07)
    return c.image()


def home_title():
    c = Canvas(600, 260, 2)
    for k, (ch, col) in enumerate(zip("BLOCK", (CORAL, ORANGE, YELLOW, GREEN, TEAL))):
        x = 90 + k * 105
        c.rrect((x - 46, 18, x + 46, 110), 20, fill=shade(col, 0.72))
        c.rrect((x - 46, 12, x + 46, 104), 20, fill=col)
        c.text((x, 58), ch, 64, fill=WHITE, outline=INK, ow=4)
    c.text((300, 190), "PUZZLE", 80, fill=WHITE, outline=INK, ow=6, shadow=6)
    return c.image()


def accessories():
    """Home screen corner decoration: a little stack of game tiles. The
    sprite's anchor (0.23, 0.32) at the screen corner shows the part right of
    x = 97 and above 96 points from the bottom, so the stack sits there."""
    c = Canvas(420, 300, 1)
    rows = [((104, 128), [1, 5, 1, 2]), ((143, 54), [3, 18, 25])]
    for (x0, y), kinds in rows:
        for k, kind in enumerate(kinds):
            im = tiles.tile(kind)
            if kind == 2:
                base = tiles.tile(1)
                base.alpha_composite(im)
                im = base
            if kind == 3:
                im = im.copy()
                im.alpha_composite(tiles.overlay("ic_3_1.png"))
            c.paste(im, x0 + 38 + k * 78, y + 38, rotate=(-4, 3, -2, 5)[k % 4])
    return c.image()


def wheel_disc():
    d = 560
    c = Canvas(d, d, 2)
    cx = cy = d / 2
    r = d / 2 - 6
    cols = [YELLOW, TEAL, CORAL, YELLOW, CORAL, TEAL]
    for seg in range(6):
        # segment c is centred 60 * c degrees counter-clockwise from the top
        a_mid = -90 - 60 * seg
        pts = [(cx, cy)]
        for k in range(13):
            a = math.radians(a_mid - 30 + 60 * k / 12)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        c.polygon(pts, fill=cols[seg])
        c.polygon(pts, fill=WHITE, alpha=50 if seg % 2 else 0)
    for seg in range(6):
        a = math.radians(-90 - 60 * seg - 30)
        c.line([(cx, cy), (cx + r * math.cos(a), cy + r * math.sin(a))], WHITE, 6)
    c.circle(cx, cy, r, outline=INK, width=8)
    c.circle(cx, cy, 60, fill=WHITE, outline=INK, width=6)
    return c.image()


def wheel_frame():
    d = 620
    c = Canvas(d, d, 2)
    c.circle(d / 2, d / 2 + 8, d / 2 - 4, fill=shade(PURPLE, 0.6))
    c.circle(d / 2, d / 2, d / 2 - 4, fill=PURPLE)
    c.circle(d / 2, d / 2, d / 2 - 30, fill=shade(PURPLE, 0.75))
    return c.image()


def wheel_lamps(phase):
    d = 600
    c = Canvas(d, d, 2)
    for k in range(18):
        a = math.radians(k * 20)
        x, y = d / 2 + 286 * math.cos(a), d / 2 + 286 * math.sin(a)
        on = (k + phase) % 2 == 0
        if on:
            c.circle(x, y, 13, fill=YELLOW, alpha=180, blur=3)
        c.circle(x, y, 9, fill=YELLOW if on else shade(YELLOW, 0.55), outline=INK, width=2.5)
    return c.image()


def wheel_needle():
    c = Canvas(150, 190, 3)
    c.polygon([(75, 4), (102, 70), (48, 70)], fill=CORAL, outline=INK, width=5)
    c.circle(75, 115, 66, fill=shade(CORAL, 0.7))
    c.circle(75, 110, 66, fill=CORAL, outline=INK, width=5)
    c.ellipse((36, 62, 114, 90), fill=WHITE, alpha=80)
    return c.image()


def wheel_button():
    c = Canvas(120, 120, 3)
    c.circle(60, 64, 54, fill=shade(PURPLE, 0.65))
    c.circle(60, 60, 54, fill=PURPLE)
    sub = Canvas(120, 120, 3)
    for seg in range(6):
        pts = [(60, 52)]
        for k in range(7):
            a = math.radians(-90 - 60 * seg - 30 + 60 * k / 6)
            pts.append((60 + 34 * math.cos(a), 52 + 34 * math.sin(a)))
        sub.polygon(pts, fill=(YELLOW, TEAL, CORAL)[seg % 3])
    sub.circle(60, 52, 34, outline=INK, width=4)
    sub.circle(60, 52, 8, fill=WHITE, outline=INK, width=3)
    sub.polygon([(60, 12), (68, 26), (52, 26)], fill=WHITE, outline=INK, width=3)
    c.paste(sub.image(), 60, 60)
    return c.image()


def bar(w, h, color, bg=False):
    c = Canvas(w, h, 3)
    if bg:
        c.rrect((0, 0, w, h), h / 2, fill=INK)
        c.rrect((3, 3, w - 3, h - 3), h / 2 - 3, fill=shade(INK2, 0.8))
    else:
        c.rrect((0, 0, w, h), h / 2, fill=color)
        c.rrect((4, 2, w - 4, h * 0.45), h * 0.2, fill=WHITE, alpha=90)
    return c.image()


def check(ok):
    c = Canvas(64, 64, 4)
    col = GREEN if ok else GRAY
    c.circle(32, 34, 28, fill=shade(col, 0.7))
    c.circle(32, 31, 28, fill=col, outline=WHITE, width=4)
    if ok:
        c.line([(18, 32), (28, 42), (46, 22)], WHITE, 7)
    else:
        c.line([(22, 21), (42, 41)], WHITE, 6)
        c.line([(42, 21), (22, 41)], WHITE, 6)
    return c.image()


def goal_slot():
    c = Canvas(300, 110, 3)
    c.rrect((0, 0, 300, 110), 40, fill=shade(BOARD, 0.9))
    c.rrect((6, 6, 294, 104), 34, fill=BOARD)
    return c.image()


def top_bar():
    c = Canvas(720, 200, 2)
    c.rrect((-40, -60, 760, 196), 50, fill=shade(SKY_DEEP, 0.7))
    c.rrect((-40, -60, 760, 188), 50, fill=SKY_DEEP)
    return c.image()


def level_badge():
    c = Canvas(150, 110, 3)
    c.rrect((0, 8, 150, 110), 34, fill=shade(ORANGE, 0.7))
    c.rrect((0, 0, 150, 102), 34, fill=ORANGE)
    c.rrect((14, 8, 136, 30), 10, fill=WHITE, alpha=70)
    return c.image()


def tray_bg():
    c = Canvas(700, 240, 2)
    c.rrect((0, 0, 700, 240), 50, fill=WHITE, alpha=70)
    return c.image()


def goal_card():
    return panel(560, 360, CREAM, rim=TEAL)


def ribbon():
    c = Canvas(640, 150, 2)
    c.polygon([(0, 40), (80, 40), (80, 130), (0, 130), (30, 85)], fill=shade(CORAL, 0.7))
    c.polygon([(640, 40), (560, 40), (560, 130), (640, 130), (610, 85)], fill=shade(CORAL, 0.7))
    c.rrect((50, 10, 590, 120), 24, fill=CORAL)
    c.rrect((70, 18, 570, 40), 10, fill=WHITE, alpha=70)
    return c.image()


def gift_icon(kind):
    c = Canvas(96, 96, 4)
    if kind == 42:
        tiles.hammer(c, 48, 50, 30)
    elif kind == 43:
        tiles.rocket(c, 48, 48, 34, rot=35)
    else:
        tiles.dynamite(c, 48, 52, 30)
    return c.image()


def explosive_body():
    c = Canvas(76, 76, 4)
    c.polygon(star_points(38, 38, 36, 24, 12), fill=YELLOW, alpha=200)
    return c.image()


def rope():
    """The fuse rope: fixed to the dynamite at the lower right, free end at
    the upper left where the spark sits."""
    c = Canvas(30, 30, 4)
    c.line([(26, 26), (18, 16), (14, 8), (6, 4)], INK, 4)
    return c.image()


def spark():
    c = Canvas(30, 30, 4)
    c.polygon(star_points(15, 15, 14, 5, 6), fill=YELLOW, outline=ORANGE, width=2)
    c.circle(15, 15, 4, fill=WHITE)
    return c.image()


def fuse_bar():
    c = Canvas(60, 14, 4)
    c.rrect((0, 3, 60, 11), 4, fill=INK)
    c.rrect((1, 5, 59, 9), 2, fill=ORANGE)
    return c.image()


def splash_logo():
    c = Canvas(520, 300, 2)
    c.paste(home_title(), 260, 150, scale=0.85)
    return c.image()


def loading_bar():
    c = Canvas(420, 40, 3)
    c.rrect((0, 0, 420, 40), 20, fill=INK)
    c.rrect((6, 6, 414, 34), 14, fill=YELLOW)
    for x in range(20, 420, 40):
        c.polygon([(x, 6), (x + 18, 6), (x + 4, 34), (x - 14, 34)], fill=WHITE, alpha=80)
    return c.image()


def trophy():
    c = Canvas(200, 200, 3)
    c.polygon([(50, 30), (150, 30), (140, 100), (100, 126), (60, 100)], fill=YELLOW, outline=INK, width=6)
    c.arc(50, 64, 26, 90, 270, INK, 6)
    c.arc(150, 64, 26, -90, 90, INK, 6)
    c.rect((90, 124, 110, 160), fill=YELLOW)
    c.rrect((60, 158, 140, 182), 8, fill=ORANGE, outline=INK, width=5)
    c.polygon(star_points(100, 70, 24, 10), fill=WHITE, alpha=200)
    return c.image()


def vu_row_bg():
    c = Canvas(640, 200, 2)
    c.rrect((0, 0, 640, 200), 36, fill=INK2, alpha=230)
    c.rrect((10, 10, 630, 190), 28, outline=WHITE, width=4, alpha=150)
    return c.image()


def vu_title():
    return title_text(260, 56, "MORE GAMES", 34, WHITE)


def vu_frame():
    c = Canvas(118, 118, 3)
    c.rrect((2, 2, 116, 116), 26, outline=WHITE, width=6)
    c.rrect((6, 6, 112, 112), 22, outline=YELLOW, width=2)
    return c.image()


def vu_mask():
    c = Canvas(200, 200, 2)
    c.rrect((0, 0, 200, 200), 44, fill=WHITE)
    return c.image()


def hole():
    c = Canvas(170, 170, 2)
    c.rrect((2, 2, 168, 168), 28, fill=WHITE)
    return c.image()


def tile_in():
    c = Canvas(64, 64, 4)
    c.rrect((2, 2, 62, 62), 19, outline=YELLOW, width=6)
    c.rrect((6, 6, 58, 58), 15, outline=WHITE, width=2)
    return c.image()


def steak():
    c = Canvas(32, 32, 2)
    c.rect((0, 6, 32, 26), fill=WHITE, alpha=200, blur=2)
    return c.image()


def goal_sep():
    c = Canvas(28, 28, 4)
    c.line([(6, 6), (22, 22)], WHITE, 5)
    c.line([(22, 6), (6, 22)], WHITE, 5)
    return c.image()


def picture(name, size=None):
    """The picture for a file or frame name (without folder)."""
    base = name.rsplit("/", 1)[-1]
    simple = {
        "b_beijing.png": lambda: background(900, 1600),
        "b_accessories3.png": accessories,
        "b_button.png": lambda: round_button(300, GREEN),
        "b_button_-groove.png": lambda: glow(340, WHITE, 150),
        "e_play.png": lambda: icon("play", 100),
        "btn_resume.png": lambda: round_button(170, GREEN),
        "home_title.png": home_title,
        "c_leather.png": leather,
        "c_levellogo.png": lambda: title_text(360, 90, "LEVELS", 60, YELLOW),
        "d_zuo1.png": lambda: round_button(96, CORAL),
        "d_logo3.png": lambda: icon("back", 56),
        "d_zuo.png": lambda: glow(84, WHITE, 110),
        "c_button1.png": c_button1,
        "c_checkpoint1.png": lambda: checkpoint(1),
        "c_checkpoint2.png": lambda: checkpoint(2),
        "c_checkpoint3.png": lambda: checkpoint(3),
        "d_8_8.png": lambda: board_frame(8),
        "d_9_9.png": lambda: board_frame(9),
        "d_10_10.png": lambda: board_frame(10),
        "top_bar.png": top_bar,
        "goal_slot.png": goal_slot,
        "level_badge.png": level_badge,
        "btn_pause.png": lambda: with_icon(round_button(96, TEAL), "pause", 52),
        "btn_back.png": lambda: with_icon(round_button(96, CORAL), "home", 48),
        "tray_bg.png": tray_bg,
        "d_jindudi.png": lambda: bar(132, 26, None, bg=True),
        "d_jindutiao.png": lambda: bar(124, 18, YELLOW),
        "wheel_btn.png": wheel_button,
        "handsly.png": lambda: _solid(8, 8, WHITE, 0),
        "a_lock.png": effects.lock_half,
        "a_guang.png": lambda: glow(128, YELLOW, 220),
        "a_gold1.png": bosses.coin,
        "a_gold2.png": bosses.note,
        "a_zha2.png": lambda: glow(76, CORAL, 200),
        "boss1.png": bosses.pig,
        "boss1_s.png": bosses.pig_shadow,
        "boss2.png": bosses.phonograph_body,
        "boss2_s.png": bosses.horn,
        "boss2_ss.png": bosses.disc_flat,
        "PigBroken.png": bosses.pig_debris,
        "quanright.png": lambda: effects.wave_still("right"),
        "quanup.png": lambda: effects.wave_still("up"),
        "e_explosive2.png": rope,
        "e_explosive3.png": spark,
        "e_explosive4.png": explosive_body,
        "e_explosive5.png": fuse_bar,
        "steak.png": steak,
        "congratulation.png": lambda: glow(64, WHITE, 200),
        "Hole.png": hole,
        "TileIn.png": tile_in,
        "board_blackBox.png": lambda: _solid(360, 640, (0, 0, 0)),
        "board_blackBox1.png": lambda: _solid(720, 1280, (0, 0, 0)),
        "board_blackBox2.png": lambda: _solid(720, 1280, (0, 0, 0)),
        "board_blackBox3.png": lambda: _solid(720, 1280, (0, 0, 0)),
        "board_blackBox4.png": lambda: _solid(720, 1280, (0, 0, 0)),
        "hand.png": hand,
        "redline.png": effects.redline_still,
        "daodan.png": effects.missile_still,
        "fumes.png": effects.fumes_still,
        "fight1.png": lambda: effects.beam(6, 24, (720, 72), None),
        "guangxiao.png": lambda: glow(96, YELLOW, 220),
        "ic_now.png": now_marker,
        "panel_bg.png": lambda: panel(600, 760),
        "panel_ribbon.png": ribbon,
        "f_win.png": lambda: title_text(420, 120, "LEVEL CLEAR!", 50, YELLOW),
        "f_lose.png": lambda: title_text(420, 120, "OUT OF MOVES", 46, WHITE),
        "f_huode.png": lambda: check(True),
        "f_huode1.png": lambda: check(False),
        "btn_green.png": lambda: button(300, 110, GREEN),
        "btn_orange.png": lambda: button(300, 110, ORANGE),
        "btn_round.png": lambda: round_button(100, CORAL),
        "icon_close.png": lambda: icon("close", 48),
        "icon_home.png": lambda: icon("home", 52),
        "icon_retry.png": lambda: icon("retry", 52),
        "icon_next.png": lambda: icon("next", 52),
        "icon_video.png": lambda: icon("video", 52),
        "e_on.png": lambda: icon("sound_on", 64),
        "e_off.png": lambda: icon("sound_off", 64),
        "goal_card.png": goal_card,
        "goal_x.png": goal_sep,
        "e_turntable.png": wheel_disc,
        "e_turntable_frame.png": wheel_frame,
        "e_turntable_lamp1.png": lambda: wheel_lamps(0),
        "e_turntable_lamp2.png": lambda: wheel_lamps(1),
        "e_turntable_needle.png": wheel_needle,
        "e_turntable_needle_play.png": lambda: title_text(70, 70, "GO", 34, WHITE),
        "e_turntable_props_light.png": lambda: glow(300, YELLOW, 230),
        "gift_hammer.png": lambda: gift_icon(42),
        "gift_missile.png": lambda: gift_icon(43),
        "gift_dynamite.png": lambda: gift_icon(44),
        "splash_logo.png": splash_logo,
        "loading1.png": loading_bar,
        "guangxiao1_.png": lambda: glow(128, WHITE, 220),
        "rocketbaozha.png": lambda: effects.explosion(8, 42, (128, 128), None),
        "f_trophy1.png": trophy,
        "explosive0.png": lambda: gift_icon(44),
        "overvuIncon.png": vu_row_bg,
        "game_icon.png": vu_title,
        "tubiaobiankuang1.png": vu_frame,
        "tubiaobiankuang.png": vu_mask,
    }
    if base in simple:
        im = simple[base]()
    elif base.startswith("ic_"):
        k = base[3:-4]
        im = tiles.tile(int(k)) if k.isdigit() else tiles.overlay(base)
    elif base[:-4].isdigit():
        im = tiles.digit(int(base[:-4]))
    elif base.startswith("efficiency"):
        im = tiles.combo(int(base[len("efficiency"):-4]))
    else:
        raise KeyError(name)
    if im.getchannel("A").getbbox() is None and base != "handsly.png":
        raise ValueError("%s is drawn empty" % name)
    if size and im.size != tuple(size):
        raise ValueError("%s drawn at %s, inventory says %s" % (name, im.size, size))
    return im


def with_icon(im, name, size):
    ic = icon(name, size)
    im = im.copy()
    im.alpha_composite(ic, ((im.width - size) // 2, (im.height - size) // 2 - 3))
    return im


def c_button1():
    im = round_button(60, YELLOW)
    c = Canvas(60, 60, 4)
    c.polygon([(18, 29), (38, 15), (38, 43)], fill=WHITE, outline=INK, width=3)
    im.alpha_composite(c.image())
    return im


def now_marker():
    """The current-level pin. The map puts it up and to the right of the
    level's button, so its tip points down-left at the level number."""
    c = Canvas(90, 120, 4)
    hx, hy, r = 56, 40, 28
    c.polygon([(8, 114), (hx - 22, hy + 12), (hx + 6, hy + 26)], fill=CORAL, outline=INK, width=4)
    c.circle(hx, hy, r, fill=CORAL, outline=INK, width=4)
    c.polygon([(10, 110), (hx - 20, hy + 12), (hx + 4, hy + 24)], fill=CORAL)
    c.circle(hx, hy, 15, fill=WHITE)
    c.polygon(star_points(hx, hy, 12, 5), fill=YELLOW)
    return c.image()
