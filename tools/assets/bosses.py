"""The two bosses: the pig (type 1, drops coins) and the phonograph (type 2,
plays notes). Both stand on a 2 x 2 block of cells (160 x 160 pictures)."""

import math

from draw import (CORAL, CREAM, INK, INK2, ORANGE, PINK, PURPLE, TEAL, WHITE, YELLOW, Canvas, shade)

S = 160


def pig(squash=1.0, ouch=False, blink=False, tilt=0.0):
    c = Canvas(S, S, 3)
    cx, cy = S / 2, S / 2 + 8
    rx, ry = 62 / squash ** 0.5, 56 * squash
    body = PINK
    # ears
    for sgn in (-1, 1):
        c.polygon([(cx + sgn * 22, cy - ry + 16), (cx + sgn * 58, cy - ry - 8), (cx + sgn * 52, cy - ry + 34)],
                  fill=shade(body, 0.9), outline=INK, width=4)
    c.ellipse((cx - rx, cy - ry, cx + rx, cy + ry), fill=body, outline=INK, width=4.5)
    c.ellipse((cx - rx + 14, cy - ry + 8, cx - 4, cy - ry + 26), fill=WHITE, alpha=90)
    # eyes
    ey = cy - 14
    for sgn in (-1, 1):
        ex = cx + sgn * 24
        if blink:
            c.line([(ex - 9, ey), (ex + 9, ey)], INK, 4)
        elif ouch:
            c.line([(ex - 8, ey - 8), (ex + 8, ey + 8)], INK, 4)
            c.line([(ex - 8, ey + 8), (ex + 8, ey - 8)], INK, 4)
        else:
            c.circle(ex, ey, 10, fill=WHITE, outline=INK, width=3)
            c.circle(ex + 2, ey + 1, 5, fill=INK)
    # brows (a boss frowns)
    c.line([(cx - 36, ey - 18), (cx - 14, ey - 12)], INK, 4)
    c.line([(cx + 36, ey - 18), (cx + 14, ey - 12)], INK, 4)
    # snout
    c.ellipse((cx - 26, cy + 2, cx + 26, cy + 34), fill=shade(body, 0.88), outline=INK, width=3.5)
    c.ellipse((cx - 13, cy + 12, cx - 5, cy + 24), fill=INK)
    c.ellipse((cx + 5, cy + 12, cx + 13, cy + 24), fill=INK)
    # crown: it is the boss
    crown = [(cx - 22, cy - ry + 2), (cx - 22, cy - ry - 22), (cx - 11, cy - ry - 10), (cx, cy - ry - 28),
             (cx + 11, cy - ry - 10), (cx + 22, cy - ry - 22), (cx + 22, cy - ry + 2)]
    c.polygon(crown, fill=YELLOW, outline=INK, width=3.5)
    im = c.image()
    if tilt:
        im = im.rotate(-tilt, resample=3)
    return im


def pig_shadow():
    c = Canvas(176, 176, 2)
    c.ellipse((20, 128, 156, 168), fill=INK, alpha=70)
    return c.image()


def coin():
    c = Canvas(56, 56, 4)
    c.circle(28, 28, 25, fill=shade(YELLOW, 0.8), outline=INK, width=3)
    c.circle(28, 28, 18, fill=YELLOW)
    c.text((28, 28), "$", 24, fill=shade(YELLOW, 0.65))
    c.arc(28, 28, 21, 200, 260, WHITE, 3, alpha=200)
    return c.image()


def note():
    c = Canvas(56, 56, 4)
    c.line([(22, 40), (22, 10), (44, 6), (44, 34)], INK, 5, caps=False)
    c.line([(22, 12), (44, 8)], INK, 8, caps=False)
    c.ellipse((8, 34, 26, 48), fill=PURPLE, outline=INK, width=3)
    c.ellipse((30, 30, 48, 44), fill=PURPLE, outline=INK, width=3)
    return c.image()


def phonograph_body():
    """Wooden box at the bottom of the 160 frame."""
    c = Canvas(S, S, 3)
    c.rrect((22, 96, 138, 150), 12, fill=shade(ORANGE, 0.75), outline=INK, width=4)
    c.rrect((22, 96, 138, 112), 10, fill=ORANGE, outline=INK, width=4)
    c.rrect((36, 120, 124, 140), 6, fill=shade(ORANGE, 0.6))
    for x in (52, 80, 108):
        c.circle(x, 130, 4, fill=YELLOW)
    # angry eyes on the front plate
    c.line([(44, 118), (60, 124)], INK, 3.5)
    c.line([(116, 118), (100, 124)], INK, 3.5)
    return c.image()


def disc():
    """The record on the box (rotates)."""
    c = Canvas(S, S, 3)
    c.ellipse((30, 74, 130, 104), fill=INK2, outline=INK, width=3)
    c.ellipse((46, 80, 114, 98), outline=shade(INK2, 1.4), width=2)
    c.ellipse((68, 84, 92, 94), fill=CORAL)
    c.ellipse((56, 80, 70, 86), fill=WHITE, alpha=120)
    return c.image()


def disc_flat():
    """Top view used by the rotating child: a round record centred in the
    frame so that it can turn around its centre."""
    c = Canvas(S, S, 3)
    c.circle(S / 2, S / 2, 44, fill=INK2, outline=INK, width=3)
    for r in (36, 28):
        c.circle(S / 2, S / 2, r, outline=shade(INK2, 1.45), width=2)
    c.circle(S / 2, S / 2, 13, fill=CORAL)
    c.circle(S / 2, S / 2, 3, fill=INK)
    c.arc(S / 2, S / 2, 40, 200, 250, WHITE, 3, alpha=150)
    return c.image()


def horn(pulse=0.0, note_phase=0.0):
    """The golden horn rising from the right of the box, clear of the record
    (it pulses)."""
    c = Canvas(S, S, 3)
    k = 1 + 0.07 * pulse
    c.line([(131, 104), (131, 66)], shade(YELLOW, 0.7), 9)
    c.polygon([(124, 70), (138, 66), (130 + 29 * k, 18), (130 - 27 * k, 14)], fill=YELLOW, outline=INK, width=4)
    c.ellipse((130 - 29 * k, 16 - 12 * k, 130 + 29 * k, 16 + 12 * k), fill=shade(YELLOW, 0.85), outline=INK,
              width=4)
    c.ellipse((130 - 18 * k, 16 - 6 * k, 130 + 18 * k, 16 + 6 * k), fill=shade(YELLOW, 0.55))
    if note_phase:
        y = 40 - 30 * note_phase
        x = 92 - 10 * note_phase
        c.line([(x + 4, y + 10), (x + 4, y - 8), (x + 14, y - 10)], INK, 3)
        c.circle(x, y + 11, 5, fill=TEAL, outline=INK, width=2)
    return c.image()


def phonograph():
    c = Canvas(S, S, 1)
    c.paste(phonograph_body(), S / 2, S / 2)
    c.paste(disc_flat(), S / 2, S / 2)
    c.paste(horn(), S / 2, S / 2)
    return c.image()


def pig_debris():
    c = Canvas(64, 64, 4)
    c.polygon([(10, 20), (30, 6), (54, 18), (48, 50), (20, 56)], fill=PINK, outline=INK, width=3)
    c.circle(30, 30, 4, fill=INK)
    return c.image()
