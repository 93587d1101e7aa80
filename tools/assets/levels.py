"""The campaign: Resources/levelData.json.

200 playable levels with a difficulty ramp, then placeholder entries
("TODO") that the map shows locked; the last entry of the file is never
started by the game. Each level is built from a seeded generator, so the file
is the same on every run.

Ramp (special tiles are introduced one family at a time, then mixed):
    1-5     first steps on 8 x 8; the first five levels carry preset trays of
            three 2 x 2 squares that fit the guided placements
            (row 3, col 1), (row 1, col 3) and (row 3, col 5)
    6-20    ducks, ice
    21-40   candy, lightning, countdown bombs and locks
    41-60   changing tiles, crystals, frozen ducks; 9 x 9 boards appear
    61-200  everything mixed, caged boss cells (49) as obstacles, 10 x 10 boards
Every tenth level is a boss level; the pig and the phonograph alternate,
and from level 120 on some boss levels have two bosses.

Each level's amounts (score target, tiles to collect, boss hit points) and
the fill of its starting board are then scaled by its entry in
levels_tuning.json, which tools/campaign/tune.py writes from what the player
bot achieves on the real game (the campaign report, tools/campaign).
"""

import json
import os
import random

VERSION = 1
PLAYABLE = 200
TUNING_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels_tuning.json")


def tuning():
    """Per level {"goal": g, "room": r}: amounts x g, starting fill x r (1 = as built)."""
    try:
        with open(TUNING_FILE) as f:
            return {int(k): v for k, v in json.load(f).items()}
    except FileNotFoundError:
        return {}


TUNING = tuning()
PLACEHOLDERS = 4          # the last of them is the trailing entry

SQUARE = [(0, 0), (0, 1), (1, 0), (1, 1)]
GUIDED = [(3, 1), (1, 3), (3, 5)]     # (row, col) origins of the three guided placements


def guided_cells():
    cells = set()
    for row, col in GUIDED:
        for x, y in SQUARE:
            cells.add((col + x, row + y))
    return cells


def cell(x, y, k):
    return {"pos": {"X": x, "Y": y}, "color": k}


def task(kind, num):
    return {"missionTaskType": str(kind), "missionTaskNum": str(num)}


# ---------------------------------------------------------------- patterns

def pattern(n, rnd, density):
    """A symmetric starting pattern (set of (x, y)) of about density * n * n
    cells, never a full row or column, always leaving a free 3 x 3 area."""
    kind = rnd.choice(["frame", "diamond", "pillars", "checker", "steps", "corners", "cross", "scatter"])
    cells = set()
    c = (n - 1) / 2.0
    for y in range(n):
        for x in range(n):
            dx, dy = abs(x - c), abs(y - c)
            if kind == "frame":
                on = max(dx, dy) >= c - 0.5 and (x + y) % 3 != 0
            elif kind == "diamond":
                on = abs((dx + dy) - c) < 1.0
            elif kind == "pillars":
                on = x % 3 == 1 and y < n * 0.6
            elif kind == "checker":
                on = (x + y) % 2 == 0 and dy > 1
            elif kind == "steps":
                on = dx + y <= c and y <= n * 0.45 and (x + y) % 2 == 0
            elif kind == "corners":
                on = dx >= c - 1.5 and dy >= c - 1.5
            elif kind == "cross":
                on = (dx < 1 or dy < 1) and max(dx, dy) > 1.5
            else:
                on = False
            if on:
                cells.add((x, y))
    cells |= {(n - 1 - x, y) for x, y in cells}      # mirror-symmetric
    target = int(density * n * n)
    pool = [(x, y) for y in range(n) for x in range(n)]
    rnd.shuffle(pool)
    # mirror-symmetric top-up and trim towards the target density
    for x, y in pool:
        if len(cells) >= target:
            break
        cells.add((x, y))
        cells.add((n - 1 - x, y))
    while len(cells) > target + 2:
        x, y = rnd.choice(sorted(cells))
        cells.discard((x, y))
        cells.discard((n - 1 - x, y))
    return legalise(cells, n, rnd)


def legalise(cells, n, rnd):
    cells = set(cells)
    for y in range(n):
        row = [(x, y) for x in range(n)]
        if all(p in cells for p in row):
            x, _ = rnd.choice(row)
            cells.discard((x, y))
            cells.discard((n - 1 - x, y))
    for x in range(n):
        col = [(x, y) for y in range(n)]
        if all(p in cells for p in col):
            _, y = rnd.choice(col)
            cells.discard((x, y))
            cells.discard((n - 1 - x, y))
    if not has_free_square(cells, n, 3):
        m = n // 2 - 1
        for x in range(m, m + 3):
            for y in range(m, m + 3):
                cells.discard((x, y))
    return cells


def has_free_square(cells, n, k):
    for y in range(n - k + 1):
        for x in range(n - k + 1):
            if all((x + i, y + j) not in cells for i in range(k) for j in range(k)):
                return True
    return False


# ---------------------------------------------------------------- levels

def board_size(level, rnd):
    if level <= 40:
        return 8
    if level <= 80:
        return rnd.choice([8, 8, 9])
    return rnd.choice([8, 9, 9, 10, 10])


SPECIAL_SHAPE = {8: 1, 9: 2, 10: 3}

# tile kinds per family; the first is the kind a task counts
FAMILIES = {
    "duck": [3], "frozen": [10, 11], "ice": [2, 4], "candy": [5], "bolt": [18], "bomb": [25],
    "lock": [26, 27], "change": [28, 29, 30, 31], "crystal": [48],
}
# task kind for each family (what the goal bar shows and the board counts)
TASK_OF = {"duck": 3, "frozen": 3, "ice": 2, "candy": 5, "bolt": 19, "bomb": 25, "lock": 25, "change": 28,
           "crystal": 48}
RATE_OF = {3: "STAR", 5: "CRYSTAL", 48: "CRYSTAL", 2: "ICE", 19: "LIGHTING", 25: "LIMITBOOM", 28: "CHANGE",
           29: "CHANGE", 30: "CHANGE"}


def families_for(level):
    if level <= 5:
        return []
    if level <= 12:
        return ["duck"]
    if level <= 20:
        return ["duck", "ice"]
    if level <= 26:
        return ["ice", "candy"]
    if level <= 32:
        return ["candy", "bolt"]
    if level <= 40:
        return ["bolt", "bomb", "lock"]
    if level <= 48:
        return ["change", "duck", "ice"]
    if level <= 60:
        return ["crystal", "frozen", "bomb", "change"]
    return list(FAMILIES)


def ramp(level):
    """0 at the start of the campaign, 1 at its end, with a small saw-tooth so
    that a hard level is followed by an easier one."""
    base = (level - 1) / (PLAYABLE - 1)
    saw = ((level % 5) - 2) * 0.03
    return max(0.0, min(1.0, base + saw))


def place_specials(cells, n, rnd, order, count):
    """Turns about `count` cells of the pattern into special tiles, in mirror
    pairs so that the board stays symmetric: most of the level's main family,
    some of the second one, a few of the rest."""
    placed = {}
    left = sorted(p for p in cells if p[0] <= (n - 1) / 2.0)
    rnd.shuffle(left)
    i = 0
    for x, y in left:
        if i >= count:
            break
        share = i / max(1, count)
        fam = order[0] if share < 0.6 or len(order) == 1 else (order[1] if share < 0.85 else
                                                                rnd.choice(order))
        kinds = FAMILIES[fam]
        kind = kinds[0] if fam not in ("change", "lock", "frozen", "ice") else rnd.choice(kinds)
        if kind == 18:
            # two lightning tiles in one line would fire at the first move:
            # at most one per row and per column, and no mirror twin
            if any(k == 18 and (q[0] == x or q[1] == y) for q, k in placed.items()):
                continue
            placed[(x, y)] = kind
            i += 1
            continue
        for p in {(x, y), (n - 1 - x, y)}:
            if p in cells:
                placed[p] = kind
                i += 1
    return placed


def counts(placed):
    out = {}
    for k in placed.values():
        t = {10: 3, 11: 3, 4: 2, 18: 19, 26: 25, 27: 25, 29: 29, 30: 30, 31: 31}.get(k, k)
        out[t] = out.get(t, 0) + 1
    return out


def build(level):
    rnd = random.Random(9000 + level)
    r = ramp(level)
    tune = TUNING.get(level, {})
    goal, room = tune.get("goal", 1.0), tune.get("room", 1.0)
    n = board_size(level, rnd)
    entry = {"levelName": str(level)}
    boss = level % 10 == 0
    fams = families_for(level)
    density = (0.12 + 0.2 * r) * room
    cells = pattern(n, rnd, density)
    if level <= 5:
        cells = tutorial_board(level, n, rnd)
    bosses = boss_records(level, n) if boss else []
    covered = boss_cells(bosses)
    if covered:
        cells = make_room(cells - covered, covered, n)
    placed = {}
    order = []
    if fams:
        order = [fams[(level + k) % len(fams)] for k in range(len(fams))]
        placed = place_specials(cells, n, rnd, order, 3 + int(r * 10) + rnd.randrange(3))
    # caged cells (never cleared) as obstacles later in the campaign
    if level > 70 and level % 3 == 0 and not boss:
        plain = sorted(p for p in cells if p not in placed and p[0] < (n - 1) / 2.0)
        rnd.shuffle(plain)
        for x, y in plain[: 1 + level // 80]:
            placed[(x, y)] = 49
            if (n - 1 - x, y) in cells:
                placed[(n - 1 - x, y)] = 49
    info = []
    for (x, y) in sorted(cells, key=lambda p: (p[1], p[0])):
        info.append(cell(x, y, placed.get((x, y), 1)))
    entry["levelInfo"] = info
    if level <= 5:
        entry["levelChoice"] = [{"color": 1, "state": 1, "points": [{"x": x, "y": y} for x, y in SQUARE]}
                                for _ in range(3)]
    have = counts(placed)
    score = max(10, int(round((40 + 200 * r) * goal / 10.0)) * 10)
    rates = {}
    if boss:
        entry["missionType"] = "5"
        entry["missionScore"] = "0"
        entry["missionTask"] = []
        entry["bossType"] = bosses
        entry["bossHp"] = str(max(2, int(round((4 + int(r * 10) + (3 if len(bosses) > 1 else 0)) * goal))))
    else:
        # the task kinds of the main and the second family, as the board counts them
        tasks = []
        for fam in order:
            t = TASK_OF[fam]
            if t == 28:     # changing tiles: collect the face the board holds most of
                t = max((28, 29, 30), key=lambda k: (have.get(k, 0), -k))
            if t not in [k for k, _ in tasks]:
                tasks.append((t, have.get(t, 0)))
        cycle = level % 5
        if not tasks or cycle == 0:
            kind = 1
        elif cycle == 3 and len(tasks) >= 2:
            kind = 4
        elif cycle == 2:
            kind = 3
        else:
            kind = 2
        entry["missionType"] = str(kind)
        entry["missionScore"] = str(score if kind in (1, 3) else 0)
        if kind == 1:
            entry["missionTask"] = []
        else:
            picked = tasks[:2] if kind == 4 else tasks[:1]
            out = []
            for k, v in picked:
                # a few more than the board holds; tray pieces bring the rest
                extra = int(r * 5) + rnd.randrange(3)
                out.append(task(k, max(1, int(round(max(3, v + extra) * goal)))))
                rk = RATE_OF[k]
                for grade, w in ((1, 40 - int(20 * r)), (2, 45 - int(20 * r)), (3, 55 - int(20 * r))):
                    rates["TC_%s%d" % (rk, grade)] = w
            entry["missionTask"] = out
    entry["specialShape"] = SPECIAL_SHAPE[n]
    entry["baseRate"] = rates
    return entry


def boss_records(level, n):
    btype = 1 if (level // 10) % 2 == 1 else 2
    if level >= 120 and level % 20 == 0:
        # two bosses, one of each type, side by side
        return [{"missionBossType": 1, "missionBossPos": {"X": 2, "Y": n // 2 - 1}},
                {"missionBossType": 2, "missionBossPos": {"X": n - 2, "Y": n // 2 - 1}}]
    return [{"missionBossType": btype, "missionBossPos": {"X": n // 2, "Y": n // 2 - 1}}]


def boss_cells(bosses):
    covered = set()
    for b in bosses:
        X, Y = b["missionBossPos"]["X"], b["missionBossPos"]["Y"]
        covered |= {(X, Y), (X - 1, Y), (X, Y + 1), (X - 1, Y + 1)}
    return covered


def make_room(cells, blocked, n):
    """Keeps a free 3 x 3 area beside the bosses: empties the emptiest one."""
    full = cells | blocked
    if has_free_square(full, n, 3):
        return cells
    best = None
    for y in range(n - 2):
        for x in range(n - 2):
            area = {(x + i, y + j) for i in range(3) for j in range(3)}
            if area & blocked:
                continue
            cost = len(area & cells)
            if best is None or cost < best[0]:
                best = (cost, area)
    return cells - best[1]


def tutorial_board(level, n, rnd):
    guided = guided_cells()
    if level == 1:
        # the guided moves clear rows 1 and 2, then rows 3 and 4
        cells = {(x, y) for y in (1, 2) for x in range(8) if x not in (3, 4)}
        cells |= {(x, y) for y in (3, 4) for x in (0, 3, 4, 7)}
        return cells
    cells = pattern(n, rnd, 0.12 + 0.03 * level)
    return {p for p in cells if p not in guided}


def placeholder(k, last):
    """A "TODO" entry: locked on the map. It still holds a complete, easy
    level, so that a path that reaches it (the next-level button of the last
    real level) finds a valid board."""
    return {"levelName": "TODO", "levelInfo": [], "missionType": "1", "missionScore": "100",
            "missionTask": [], "specialShape": 1, "baseRate": {}}


def campaign():
    levels = [build(i) for i in range(1, PLAYABLE + 1)]
    levels += [placeholder(k, k == PLACEHOLDERS - 1) for k in range(PLACEHOLDERS)]
    return {"Version": VERSION, "levelData": levels}


def campaign_json():
    # one entry per line: small diffs when a level changes
    data = campaign()
    lines = ['{"Version": %d, "levelData": [' % data["Version"]]
    for i, e in enumerate(data["levelData"]):
        lines.append(json.dumps(e, separators=(",", ":"), sort_keys=True) + ("," if i + 1 < len(data["levelData"])
                                                                               else ""))
    lines.append("]}")
    return "\n".join(lines) + "\n"
