"""Small vector drawing layer over Pillow: anti-aliased shapes by
supersampling, real alpha blending of every shape, and the game's palette.

Coordinates are in output pixels with y pointing down (Pillow's convention).
"""

import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

# ---------------------------------------------------------------- palette
# One bright, flat palette for the whole game.
INK = (43, 50, 92)          # outlines, dark text
INK2 = (70, 82, 140)
WHITE = (255, 255, 255)
CREAM = (255, 248, 231)
SKY = (126, 206, 247)
SKY_LIGHT = (186, 232, 252)
SKY_DEEP = (84, 166, 232)
ORANGE = (255, 152, 56)
CORAL = (255, 99, 107)
YELLOW = (255, 206, 64)
GREEN = (46, 204, 132)
MINT = (120, 230, 190)
TEAL = (34, 190, 214)
BLUE = (70, 132, 245)
PURPLE = (152, 92, 232)
PINK = (255, 128, 190)
ICE = (205, 242, 255)
STONE = (150, 160, 182)
STEEL = (176, 188, 206)
BOARD = (48, 66, 122)
CELL = (62, 84, 148)
GRAY = (168, 174, 188)

FONT_DIR = "/usr/share/fonts/truetype"
FONT_BOLD = os.path.join(FONT_DIR, "comfortaa", "Comfortaa-Bold.ttf")
FONT_FALLBACK = os.path.join(FONT_DIR, "dejavu", "DejaVuSans-Bold.ttf")


def shade(c, f):
    """Darker (f < 1) or lighter (f > 1, towards white) version of a colour."""
    if f <= 1:
        return tuple(max(0, min(255, int(round(v * f)))) for v in c[:3])
    t = f - 1
    return tuple(max(0, min(255, int(round(v + (255 - v) * t)))) for v in c[:3])


def rgba(c, a=255):
    return (c[0], c[1], c[2], a)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def font(size):
    path = FONT_BOLD if os.path.exists(FONT_BOLD) else FONT_FALLBACK
    return ImageFont.truetype(path, max(1, int(size)))


class Canvas:
    """An RGBA picture drawn at `ss` times its size and reduced at the end."""

    def __init__(self, w, h, ss=4):
        self.w, self.h, self.ss = w, h, ss
        self.im = Image.new("RGBA", (int(w * ss), int(h * ss)), (0, 0, 0, 0))

    # -- internals
    def _s(self, v):
        return v * self.ss

    def _layer(self, bbox, painter, blur=0):
        """Runs painter(draw, ox, oy) on a transparent layer that covers bbox
        (output pixels) and composites it over the picture."""
        pad = blur * 3 + 2
        x0 = max(0, int(math.floor(self._s(bbox[0] - pad))))
        y0 = max(0, int(math.floor(self._s(bbox[1] - pad))))
        x1 = min(self.im.width, int(math.ceil(self._s(bbox[2] + pad))))
        y1 = min(self.im.height, int(math.ceil(self._s(bbox[3] + pad))))
        if x1 <= x0 or y1 <= y0:
            return
        layer = Image.new("RGBA", (x1 - x0, y1 - y0), (0, 0, 0, 0))
        painter(ImageDraw.Draw(layer), x0, y0)
        if blur:
            # blur premultiplied, so that soft edges keep the shape's colour
            layer = layer.convert("RGBa").filter(ImageFilter.GaussianBlur(blur * self.ss)).convert("RGBA")
        self.im.alpha_composite(layer, (x0, y0))

    @staticmethod
    def _col(c, a=None):
        if c is None:
            return None
        if len(c) == 4 and a is None:
            return tuple(c)
        return rgba(c, 255 if a is None else a)

    # -- shapes
    def rrect(self, box, r, fill=None, outline=None, width=0, alpha=None, blur=0):
        x0, y0, x1, y1 = box
        s = self._s

        def p(d, ox, oy):
            d.rounded_rectangle((s(x0) - ox, s(y0) - oy, s(x1) - ox, s(y1) - oy), radius=s(r),
                                fill=self._col(fill, alpha), outline=self._col(outline, alpha),
                                width=int(round(s(width))))
        self._layer(box, p, blur)

    def rect(self, box, fill, alpha=None, blur=0):
        self.rrect(box, 0, fill=fill, alpha=alpha, blur=blur)

    def ellipse(self, box, fill=None, outline=None, width=0, alpha=None, blur=0):
        x0, y0, x1, y1 = box
        s = self._s

        def p(d, ox, oy):
            d.ellipse((s(x0) - ox, s(y0) - oy, s(x1) - ox, s(y1) - oy), fill=self._col(fill, alpha),
                      outline=self._col(outline, alpha), width=int(round(s(width))))
        self._layer(box, p, blur)

    def circle(self, cx, cy, r, fill=None, outline=None, width=0, alpha=None, blur=0):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), fill, outline, width, alpha, blur)

    def polygon(self, pts, fill=None, outline=None, width=0, alpha=None, blur=0):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        box = (min(xs) - width, min(ys) - width, max(xs) + width, max(ys) + width)
        s = self._s

        def p(d, ox, oy):
            q = [(s(x) - ox, s(y) - oy) for x, y in pts]
            if fill is not None:
                d.polygon(q, fill=self._col(fill, alpha))
            if outline is not None and width:
                d.line(q + [q[0]], fill=self._col(outline, alpha), width=int(round(s(width))), joint="curve")
                for x, y in q:
                    rr = s(width) / 2
                    d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=self._col(outline, alpha))
        self._layer(box, p, blur)

    def line(self, pts, color, width, alpha=None, blur=0, caps=True):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        box = (min(xs) - width, min(ys) - width, max(xs) + width, max(ys) + width)
        s = self._s

        def p(d, ox, oy):
            q = [(s(x) - ox, s(y) - oy) for x, y in pts]
            d.line(q, fill=self._col(color, alpha), width=max(1, int(round(s(width)))), joint="curve")
            if caps:
                rr = s(width) / 2
                for x, y in (q[0], q[-1]):
                    d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=self._col(color, alpha))
        self._layer(box, p, blur)

    def arc(self, cx, cy, r, a0, a1, color, width, alpha=None):
        """Arc from angle a0 to a1 (degrees, 0 = right, clockwise on screen)."""
        n = max(8, int(abs(a1 - a0) / 4))
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
        self.line(pts, color, width, alpha)

    def text(self, xy, txt, size, fill=WHITE, outline=None, ow=0, anchor="mm", alpha=None, shadow=None):
        f = font(size * self.ss)
        x, y = xy
        s = self._s
        bb = ImageDraw.Draw(self.im).textbbox((s(x), s(y)), txt, font=f, anchor=anchor,
                                              stroke_width=int(s(ow)))
        box = (bb[0] / self.ss - 4, bb[1] / self.ss - 4, bb[2] / self.ss + 4 + (shadow or 0),
               bb[3] / self.ss + 4 + (shadow or 0))
        if shadow:
            def ps(d, ox, oy):
                d.text((s(x) - ox, s(y + shadow) - oy), txt, font=f, anchor=anchor,
                       fill=self._col(outline or INK, 110), stroke_width=int(s(ow)),
                       stroke_fill=self._col(outline or INK, 110))
            self._layer(box, ps)

        def p(d, ox, oy):
            d.text((s(x) - ox, s(y) - oy), txt, font=f, anchor=anchor, fill=self._col(fill, alpha),
                   stroke_width=int(s(ow)), stroke_fill=self._col(outline, alpha) if outline else None)
        self._layer(box, p)

    def paste(self, img, x, y, rotate=0, scale=1.0, alpha=1.0):
        """Composites a finished picture with its centre at (x, y)."""
        im = img
        if scale != 1.0 or self.ss != 1:
            w = max(1, int(round(im.width * scale * self.ss)))
            h = max(1, int(round(im.height * scale * self.ss)))
            im = im.resize((w, h), Image.LANCZOS)
        if rotate:
            im = im.rotate(-rotate, resample=Image.BICUBIC, expand=True)
        if alpha < 1.0:
            a = im.getchannel("A").point(lambda v: int(v * alpha))
            im = im.copy()
            im.putalpha(a)
        px = int(round(self._s(x) - im.width / 2))
        py = int(round(self._s(y) - im.height / 2))
        tmp = Image.new("RGBA", self.im.size, (0, 0, 0, 0))
        tmp.paste(im, (px, py), im)
        self.im = Image.alpha_composite(self.im, tmp)

    def image(self):
        if self.ss == 1:
            return self.im
        return self.im.resize((int(self.w), int(self.h)), Image.LANCZOS)


# ---------------------------------------------------------------- shapes

def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular(cx, cy, r, n, rot=-90):
    return [(cx + r * math.cos(math.radians(rot + 360.0 * i / n)),
             cy + r * math.sin(math.radians(rot + 360.0 * i / n))) for i in range(n)]


def bolt_points(cx, cy, s):
    """Lightning bolt, height about 2s."""
    p = [(0.15, -1.0), (-0.55, 0.12), (-0.05, 0.12), (-0.25, 1.0), (0.6, -0.2), (0.08, -0.2), (0.35, -1.0)]
    return [(cx + x * s, cy + y * s) for x, y in p]


def heart_points(cx, cy, s, n=48):
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = -(13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))
        pts.append((cx + x * s / 17, cy + y * s / 17))
    return pts


def rotate_pts(pts, cx, cy, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def tile_base(c, w, h, color, inset=2, radius=None, face=None):
    """The flat tile body: a darker rim at the bottom, the face above it and a
    soft highlight band at the top."""
    r = radius if radius is not None else w * 0.2
    face = face or color
    c.rrect((inset, inset + 3, w - inset, h - inset), r, fill=shade(color, 0.72))
    c.rrect((inset, inset, w - inset, h - inset - 4), r, fill=face)
    c.rrect((inset + w * 0.12, inset + h * 0.07, w - inset - w * 0.12, inset + h * 0.2), h * 0.07,
            fill=WHITE, alpha=70)
