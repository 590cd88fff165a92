#!/usr/bin/python3
"""The screen player's report: plays GAMES games at each speed with zelmor_bot (every game recorded and
replayed to check that it ends in the same state), then writes docs/bot-report.md (the tables) and the
plots docs/bot-reach.png and docs/bot-levels.png. Needs python3-matplotlib (Debian).

    python3 tools/bot/report.py build/release/zelmor_bot --games 1000 --jobs 8

The recordings stay in build/bot-games/SPEED/ (bot-SPEED-SEED.replay), the games' lines of JSON in
build/bot-games/SPEED.jsonl.
"""
import argparse
import json
import os
import subprocess
import sys
import time

SPEEDS = (30, 20, 10, 5)
LEVELS = range(1, 11)


def play(bot, speed, games, jobs, out, again):
    folder = os.path.join(out, str(speed))
    os.makedirs(folder, exist_ok=True)
    lines = os.path.join(out, f"{speed}.jsonl")
    took = os.path.join(out, f"{speed}.seconds")
    if not again:
        start = time.monotonic()
        subprocess.run([bot, "--speed", str(speed), "--seeds", f"1-{games}", "--jobs", str(jobs), "--record", folder,
                        "--verify", "--out", lines], check=True)
        with open(took, "w") as f:
            f.write(f"{time.monotonic() - start:.1f}\n")
    with open(took) as f:
        seconds = float(f.read())
    with open(lines) as f:
        return [json.loads(line) for line in f], seconds


def figures(games):
    """Per level: games that reached it, cleared it; share of cuts that survived; the means over the games
    that cleared it of cuts, virtual seconds and lives left (before the bonus life)."""
    rows = []
    for level in LEVELS:
        reached = [g for g in games if g["level"] >= level]
        at = [g["levels"][level - 1] for g in reached]
        cleared = [lv for lv in at if lv["cleared"]]
        captures = sum(lv["captures"] for lv in at)
        losses = sum(lv["losses"] for lv in at)
        mean = lambda values: sum(values) / len(values) if values else float("nan")
        rows.append({
            "level": level,
            "reached": len(reached),
            "cleared": len(cleared),
            "survive": captures / (captures + losses) if captures + losses else float("nan"),
            "cuts": mean([lv["captures"] + lv["losses"] for lv in cleared]),
            "seconds": mean([lv["seconds"] for lv in cleared]),
            "lives": mean([lv["lives"] for lv in cleared]),
        })
    return rows


def table(speed, games, rows, seconds):
    n = len(games)
    replayed = sum(1 for g in games if g.get("replays"))
    ends = {}
    for g in games:
        ends[g["end"]] = ends.get(g["end"], 0) + 1
    out = [f"### Speed {speed}", "",
           f"{n} games in {seconds:.0f} s; {replayed} of {n} replay to the same end state; endings: "
           + ", ".join(f"{k} {v}" for k, v in sorted(ends.items())) + ".", "",
           "| level | games reaching it | clearing it | cuts surviving | cuts to clear | game time to clear (s) | lives left |",
           "|---:|---:|---:|---:|---:|---:|---:|"]
    for r in rows:
        fmt = lambda v, spec: "–" if v != v else format(v, spec)
        out.append(f"| {r['level']} | {r['reached']} | {r['cleared']} | {fmt(100 * r['survive'], '.1f')} % | "
                   f"{fmt(r['cuts'], '.1f')} | {fmt(r['seconds'], '.1f')} | {fmt(r['lives'], '.2f')} |")
    return "\n".join(out) + "\n"


def plots(results, docs):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(1, 2, figsize=(11, 4))
    for speed, (games, rows, _) in results.items():
        axes[0].plot(LEVELS, [100 * r["reached"] / len(games) for r in rows], marker="o", label=f"speed {speed}")
        axes[1].plot(LEVELS, [100 * r["survive"] for r in rows], marker="o", label=f"speed {speed}")
    axes[0].set(title="Games reaching each level", xlabel="level", ylabel="% of games", ylim=(0, 105))
    axes[1].set(title="Cuts that survive", xlabel="level", ylabel="% of cuts")
    for ax in axes:
        ax.set_xticks(list(LEVELS))
        ax.grid(alpha=0.3)
        ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(docs, "bot-reach.png"), dpi=90)

    fig, axes = plt.subplots(1, 3, figsize=(14, 4))
    for speed, (games, rows, _) in results.items():
        axes[0].plot(LEVELS, [r["cuts"] for r in rows], marker="o", label=f"speed {speed}")
        axes[1].plot(LEVELS, [r["seconds"] for r in rows], marker="o", label=f"speed {speed}")
        axes[2].plot(LEVELS, [r["lives"] for r in rows], marker="o", label=f"speed {speed}")
    axes[0].set(title="Cuts to clear a level", xlabel="level", ylabel="cuts (mean)")
    axes[1].set(title="Game time to clear a level", xlabel="level", ylabel="virtual seconds (mean)")
    axes[2].set(title="Lives left on clearing a level", xlabel="level", ylabel="lives (mean, before the bonus)")
    for ax in axes:
        ax.set_xticks(list(LEVELS))
        ax.grid(alpha=0.3)
        ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(docs, "bot-levels.png"), dpi=90)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bot", help="the zelmor_bot program")
    parser.add_argument("--games", type=int, default=1000)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--games-dir", default="build/bot-games")
    parser.add_argument("--docs", default="docs")
    parser.add_argument("--again", action="store_true", help="the page and plots again from the games played before")
    args = parser.parse_args()
    results = {}
    for speed in SPEEDS:
        games, seconds = play(args.bot, speed, args.games, args.jobs, args.games_dir, args.again)
        results[speed] = (games, figures(games), seconds)
        print(f"speed {speed}: {len(games)} games in {seconds:.0f} s", file=sys.stderr)
    total = sum(seconds for _, _, seconds in results.values())
    best = max(((g["level"], sum(1 for lv in g["levels"] if lv["cleared"]), -g["seconds"], s, g["seed"])
                for s, (games, _, _) in results.items() for g in games))
    summary = ["| speed | games | clear level 1 | reach level 5 | reach level 10 | complete the game | replay the same |",
               "|---:|---:|---:|---:|---:|---:|---:|"]
    for speed, (games, rows, _) in results.items():
        n = len(games)
        done = sum(1 for g in games if g["level"] == 10 and g["levels"][9]["cleared"])
        summary.append(f"| {speed} | {n} | {rows[0]['cleared']} | {rows[4]['reached']} | {rows[9]['reached']} | {done} | "
                       f"{sum(1 for g in games if g.get('replays'))} |")
    text = ["# What the screen player shows of the game", "",
            "`zelmor_bot` (tools/bot) plays whole games headless, seeing only the screen (docs/testing.md says",
            "how it plays). This page is made by", "",
            f"    python3 tools/bot/report.py build/release/zelmor_bot --games {args.games} --jobs {args.jobs}", "",
            f"which played {args.games} games (seeds 1 to {args.games}) at each of the speeds {', '.join(map(str, SPEEDS))},",
            f"{args.jobs} at a time, in {total / 60:.1f} minutes on this machine (15 cores shared with other work). Every game",
            "was recorded and replayed; \"replay the same\" counts the games whose replay ended in the same state",
            "(game state, framebuffer and text screen). A cut is a trip onto the red field that ends in a capture or a life",
            "lost; the means are over the games that cleared the level; lives left are counted before the bonus life.",
            "A game ended by \"time-limit\" is one where the bot found no cut it could reach, or lost sight of the",
            "marker for good, until its 60 virtual minutes were up.",
            f"The best game was seed {best[4]} at speed {best[3]} (level {best[0]}).", "",
            "![games reaching each level, cuts that survive](bot-reach.png)", "",
            "![cuts, game time and lives per level](bot-levels.png)", "",
            "## Summary", ""] + summary + ["", "## Per level", ""]
    for speed, (games, rows, seconds) in results.items():
        text.append(table(speed, games, rows, seconds))
    with open(os.path.join(args.docs, "bot-report.md"), "w") as f:
        f.write("\n".join(text))
    plots({s: r for s, r in results.items()}, args.docs)
    print(f"best game: speed {best[3]} seed {best[4]} level {best[0]}", file=sys.stderr)


if __name__ == "__main__":
    main()
