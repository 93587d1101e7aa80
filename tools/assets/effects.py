"""Frames of the animation sheets. Each art function takes the frame index
i, the number of frames n, the frame size and a parameter, and returns one
picture. Randomness comes from seeded generators only."""

import math
import random

from PIL import Image

import bosses
import tiles
from draw import (BLUE, CORAL, CREAM, GREEN, INK, INK2, MINT, ORANGE, PINK, PURPLE, STEEL, TEAL, WHITE, YELLOW,
                  Canvas, rgba, shade, star_points)

PALETTE = [CORAL, YELLOW, GREEN, TEAL, BLUE, PURPLE, PINK, ORANGE]


def ease_out(t):
    return 1 - (1 - t) ** 2


def env(t, up=0.15, down=0.3):
    """0..1 envelope that rises over `up` and falls over the last `down`."""
    if t < up:
        return t / up
    if t > 1 - down:
        return max(0.0, (1 - t) / down)
    return 1.0


# ---------------------------------------------------------------- beams

def beam(i, n, size, _):
    w, h = size
    c = Canvas(w, h, 2)
    rnd = random.Random(1000 + i)
    k = env(i / (n - 1), 0.1, 0.35)
    cy = h / 2
    # one bolt path per frame: a soft glow, the yellow bolt and a white core
    r2 = random.Random(5000 + i * 7)
    pts, x = [], 0
    while x <= w:
        pts.append((x, cy + r2.uniform(-h * 0.3, h * 0.3)))
        x += r2.uniform(20, 44)
    pts.append((w, cy))
    for col, width, a, blur in ((YELLOW, 26, 150, 5), (YELLOW, 10, 230, 0), (WHITE, 4, 255, 0)):
        c.line(pts, col, width * (0.5 + 0.5 * k), alpha=int(a * k), blur=blur)
    # a thinner side branch
    if len(pts) > 6:
        j = 2 + (i % (len(pts) - 4))
        bx, by = pts[j]
        c.line([(bx, by), (bx + 26, by + (14 if i % 2 else -14)), (bx + 48, by + (6 if i % 2 else -6))], WHITE, 2.5,
               alpha=int(200 * k))
    for _ in range(6):
        x = rnd.uniform(10, w - 10)
        c.circle(x, cy + rnd.uniform(-h * 0.3, h * 0.3), rnd.uniform(2, 5), fill=WHITE, alpha=int(220 * k))
    return c.image()


def redline(i, n, size, _):
    w, h = size
    c = Canvas(w, h, 3)
    t = i / n
    pulse = 0.5 + 0.5 * math.sin(t * 2 * math.pi)
    r = w * (0.36 + 0.08 * pulse)
    c.circle(w / 2, h / 2, r, outline=CORAL, width=8, alpha=int(90 + 140 * pulse), blur=3)
    c.circle(w / 2, h / 2, r, outline=CORAL, width=5, alpha=int(150 + 100 * pulse))
    for a in range(0, 360, 90):
        x = w / 2 + (r + 6) * math.cos(math.radians(a + 45))
        y = h / 2 + (r + 6) * math.sin(math.radians(a + 45))
        c.circle(x, y, 4 + 2 * pulse, fill=CORAL, alpha=int(160 + 90 * pulse))
    return c.image()


def redline_still():
    return redline(5, 23, (100, 100), None)


# ---------------------------------------------------------------- bursts

def fireworks(i, n, size, _):
    w, h = size
    c = Canvas(w, h, 2)
    t = i / (n - 1)
    rnd = random.Random(77)
    cx, cy = w / 2, h / 2
    for burst in range(3):
        t0 = burst * 0.22
        tt = (t - t0) / 0.6
        if tt < 0 or tt > 1:
            continue
        col = PALETTE[(burst * 3) % len(PALETTE)]
        bx = cx + (-38, 40, 0)[burst]
        by = cy + (-20, -30, 30)[burst]
        rr = (w * 0.36) * ease_out(tt)
        for k in range(14):
            a = 2 * math.pi * k / 14 + burst
            x = bx + rr * math.cos(a)
            y = by + rr * math.sin(a) + 30 * tt * tt
            al = int(255 * (1 - tt) ** 0.7)
            c.line([(bx + rr * 0.6 * math.cos(a), by + rr * 0.6 * math.sin(a) + 30 * tt * tt), (x, y)],
                   col, 4, alpha=al)
            c.circle(x, y, 4.5 * (1 - tt) + 1.5, fill=WHITE, alpha=al)
        if tt < 0.25:
            c.circle(bx, by, 18 * (1 - tt * 4) + 4, fill=WHITE, alpha=int(230 * (1 - tt * 4)), blur=3)
    for k in range(10):
        x = rnd.uniform(10, w - 10)
        y = rnd.uniform(10, h - 10)
        tw = 0.5 + 0.5 * math.sin(t * 12 + k)
        c.polygon(star_points(x, y, 6 * tw + 1, 2.5 * tw + 0.5, 4), fill=YELLOW, alpha=int(200 * tw * env(t)))
    return c.image()


def explosion(i, n, size, _):
    w, h = size
    c = Canvas(w, h, 2)
    t = i / (n - 1)
    cx, cy = w / 2, h / 2
    rnd = random.Random(11)
    # flash and fireball
    if t < 0.5:
        k = t / 0.5
        c.circle(cx, cy, w * (0.12 + 0.3 * ease_out(k)), fill=YELLOW, alpha=int(255 * (1 - k)), blur=4)
        c.circle(cx, cy, w * (0.08 + 0.22 * ease_out(k)), fill=WHITE, alpha=int(255 * (1 - k) ** 2))
    # shock ring
    k = min(1, t / 0.6)
    c.circle(cx, cy, w * (0.1 + 0.38 * ease_out(k)), outline=ORANGE, width=10 * (1 - k) + 1,
             alpha=int(255 * (1 - k)))
    # smoke puffs
    for p in range(9):
        a = 2 * math.pi * p / 9 + rnd.uniform(-0.3, 0.3)
        d = w * 0.32 * ease_out(min(1, t * 1.3)) * rnd.uniform(0.6, 1.0)
        r = w * (0.06 + 0.08 * t) * rnd.uniform(0.8, 1.3)
        col = shade(CREAM, 0.9) if t > 0.3 else YELLOW
        c.circle(cx + d * math.cos(a), cy + d * math.sin(a) - 10 * t, r, fill=col,
                 alpha=int(230 * (1 - t) ** 1.2))
    # sparks
    for p in range(12):
        a = rnd.uniform(0, 2 * math.pi)
        d = w * 0.46 * ease_out(min(1, t * 1.6)) * rnd.uniform(0.7, 1.0)
        if t < 0.7:
            c.circle(cx + d * math.cos(a), cy + d * math.sin(a), 3 * (1 - t / 0.7) + 1, fill=YELLOW,
                     alpha=int(255 * (1 - t / 0.7)))
    return c.image()


def fire(i, n, size, _):
    w, h = size
    c = Canvas(w, h, 2)
    t = i / (n - 1)
    cx, cy = w / 2, h / 2
    rnd = random.Random(31)
    for p in range(10):
        a = rnd.uniform(0, 2 * math.pi)
        d = w * 0.3 * ease_out(t) * rnd.uniform(0.3, 1)
        r = w * 0.16 * (1 - t) * rnd.uniform(0.6, 1.2) + 2
        col = (WHITE, YELLOW, ORANGE, CORAL)[min(3, int(t * 4 + rnd.random()))]
        c.circle(cx + d * math.cos(a), cy + d * math.sin(a) - 8 * t, r, fill=col, alpha=int(255 * (1 - t)))
    return c.image()


def fumes(i, n, size, _):
    w, h = size
    c = Canvas(w, h, 3)
    t = i / n
    for k in range(4):
        ph = (t + k / 4) % 1.0
        y = h * 0.15 + ph * h * 0.75
        r = 5 + ph * 12
        c.circle(w / 2 + math.sin((ph + k) * 6) * 4, y, r, fill=WHITE, alpha=int(200 * (1 - ph)))
    c.circle(w / 2, h * 0.12, 7, fill=YELLOW, alpha=230)
    return c.image()


def fumes_still():
    return fumes(0, 48, (48, 64), None)


def sparkle_burst(w, h, t, seed, colors):
    c = Canvas(w, h, 3)
    rnd = random.Random(seed)
    for k in range(8):
        a = rnd.uniform(0, 2 * math.pi)
        d = w * 0.42 * ease_out(t) * rnd.uniform(0.5, 1)
        col = colors[k % len(colors)]
        c.polygon(star_points(w / 2 + d * math.cos(a), h / 2 + d * math.sin(a), 7 * (1 - t) + 1,
                              3 * (1 - t) + 0.5, 4), fill=col, alpha=int(255 * (1 - t)))
    return c


# ---------------------------------------------------------------- tiles

def _fragments(img, seed, count=6):
    """Cuts a picture into wedge pieces around a random centre."""
    w, h = img.size
    rnd = random.Random(seed)
    cx, cy = w / 2 + rnd.uniform(-8, 8), h / 2 + rnd.uniform(-8, 8)
    angles = sorted(rnd.uniform(0, 2 * math.pi) for _ in range(count))
    pieces = []
    for k in range(count):
        a0, a1 = angles[k], angles[(k + 1) % count] + (2 * math.pi if k == count - 1 else 0)
        pts = [(cx, cy)]
        for s in range(9):
            a = a0 + (a1 - a0) * s / 8
            pts.append((cx + 90 * math.cos(a), cy + 90 * math.sin(a)))
        mask = Image.new("L", (w, h), 0)
        from PIL import ImageDraw
        ImageDraw.Draw(mask).polygon(pts, fill=255)
        piece = img.copy()
        alpha = Image.composite(img.getchannel("A"), Image.new("L", (w, h), 0), mask)
        piece.putalpha(alpha)
        am = (a0 + a1) / 2
        pieces.append((piece, am))
    return pieces


def shatter(i, n, size, param):
    kind, variant = param
    w, h = size
    src = tiles.tile(kind)
    t = i / (n - 1)
    c = Canvas(w, h, 1)
    rnd = random.Random(variant * 13 + kind)
    for k, (piece, am) in enumerate(_fragments(src, 100 * kind + variant, 4 + variant % 3)):
        d = 20 * ease_out(t) * rnd.uniform(0.7, 1.3)
        sc = 1 - 0.45 * t
        c.paste(piece, w / 2 + d * math.cos(am), h / 2 + d * math.sin(am) + 10 * t * t,
                rotate=rnd.uniform(-60, 60) * t, scale=sc, alpha=max(0.0, 1 - t ** 2))
    if t < 0.4:
        cc = sparkle_burst(w, h, t / 0.4, variant, [WHITE, YELLOW])
        c.paste(cc.image(), w / 2, h / 2)
    return c.image()


def tiledrop(i, n, size, kind):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 1)
    src = tiles.tile(kind)
    if kind == 3:
        src.alpha_composite(tiles.overlay("ic_3_1.png"))
    c.paste(src, w / 2, h / 2, rotate=36 * i, scale=1 - 0.35 * t, alpha=1 - 0.6 * t * t)
    return c.image()


def traffic(i, n, size, kind):
    w, h = size
    t = i / (n - 1)
    src = tiles.tile(kind)
    src.alpha_composite(tiles.overlay("ic_%d_1.png" % kind))
    c = Canvas(w, h, 1)
    c.paste(src, w / 2, h / 2, rotate=-30 * i, scale=1 - 0.35 * t, alpha=1 - 0.6 * t * t)
    return c.image()


def rotation(i, n, size, _):
    """The changing tile cycling its three lamps."""
    w, h = size
    c = Canvas(w, h, 4)
    tiles.lamp_housing(c, tint=tiles.INK2)
    ring = Canvas(w, h, 4)
    ring.arc(38, 38, 31, -60, 60, WHITE, 4)
    ring.polygon([(58, 60), (66, 50), (53, 48)], fill=WHITE)
    ring.arc(38, 38, 31, 120, 240, WHITE, 4)
    ring.polygon([(18, 16), (10, 26), (23, 28)], fill=WHITE)
    im = c.image()
    im.alpha_composite(tiles.lamp_overlay((29, 30, 28)[i % 3]))
    out = Canvas(w, h, 1)
    out.paste(im, w / 2, h / 2)
    out.paste(ring.image(), w / 2, h / 2, rotate=40 * i)
    return out.image()


def duckup(i, n, size, _):
    w, h = size
    c = Canvas(w, h, 4)
    flap = math.sin(i / n * 2 * math.pi * 4)
    cy = h / 2 + 2 * flap
    tiles.duck(c, w / 2 + 2, cy, 20)
    # wing
    wy = cy + 4 - 14 * flap
    c.polygon([(w / 2 - 10, cy + 4), (w / 2 + 8, cy + 4), (w / 2 - 4, wy - 6)], fill=shade(YELLOW, 0.85),
              outline=INK, width=1.6)
    if i % 4 < 2:
        c.circle(w / 2 - 22, cy + 14, 3, fill=WHITE, alpha=180)
    return c.image()


def lockshake(i, n, size, _):
    w, h = size
    t = i / (n - 1)
    ang = 14 * math.sin(t * math.pi * 6) * (1 - t)
    c = Canvas(w, h, 1)
    c.paste(lock_half(), w / 2, h / 2, rotate=ang)
    return c.image()


def lockdrop(i, n, size, k):
    w, h = size
    t = i / (n - 1)
    src = lock_half()
    box = [(0, 0, 40, 18), (0, 16, 22, 60), (0, 58, 40, 76), (24, 20, 42, 52)][(k - 1) % 4]
    piece = Image.new("RGBA", src.size, (0, 0, 0, 0))
    piece.paste(src.crop(box), box[:2])
    c = Canvas(w, h, 1)
    c.paste(piece, w / 2, h / 2, rotate=(1 if k % 2 else -1) * 40 * i, scale=1 - 0.3 * t, alpha=1 - t * t)
    return c.image()


def lock_half():
    """Left steel clamp; mirrored it becomes the right one."""
    c = Canvas(76, 76, 4)
    c.rrect((3, 3, 20, 73), 6, fill=STEEL, outline=INK, width=2.6)
    c.rrect((3, 3, 38, 15), 5, fill=STEEL, outline=INK, width=2.6)
    c.rrect((3, 61, 38, 73), 5, fill=STEEL, outline=INK, width=2.6)
    c.rrect((7, 48, 16, 58), 3, fill=WHITE, alpha=90)
    for y in (9, 67):
        c.circle(11.5, y, 3.2, fill=shade(STEEL, 1.3), outline=INK, width=1.5)
    # a small padlock hanging on the clamp, clear of the bomb's digit
    c.arc(12, 30, 6, 180, 360, INK, 3.2)
    c.rrect((5, 30, 19, 44), 3, fill=YELLOW, outline=INK, width=2)
    c.circle(12, 36, 1.8, fill=INK)
    return c.image()


# ---------------------------------------------------------------- gifts

def hammerturn(i, n, size, _):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 4)
    tiles.tile_base(c, w, h, YELLOW)
    rot = -30 + 70 * math.sin(t * math.pi)
    tiles.hammer(c, 38, 40, 22, rot=rot)
    if 0.4 < t < 0.8:
        c.arc(38, 40, 30, 200, 320, WHITE, 3, alpha=200)
    return c.image()


def missileturn(i, n, size, _):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 4)
    tiles.tile_base(c, w, h, tiles.SKY_TILE)
    lift = 10 * max(0, t - 0.5) * 2
    tiles.rocket(c, 38, 38 - lift, 24, rot=40 * (1 - t), flame=(i % 2 == 0))
    for k in range(3):
        a = t * 6 + k * 2.1
        c.circle(38 + 26 * math.cos(a), 38 + 26 * math.sin(a), 3, fill=WHITE, alpha=180)
    return c.image()


def dynamiteturn(i, n, size, _):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 4)
    sx = 3 * math.sin(i * 2.5)
    tiles.tile_base(c, w, h, MINT)
    tiles.dynamite(c, 38 + sx, 40, 24 * (1 + 0.15 * t))
    c.circle(38, 38, 14 + 26 * t, outline=YELLOW, width=4, alpha=int(220 * (1 - t)))
    return c.image()


def gift_fall(kind, i, n, size):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 1)
    c.paste(tiles.tile(kind), w / 2, h / 2, rotate=25 * i, scale=1 - 0.3 * t, alpha=1 - t * t)
    return c.image()


def hammerdrop(i, n, size, _):
    return gift_fall(42, i, n, size)


def launcherdrop(i, n, size, _):
    return gift_fall(43, i, n, size)


def wave(i, n, size, direction):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 2)
    horizontal = direction == "right"
    length = w if horizontal else h
    for k in range(3):
        p = (t * 1.2 - k * 0.18)
        if p < 0 or p > 1:
            continue
        pos = 20 + p * (length - 50)
        al = int(255 * (1 - p))
        if horizontal:
            c.arc(pos - 60, h / 2, 60, -55, 55, WHITE, 10 - k * 2, alpha=al)
            c.arc(pos - 60, h / 2, 60, -55, 55, YELLOW, 4, alpha=al)
        else:
            c.arc(w / 2, h - pos + 60, 60, 235, 305, WHITE, 10 - k * 2, alpha=al)
            c.arc(w / 2, h - pos + 60, 60, 235, 305, YELLOW, 4, alpha=al)
    return c.image()


def wave_still(direction):
    return wave(4, 15, (320, 156) if direction == "right" else (156, 320), direction)


def missile(i, n, size, _):
    w, h = size
    c = Canvas(w, h, 4)
    # nose down: draw the rocket pointing up and turn it over
    tiles.rocket(c, w / 2, h / 2, 26, rot=180, flame=False)
    fl = 10 + 6 * math.sin(i * 1.9)
    c.polygon([(w / 2 - 7, h / 2 - 26), (w / 2, h / 2 - 26 - fl - 10), (w / 2 + 7, h / 2 - 26)], fill=YELLOW,
              outline=ORANGE, width=2)
    return c.image()


def missile_still():
    return missile(0, 10, (48, 96), None)


def pigpiece(i, n, size, v):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 4)
    rnd = random.Random(v)
    pts = [(w / 2 + 18 * math.cos(a) * rnd.uniform(0.6, 1.1), h / 2 + 18 * math.sin(a) * rnd.uniform(0.6, 1.1))
           for a in [2 * math.pi * k / 6 for k in range(6)]]
    from draw import rotate_pts
    pts = rotate_pts(pts, w / 2, h / 2, 50 * i)
    c.polygon(pts, fill=PINK if v % 2 else shade(PINK, 1.2), outline=INK, width=2.5)
    if v % 3 == 0:
        c.circle(w / 2, h / 2, 4, fill=INK)
    out = Canvas(w, h, 1)
    out.paste(c.image(), w / 2, h / 2, scale=1 - 0.4 * t, alpha=1 - t * t)
    return out.image()


def dynpiece(i, n, size, v):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 4)
    col = (CORAL, ORANGE, YELLOW, CORAL, INK2, CORAL)[v - 1]
    c.rrect((w / 2 - 7, h / 2 - 16, w / 2 + 7, h / 2 + 16), 3, fill=col, outline=INK, width=2)
    out = Canvas(w, h, 1)
    out.paste(c.image(), w / 2, h / 2, rotate=(45 + 10 * v) * i, scale=1 - 0.3 * t, alpha=1 - t * t)
    return out.image()


# ---------------------------------------------------------------- boss

def coinspin(i, n, size, _):
    w, h = size
    c = Canvas(w, h, 4)
    k = abs(math.cos(i / n * 2 * math.pi))
    rw = max(3, 22 * k)
    c.ellipse((w / 2 - rw, h / 2 - 22, w / 2 + rw, h / 2 + 22), fill=shade(YELLOW, 0.8), outline=INK, width=2.5)
    c.ellipse((w / 2 - rw * 0.72, h / 2 - 16, w / 2 + rw * 0.72, h / 2 + 16), fill=YELLOW)
    if k > 0.5:
        c.text((w / 2, h / 2), "$", 22, fill=shade(YELLOW, 0.7))
    return c.image()


def coinburst(i, n, size, _):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 1)
    c.paste(bosses.pig(squash=1 - 0.3 * t), w / 2, h / 2, scale=1 - 0.5 * t, alpha=1 - t)
    coin = bosses.coin()
    rnd = random.Random(4)
    for k in range(8):
        a = 2 * math.pi * k / 8
        d = 60 * ease_out(t)
        c.paste(coin, w / 2 + d * math.cos(a), h / 2 + d * math.sin(a), scale=0.6, alpha=1 - 0.5 * t,
                rotate=rnd.uniform(-40, 40))
    return c.image()


def pigplay(i, n, size, _):
    t = i / n
    hit = math.sin(t * math.pi * 2 * 2)
    return bosses.pig(squash=1 - 0.12 * abs(hit), ouch=abs(hit) > 0.4, tilt=8 * hit)


def pigidle(i, n, size, _):
    t = i / n
    return bosses.pig(squash=1 + 0.04 * math.sin(t * 2 * math.pi), blink=(i in (5, 6)),
                      tilt=3 * math.sin(t * 2 * math.pi))


def horn(i, n, size, _):
    t = i / n
    return bosses.horn(pulse=math.sin(t * 2 * math.pi * 2), note_phase=t)


def phonobreak(i, n, size, _):
    w, h = size
    t = i / (n - 1)
    c = Canvas(w, h, 1)
    parts = [bosses.phonograph_body(), bosses.disc_flat(), bosses.horn(0, 0)]
    for k, p in enumerate(parts):
        dx = (-30, 30, 0)[k] * ease_out(t)
        dy = (20, 10, -30)[k] * ease_out(t) + 40 * t * t
        c.paste(p, w / 2 + dx, h / 2 + dy, rotate=(-20, 35, 15)[k] * t, scale=1 - 0.3 * t, alpha=1 - t * t)
    return c.image()


ART = {
    "beam": beam, "rotation": rotation, "fireworks": fireworks, "redline": redline, "pigplay": pigplay,
    "pigidle": pigidle, "horn": horn, "coinspin": coinspin, "coinburst": coinburst, "explosion": explosion,
    "lockshake": lockshake, "hammerturn": hammerturn, "missileturn": missileturn, "dynamiteturn": dynamiteturn,
    "hammerdrop": hammerdrop, "launcherdrop": launcherdrop, "missile": missile, "fumes": fumes, "fire": fire,
    "phonobreak": phonobreak, "duckup": duckup,
}


def frame(art, i, n, size):
    """Frame i of n for the art key of an inventory sheet."""
    name, _, rest = art.partition(":")
    if name in ART:
        return ART[name](i, n, size, rest)
    if name == "tiledrop":
        return tiledrop(i, n, size, int(rest))
    if name == "traffic":
        return traffic(i, n, size, int(rest))
    if name == "wave":
        return wave(i, n, size, rest)
    if name == "shatter":
        k, v = rest.split(":")
        return shatter(i, n, size, (int(k), int(v)))
    if name == "pigpiece":
        return pigpiece(i, n, size, int(rest))
    if name == "dynpiece":
        return dynpiece(i, n, size, int(rest))
    if name == "lockdrop":
        return lockdrop(i, n, size, int(rest))
    raise KeyError(art)
