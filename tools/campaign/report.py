#!/usr/bin/env python3
"""The campaign report: the player bot plays every level of
Resources/levelData.json with K seeded attempts, in parallel processes
(build/blockbot), and the results become a CSV and a plot.

    python3 tools/campaign/report.py [--attempts 20] [--jobs 6] [--seed 1]
                                     [--levels 1-200] [--out tools/campaign]
                                     [--build build] [--no-plot] [--quiet]
                                     [--weights NAME=VALUE,...]

Writes <out>/report.csv (one row per level) and <out>/winrate.png (win rate
by level, boss levels marked), and prints a summary: the run's wall-clock
time, the levels under the campaign's bars (every level won in at least a
quarter of its attempts, levels 1-20 in at least 90%), and the breathers
after boss levels. Each blockbot process runs under `nice -n 10`.

Columns: level, board size, goal kind (1 score, 2 one task, 3 score and
task, 4 two tasks, 5 boss), task kinds, bosses, attempts, wins, win rate,
median pieces laid on wins, median free cells on the board at a win (the
margin a win had), the most common cause of loss ("jammed: <what was
left>", or "timeout").
"""

import argparse
import collections
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

GOAL_NAMES = {1: "score", 2: "task", 3: "score+task", 4: "two tasks", 5: "boss"}
TASK_NAMES = {2: "ice", 3: "ducks", 5: "candy", 19: "lightning", 25: "bombs", 28: "changing", 29: "changing",
              30: "changing", 48: "crystals"}


def parse_levels(text):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out.extend(range(int(a), int(b or a) + 1))
    return out


def run_bot(build, levels, attempts, seed, jobs, weights=None):
    """Runs blockbot over the levels in `jobs` processes; the JSON lines."""
    bot = os.path.join(build, "blockbot")
    chunks = [levels[i::jobs] for i in range(jobs)]
    procs = []
    with tempfile.TemporaryDirectory() as tmp:
        for i, chunk in enumerate(c for c in chunks if c):
            out = os.path.join(tmp, "part%d.jsonl" % i)
            cmd = ["nice", "-n", "10", bot, "--levels", ",".join(map(str, chunk)), "--attempts", str(attempts),
                   "--seed", str(seed), "--out", out] + (["--weights", weights] if weights else [])
            procs.append((subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), out))
        rows = []
        for p, out in procs:
            if p.wait() != 0:
                sys.exit("blockbot failed (%d)" % p.returncode)
            with open(out) as f:
                rows.extend(json.loads(line) for line in f if line.startswith("{"))
    return rows


def loss_cause(r):
    if r["result"] == "timeout":
        return "timeout"
    goal = r["goal"]
    left = []
    if goal in (1, 3) and r["scoreLeft"] > 0:
        left.append("score")
    for kind, n in r["tasks"]:
        if kind and n > 0 and goal in (2, 3, 4):
            left.append(TASK_NAMES.get(kind, "kind %d" % kind))
    if goal == 5 and r["bossLeft"] > 0:
        left.append("boss")
    return "jammed: " + (" and ".join(left) if left else "nothing left")


def summarise(rows):
    by = collections.defaultdict(list)
    for r in rows:
        by[r["level"]].append(r)
    levels = []
    for level in sorted(by):
        rs = by[level]
        wins = [r for r in rs if r["result"] == "success"]
        losses = [loss_cause(r) for r in rs if r["result"] != "success"]
        first = rs[0]
        tasks = [TASK_NAMES.get(k, str(k)) for k, _ in first["tasks"] if k]
        levels.append({
            "level": level,
            "board": first["board"],
            "goal": GOAL_NAMES.get(first["goal"], str(first["goal"])),
            "tasks": " and ".join(tasks),
            "bosses": first["bosses"],
            "attempts": len(rs),
            "wins": len(wins),
            "win_rate": len(wins) / len(rs),
            "moves_on_wins": statistics.median(r["moves"] for r in wins) if wins else "",
            "free_cells_on_wins": statistics.median(r["freeCells"] for r in wins) if wins else "",
            "cause_of_loss": collections.Counter(losses).most_common(1)[0][0] if losses else "",
        })
    return levels


def write_csv(levels, path):
    cols = ["level", "board", "goal", "tasks", "bosses", "attempts", "wins", "win_rate", "moves_on_wins",
            "free_cells_on_wins", "cause_of_loss"]
    with open(path, "w") as f:
        f.write(",".join(cols) + "\n")
        for l in levels:
            vals = []
            for c in cols:
                v = l[c]
                if c == "win_rate":
                    v = "%.2f" % v
                vals.append('"%s"' % v if isinstance(v, str) and ("," in v or " " in v) else str(v))
            f.write(",".join(vals) + "\n")


def trend(rates, width=15):
    half = width // 2
    return [statistics.mean(rates[max(0, i - half):i + half + 1]) for i in range(len(rates))]


def plot(levels, path):
    from PIL import Image, ImageDraw, ImageFont
    w, h = 1600, 560
    left, right, top, bottom = 70, 20, 50, 60
    img = Image.new("RGB", (w, h), (255, 255, 255))
    d = ImageDraw.Draw(img)
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 15)
        title = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 18)
    except OSError:
        font = title = ImageFont.load_default()
    n = max(l["level"] for l in levels)
    pw, ph = w - left - right, h - top - bottom

    def x(level):
        return left + (level - 0.5) / n * pw

    def y(rate):
        return top + (1 - rate) * ph

    for rate in (0, 0.25, 0.5, 0.75, 0.9, 1.0):
        d.line([(left, y(rate)), (w - right, y(rate))], fill=(225, 225, 225), width=1)
        d.text((8, y(rate) - 8), "%3d%%" % round(rate * 100), fill=(60, 60, 60), font=font)
    for level in range(0, n + 1, 10):
        if level:
            d.text((x(level) - 10, h - bottom + 8), str(level), fill=(60, 60, 60), font=font)
    bar = max(1.0, pw / n - 1)
    for l in levels:
        boss = l["bosses"] > 0
        colour = (214, 96, 40) if boss else (70, 130, 200)
        d.rectangle([x(l["level"]) - bar / 2, y(l["win_rate"]), x(l["level"]) + bar / 2, y(0)], fill=colour)
        if boss:
            d.polygon([(x(l["level"]), y(l["win_rate"]) - 4), (x(l["level"]) - 4, y(l["win_rate"]) - 11),
                       (x(l["level"]) + 4, y(l["win_rate"]) - 11)], fill=(160, 40, 20))
    for rate in (0.25, 0.9):  # the campaign's bars, over the bars of the levels
        d.line([(left, y(rate)), (w - right, y(rate))], fill=(200, 40, 40), width=2)
    t = trend([l["win_rate"] for l in levels])
    d.line([(x(l["level"]), y(v)) for l, v in zip(levels, t)], fill=(20, 20, 20), width=3)
    attempts = levels[0]["attempts"]
    d.text((left, 15), "Win rate of the player bot by level (%d attempts each); boss levels in orange, "
           "black: 15-level moving average; red lines: 25%% and 90%%" % attempts, fill=(20, 20, 20), font=title)
    d.text((w // 2 - 20, h - 28), "level", fill=(60, 60, 60), font=font)
    img.save(path, optimize=True)


def check(levels):
    """The campaign's bars; a line per level that misses one."""
    misses = []
    rates = {l["level"]: l["win_rate"] for l in levels}
    for l in levels:
        if l["win_rate"] < 0.25:
            misses.append("level %d won %.0f%% (< 25%%)" % (l["level"], 100 * l["win_rate"]))
        if l["level"] <= 20 and l["win_rate"] < 0.9:
            misses.append("level %d won %.0f%% (< 90%%, levels 1-20)" % (l["level"], 100 * l["win_rate"]))
    # A breather: the level after a boss level is won at least as often as
    # the boss level and as the levels around it (the moving average).
    smooth = dict(zip((l["level"] for l in levels), trend([l["win_rate"] for l in levels])))
    for l in levels:
        nxt = rates.get(l["level"] + 1)
        if l["bosses"] and nxt is not None and (nxt < l["win_rate"] or nxt < smooth[l["level"]]):
            misses.append("level %d after boss level %d is no breather (%.0f%%; boss %.0f%%, around %.0f%%)"
                          % (l["level"] + 1, l["level"], 100 * nxt, 100 * l["win_rate"], 100 * smooth[l["level"]]))
    # The trend: each quarter of the campaign is won less often than the one before.
    quarter = max(1, len(levels) // 4)
    means = [statistics.mean(rates[l["level"]] for l in levels[i:i + quarter]) for i in range(0, len(levels), quarter)]
    for i in range(1, len(means)):
        if means[i] >= means[i - 1]:
            misses.append("quarter %d is won as often as the one before (%.0f%% vs %.0f%%)"
                          % (i + 1, 100 * means[i], 100 * means[i - 1]))
    return misses


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--attempts", type=int, default=20)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--levels", default="1-200")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--out", default=HERE)
    ap.add_argument("--no-plot", action="store_true")
    ap.add_argument("--quiet", action="store_true")
    ap.add_argument("--weights", help="the planner's weights, NAME=VALUE,... (tools/bot/BotPlanner.h)")
    a = ap.parse_args()
    if not a.no_plot:
        try:
            import PIL  # noqa: F401
        except ImportError:  # a python3 without Debian's python3-pil: use the system one
            if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3" \
                    and not os.environ.get("REPORT_REEXEC"):
                os.environ["REPORT_REEXEC"] = "1"
                os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
            sys.exit("the plot needs Pillow (Debian package python3-pil); --no-plot writes the CSV alone")

    start = time.time()
    rows = run_bot(a.build, parse_levels(a.levels), a.attempts, a.seed, a.jobs, a.weights)
    elapsed = time.time() - start
    levels = summarise(rows)
    os.makedirs(a.out, exist_ok=True)
    write_csv(levels, os.path.join(a.out, "report.csv"))
    if not a.no_plot:
        plot(levels, os.path.join(a.out, "winrate.png"))
    rates = [l["win_rate"] for l in levels]
    print("%d attempts at %d levels in %.0f s (%d processes); mean win rate %.1f%%, lowest %.0f%%"
          % (len(rows), len(levels), elapsed, a.jobs, 100 * statistics.mean(rates), 100 * min(rates)))
    misses = check(levels)
    if not a.quiet:
        for m in misses:
            print("  " + m)
    print("%d levels miss a bar" % len(misses) if misses else "every level meets the bars")


if __name__ == "__main__":
    main()
