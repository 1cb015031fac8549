#!/usr/bin/env python3
"""Prints the median of each command of a hyperfine JSON export and its ratio to the
first command (the floor or the bare window), checks the goal for the program's own
commands, and appends the rows to a Markdown summary.

    ratios.py RESULT.json TITLE --goal 1.5 [--summary FILE]
"""
import argparse
import json
import sys


def main():
    p = argparse.ArgumentParser()
    p.add_argument("result")
    p.add_argument("title")
    p.add_argument("--goal", type=float, required=True)
    p.add_argument("--summary")
    a = p.parse_args()

    with open(a.result) as f:
        results = json.load(f)["results"]
    base = results[0]
    rows = []
    ok = True
    print(f"\n{a.title}")
    for r in results:
        ratio = r["median"] / base["median"]
        ours = r["command"].startswith("kivo")
        verdict = ""
        if ours:
            passed = ratio <= a.goal
            ok = ok and passed
            verdict = "ok" if passed else "MISSED"
        goal = f"<= {a.goal:g}" if ours else ""
        print(f"  {r['command']:<34} median {r['median'] * 1000:9.1f} ms"
              f"  ratio {ratio:5.2f}  {goal} {verdict}")
        rows.append(f"| {a.title} | {r['command']} | {r['median'] * 1000:.1f} ms "
                    f"| {ratio:.2f} | {goal} | {verdict} |")
    if a.summary:
        with open(a.summary, "a") as f:
            f.write("\n".join(rows) + "\n")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
