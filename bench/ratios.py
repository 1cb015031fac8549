#!/usr/bin/env python3
"""Prints the median of each command of a hyperfine JSON export and its ratio to a
reference command (the first, the floor or the bare window, unless --against names
another), checks the goal for the program's own commands, and appends the rows to a
Markdown summary.

    ratios.py RESULT.json TITLE [--goal 1.5] [--against NAME] [--rows TEXT]... [--summary FILE]

Without --goal the ratios are printed for reference and nothing is judged. With --rows
only the reference and the commands whose names contain one of the texts are listed.
"""
import argparse
import json
import sys


def main():
    p = argparse.ArgumentParser()
    p.add_argument("result")
    p.add_argument("title")
    p.add_argument("--goal", type=float)
    p.add_argument("--against")
    p.add_argument("--rows", action="append")
    p.add_argument("--summary")
    a = p.parse_args()

    with open(a.result) as f:
        results = json.load(f)["results"]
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
        # The spread: the ratio of each one's fastest and slowest run to the reference's
        # median, so that a ratio near its goal can be read with its noise.
        spread = f"{r['min'] / base['median']:.2f} to {r['max'] / base['median']:.2f}"
        print(f"  {r['command']:<34} median {r['median'] * 1000:9.1f} ms"
              f"  ratio {ratio:5.2f} ({spread})  {goal} {verdict}"
              f"  (processor {cpu(r) * 1000:.1f} ms, ratio {cpu_ratio:.2f})")
        rows.append(f"| {a.title} | {r['command']} | {r['median'] * 1000:.1f} ms "
                    f"({r['min'] * 1000:.1f} to {r['max'] * 1000:.1f}, {len(r['times'])}) "
                    f"| {ratio:.2f} ({spread}) | {goal} | {verdict} | {cpu(r) * 1000:.1f} ms "
                    f"| {cpu_ratio:.2f} |")
    if a.summary:
        with open(a.summary, "a") as f:
            f.write("\n".join(rows) + "\n")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
