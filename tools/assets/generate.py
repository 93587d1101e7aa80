#!/usr/bin/env python3
"""Writes every resource of the game into Resources/.

    python3 tools/assets/generate.py            # everything
    python3 tools/assets/generate.py --only levels,layouts

The output is deterministic: fixed seeds, no time stamps, PNGs without
metadata; running it twice gives the same bytes. See README.md beside this
file.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "Resources")
sys.path.insert(0, HERE)

try:
    import PIL  # noqa: F401
except ImportError:  # a python3 without Debian's python3-pil: use the system one
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3" \
            and not os.environ.get("ASSETS_REEXEC"):
        os.environ["ASSETS_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    sys.exit("generate.py needs Pillow (Debian package python3-pil)")

from PIL import Image  # noqa: E402

import inventory  # noqa: E402


def out(rel):
    p = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


def save_png(im, rel):
    # No metadata chunks: the same picture always gives the same bytes.
    im.save(out(rel), format="PNG", optimize=True)


def write_text(rel, text):
    with open(out(rel), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


# ---------------------------------------------------------------- plists

def plist_doc(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n' + body + '</plist>\n')


def sheet_plist(frames, texture, size):
    """frames: list of (name, x, y, w, h, (sx, sy, sw, sh)) in texture pixels, y
    from the top: the rectangle in the texture, and where it sits in the
    untrimmed picture (sourceColorRect) and that picture's size (sw, sh
    being the whole picture: ((0, 0, w, h) when not trimmed)."""
    lines = ["<dict>", "    <key>frames</key>", "    <dict>"]
    for name, x, y, w, h, (cx, cy, sw, sh) in frames:
        # the trimmed rectangle's centre from the picture's centre, y up
        ox, oy = cx + w / 2 - sw / 2, sh / 2 - (cy + h / 2)
        lines += [
            "        <key>%s</key>" % name,
            "        <dict>",
            "            <key>frame</key>",
            "            <string>{{%d,%d},{%d,%d}}</string>" % (x, y, w, h),
            "            <key>offset</key>",
            "            <string>{%s,%s}</string>" % (num(ox), num(oy)),
            "            <key>rotated</key>",
            "            <false/>",
            "            <key>sourceColorRect</key>",
            "            <string>{{%d,%d},{%d,%d}}</string>" % (cx, cy, w, h),
            "            <key>sourceSize</key>",
            "            <string>{%d,%d}</string>" % (sw, sh),
            "        </dict>",
        ]
    lines += [
        "    </dict>",
        "    <key>metadata</key>",
        "    <dict>",
        "        <key>format</key>",
        "        <integer>2</integer>",
        "        <key>realTextureFileName</key>",
        "        <string>%s</string>" % texture,
        "        <key>size</key>",
        "        <string>{%d,%d}</string>" % size,
        "        <key>textureFileName</key>",
        "        <string>%s</string>" % texture,
        "    </dict>",
        "</dict>",
    ]
    return plist_doc("\n".join(lines) + "\n")


def num(v):
    """A half-pixel offset as the shortest text: 3, -1.5."""
    return ("%d" % v) if v == int(v) else ("%.1f" % v)


def trim(im):
    """The part of a picture that can ever show, and where it sits in it.

    Keeps every texel that is not (0, 0, 0, 0) (transparent texels with a
    colour too: filtering blends them into edges) plus one texel of margin:
    a filtered sample outside that margin reads only (0, 0, 0, 0) texels in
    the untrimmed picture, so drawing the trimmed rectangle at its offset
    gives the same pixels as drawing the whole picture. A picture with
    nothing in it keeps one transparent texel. Returns (image, (x, y, w, h))."""
    w, h = im.size
    # texels not all zero: the union of each channel's own box (an RGBA
    # picture's getbbox looks at alpha alone in newer Pillow)
    boxes = [b for b in (band.getbbox() for band in im.split()) if b]
    box = (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes),
           max(b[3] for b in boxes)) if boxes else None
    if box is None:
        box = (0, 0, 1, 1)
    else:
        box = (max(0, box[0] - 1), max(0, box[1] - 1), min(w, box[2] + 1), min(h, box[3] + 1))
    return im.crop(box), (box[0], box[1], box[2] - box[0], box[3] - box[1])


def maxrects(order, max_width, pad):
    """Packs the pictures in the given order into a strip max_width wide, each
    where its bottom edge stays highest, then leftmost (maximal free
    rectangles). Returns ([(name, im, x, y)], width, height), or None when a
    picture is wider than the strip."""
    free = [(0, 0, max_width - pad, 1 << 20)]  # (x, y, w, h), each picture padded right and below
    placed = []
    for name, im in order:
        w, h = im.width + pad, im.height + pad
        best = None
        for fx, fy, fw, fh in free:
            if w <= fw and h <= fh and (best is None or (fy + h, fx) < best):
                best = (fy + h, fx)
        if best is None:
            return None
        x, y = best[1], best[0] - h
        placed.append((name, im, x + pad, y + pad))
        split = []
        for f in free:
            fx, fy, fw, fh = f
            if x >= fx + fw or x + w <= fx or y >= fy + fh or y + h <= fy:
                split.append(f)
                continue
            if x > fx:
                split.append((fx, fy, x - fx, fh))
            if x + w < fx + fw:
                split.append((x + w, fy, fx + fw - x - w, fh))
            if y > fy:
                split.append((fx, fy, fw, y - fy))
            if y + h < fy + fh:
                split.append((fx, y + h, fw, fy + fh - y - h))
        split = sorted(set(split))
        free = [a for a in split if not any(
            b != a and b[0] <= a[0] and b[1] <= a[1] and b[0] + b[2] >= a[0] + a[2] and b[1] + b[3] >= a[1] + a[3]
            for b in split)]
    width = max(px + im.width for _, im, px, _ in placed) + pad
    height = max(py + im.height for _, im, _, py in placed) + pad
    return placed, width, height


def pack(pictures, max_side=2048, pad=2, trimmed=False):
    """Packs the pictures, tallest first, into the smallest texture (no power-of-two
    rounding: sheets are drawn clamped, without mipmaps). pictures: list of
    (name, image). With `trimmed`, each picture keeps only what can show of
    it (see trim). Returns (atlas image, [(name, x, y, w, h, source)])."""
    # identical pictures share one rectangle
    unique, alias = {}, {}
    for name, im in sorted(pictures, key=lambda p: p[0]):
        key = (im.size, im.tobytes())
        if key in unique:
            alias[name] = unique[key]
        else:
            unique[key] = name
    source = {}
    kept = []
    for n, im in pictures:
        if n in alias:
            continue
        if trimmed:
            part, (cx, cy, _, _) = trim(im)
            source[n] = (cx, cy) + im.size
            im = part
        else:
            source[n] = (0, 0) + im.size
        kept.append((n, im))
    order = sorted(kept, key=lambda p: (-p[1].height, -p[1].width, p[0]))
    widest = max(im.width for _, im in order) + 2 * pad
    best = None
    for max_width in range(widest, max_side + 1, 16):
        packed = maxrects(order, max_width, pad)
        if packed is None or packed[2] > max_side:
            continue
        placed, width, height = packed
        key = (width * height, max(width, height), width)
        if best is None or key < best[0]:
            best = (key, placed, width, height)
    if best is None:
        raise ValueError("pictures do not fit one %d x %d sheet" % (max_side, max_side))
    _, placed, width, height = best
    atlas = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for name, im, px, py in placed:
        atlas.paste(im, (px, py))
    where = {n: (px, py, im.width, im.height, source[n]) for n, im, px, py in placed}
    for n, target in alias.items():
        where[n] = where[target]
    rects = sorted((n,) + r for n, r in where.items())
    return atlas, rects


def write_sheet(plist_rel, pictures, trimmed=False):
    atlas, rects = pack(pictures, trimmed=trimmed)
    texture = os.path.basename(plist_rel).replace(".plist", ".png")
    save_png(atlas, os.path.join(os.path.dirname(plist_rel), texture))
    write_text(plist_rel, sheet_plist(rects, texture, atlas.size))


# ---------------------------------------------------------------- steps

def step_manifest():
    m = inventory.manifest()
    with open(os.path.join(HERE, "manifest.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump(m, f, indent=1, sort_keys=True)
        f.write("\n")


def step_images():
    import images
    for rel, (size, _) in sorted(inventory.IMAGES.items()):
        save_png(images.picture(rel, size), rel)


def step_shared():
    import images
    pics = [(name, images.picture(name)) for name in sorted(inventory.SHARED_FRAMES)]
    write_sheet("imageplist/images.plist", pics)
    files = set(inventory.frame_files())
    for name, im in pics:
        if name in files:
            save_png(im, "image/" + name)


def step_sheets():
    import effects
    for plist, pattern, first, last, size, art, _ in inventory.SHEETS:
        n = last - first + 1
        pics = []
        for k in range(n):
            im = effects.frame(art, k, n, size)
            if im.size != tuple(size):
                raise ValueError("%s frame %d is %s, not %s" % (plist, k, im.size, size))
            pics.append((pattern % (first + k), im))
        # effect frames are drawn as sprites, which honour trimmed frames
        write_sheet("imageplist/" + plist, pics, trimmed=True)
    # the loading screen also preloads these sheet textures by name
    alias = {"explosive0.png": None}
    for name in inventory.PRELOAD_IMAGES:
        png = name + ".png"
        found = any(os.path.exists(os.path.join(OUT, d, png)) for d in ("image", "imageplist", "VuRes"))
        if not found and png not in alias:
            raise FileNotFoundError("preloaded image %s has no file" % png)


def step_particles():
    import particles
    for rel, (art, _) in sorted(inventory.PARTICLES.items()):
        text, tex_name, tex = particles.make(art)
        write_text(rel, text)
        save_png(tex, os.path.join(os.path.dirname(rel), tex_name))


def step_fonts():
    import bmfont
    fnt, page = bmfont.make("guankashuzi")
    write_text("fonts/guankashuzi.fnt", fnt)
    save_png(page, "fonts/guankashuzi.png")
    src = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
    if not os.path.exists(src):
        sys.exit("missing %s (Debian package fonts-comfortaa)" % src)
    shutil.copyfile(src, out("fonts/Comfortaa-Bold.ttf"))
    lic = "/usr/share/doc/fonts-comfortaa/copyright"
    with open(lic, encoding="utf-8") as f:
        write_text("fonts/Comfortaa-LICENSE.txt", f.read())


def step_shader():
    with open(os.path.join(HERE, "example_Blur.fsh"), encoding="utf-8") as f:
        write_text("Shaders/example_Blur.fsh", f.read())


def step_sounds():
    import sounds
    sounds.make_all(OUT)


def step_layouts():
    import layouts
    for rel, doc in sorted(layouts.all_layouts().items()):
        write_text(rel, json.dumps(doc, indent=1, sort_keys=False) + "\n")


def step_levels():
    import levels
    write_text("levelData.json", levels.campaign_json())
    import ads
    ads.write(out("ad.json"))


def step_creatives():
    import creatives
    folder = os.path.join(HERE, "creatives")
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(creatives.make_all().items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


STEPS = [
    ("manifest", step_manifest), ("images", step_images), ("shared", step_shared), ("sheets", step_sheets),
    ("particles", step_particles), ("fonts", step_fonts), ("shader", step_shader), ("sounds", step_sounds),
    ("layouts", step_layouts), ("levels", step_levels), ("creatives", step_creatives),
]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--only", help="comma-separated steps: " + ",".join(n for n, _ in STEPS))
    args = ap.parse_args()
    wanted = set(args.only.split(",")) if args.only else None
    for name, fn in STEPS:
        if wanted is None or name in wanted:
            print("generate: %s" % name, flush=True)
            fn()


if __name__ == "__main__":
    main()
