#!/usr/bin/env python3
"""Tunes the campaign to the player bot: plays every level, compares each
level's win rate with the campaign's curve, scales the level's amounts (and,
when that is not enough, the fill of its starting board) in
tools/assets/levels_tuning.json, regenerates Resources/levelData.json with
the generator, and goes round again.

    python3 tools/campaign/tune.py [--rounds 8] [--attempts 40] [--seed 2]
                                   [--jobs 6] [--levels 1-200] [--build build]
    python3 tools/campaign/tune.py --bars --attempts 20 --seed 1   # last touches

The curve: levels 1-20 are won almost always (the first steps, bosses
included); from level 21 the rate falls from 90% to 45% at level 200, a boss
level sits 8 points below its neighbours and the level after it 12 points
above (a breather). Tune with another seed than the report's (default 1), so
that the report measures levels it was not tuned on. With --bars, a round
eases only the levels that miss one of the report's bars (a level under a
quarter, a level of 1-20 under 90%, a level after a boss that is no
breather): the last touches, measured as the report measures.
"""

import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TUNING = os.path.join(ROOT, "tools", "assets", "levels_tuning.json")
sys.path.insert(0, HERE)
import report  # noqa: E402

TOLERANCE = 0.06
GOAL_FLOOR, GOAL_CEIL = 0.25, 4.0
ROOM_FLOOR, ROOM_CEIL = 0.35, 1.5


def target(level, boss, after_boss):
    if level <= 20:
        return 0.98 if after_boss else 0.96
    t = 0.90 - 0.45 * (level - 21) / 179.0
    if boss:
        t -= 0.08
    if after_boss:
        t = min(0.97, t + 0.12)
    return t


def load():
    try:
        with open(TUNING) as f:
            return {int(k): v for k, v in json.load(f).items()}
    except FileNotFoundError:
        return {}


def save(tuning):
    out = {str(k): {"goal": round(v.get("goal", 1.0), 3), "room": round(v.get("room", 1.0), 3)}
           for k, v in sorted(tuning.items()) if v.get("goal", 1.0) != 1.0 or v.get("room", 1.0) != 1.0}
    with open(TUNING, "w") as f:
        json.dump(out, f, indent=1, sort_keys=True, separators=(",", ": "))
        f.write("\n")


def adjust(tuning, levels):
    """One step towards the curve; the number of levels off it."""
    boss = {l["level"] for l in levels if l["bosses"]}
    off = 0
    for l in levels:
        level = l["level"]
        t = target(level, level in boss, level - 1 in boss)
        e = l["win_rate"] - t
        if abs(e) <= TOLERANCE:
            continue
        off += 1
        v = tuning.setdefault(level, {"goal": 1.0, "room": 1.0})
        if e < 0:  # too hard: smaller amounts, then a lighter start
            if v["goal"] > GOAL_FLOOR:
                v["goal"] = max(GOAL_FLOOR, v["goal"] * max(0.6, 1 + 1.2 * e))
            else:
                v["room"] = max(ROOM_FLOOR, v["room"] * 0.85)
        else:  # too easy: the start back to its fill first, then larger amounts, then a fuller start
            if v["room"] < 1.0:
                v["room"] = min(1.0, v["room"] / 0.85)
            elif v["goal"] < GOAL_CEIL:
                v["goal"] = min(GOAL_CEIL, v["goal"] * min(1.4, 1 + 0.8 * e))
            else:
                v["room"] = min(ROOM_CEIL, v["room"] * 1.1)
    return off


def ease(tuning, level, factor):
    v = tuning.setdefault(level, {"goal": 1.0, "room": 1.0})
    if v["room"] > 1.0:
        v["room"] = max(1.0, v["room"] * factor)
    elif v["goal"] > GOAL_FLOOR:
        v["goal"] = max(GOAL_FLOOR, v["goal"] * factor)
    else:
        v["room"] = max(ROOM_FLOOR, v["room"] * factor)


def mend_bars(tuning, levels):
    """Eases the levels that miss one of the campaign's bars; their number."""
    rates = {l["level"]: l["win_rate"] for l in levels}
    boss = {l["level"] for l in levels if l["bosses"]}
    smooth = dict(zip((l["level"] for l in levels), report.trend([l["win_rate"] for l in levels])))
    mend = set()
    for level, rate in rates.items():
        if rate < 0.25 + TOLERANCE or (level <= 20 and rate < 0.9 + TOLERANCE / 2):
            mend.add(level)
        if level - 1 in boss and (rate < rates.get(level - 1, 0) or rate < smooth.get(level - 1, 0)):
            mend.add(level)
    for level in mend:
        ease(tuning, level, 0.8)
    return len(mend)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--rounds", type=int, default=8)
    ap.add_argument("--attempts", type=int, default=40)
    ap.add_argument("--seed", type=int, default=2)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--levels", default="1-200")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--bars", action="store_true",
                    help="ease only the levels that miss a bar of the report (use the report's seed and attempts)")
    a = ap.parse_args()
    tuning = load()
    for rnd in range(a.rounds):
        rows = report.run_bot(a.build, report.parse_levels(a.levels), a.attempts, a.seed, a.jobs)
        levels = report.summarise(rows)
        off = mend_bars(tuning, levels) if a.bars else adjust(tuning, levels)
        save(tuning)
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "assets", "generate.py"), "--only", "levels"],
                       check=True, stdout=subprocess.DEVNULL)
        rates = [l["win_rate"] for l in levels]
        print("round %d: mean win rate %.1f%%, lowest %.0f%%, %d levels off the curve, %d bars missed"
              % (rnd + 1, 100 * sum(rates) / len(rates), 100 * min(rates), off, len(report.check(levels))), flush=True)
        if off == 0:
            break


if __name__ == "__main__":
    main()
