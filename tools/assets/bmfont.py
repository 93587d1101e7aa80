"""The bitmap font for level numbers: digits in the AngelCode text format
with one page picture beside the .fnt file."""

from draw import INK, WHITE, Canvas, font

SIZE = 48
CHARS = "0123456789/x"


def make(name):
    f = font(SIZE * 4)
    cells = []
    for ch in CHARS:
        bb = f.getbbox(ch, stroke_width=4 * 4)
        w = (bb[2] - bb[0]) // 4 + 4
        cells.append((ch, max(w, 12)))
    line_h = SIZE + 14
    base = SIZE + 2
    page_w = 512
    page = Canvas(page_w, 128, 4)
    x, y = 2, 2
    chars = []
    for ch, w in cells:
        if x + w + 2 > page_w:
            x, y = 2, y + line_h + 2
        page.text((x + w / 2, y + base), ch, SIZE, fill=WHITE, outline=INK, ow=4, anchor="ms")
        chars.append((ord(ch), x, y, w, line_h))
        x += w + 2
    lines = [
        'info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=2,2 outline=0' % (name, SIZE),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (line_h, base, page_w, 128),
        'page id=0 file="%s.png"' % name,
        "chars count=%d" % (len(chars) + 1),
        "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15" % (SIZE // 3),
    ]
    for cid, cx, cy, w, h in chars:
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15"
                     % (cid, cx, cy, w, h, w - 3))
    return "\n".join(lines) + "\n", page.image()
