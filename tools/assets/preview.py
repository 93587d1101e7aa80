#!/usr/bin/env python3
"""Draws a layout file as a picture, for checking layouts while editing
them without the engine:

    python3 tools/assets/preview.py res/gameWin.csb /tmp/win.png [--all]

Sprites, nine-slice sprites (stretched), buttons, labels and plain nodes are
drawn with anchors, scales, rotations, opacity and visibility; `--all` also
draws hidden nodes (to see where every named child sits) and `--show=a,b` draws the
named hidden nodes, as the game does for a goal kind. The backdrop is the
game's background picture.
"""

import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RES = os.path.join(ROOT, "Resources")
sys.path.insert(0, HERE)

from PIL import Image, ImageDraw, ImageFont  # noqa: E402

W, H = 720, 1280
FOLDERS = ["", "res", "fonts", "image", "imageplist", "Shaders", "music", "VuRes"]
_frames = None


def find(name):
    for d in FOLDERS:
        p = os.path.join(RES, d, name)
        if os.path.isfile(p):
            return p
    return None


def frames():
    global _frames
    if _frames is None:
        _frames = {}
        sheet = os.path.join(RES, "imageplist", "images.plist")
        atlas = Image.open(os.path.join(RES, "imageplist", "images.png")).convert("RGBA")
        txt = open(sheet, encoding="utf-8").read()
        for m in re.finditer(r"<key>([^<]+)</key>\s*<dict>\s*<key>frame</key>\s*<string>\{\{(\d+),(\d+)\},"
                             r"\{(\d+),(\d+)\}\}", txt):
            n, x, y, w, h = m.group(1), *map(int, m.groups()[1:])
            _frames[n] = atlas.crop((x, y, x + w, y + h))
    return _frames


def picture(img):
    if not img:
        return None
    if "frame" in img:
        f = frames().get(img["frame"])
        if f is not None:
            return f
        name = img["frame"]
    else:
        name = img["file"]
    p = find(name)
    return Image.open(p).convert("RGBA") if p else None


def text_image(n):
    size = n.get("fontSize", 24)
    font = ImageFont.truetype(find(n.get("font", "")) or find("Comfortaa-Bold.ttf"), int(size))
    ow = int(round(n.get("outlineWidth", 0))) if n.get("outlineColor") else 0
    txt = n.get("text", "")
    d = ImageDraw.Draw(Image.new("RGBA", (1, 1)))
    bb = d.multiline_textbbox((0, 0), txt, font=font, stroke_width=ow, align="center")
    im = Image.new("RGBA", (int(bb[2] - bb[0]) + 2, int(bb[3] - bb[1]) + 2), (0, 0, 0, 0))
    col = tuple(n.get("color", [255, 255, 255])) + (255,)
    oc = tuple(n.get("outlineColor", [0, 0, 0])) + (255,)
    ImageDraw.Draw(im).multiline_text((-bb[0] + 1, -bb[1] + 1), txt, font=font, fill=col, stroke_width=ow,
                                      stroke_fill=oc if ow else None, align="center")
    return im


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def local_matrix(n, size):
    px, py = n.get("position", [0, 0])
    ax, ay = n.get("anchor", [0, 0] if n["type"] in ("Node", "Layer", "ColorLayer", "ScrollView", "PageView")
                   else [0.5, 0.5])
    sc = n.get("scale", 1)
    sx, sy = (sc, sc) if not isinstance(sc, list) else sc
    r = math.radians(n.get("rotation", 0))
    c, s = math.cos(r), math.sin(r)
    t = [[1, 0, px], [0, 1, py], [0, 0, 1]]
    rot = [[c, s, 0], [-s, c, 0], [0, 0, 1]]          # clockwise in y-up space
    scl = [[sx, 0, 0], [0, sy, 0], [0, 0, 1]]
    anc = [[1, 0, -ax * size[0]], [0, 1, -ay * size[1]], [0, 0, 1]]
    return matmul(matmul(matmul(t, rot), scl), anc)


def inv(m):
    a, b, c = m[0]
    d, e, f = m[1]
    det = a * e - b * d
    return [[e / det, -b / det, (b * f - c * e) / det], [-d / det, a / det, (c * d - a * f) / det], [0, 0, 1]]


def draw_image(canvas, im, world, size, opacity, color):
    if im is None or size[0] <= 0 or size[1] <= 0:
        return
    if im.size != (int(size[0]), int(size[1])):
        im = im.resize((max(1, int(size[0])), max(1, int(size[1]))), Image.LANCZOS)
    # pixel (u, v) of the picture, v down -> content (u, h - v) -> world -> screen (x, H - y)
    flip_in = [[1, 0, 0], [0, -1, size[1]], [0, 0, 1]]
    flip_out = [[1, 0, 0], [0, -1, H], [0, 0, 1]]
    m = matmul(matmul(flip_out, world), flip_in)
    mi = inv(m)
    im = im.copy()
    if color != [255, 255, 255]:
        r, g, b, a = im.split()
        r = r.point(lambda v: v * color[0] // 255)
        g = g.point(lambda v: v * color[1] // 255)
        b = b.point(lambda v: v * color[2] // 255)
        im = Image.merge("RGBA", (r, g, b, a))
    if opacity < 255:
        im.putalpha(im.getchannel("A").point(lambda v: v * opacity // 255))
    out = im.transform((W, H), Image.AFFINE, (mi[0][0], mi[0][1], mi[0][2], mi[1][0], mi[1][1], mi[1][2]),
                       resample=Image.BICUBIC)
    canvas.alpha_composite(out)


SHOW = set()


def render(n, canvas, parent, opacity=255, show_all=False):
    if not n.get("visible", True) and not show_all and n.get("name") not in SHOW:
        return
    kind = n["type"]
    im = None
    if kind in ("Sprite", "Scale9Sprite"):
        im = picture(n.get("image"))
    elif kind == "Button":
        im = picture(n.get("normal"))
    elif kind == "Label":
        im = text_image(n)
    elif kind == "BitmapLabel":
        im = text_image(dict(n, font="Comfortaa-Bold.ttf", fontSize=40, outlineColor=[43, 50, 92],
                             outlineWidth=3))
    size = n.get("size")
    if size is None or kind == "Label":
        size = list(im.size) if im is not None else [0, 0]
    if kind == "Node" and "size" not in n:
        size = [0, 0]
    world = matmul(parent, local_matrix(n, size))
    op = opacity * n.get("opacity", 255) // 255
    if im is not None:
        draw_image(canvas, im, world, size, op, n.get("color", [255, 255, 255]))
    if kind == "Button" and n.get("title"):
        t = text_image({"text": n["title"], "font": n.get("titleFont", ""), "fontSize": n.get("titleFontSize", 24),
                        "color": n.get("titleColor", [255, 255, 255]), "outlineColor": [43, 50, 92],
                        "outlineWidth": 2})
        sub = matmul(world, [[1, 0, size[0] / 2 - t.width / 2], [0, 1, size[1] / 2 - t.height / 2], [0, 0, 1]])
        draw_image(canvas, t, sub, t.size, op, [255, 255, 255])
    for ch in sorted(n.get("children", []), key=lambda c: c.get("z", 0)):
        render(ch, canvas, world, op, show_all)


def preview(rel, out, show_all=False, centre=True):
    d = json.load(open(os.path.join(RES, rel), encoding="utf-8"))
    bg = Image.open(find("b_beijing.png")).convert("RGBA")
    canvas = Image.new("RGBA", (W, H))
    canvas.paste(bg.crop(((bg.width - W) // 2, (bg.height - H) // 2, (bg.width + W) // 2, (bg.height + H) // 2)))
    root = d["root"]
    ident = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    if centre and root.get("size") and root["size"] != [720, 1280]:
        # screens anchor panels at their centre on the visible centre
        w, h = root["size"]
        ident = [[1, 0, W / 2 - w / 2], [0, 1, H / 2 - h / 2], [0, 0, 1]]
        dim = Image.new("RGBA", (W, H), (0, 0, 0, 150))
        canvas.alpha_composite(dim)
    render(root, canvas, ident, 255, show_all)
    canvas.convert("RGB").save(out)


if __name__ == "__main__":
    for a in sys.argv:
        if a.startswith("--show="):
            SHOW.update(a[len("--show="):].split(","))
    preview(sys.argv[1], sys.argv[2], "--all" in sys.argv)
