"""Tile pictures and the other small pictures of the shared sheet.

Every tile kind has its own shape or pattern, so the kinds can be told apart
without colour: plain (no mark), ice (frosted frame, double or single), duck
(bird silhouette), candy (wrapped sweet), lightning (bolt), bomb (round bomb
with a digit disc), locks (steel plate with rivets), changing tiles (lamp
housing: square lamp on top, triangle in the middle, circle at the bottom),
boss cell (bricks), gifts (hammer, rocket, dynamite), gift block (ribbon
cross), crystal (faceted gem), cage (bars), grey (hatched).
"""

import math

from draw import (BLUE, CORAL, CREAM, GRAY, GREEN, ICE, INK, INK2, MINT, ORANGE, PINK, PURPLE, STEEL, STONE,
                  TEAL, WHITE, YELLOW, Canvas, bolt_points, heart_points, regular, rgba, rotate_pts, shade,
                  star_points, tile_base)

T = 76


def new(w=T, h=T):
    return Canvas(w, h, 4)


# ---------------------------------------------------------------- motifs

def duck(c, cx, cy, s, body=YELLOW):
    """A duck in profile looking right, about 1.6 s wide."""
    c.ellipse((cx - 0.85 * s, cy - 0.05 * s, cx + 0.55 * s, cy + 0.75 * s), fill=body, outline=INK, width=s * 0.08)
    c.polygon([(cx - 0.85 * s, cy + 0.15 * s), (cx - 1.0 * s, cy - 0.15 * s), (cx - 0.55 * s, cy + 0.05 * s)],
              fill=body, outline=INK, width=s * 0.08)
    c.circle(cx + 0.3 * s, cy - 0.3 * s, 0.38 * s, fill=body, outline=INK, width=s * 0.08)
    c.polygon([(cx + 0.6 * s, cy - 0.38 * s), (cx + 1.0 * s, cy - 0.25 * s), (cx + 0.6 * s, cy - 0.12 * s)],
              fill=ORANGE, outline=INK, width=s * 0.07)
    c.circle(cx + 0.38 * s, cy - 0.38 * s, 0.08 * s, fill=INK)
    c.arc(cx - 0.2 * s, cy + 0.25 * s, 0.32 * s, 200, 330, shade(body, 0.75), s * 0.09)


def candy(c, cx, cy, s):
    c.polygon([(cx - 0.55 * s, cy), (cx - 1.0 * s, cy - 0.45 * s), (cx - 1.0 * s, cy + 0.45 * s)],
              fill=WHITE, outline=INK, width=s * 0.08)
    c.polygon([(cx + 0.55 * s, cy), (cx + 1.0 * s, cy - 0.45 * s), (cx + 1.0 * s, cy + 0.45 * s)],
              fill=WHITE, outline=INK, width=s * 0.08)
    c.circle(cx, cy, 0.6 * s, fill=CORAL, outline=INK, width=s * 0.08)
    for k in (-1, 0, 1):
        c.line([(cx - 0.35 * s + k * 0.3 * s, cy - 0.45 * s), (cx + 0.05 * s + k * 0.3 * s, cy + 0.45 * s)],
               WHITE, s * 0.12)
    c.circle(cx, cy, 0.6 * s, outline=INK, width=s * 0.08)


def bolt(c, cx, cy, s, fill=YELLOW):
    c.polygon(bolt_points(cx, cy, s), fill=fill, outline=INK, width=s * 0.12)


def bomb(c, cx, cy, s):
    c.line([(cx + 0.45 * s, cy - 0.55 * s), (cx + 0.7 * s, cy - 0.9 * s)], shade(ORANGE, 0.8), s * 0.12)
    c.rrect((cx + 0.25 * s, cy - 0.78 * s, cx + 0.62 * s, cy - 0.48 * s), s * 0.06, fill=STEEL, outline=INK,
            width=s * 0.07)
    c.circle(cx, cy + 0.05 * s, 0.86 * s, fill=INK2, outline=INK, width=s * 0.08)
    c.circle(cx, cy + 0.05 * s, 0.62 * s, fill=CREAM)
    c.arc(cx, cy + 0.05 * s, 0.66 * s, 200, 250, WHITE, s * 0.1, alpha=120)
    for a in (0, 72, 144, 216, 288):
        x = cx + 0.75 * s + 0.22 * s * math.cos(math.radians(a - 90))
        y = cy - 0.95 * s + 0.22 * s * math.sin(math.radians(a - 90))
        c.line([(cx + 0.75 * s, cy - 0.95 * s), (x, y)], YELLOW, s * 0.08)


def hammer(c, cx, cy, s, rot=-30):
    handle = rotate_pts([(cx - 0.12 * s, cy - 0.2 * s), (cx + 0.12 * s, cy - 0.2 * s),
                         (cx + 0.12 * s, cy + 1.0 * s), (cx - 0.12 * s, cy + 1.0 * s)], cx, cy, rot)
    head = rotate_pts([(cx - 0.75 * s, cy - 0.75 * s), (cx + 0.75 * s, cy - 0.75 * s),
                       (cx + 0.75 * s, cy - 0.2 * s), (cx - 0.75 * s, cy - 0.2 * s)], cx, cy, rot)
    c.polygon(handle, fill=ORANGE, outline=INK, width=s * 0.1)
    c.polygon(head, fill=STEEL, outline=INK, width=s * 0.1)
    band = rotate_pts([(cx - 0.2 * s, cy - 0.8 * s), (cx + 0.2 * s, cy - 0.8 * s),
                       (cx + 0.2 * s, cy - 0.15 * s), (cx - 0.2 * s, cy - 0.15 * s)], cx, cy, rot)
    c.polygon(band, fill=CORAL, outline=INK, width=s * 0.08)


def rocket(c, cx, cy, s, rot=0, flame=True):
    """A rocket pointing up (rot rotates it clockwise)."""
    body = [(cx, cy - 1.0 * s), (cx + 0.32 * s, cy - 0.55 * s), (cx + 0.32 * s, cy + 0.55 * s),
            (cx - 0.32 * s, cy + 0.55 * s), (cx - 0.32 * s, cy - 0.55 * s)]
    finl = [(cx - 0.32 * s, cy + 0.1 * s), (cx - 0.65 * s, cy + 0.7 * s), (cx - 0.32 * s, cy + 0.55 * s)]
    finr = [(cx + 0.32 * s, cy + 0.1 * s), (cx + 0.65 * s, cy + 0.7 * s), (cx + 0.32 * s, cy + 0.55 * s)]
    fl = [(cx - 0.2 * s, cy + 0.55 * s), (cx, cy + 1.05 * s), (cx + 0.2 * s, cy + 0.55 * s)]
    R = lambda p: rotate_pts(p, cx, cy, rot)
    if flame:
        c.polygon(R(fl), fill=YELLOW, outline=ORANGE, width=s * 0.08)
    c.polygon(R(finl), fill=CORAL, outline=INK, width=s * 0.09)
    c.polygon(R(finr), fill=CORAL, outline=INK, width=s * 0.09)
    c.polygon(R(body), fill=WHITE, outline=INK, width=s * 0.1)
    nose = [(cx, cy - 1.0 * s), (cx + 0.26 * s, cy - 0.62 * s), (cx - 0.26 * s, cy - 0.62 * s)]
    c.polygon(R(nose), fill=CORAL, outline=INK, width=s * 0.08)
    wx, wy = R([(cx, cy - 0.15 * s)])[0]
    c.circle(wx, wy, 0.17 * s, fill=TEAL, outline=INK, width=s * 0.08)


def dynamite(c, cx, cy, s):
    for k, dx in enumerate((-0.5, 0.0, 0.5)):
        x = cx + dx * s
        c.rrect((x - 0.26 * s, cy - 0.7 * s, x + 0.26 * s, cy + 0.8 * s), 0.1 * s, fill=CORAL, outline=INK,
                width=s * 0.09)
        c.rrect((x - 0.16 * s, cy - 0.6 * s, x - 0.05 * s, cy + 0.7 * s), 0.05 * s, fill=WHITE, alpha=90)
    c.rrect((cx - 0.85 * s, cy - 0.05 * s, cx + 0.85 * s, cy + 0.25 * s), 0.06 * s, fill=INK2, outline=INK,
            width=s * 0.07)


def gem(c, cx, cy, s, color, sides=6, rot=-90):
    pts = regular(cx, cy, s, sides, rot)
    c.polygon(pts, fill=color, outline=INK, width=s * 0.12)
    inner = regular(cx, cy, s * 0.55, sides, rot)
    c.polygon(inner, fill=shade(color, 1.35), outline=shade(color, 0.7), width=s * 0.06)
    for p, q in zip(pts, inner):
        c.line([p, q], shade(color, 0.7), s * 0.06, caps=False)


def diamond_gem(c, cx, cy, s, color):
    top = [(cx - 0.9 * s, cy - 0.3 * s), (cx - 0.5 * s, cy - 0.8 * s), (cx + 0.5 * s, cy - 0.8 * s),
           (cx + 0.9 * s, cy - 0.3 * s), (cx, cy + 0.9 * s)]
    c.polygon(top, fill=color, outline=INK, width=s * 0.12)
    c.line([(cx - 0.9 * s, cy - 0.3 * s), (cx + 0.9 * s, cy - 0.3 * s)], shade(color, 0.7), s * 0.07)
    c.line([(cx - 0.5 * s, cy - 0.8 * s), (cx - 0.25 * s, cy - 0.3 * s), (cx, cy + 0.9 * s)], shade(color, 0.7),
           s * 0.06)
    c.line([(cx + 0.5 * s, cy - 0.8 * s), (cx + 0.25 * s, cy - 0.3 * s), (cx, cy + 0.9 * s)], shade(color, 0.7),
           s * 0.06)
    c.polygon([(cx - 0.45 * s, cy - 0.7 * s), (cx - 0.2 * s, cy - 0.7 * s), (cx - 0.35 * s, cy - 0.4 * s)],
              fill=WHITE, alpha=170)


def ice_layer(c, double, cracked=False, alpha=120):
    c.rrect((2, 2, T - 2, T - 2), 14, fill=(150, 215, 255), alpha=alpha)
    c.rrect((4, 4, T - 4, T - 4), 12, outline=WHITE, width=4, alpha=235)
    if double:
        c.rrect((11, 11, T - 11, T - 11), 8, outline=WHITE, width=3, alpha=200)
    # frost glints (diagonal stripes)
    c.line([(14, 34), (34, 14)], WHITE, 5, alpha=200)
    c.line([(14, 46), (46, 14)], WHITE, 3, alpha=150)
    c.line([(44, 64), (64, 44)], WHITE, 3, alpha=150)
    if cracked:
        c.line([(38, 4), (34, 22), (44, 32), (36, 46), (42, 58), (38, 72)], INK2, 2.6, alpha=200)
        c.line([(44, 32), (60, 30), (72, 40)], INK2, 2.4, alpha=200)
        c.line([(36, 46), (20, 52), (6, 48)], INK2, 2.2, alpha=200)


def snowflake(c, cx, cy, r, color=WHITE, w=2.6):
    for a in range(0, 180, 60):
        dx, dy = r * math.cos(math.radians(a)), r * math.sin(math.radians(a))
        c.line([(cx - dx, cy - dy), (cx + dx, cy + dy)], color, w)
    c.circle(cx, cy, w, fill=color)


def lamp_housing(c, lit=None, tint=INK2):
    c.rrect((3, 5, T - 3, T - 2), 14, fill=shade(tint, 0.6))
    c.rrect((3, 3, T - 3, T - 6), 14, fill=tint)
    c.rrect((24, 6, 52, 68), 10, fill=shade(INK, 0.8))
    dim = (96, 104, 140)
    c.rrect((29, 10, 47, 28), 3, fill=dim)                                       # square: top
    c.polygon([(38, 30), (48, 47), (28, 47)], fill=dim)                          # triangle: middle
    c.circle(38, 58, 9, fill=dim)                                                # circle: bottom
    # little visors on both sides so the housing reads as a lamp post
    for y in (19, 39, 58):
        c.polygon([(24, y - 8), (14, y - 4), (24, y + 2)], fill=shade(tint, 0.8))
        c.polygon([(52, y - 8), (62, y - 4), (52, y + 2)], fill=shade(tint, 0.8))


def lamp_overlay(kind):
    c = new()
    if kind == 29:                       # red: square at the top
        c.rrect((27, 8, 49, 30), 4, fill=CORAL, blur=3, alpha=200)
        c.rrect((28, 9, 48, 29), 4, fill=CORAL, outline=WHITE, width=2.5)
    elif kind == 30:                     # yellow: triangle in the middle
        c.polygon([(38, 28), (50, 49), (26, 49)], fill=YELLOW, blur=3, alpha=200)
        c.polygon([(38, 29), (49, 48), (27, 48)], fill=YELLOW, outline=WHITE, width=2.5)
    else:                                # green: circle at the bottom
        c.circle(38, 58, 11, fill=GREEN, blur=3, alpha=200)
        c.circle(38, 58, 10, fill=GREEN, outline=WHITE, width=2.5)
    return c.image()


# ---------------------------------------------------------------- tiles

def plain():
    c = new()
    tile_base(c, T, T, ORANGE)
    c.rrect((13, 13, 28, 19), 3, fill=WHITE, alpha=150)
    return c.image()


def tile(kind):
    """The picture "ic_<kind>.png"."""
    c = new()
    if kind == 1:
        return plain()
    if kind == 2:
        ice_layer(c, True, alpha=185)
    elif kind == 4:
        ice_layer(c, False, cracked=True, alpha=140)
    elif kind == 3:
        tile_base(c, T, T, TEAL)
        duck(c, 40, 38, 20)
    elif kind == 5:
        tile_base(c, T, T, PINK)
        candy(c, 38, 36, 22)
    elif kind == 10:
        ice_layer(c, True, alpha=170)
        snowflake(c, 60, 16, 8)
    elif kind == 11:
        tile_base(c, T, T, TEAL)
        duck(c, 40, 38, 20)
        ice_layer(c, False, cracked=True, alpha=90)
    elif kind == 18:
        tile_base(c, T, T, PURPLE)
        bolt(c, 38, 36, 24)
    elif kind == 19:
        bolt(c, 38, 38, 30)
    elif kind == 25:
        tile_base(c, T, T, CORAL)
        bomb(c, 38, 38, 26)
    elif kind in (26, 27):
        tile_base(c, T, T, STEEL)
        bomb(c, 38, 38, 26)
        for x in ((12, 64) if kind == 26 else (64,)):
            for y in (12, 62):
                c.circle(x, y, 4.5, fill=shade(STEEL, 1.3), outline=INK, width=1.8)
    elif kind in (28, 29, 30):
        lamp_housing(c, tint={28: shade(GREEN, 0.55), 29: shade(CORAL, 0.55), 30: shade(YELLOW, 0.5)}[kind])
    elif kind == 31:
        lamp_housing(c, tint=INK2)
        c.arc(38, 38, 31, -60, 60, WHITE, 4)
        c.polygon([(58, 60), (66, 50), (53, 48)], fill=WHITE)
        c.arc(38, 38, 31, 120, 240, WHITE, 4)
        c.polygon([(18, 16), (10, 26), (23, 28)], fill=WHITE)
    elif kind == 41:
        tile_base(c, T, T, STONE)
        for row, y in enumerate((14, 32, 50)):
            off = 0 if row % 2 == 0 else 14
            c.line([(6, y + 16), (T - 6, y + 16)], shade(STONE, 0.75), 2.2, caps=False)
            for x in range(10 + off, T - 8, 28):
                c.line([(x, y), (x, y + 16)], shade(STONE, 0.75), 2.2, caps=False)
    elif kind == 42:
        tile_base(c, T, T, YELLOW)
        hammer(c, 38, 38, 24)
    elif kind == 43:
        tile_base(c, T, T, SKY_TILE)
        rocket(c, 38, 38, 26, rot=40)
    elif kind == 44:
        tile_base(c, T, T, MINT)
        dynamite(c, 38, 40, 24)
    elif kind == 45:
        c.rrect((3, 3, T - 3, T - 3), 14, fill=WHITE, alpha=150)
        c.rrect((5, 5, T - 5, T - 5), 12, outline=WHITE, width=4, alpha=255)
    elif kind == 46:
        tile_base(c, T, T, PURPLE)
        c.rect((32, 4, 44, T - 7), fill=YELLOW)
        c.rect((4, 30, T - 4, 42), fill=YELLOW)
        c.ellipse((20, 20, 38, 34), fill=YELLOW, outline=INK, width=2)
        c.ellipse((38, 20, 56, 34), fill=YELLOW, outline=INK, width=2)
    elif kind == 47:
        gem(c, 38, 38, 28, TEAL)
    elif kind == 48:
        diamond_gem(c, 38, 40, 28, BLUE)
    elif kind == 49:
        c.rrect((3, 3, T - 3, T - 3), 14, outline=INK, width=5)
        for x in (20, 38, 56):
            c.rect((x - 3, 5, x + 3, T - 5), fill=STEEL)
            c.line([(x - 1, 7), (x - 1, T - 7)], WHITE, 1.5, alpha=160)
        c.rect((5, 36, T - 5, 42), fill=STEEL)
        c.rrect((3, 3, T - 3, T - 3), 14, outline=shade(STEEL, 0.6), width=4)
    elif kind == 6:
        c.polygon(star_points(38, 40, 32, 14), fill=YELLOW, outline=INK, width=4)
    elif kind == 20:
        c.polygon(heart_points(38, 40, 30), fill=CORAL, outline=INK, width=4)
        c.ellipse((20, 22, 32, 32), fill=WHITE, alpha=150)
    elif 32 <= kind <= 35:
        shapes = {32: (CORAL, 0), 33: (BLUE, 4), 34: (GREEN, 3), 35: (YELLOW, 5)}
        col, n = shapes[kind]
        if n == 0:
            c.circle(38, 38, 28, fill=col, outline=INK, width=4)
            c.circle(38, 38, 14, fill=shade(col, 1.4))
        else:
            gem(c, 38, 38, 30, col, n, -90 if n != 4 else -45)
    elif kind == 36:
        tile_base(c, T, T, PURPLE)
        c.text((38, 36), "?", 46, fill=WHITE, outline=INK, ow=3)
    elif kind == 37:
        diamond_gem(c, 38, 40, 30, TEAL)
    elif kind == 38:
        gem(c, 38, 38, 30, GREEN, 8, -90 + 22.5)
    elif kind == 39:
        c.circle(38, 38, 28, fill=CORAL, outline=INK, width=4)
        c.circle(30, 30, 9, fill=WHITE, alpha=160)
    elif kind == 40:
        crown = [(10, 58), (10, 24), (24, 40), (38, 16), (52, 40), (66, 24), (66, 58)]
        c.polygon(crown, fill=YELLOW, outline=INK, width=4)
        c.rect((12, 50, 64, 56), fill=ORANGE)
        for x in (24, 38, 52):
            c.circle(x, 53, 3.2, fill=CORAL)
    return c.image()


SKY_TILE = (110, 190, 250)


def overlay(name):
    c = new()
    if name == "ic_3_1.png":            # water ripples under the duck
        c.arc(24, 64, 9, 200, 340, WHITE, 2.6, alpha=200)
        c.arc(44, 66, 9, 200, 340, WHITE, 2.6, alpha=200)
        c.arc(62, 63, 7, 200, 340, WHITE, 2.2, alpha=170)
    elif name in ("ic_28_1.png", "ic_29_1.png", "ic_30_1.png"):
        return lamp_overlay(int(name[3:5]))
    elif name == "ic_48_1.png":
        tile_base(c, T, T, (190, 170, 246))
        for x in range(14, T - 6, 16):
            for y in range(14, T - 10, 16):
                c.circle(x, y, 2.2, fill=WHITE, alpha=120)
    elif name == "ic_18C.png":
        c.rrect((1, 1, T - 1, T - 1), 16, outline=YELLOW, width=5, alpha=220, blur=2)
        c.rrect((3, 3, T - 3, T - 3), 14, outline=WHITE, width=2, alpha=200)
    elif name == "ic_graysquare.png":
        tile_base(c, T, T, GRAY)
        for k in range(-T, T, 14):
            c.line([(k + 8, T - 8), (k + T - 8, 8)], shade(GRAY, 0.85), 3, caps=False)
        tile_mask = new()
        tile_base(tile_mask, T, T, GRAY)
        im = c.image()
        im.putalpha(tile_mask.image().getchannel("A"))
        return im
    return c.image()


def digit(d):
    c = Canvas(40, 46, 4)
    c.text((20, 23), str(d), 34, fill=INK, outline=WHITE, ow=2)
    return c.image()


def combo(n):
    words = {2: "GOOD", 3: "GREAT", 4: "SUPER", 5: "AMAZING"}
    word = words.get(n, "UNBELIEVABLE" if n >= 7 else "AMAZING")
    c = Canvas(420, 170, 2)
    c.rrect((20, 30, 400, 150), 50, fill=CORAL, outline=WHITE, width=8)
    c.rrect((36, 42, 384, 70), 14, fill=WHITE, alpha=60)
    c.text((210, 88), word, 54 if len(word) <= 7 else 40, fill=WHITE, outline=INK, ow=5, shadow=4)
    c.circle(370, 34, 32, fill=YELLOW, outline=INK, width=5)
    c.text((370, 34), "x%d" % n, 28, fill=INK)
    return c.image()
