#!/usr/bin/env python3
"""Prints the median of each command of a hyperfine JSON export and its ratio to a
reference command (the first, the floor or the bare window, unless --against names
another), checks the goal for the program's own commands, and appends the rows to a
Markdown summary.

    ratios.py RESULT.json[,RESULT.json...] TITLE [--goal 1.5] [--against NAME] [--rows TEXT]...
              [--summary FILE]

Several results (rounds of the same commands, run in turn) are merged command by command, so
that the contenders' runs alternate in blocks and a change of the machine's load falls on all
of them. Beside each median the interquartile range of the runs is shown, and beside each
ratio its spread: the ratio of the lower quartiles to that of the upper ones.

Without --goal the ratios are printed for reference and nothing is judged. With --rows
only the reference and the commands whose names contain one of the texts are listed.
"""
import argparse
import json
import statistics
import sys


def load(paths):
    merged = {}
    order = []
    for path in paths.split(","):
        with open(path) as f:
            for r in json.load(f)["results"]:
                m = merged.get(r["command"])
                if m is None:
                    merged[r["command"]] = m = {"command": r["command"], "times": [],
                                                "user_sum": 0.0, "system_sum": 0.0}
                    order.append(r["command"])
                n = len(r["times"])
                m["times"] += r["times"]
                m["user_sum"] += r["user"] * n
                m["system_sum"] += r["system"] * n
    out = []
    for c in order:
        m = merged[c]
        n = len(m["times"])
        q = statistics.quantiles(m["times"], n=4) if n > 1 else [m["times"][0]] * 3
        out.append({"command": c, "median": statistics.median(m["times"]), "q1": q[0],
                    "q3": q[2], "user": m["user_sum"] / n, "system": m["system_sum"] / n,
                    "runs": n})
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("result")
    p.add_argument("title")
    p.add_argument("--goal", type=float)
    p.add_argument("--against")
    p.add_argument("--rows", action="append")
    p.add_argument("--summary")
    a = p.parse_args()

    results = load(a.result)
    base = results[0]
    if a.against:
        named = [r for r in results if r["command"] == a.against]
        if not named:
            sys.exit(f"ratios.py: no command named {a.against!r} in {a.result}")
        base = named[0]
    rows = []
    ok = True
    print(f"\n{a.title}")
    # The processor time (user and system, means) beside the wall clock's median: on a
    # machine shared with other work it moves far less than the wall clock.
    cpu = lambda r: r["user"] + r["system"]
    for r in results:
        ratio = r["median"] / base["median"]
        cpu_ratio = cpu(r) / cpu(base)
        if a.rows and r is not base and not any(t in r["command"] for t in a.rows):
            continue
        ours = r["command"].startswith("kivo")
        verdict = ""
        if ours and a.goal is not None:
            passed = ratio <= a.goal
            ok = ok and passed
            verdict = "ok" if passed else "MISSED"
        goal = f"<= {a.goal:g}" if ours and a.goal is not None else ""
        low, high = r["q1"] / base["q3"], r["q3"] / base["q1"]
        spread = f"{low:.2f} to {high:.2f}"
        if ours and a.goal is not None and low <= a.goal <= high:
            verdict += " (within the spread)"
        print(f"  {r['command']:<34} median {r['median'] * 1000:9.1f} ms"
              f" ({r['q1'] * 1000:.1f} to {r['q3'] * 1000:.1f}, {r['runs']} runs)"
              f"  ratio {ratio:5.2f} ({spread})  {goal} {verdict}"
              f"  (processor {cpu(r) * 1000:.1f} ms, ratio {cpu_ratio:.2f})")
        rows.append(f"| {a.title} | {r['command']} | {r['median'] * 1000:.1f} ms "
                    f"({r['q1'] * 1000:.1f} to {r['q3'] * 1000:.1f}) "
                    f"| {ratio:.2f} ({spread}) | {goal} | {verdict} | {cpu(r) * 1000:.1f} ms "
                    f"| {cpu_ratio:.2f} |")
    if a.summary:
        with open(a.summary, "a") as f:
            f.write("\n".join(rows) + "\n")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
