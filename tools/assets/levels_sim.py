#!/usr/bin/env python3
"""Rough feasibility check of the campaign: a greedy player plays levels
with simplified rules and the win rate is printed.

    python3 tools/assets/levels_sim.py [--levels 1-200] [--step 5] [--trials 6]

Simplified: pieces are drawn as the shape factory draws them (no easy-shape
runs), a piece carries its level's task kind on its first cell with the
level's weight, full lines clear with each kind's reaction, two lightning
tiles in a line clear it, changing tiles turn after every move; bombs do not
explode. It is a guide for tuning, not a proof.
"""

import argparse
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "Resources", "levelData.json")

SHAPES = [
    [(0, 0)], [(0, 0), (1, 0)], [(0, 0), (1, 0), (2, 0)], [(0, 0), (0, 1), (1, 0)],
    [(0, 0), (0, 1), (1, 0), (1, 1)], [(0, 0), (1, 0), (2, 0), (3, 0)],
    [(0, 0), (0, 1), (0, 2), (1, 0), (2, 0)], [(0, 0), (0, 1), (1, 0), (2, 0)],
    [(0, 0), (1, 0), (2, 0), (2, 1)], [(0, 0), (1, 0), (2, 0), (3, 0), (4, 0)],
    [(x, y) for x in range(3) for y in range(3)], [(0, 0), (1, 0), (2, 0), (1, 1)],
    [(1, 0), (1, 1), (0, 1), (0, 2)], [(2, 0), (2, 1), (1, 1), (0, 1), (0, 2)],
]
RATE = {3: "STAR", 5: "CRYSTAL", 48: "CRYSTAL", 2: "ICE", 19: "LIGHTING", 25: "LIMITBOOM", 28: "CHANGE",
        29: "CHANGE", 30: "CHANGE"}
SPECIAL = {19: 18, 3: 3, 5: 5, 48: 48, 2: 2, 25: 25, 28: 28, 29: 29, 30: 30}
DEFAULTS = {"STAR": (20, 30, 50), "CRYSTAL": (25, 25, 40), "ICE": (20, 20, 35), "LIGHTING": (33, 33, 40),
            "LIMITBOOM": (25, 25, 35), "CHANGE": (20, 25, 35)}


def orient(cells, o):
    if o == 0:
        return list(cells)
    f = {1: lambda x, y: (y, -x), 2: lambda x, y: (-x, -y), 3: lambda x, y: (-y, x)}[o]
    t = [f(x, y) for x, y in cells]
    mx, my = min(p[0] for p in t), min(p[1] for p in t)
    return [(x - mx, y - my) for x, y in t]


def matches(kind, task):
    return kind == task or (kind == 11 and task == 3) or (kind == 18 and task == 19) or \
        (task in (2, 4, 10) and kind in (2, 4, 10))


class Game:
    def __init__(self, e, rnd):
        self.rnd = rnd
        self.n = {3: 10, 2: 9}.get(e.get("specialShape"), 8)
        self.board = {}
        for c in e["levelInfo"]:
            self.board.setdefault((c["pos"]["X"], c["pos"]["Y"]), c["color"])
        self.boss_rows, self.boss_cols = set(), set()
        for b in e.get("bossType", []):
            X, Y = b["missionBossPos"]["X"], b["missionBossPos"]["Y"]
            for p in ((X, Y), (X - 1, Y), (X, Y + 1), (X - 1, Y + 1)):
                self.board[p] = 41
            self.boss_cols |= {X, X - 1}
            self.boss_rows |= {Y, Y + 1}
        self.type = int(e["missionType"])
        self.target = int(e["missionScore"])
        self.tasks = [[int(t["missionTaskType"]), int(t["missionTaskNum"])] for t in e["missionTask"]]
        self.hp = int(e.get("bossHp", "0"))
        self.hits = 0
        self.score = 0
        self.rates = e.get("baseRate", {})
        self.tray = [self.piece() for _ in range(3)]

    def weight(self, task, left):
        key = RATE[task]
        grade = 1 if left <= 2 else 2 if left <= 4 else 3
        return self.rates.get("TC_%s%d" % (key, grade), DEFAULTS[key][grade - 1])

    def piece(self):
        top = 10 if self.score < 300 else 13
        cells = orient(SHAPES[self.rnd.randint(0, top)], self.rnd.randint(0, 3))
        special = None
        for t in self.tasks:
            if t[1] > 0 and t[0] in SPECIAL and self.rnd.randrange(100) <= self.weight(t[0], t[1]):
                special = SPECIAL[t[0]]
                break
        return cells, special

    def fits(self, cells, col, row):
        return all(0 <= col + x < self.n and 0 <= row + y < self.n and (col + x, row + y) not in self.board
                   for x, y in cells)

    def lines(self, board):
        n = self.n
        rows = [r for r in range(n) if all((c, r) in board for c in range(n))]
        cols = [c for c in range(n) if all((c, r) in board for r in range(n))]
        return rows, cols

    def remove(self, p):
        k = self.board[p]
        if k in (41, 49):
            return
        nxt = {2: 4, 10: 11, 26: 27, 27: 25}.get(k)
        if nxt:
            self.board[p] = nxt
            return
        del self.board[p]
        if k == 1:
            self.score += 1
        for t in self.tasks:
            if matches(k, t[0]):
                t[1] -= 1
                break

    def play(self, i, col, row):
        cells, special = self.tray[i]
        for k, (x, y) in enumerate(cells):
            self.board[(col + x, row + y)] = special if (k == 0 and special and (x, y) == (0, 0)) else 1
        self.tray[i] = None
        # lightning pairs
        n = self.n
        for r in range(n):
            if sum(1 for c in range(n) if self.board.get((c, r)) == 18) >= 2:
                for c in range(n):
                    if (c, r) in self.board and self.board[(c, r)] not in (41, 49):
                        k = self.board.pop((c, r))
                        self.score += k == 1
                        for t in self.tasks:
                            if matches(k, t[0]):
                                t[1] -= 1
                                break
        rows, cols = self.lines(self.board)
        self.hits += sum(1 for r in rows if r in self.boss_rows) + sum(1 for c in cols if c in self.boss_cols)
        cleared = {(c, r) for r in rows for c in range(n)} | {(c, r) for c in cols for r in range(n)}
        for p in sorted(cleared):
            self.remove(p)
        for p, k in list(self.board.items()):
            if k in (28, 29, 30, 31):
                self.board[p] = (30, 29, 28)[self.rnd.randrange(3)]
        if all(t is None for t in self.tray):
            self.tray = [self.piece() for _ in range(3)]
        return len(rows) + len(cols)

    def won(self):
        done = [t[1] <= 0 for t in self.tasks]
        if self.type == 1:
            return self.score >= self.target
        if self.type == 2:
            return done[0]
        if self.type == 3:
            return self.score >= self.target and done[0]
        if self.type == 4:
            return all(done)
        return self.hits >= self.hp

    def holes(self, b):
        n, h = self.n, 0
        for y in range(n):
            for x in range(n):
                if (x, y) in b:
                    continue
                if all((x + dx, y + dy) in b or not (0 <= x + dx < n and 0 <= y + dy < n)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    h += 1
        return h

    def room(self, b):
        """How many of the big pieces (3 x 3, lines of five) still fit."""
        n, k = self.n, 0
        for cells in (SHAPES[10], SHAPES[9], orient(SHAPES[9], 1)):
            if any(all((c + x, r + y) not in b and c + x < n and r + y < n for x, y in cells)
                   for r in range(n) for c in range(n)):
                k += 1
        return k

    def best_move(self):
        best = None
        for i, p in enumerate(self.tray):
            if p is None:
                continue
            cells = p[0]
            for row in range(self.n):
                for col in range(self.n):
                    if not self.fits(cells, col, row):
                        continue
                    b = dict(self.board)
                    for x, y in cells:
                        b[(col + x, row + y)] = 1
                    rows, cols = self.lines(b)
                    boss = sum(1 for r in rows if r in self.boss_rows) + sum(1 for c in cols if c in self.boss_cols)
                    for r in rows:
                        for c in range(self.n):
                            if b.get((c, r)) not in (41, 49):
                                b.pop((c, r), None)
                    for c in cols:
                        for r in range(self.n):
                            if b.get((c, r)) not in (41, 49):
                                b.pop((c, r), None)
                    near = sum(1 for x, y in cells for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                               if (col + x + dx, row + y + dy) in self.board or
                               not (0 <= col + x + dx < self.n and 0 <= row + y + dy < self.n))
                    s = (len(rows) + len(cols)) * 20 + boss * 30 + near - self.holes(b) * 6 + \
                        self.room(b) * 4 + self.rnd.random()
                    if best is None or s > best[0]:
                        best = (s, i, col, row)
        return best


def simulate(e, seed, cap=400):
    g = Game(e, random.Random(seed))
    for move in range(cap):
        if g.won():
            return True, move
        m = g.best_move()
        if m is None:
            return False, move
        g.play(m[1], m[2], m[3])
    return g.won(), cap


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--levels", default="1-200")
    ap.add_argument("--step", type=int, default=5)
    ap.add_argument("--trials", type=int, default=6)
    a = ap.parse_args()
    lo, hi = map(int, a.levels.split("-"))
    levels = json.load(open(DATA))["levelData"]
    total = 0
    for lv in range(lo, hi + 1, a.step):
        e = levels[lv - 1]
        res = [simulate(e, 1000 * lv + t) for t in range(a.trials)]
        wins = sum(1 for w, _ in res if w)
        moves = sorted(m for w, m in res if w)
        total += wins
        print("level %3d  goal %s  won %d/%d  moves %s" % (lv, e["missionType"], wins, a.trials,
                                                         moves[len(moves) // 2] if moves else "-"))
    print("won %d" % total)


if __name__ == "__main__":
    main()
