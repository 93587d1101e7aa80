"""Sample house-ad creatives for the development server: one zip archive per
advertised game, holding its interstitial layout "VuInterstitialAd_<name>.ccbi",
its icon layout "VuIconAd_<name>.ccbi" and their pictures, plus a catalogue
(catalogue.json in the development server's format) that lists them.

The game shows house ads once four creatives are unpacked, so there are four.
Archives have fixed entry dates, so they are the same on every run.
"""

import io
import json
import zipfile

from draw import (BLUE, CORAL, GREEN, INK, ORANGE, PURPLE, TEAL, WHITE, YELLOW, Canvas, regular, shade,
                  star_points)

GAMES = [
    ("Gems", 101, "Glimmer Drop", PURPLE, "gem"),
    ("Farm", 102, "Turnip Hollow", GREEN, "leaf"),
    ("Space", 103, "Comet Pebble", BLUE, "star"),
    ("Words", 104, "Quill Alley", ORANGE, "letter"),
]
FONT = "Comfortaa-Bold.ttf"


def symbol(c, kind, cx, cy, s):
    if kind == "gem":
        c.polygon(regular(cx, cy, s, 6), fill=TEAL, outline=INK, width=s * 0.1)
        c.polygon(regular(cx, cy, s * 0.5, 6), fill=shade(TEAL, 1.4))
    elif kind == "leaf":
        c.ellipse((cx - s * 0.6, cy - s, cx + s * 0.6, cy + s), fill=shade(GREEN, 1.2), outline=INK, width=s * 0.1)
        c.line([(cx, cy - s * 0.8), (cx, cy + s * 1.1)], INK, s * 0.1)
    elif kind == "star":
        c.polygon(star_points(cx, cy, s, s * 0.45), fill=YELLOW, outline=INK, width=s * 0.1)
    else:
        c.rrect((cx - s * 0.8, cy - s * 0.8, cx + s * 0.8, cy + s * 0.8), s * 0.2, fill=CREAM_, outline=INK,
                width=s * 0.1)
        c.text((cx, cy), "A", s * 1.1, fill=INK)


CREAM_ = (255, 248, 231)


def icon(kind, color):
    c = Canvas(100, 100, 4)
    c.rrect((2, 2, 98, 98), 24, fill=color)
    c.rrect((10, 8, 90, 30), 10, fill=WHITE, alpha=60)
    symbol(c, kind, 50, 52, 30)
    return c.image()


def shot(title, kind, color):
    c = Canvas(480, 720, 2)
    c.rrect((0, 0, 480, 720), 40, fill=shade(color, 1.35))
    for k in range(9):
        x, y = 60 + (k % 3) * 180, 200 + (k // 3) * 160
        c.rrect((x - 60, y - 60, x + 60, y + 60), 24, fill=WHITE, alpha=90)
        symbol(c, kind, x, y, 36)
    c.rrect((30, 30, 450, 140), 30, fill=color, outline=WHITE, width=6)
    c.text((240, 85), title, 48, fill=WHITE, outline=INK, ow=4)
    c.rrect((60, 610, 420, 680), 30, fill=WHITE, alpha=150)
    c.text((240, 645), "Free to play", 36, fill=INK)
    return c.image()


def button(w, h, color):
    c = Canvas(w, h, 3)
    r = h * 0.45
    c.rrect((2, 8, w - 2, h - 2), r, fill=shade(color, 0.7))
    c.rrect((2, 2, w - 2, h - 8), r, fill=color)
    return c.image()


def close_button():
    c = Canvas(72, 72, 4)
    c.circle(36, 36, 32, fill=CORAL, outline=WHITE, width=4)
    c.line([(24, 24), (48, 48)], WHITE, 7)
    c.line([(48, 24), (24, 48)], WHITE, 7)
    return c.image()


def inter_layout(name, title):
    root = {
        "type": "Layer", "class": "InterLayer", "name": "inter", "size": [720, 1280], "children": [
            {"type": "ColorLayer", "name": "dim", "size": [720, 1280], "color": [0, 0, 0], "opacity": 200},
            {"type": "Sprite", "name": "shot", "position": [360, 760], "image": {"file": name + "_shot.png"}},
            {"type": "Label", "name": "url", "text": "market://details?id=com.example." + name.lower(),
             "font": FONT, "fontSize": 20, "visible": False, "position": [360, 40],
             "memberVarAssignmentName": "urlget", "memberVarAssignmentType": "root"},
            {"type": "Button", "name": "close", "position": [650, 1200],
             "normal": {"file": name + "_close.png"}, "pressedAction": True, "zoomScale": -0.05,
             "selector": "onCloseClick", "selectorTarget": "root"},
            {"type": "Button", "name": "download", "position": [360, 320],
             "normal": {"file": name + "_get.png"}, "pressedAction": True, "zoomScale": 0.06,
             "title": "PLAY FREE", "titleFont": FONT, "titleFontSize": 44,
             "selector": "onDownloadClick", "selectorTarget": "root"},
            {"type": "Label", "name": "tagline", "text": "New from our studio!", "font": FONT, "fontSize": 36,
             "position": [360, 1150], "color": [255, 255, 255], "outlineColor": list(INK), "outlineWidth": 3},
        ]}
    anims = [
        {"name": "open", "duration": 0.3, "tracks": [
            {"node": "shot", "property": "scale",
             "keys": [{"t": 0, "value": 0.6, "ease": "backOut"}, {"t": 0.3, "value": 1}]},
            {"property": "opacity", "keys": [{"t": 0, "value": 0}, {"t": 0.3, "value": 255}]}]},
        {"name": "close", "duration": 0.5, "tracks": [
            {"node": "shot", "property": "scale",
             "keys": [{"t": 0, "value": 1, "ease": "backIn"}, {"t": 0.5, "value": 0}]},
            {"property": "opacity", "keys": [{"t": 0, "value": 255}, {"t": 0.5, "value": 0}]}]},
    ]
    return {"layout": 1, "designSize": [720, 1280], "root": root, "animations": anims, "autoplay": "open"}


def icon_layout(name):
    root = {
        "type": "Layer", "class": "VuIcon", "name": "icon", "size": [100, 100], "children": [
            {"type": "Sprite", "name": "btnSp", "position": [50, 50], "image": {"file": name + "_icon.png"},
             "memberVarAssignmentName": "btnSp", "memberVarAssignmentType": "root"},
            {"type": "Node", "name": "tag", "position": [50, 50],
             "memberVarAssignmentName": "tag", "memberVarAssignmentType": "root"},
        ]}
    anims = [{"name": "open", "duration": 0.4, "tracks": [
        {"node": "btnSp", "property": "scale",
         "keys": [{"t": 0, "value": 0.2, "ease": "backOut"}, {"t": 0.4, "value": 1}]}]}]
    return {"layout": 1, "root": root, "animations": anims, "autoplay": "open"}


def png_bytes(im):
    b = io.BytesIO()
    im.save(b, format="PNG", optimize=True)
    return b.getvalue()


def archive(name, title, color, kind):
    files = {
        "VuInterstitialAd_%s.ccbi" % name: (json.dumps(inter_layout(name, title), indent=1) + "\n").encode(),
        "VuIconAd_%s.ccbi" % name: (json.dumps(icon_layout(name), indent=1) + "\n").encode(),
        name + "_shot.png": png_bytes(shot(title, kind, color)),
        name + "_icon.png": png_bytes(icon(kind, color)),
        name + "_get.png": png_bytes(button(320, 110, GREEN)),
        name + "_close.png": png_bytes(close_button()),
    }
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for fn in sorted(files):
            info = zipfile.ZipInfo(fn, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, files[fn])
    return out.getvalue()


def make_all():
    """name -> bytes of every file of the creatives folder."""
    files = {}
    creatives = []
    for name, ad_id, title, color, kind in GAMES:
        files[name + ".zip"] = archive(name, title, color, kind)
        creatives.append({"name": name, "id": ad_id, "archive": name + ".zip"})
    cat = {"minBackSeconds": 300, "chance": 50, "protect": 2, "creatives": creatives}
    files["catalogue.json"] = (json.dumps(cat, indent=1) + "\n").encode()
    return files
