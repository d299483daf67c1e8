#!/usr/bin/env python3
"""Runs the benchmark and writes bench/results/: results.md and scaling.png.

  bench/run.py --build build-bench [--quick]

1. Engine against the naive reference, in one process, on mid-size
   workloads where the reference takes seconds: the ratio of their times.
2. The whole tool against the I/O floor (a program that only echoes the
   lines with a flush each) on the same large files, side by side with
   hyperfine: the ratio of mean times, and the tool's peak memory against
   32 x the input's size + 16 MiB.
3. Run time against input size for each shape, plotted with gnuplot.

All timings are ratios measured side by side in one run: the machine is
shared and noisy, so absolute figures from different runs do not compare.
"""

import argparse
import datetime
import json
import os
import platform
import random
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RESULTS = os.path.join(HERE, "results")

MID_SIZE = [("synthesis", 500), ("chain", 100), ("derived", 4000),
            ("failing", 4000)]
AT_SCALE = [("synthesis", 100000), ("derived", 100000), ("chain", 5000),
            ("failing", 100000)]
TARGET_RATIO = {"synthesis": 3, "derived": 3, "chain": 5, "failing": 3}
# Each adversarial shape at four doubling sizes, the largest of 0.6-6 MB;
# --baseline times the other engine at the first two only, as a quadratic
# one takes minutes beyond them.
CYCLE_SIZES = [2000, 4000, 8000, 16000]
ADVERSARIAL = {"cycle": CYCLE_SIZES, "cycle_tests": CYCLE_SIZES,
               "cycle_shared_lhs": CYCLE_SIZES, "cycle_shared_rhs": CYCLE_SIZES,
               "cycle_lost": CYCLE_SIZES, "cycle_hub": CYCLE_SIZES,
               "cycle_wide": CYCLE_SIZES, "pair_cycle": CYCLE_SIZES,
               "pair_chain": [4000, 8000, 16000, 32000],
               "hub_held": [4000, 8000, 16000, 32000],
               "wide_entry": [1000, 2000, 4000, 8000],
               "hub_lhs": [4000, 8000, 16000, 32000],
               "ladder": [8000, 16000, 32000, 64000],
               "ladder_lost": [8000, 16000, 32000, 64000],
               "huge_rhs": [1000, 2000, 4000, 8000],
               "wide_copies": [1000, 2000, 4000, 8000],
               "cycle_chain": [4000, 8000, 16000, 32000],
               "gap_chain": [2500, 5000, 10000, 20000],
               "key_star": [1000, 2000, 4000, 8000],
               "hub_cycles": [2500, 5000, 10000, 20000],
               "lost_held": [20000, 40000, 80000, 160000],
               "lost_pairs": [10000, 20000, 40000, 80000],
               "lost_fan": [10000, 20000, 40000, 80000],
               "branch_proofs": [10000, 20000, 40000, 80000],
               "wide_lhs": [2000, 4000, 8000, 16000]}
BASELINE_RUNS = 2
GROWTH = {"synthesis": [12500, 25000, 50000, 100000, 200000],
          "derived": [12500, 25000, 50000, 100000, 200000],
          "chain": [625, 1250, 2500, 5000, 10000]}


def workload(directory, shape, size):
    path = os.path.join(directory, "%s_%d.txt" % (shape, size))
    if not os.path.exists(path):
        with open(path, "wb") as out:
            subprocess.check_call([sys.executable, os.path.join(HERE, "generate.py"),
                                   shape, str(size)], stdout=out)
    return path


def hyperfine(commands, runs, json_path, warmup=1, per_round=3,
              ignore_status=False, cwd=None):
    """Mean seconds of each command. The machine is noisy, so the commands
    are timed side by side in several short rounds, alternating, and each
    figure is the median of its rounds' means."""
    rounds = []
    for _ in range(max(1, runs // per_round)):
        subprocess.check_call(["hyperfine", "-N", "--warmup", str(warmup),
                               "--runs", str(per_round)] +
                              (["-i"] if ignore_status else []) + [
                               "--export-json", json_path, "--style", "none"] + commands,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              cwd=cwd)
        with open(json_path) as f:
            rounds.append([r["mean"] for r in json.load(f)["results"]])
    return [statistics.median(r[i] for r in rounds) for i in range(len(commands))]


def peak_rss_kib(command):
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command,
                            stderr=subprocess.PIPE, check=True)
    return int(result.stderr.decode().strip().splitlines()[-1])


def commit():
    """The commit measured, marked when the work tree differs from it."""
    try:
        head = subprocess.check_output(["git", "rev-parse", "--short", "HEAD"],
                                       cwd=HERE).decode().strip()
        dirty = subprocess.call(["git", "diff", "--quiet", "HEAD"], cwd=HERE)
        return head + (" with uncommitted changes" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def machine():
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%s, %d cores, %s %s" % (cpu, os.cpu_count() or 0, platform.system(),
                                    platform.release())


EXPLAIN_TARGET = {"": 3, "--proofs": 10}
EXPLAIN_GROWTH = [25000, 50000, 100000, 200000]


def explainer(args, tool, work, runs):
    """preservation_explain beside preservation_check on the same files, as
    lines of Markdown."""
    print("== explainer against the tool", flush=True)
    explain = os.path.join(args.build, "preservation_explain")
    lines = ["", "## The explainer against the tool", "",
             "`preservation_explain` examines every dependency (the tool stops "
             "at the first lost one) and writes a report to stdout. Targets: "
             "the default report within 3x the tool, `--proofs` within 10x on "
             "synthesis.", "",
             "| workload | tool (ms) | explain (ms) | ratio | explain --proofs (ms) | ratio |",
             "|---|---|---|---|---|---|"]
    workloads = [(shape, size) for shape, size in AT_SCALE if shape != "chain"]
    workloads += [("synthesis", n) for n in EXPLAIN_GROWTH if n != 100000]
    if args.quick:
        workloads = [w for w in workloads if w[1] <= 100000]
    for shape, size in workloads:
        path = workload(work, shape, size)
        tool_s, explain_s, proofs_s = hyperfine(
            ["%s %s %s/tool.out" % (tool, path, work),
             "%s %s" % (explain, path), "%s --proofs %s" % (explain, path)],
            max(3, runs // 3), os.path.join(work, "hyperfine.json"),
            ignore_status=True)
        row = "| %s %d | %.1f | %.1f | %.2f | %.1f | %.2f |" % (
            shape, size, tool_s * 1e3, explain_s * 1e3, explain_s / tool_s,
            proofs_s * 1e3, proofs_s / tool_s)
        print(row, flush=True)
        lines.append(row)
    return lines


# lost_chain (Ai->Ai+1 on {Ai, Ai+1}, and every Ai->Q lost) is cheap for the
# tool, which stops at the first lost dependency; the explainer decides all.
EXPLAIN_SHAPES = ([(shape, sizes[-2], sizes[-1]) for shape, sizes in ADVERSARIAL.items()]
                  + [("lost_chain", 20000, 40000)])


def explainer_shapes(args, tool, work):
    """The explainer's reports on the adversarial shapes beside the tool, and
    the components --json leaves undecided, as lines of Markdown."""
    print("== the explainer on the adversarial shapes", flush=True)
    explain = os.path.join(args.build, "preservation_explain")
    lines = ["", "## The explainer on the adversarial shapes", "",
             "The default report, `--json --brief` and `--json`, which decides every "
             "component's keys and normal form, beside the tool at each shape's largest "
             "size. The aim: each within 3x the tool. Growth: the time against the "
             "shape's size before, half as large (2 is linear). Undecided: the "
             "components `--json` leaves without a normal form (those of more than "
             "63 names are never searched).", ""]
    head = ("| shape | size | tool (ms) | explain (ms) | ratio | --json --brief (ms) | ratio "
            "| explain --json (ms) | ratio | undecided | growth | --json --brief growth |")
    rule = "|---|---|---|---|---|---|---|---|---|---|---|---|"
    if args.baseline:
        head += " baseline --json (ms) | baseline / new |"
        rule += "---|---|"
        base_explain = os.path.join(os.path.dirname(args.baseline),
                                    "preservation_explain")
    lines += [head, rule]
    for shape, half, size in EXPLAIN_SHAPES:
        if args.shapes and shape not in args.shapes:
            continue
        path = workload(work, shape, size)
        smaller = workload(work, shape, half)
        commands = ["%s %s %s/tool.out" % (tool, path, work),
                    "%s %s" % (explain, path), "%s --json --brief %s" % (explain, path),
                    "%s --json %s" % (explain, path),
                    "%s %s" % (explain, smaller), "%s --json --brief %s" % (explain, smaller)]
        if args.baseline:
            commands.append("%s --json %s" % (base_explain, path))
        times = hyperfine(commands, 3, os.path.join(work, "hyperfine.json"),
                          warmup=0, per_round=1, ignore_status=True)
        report = subprocess.run([explain, "--json", path], stdout=subprocess.PIPE,
                                check=False).stdout
        undecided = report.count(b'"normal_form":null')
        components = report.count(b'"normal_form":')
        row = ("| %s | %d | %.1f | %.1f | %.2f | %.1f | %.2f | %.1f | %.2f | %d of %d "
               "| %.2f | %.2f |") % (
            shape, size, times[0] * 1e3, times[1] * 1e3, times[1] / times[0],
            times[2] * 1e3, times[2] / times[0], times[3] * 1e3, times[3] / times[0],
            undecided, components, times[1] / times[4], times[2] / times[5])
        if args.baseline:
            row += " %.1f | %.1f |" % (times[6] * 1e3, times[6] / times[3])
        print(row, flush=True)
        lines.append(row)
    return lines


REPORT_SHAPES = [("lost_chain", 2500), ("lost_chain", 5000), ("proof_chain", 3000)]
REPORT_MODES = ["", "--all", "--json", "--json --brief", "--proofs", "--json --proofs"]


def run_measured(command):
    """Runs command once; returns its wall seconds, peak RSS in KiB and the
    bytes it wrote to stdout."""
    with tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=out,
                                stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        out.seek(0, os.SEEK_END)
        return seconds, int(result.stderr.split()[-1]), out.tell()


def reports(args, tool, work):
    """The explainer on inputs whose whole report is quadratic: time, peak
    memory and report size in each mode, beside the tool."""
    print("== reports at any size", flush=True)
    explain = os.path.join(args.build, "preservation_explain")
    lines = ["", "## Reports at any size", "",
             "One run each on inputs whose whole report is quadratic in the "
             "input. Peak memory is the bound that matters: linear in the "
             "input whatever the report's size.", "",
             "| workload | input | mode | time (s) | peak memory | report | report rate |",
             "|---|---|---|---|---|---|---|"]
    for shape, size in REPORT_SHAPES:
        path = workload(work, shape, size)
        input_bytes = os.path.getsize(path)
        seconds, rss, _ = run_measured([tool, path, os.path.join(work, "tool.out")])
        rows = [("preservation_check", seconds, rss, 0)]
        for mode in REPORT_MODES:
            seconds, rss, written = run_measured([explain] + mode.split() + [path])
            rows.append(("explain " + mode, seconds, rss, written))
        for mode, seconds, rss, written in rows:
            row = "| %s %d | %.0f KB | %s | %.2f | %.1f MiB | %.1f MB | %s |" % (
                shape, size, input_bytes / 1e3, mode.strip(), seconds, rss / 1024,
                written / 1e6, "%.0f MB/s" % (written / 1e6 / seconds) if written else "-")
            print(row, flush=True)
            lines.append(row)
    return lines


DESIGN_WORKLOADS = [("synthesis", 100000), ("derived", 100000), ("chain", 5000),
                    ("failing", 100000), ("cycle_tests", 4000), ("pair_cycle", 4000),
                    ("lost_chain", 5000), ("pair_keys", 20), ("pair_keys", 24),
                    ("adjacent_keys", 20), ("adjacent_keys", 30),
                    ("lonely_cycles", 20), ("lonely_cycles", 63),
                    ("key_star", 8000), ("gap_chain", 20000),
                    ("hub_cycles", 1000), ("hub_cycles", 20000),
                    ("pairs_then_pair", 24), ("random_wide", 5000)]


def design(args, work):
    """The lossless-join test and the keys and normal forms of every
    component beside the preservation test, in one process, as lines of
    Markdown."""
    print("== the design check", flush=True)
    cost = os.path.join(args.build, "bench", "design_cost")
    lines = ["", "## The design check beside the preservation test", "",
             "`bench/design_cost` times, in one process on the same parsed input, "
             "deciding every dependency (the explainer's constructor), the "
             "lossless-join test, and the keys and normal forms of every "
             "component (as `--json` makes them; the text report makes only "
             "the 100 it shows). Components the work budget does not cover are "
             "undecided. Units: the work the keys and forms spent, in the units "
             "their budget counts; ns per unit: their time over their units. "
             "One run each.", "",
             "| workload | preservation (ms) | join (ms) | keys and forms (ms) | lossless | undecided "
             "| units | ns per unit |",
             "|---|---|---|---|---|---|---|---|"]
    files = [workload(work, shape, size) for shape, size in DESIGN_WORKLOADS]
    out = subprocess.check_output([cost] + files).decode()
    for (shape, size), row in zip(DESIGN_WORKLOADS, out.strip().splitlines()[1:]):
        cells = row.split()
        line = "| %s %d | %s | %s | %s | %s | %s | %s | %s |" % (shape, size, *cells[1:8])
        print(line, flush=True)
        lines.append(line)
    return lines


TOOLBOX_WORKLOADS = [("synthesis", 100000), ("derived", 100000), ("failing", 100000),
                     ("chain", 5000), ("lost_chain", 40000), ("cycle", 16000),
                     ("hub_lhs", 32000), ("wide_copies", 8000), ("ladder", 64000),
                     ("huge_rhs", 8000), ("key_star", 8000)]
TOOLBOX_MODES = [["--cover"], ["--synthesize"], ["--json", "--brief", "--cover", "--synthesize"]]


def toolbox(args, tool, work):
    """The designer's tools beside the check: the text report with --cover,
    with --synthesize, --json --brief with both, and the closure of the
    first attribute, as ratios to the tool, with the peak memory of the
    last."""
    print("== the designer's tools", flush=True)
    explain = os.path.join(args.build, "preservation_explain")
    lines = ["", "## The designer's tools beside the check", "",
             "The explainer's text report with `--cover`, with `--synthesize`, "
             "`--json --brief` with both, and with `--closure` of the input's first "
             "name, beside `preservation_check` on the same file: median seconds "
             "of three rounds, alternating, and their ratio to the check. The "
             "cover is minimal unless it ran past its budget (`cover_budget`, "
             "2^28 units); then it is only equivalent, and the report says so.", "",
             "| workload | input | tool (ms) | --cover | --synthesize | --json --brief both "
             "| --closure | peak MiB (both) | minimal |",
             "|---|---|---|---|---|---|---|---|---|"]
    for shape, size in TOOLBOX_WORKLOADS:
        path = workload(work, shape, size)
        with open(path, "rb") as f:
            first = f.readline().split(b",")[0].strip().decode("utf-8", "replace")
        commands = ["%s %s %s/tool.out" % (tool, path, work)]
        commands += ["%s %s %s" % (explain, " ".join(m), path) for m in TOOLBOX_MODES]
        commands.append("%s --closure=%s %s" % (explain, shlex.quote(first), path))
        times = hyperfine(commands, 3, os.path.join(work, "hyperfine.json"),
                          warmup=0, per_round=1, ignore_status=True)
        seconds, rss, _ = run_measured([explain] + TOOLBOX_MODES[-1] + [path])
        report = subprocess.run([explain, "--json", "--brief", "--cover", path],
                                stdout=subprocess.PIPE, check=False).stdout
        minimal = json.loads(report)["cover"]["is_minimal"]
        row = "| %s %d | %.0f KB | %.1f | %s | %.1f MiB | %s |" % (
            shape, size, os.path.getsize(path) / 1e3, times[0] * 1e3,
            " | ".join("%.2f" % (t / times[0]) for t in times[1:]), rss / 1024,
            "yes" if minimal else "no (budget)")
        print(row, flush=True)
        lines.append(row)
    return lines


# Many small inputs, as a normalizer is run on a class's exercises: 300 of
# 4-8 names and 30 of 15-20, random, reproducible.
TOOLBOX_BATCHES = [("small", 300, 4, 8), ("15-20 names", 30, 15, 20)]
TOOLBOX_ASKED = ["--cover", "--synthesize", "--decompose"]
TOOLBOX_ONLY = "--only=cover,synthesis,decomposition"


def small_input(rng, low, high):
    """A random input of low..high names: a few components and about as
    many dependencies as names, each of one to three names a side."""
    names = ["A%d" % k for k in range(rng.randint(low, high))]
    components = [",".join(rng.sample(names, rng.randint(2, max(2, len(names) // 2))))
                  for _ in range(rng.randint(2, 4))]
    dependencies = ["%s->%s" % (",".join(rng.sample(names, rng.randint(1, 3))),
                                ",".join(rng.sample(names, rng.randint(1, 2))))
                    for _ in range(len(names))]
    return "\n".join(components) + "\n\n" + "\n".join(dependencies) + "\n"


def toolbox_batches(args, tool, work):
    """The cover, the 3NF synthesis and the BCNF decomposition of many small
    inputs: per input, one process each with every part, one process each
    with --only, and one process for all with --json --batch --only, beside
    one preservation_check process each."""
    print("== the designer's tools on many small inputs", flush=True)
    explain = os.path.join(args.build, "preservation_explain")
    lines = ["", "## The designer's tools on many small inputs", "",
             "`--cover --synthesize --decompose` on 300 random inputs of 4-8 names "
             "and 30 of 15-20: milliseconds per input, one process per input "
             "(every part, and with `%s`) and one process for all (`--json --batch "
             "%s`), beside one `preservation_check` process per input; median of "
             "three rounds, and each ratio to the check." % (TOOLBOX_ONLY, TOOLBOX_ONLY),
             "",
             "| inputs | check (ms) | every part | ratio | --only | ratio "
             "| --batch --only | ratio |", "|---|---|---|---|---|---|---|---|"]
    rng = random.Random(42)
    for label, count, low, high in TOOLBOX_BATCHES:
        paths = []
        for k in range(count):
            path = os.path.join(work, "toolbox_%s_%d.txt" % (low, k))
            with open(path, "w") as f:
                f.write(small_input(rng, low, high))
            paths.append(path)

        def each(command):
            start = time.perf_counter()
            for path in paths:
                subprocess.run(command(path), stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
            return (time.perf_counter() - start) / count

        def batch():
            start = time.perf_counter()
            subprocess.run([explain, "--json", "--batch", TOOLBOX_ONLY] + paths,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return (time.perf_counter() - start) / count

        rounds = []
        for _ in range(3):
            rounds.append([each(lambda p: [tool, p, os.path.join(work, "tool.out")]),
                           each(lambda p: [explain] + TOOLBOX_ASKED + [p]),
                           each(lambda p: [explain, TOOLBOX_ONLY, p]),
                           batch()])
        times = [statistics.median(r[k] for r in rounds) for k in range(4)]
        row = "| %d, %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.3f | %.3f |" % (
            count, label, times[0] * 1e3, times[1] * 1e3, times[1] / times[0],
            times[2] * 1e3, times[2] / times[0], times[3] * 1e3, times[3] / times[0])
        print(row, flush=True)
        lines.append(row)
    return lines


# Tables for preservation_discover: rows grow at 10 columns, columns grow
# at 10,000 rows. Each column is one of six kinds over three base values
# per row (copies, functions of them, noise), so that dependencies hold.
DISCOVERY_TABLES = [(10000, 10), (100000, 10), (1000000, 10), (10000, 20),
                    (10000, 30)]


def median_seconds(command, ignore_status=False):
    """The median wall time of three runs of command, its output dropped;
    a failing run stops the benchmark unless its status says something
    else (the explainer's 1: not preserving)."""
    times = []
    for _ in range(3):
        start = time.perf_counter()
        result = subprocess.run(command, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        if result.returncode != 0 and not (ignore_status and result.returncode == 1):
            raise SystemExit("%s: status %d" % (" ".join(command), result.returncode))
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def discovery_table(path, rows, columns, seed=1):
    rng = random.Random(seed)
    with open(path, "w") as f:
        f.write(",".join("c%d" % c for c in range(columns)) + "\n")
        for _ in range(rows):
            a, b, c = rng.randrange(1000), rng.randrange(50), rng.randrange(7)
            kinds = [lambda k: a, lambda k: b, lambda k: (a * (k + 1)) % 97,
                     lambda k: c + k, lambda k: rng.randrange(100000),
                     lambda k: (b + c * k) % 13]
            f.write(",".join(str(kinds[k % 6](k)) for k in range(columns)) + "\n")


def discovery(args, work):
    """preservation_discover on generated tables and, when R has mlbench, on
    breast-cancer and letter-recognition, against reading the table alone
    (csv_floor): median seconds of three runs, their ratio, peak memory."""
    print("== discovery", flush=True)
    discover = os.path.join(args.build, "preservation_discover")
    floor = os.path.join(args.build, "bench", "csv_floor")
    lines = ["", "## Dependencies from data", "",
             "`preservation_discover --json` beside reading the same table alone "
             "(`bench/csv_floor`): median seconds of three runs, their ratio, and "
             "the discovery's peak memory; and beside the naive search "
             "(`bench/naive_discovery`: every set of columns counted, one run, "
             "on tables of at most 12 columns and 100,000 rows), which finds the "
             "same number of dependencies.", "",
             "| table | rows | columns | read (s) | discover (s) | ratio | peak MiB "
             "| dependencies | naive (s) | naive / discover |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    tables = []
    for rows, columns in DISCOVERY_TABLES:
        path = os.path.join(work, "discovery_%d_%d.csv" % (rows, columns))
        if not os.path.exists(path):
            discovery_table(path, rows, columns)
        tables.append(("generated", path, rows, columns))
    for name in ("BreastCancer", "LetterRecognition"):
        path = os.path.join(work, name + ".csv")
        if not os.path.exists(path) and subprocess.run(
                ["Rscript", "-e", "library(mlbench); data(%s); write.csv(%s, '%s', "
                 "row.names=FALSE)" % (name, name, path)],
                capture_output=True).returncode != 0:
            continue
        with open(path) as f:
            count = sum(1 for _ in f) - 1
        with open(path) as f:
            width = len(f.readline().split(","))
        tables.append((name, path, count, width))
    for name, path, rows, columns in tables:
        read_s = median_seconds([floor, path])
        discover_s = median_seconds([discover, "--json", path])
        _, rss, _ = run_measured([discover, "--json", path])
        report = json.loads(subprocess.run([discover, "--json", path],
                                           stdout=subprocess.PIPE, check=True).stdout)
        naive = "| - | - |"
        if columns <= 12 and rows <= 100000:
            start = time.perf_counter()
            count = int(subprocess.run([os.path.join(args.build, "bench", "naive_discovery"),
                                        path], stdout=subprocess.PIPE,
                                       check=True).stdout)
            naive_s = time.perf_counter() - start
            if count != report["counts"]["dependencies"]:
                raise SystemExit("%s: the naive search finds %d dependencies" % (path, count))
            naive = "| %.3f | %.0f |" % (naive_s, naive_s / discover_s)
        row = "| %s | %d | %d | %.3f | %.3f | %.1f | %.0f | %d %s" % (
            name, rows, columns, read_s, discover_s, discover_s / read_s, rss / 1024,
            report["counts"]["dependencies"], naive)
        print(row, flush=True)
        lines.append(row)
    return lines


MULTIVALUED_SHAPES = [("chain", 2000), ("chain", 8000), ("lost_pairs", 2000),
                      ("lost_pairs", 8000), ("random_wide", 2000),
                      ("synthesis", 20000)]
MULTIVALUED_GROWTH = [5000, 10000, 20000, 40000]


def with_multivalued(path):
    """The workload with a multivalued dependency first ->> second for
    every tenth component line of two names or more."""
    out = path[:-4] + "_mvd.txt"
    if not os.path.exists(out):
        with open(path) as f:
            text = f.read()
        components = text.split("\n\n", 1)[0].splitlines()
        extra = ["%s->>%s" % tuple(line.split(",")[:2])
                 for line in components[::10] if "," in line]
        with open(out, "w") as f:
            f.write(text.rstrip("\n") + "\n" + "\n".join(extra) + "\n")
    return out


def multivalued(args, tool, work):
    """preservation_explain --mvd beside the check and the explainer on the
    same inputs with a multivalued dependency for every tenth component, and
    the dependency basis's growth: median seconds of three runs."""
    print("== multivalued", flush=True)
    explain = os.path.join(args.build, "preservation_explain")

    lines = ["", "## Multivalued dependencies beside the check", "",
             "Each workload with `first->>second` added for every tenth "
             "component: the check, the explainer's default report, the "
             "report with `--mvd` (the join under both kinds, each "
             "component's 4NF), bounded as the default report is, and with "
             "`--all`, unbounded; median seconds of three runs, and how many "
             "components' 4NF the unbounded report left undecided.", "",
             "| workload | check (s) | explain (s) | explain --mvd (s) | "
             "--mvd / check | --mvd --all (s) | 4NF not decided with --all |",
             "|---|---|---|---|---|---|---|"]
    for shape, size in MULTIVALUED_SHAPES:
        path = with_multivalued(workload(work, shape, size))
        check_s = median_seconds([tool, path, os.path.join(work, "tool.out")])
        explain_s = median_seconds([explain, path], ignore_status=True)
        mvd_s = median_seconds([explain, "--mvd", path], ignore_status=True)
        all_s = median_seconds([explain, "--mvd", "--all", path],
                               ignore_status=True)
        report = json.loads(subprocess.run(
            [explain, "--json", "--mvd", "--only=components", path],
            stdout=subprocess.PIPE).stdout)
        undecided = sum(1 for c in report["components"]
                        if c["normal_form"] not in ("4NF",)
                        and c["multivalued_violation"] is None)
        row = "| %s %d | %.3f | %.3f | %.3f | %.1f | %.3f | %d of %d |" % (
            shape, size, check_s, explain_s, mvd_s, mvd_s / check_s, all_s,
            undecided, len(report["components"]))
        print(row, flush=True)
        lines.append(row)
    lines += ["", "The dependency basis of the chain's first name (`--mvd "
              "--only=multivalued --closure=A0`), which every link refines: "
              "seconds and the growth per doubling.", "",
              "| chain | seconds | growth |", "|---|---|---|"]
    before = None
    for size in MULTIVALUED_GROWTH:
        path = with_multivalued(workload(work, "chain", size))
        seconds = median_seconds([explain, "--mvd", "--only=multivalued",
                                  "--closure=A0", path], ignore_status=True)
        row = "| %d | %.3f | %s |" % (
            size, seconds, "-" if before is None else "%.2f" % (seconds / before))
        before = seconds
        print(row, flush=True)
        lines.append(row)
    return lines


PROJECTION_SHAPES = ["project_chain", "project_dense", "project_small", "project_free"]
PROJECTION_SIZES = [12, 16, 20]


def projections(args, tool, work):
    """--project on one component of 12, 16 and 20 names beside the check
    on the same file, as a ratio, with the peak memory."""
    print("== projections", flush=True)
    explain = os.path.join(args.build, "preservation_explain")
    lines = ["", "## Projections at textbook sizes", "",
             "`preservation_explain --project` on one component of 12, 16 and 20 "
             "names (see `bench/generate.py`: a chain after 20 other components; "
             "random dense F over twice the names; pairs with 3,000 small "
             "dependencies that leave the component; and the worst case, every "
             "name following from all the others, 2^names free sets), beside "
             "`preservation_check` on the same file: median seconds of three "
             "rounds, alternating, their ratio, and the explainer's peak memory. "
             "Decided: whether every component's projection was.", "",
             "| workload | names | tool (ms) | --project (ms) | ratio | peak MiB | decided |",
             "|---|---|---|---|---|---|---|"]
    for shape in PROJECTION_SHAPES:
        for size in PROJECTION_SIZES:
            path = workload(work, shape, size)
            commands = ["%s %s %s/tool.out" % (tool, path, work),
                        "%s --project %s" % (explain, path)]
            times = hyperfine(commands, 3, os.path.join(work, "hyperfine.json"),
                              warmup=1, per_round=1, ignore_status=True)
            seconds, rss, _ = run_measured([explain, "--project", path])
            report = subprocess.run([explain, "--json", "--brief", "--project", path],
                                    stdout=subprocess.PIPE, check=False).stdout
            decided = all(c["projected"] is not None
                          for c in json.loads(report)["components"])
            row = "| %s | %d | %.1f | %.1f | %.1f | %.1f | %s |" % (
                shape, size, times[0] * 1e3, times[1] * 1e3, times[1] / times[0],
                rss / 1024, "yes" if decided else "no")
            print(row, flush=True)
            lines.append(row)
    return lines


GRADER_EXERCISE = "A,B,C,D,E,F,G,H\n\nA->B\nB,C->D\nD->E\nE,F->G\nG->H\nH->A\nC->F\n"
GRADER_CLASSES = [1000, 4000]


def grader_class(work, size):
    """A textbook exercise (8 attributes, 7 dependencies) and `size` answers:
    two to five random components of two to five names each, and the
    exercise's dependencies or all but one of them as the answer's cover."""
    folder = os.path.join(work, "class_%d" % size)
    if not os.path.isdir(folder):
        os.makedirs(folder)
        rng = random.Random(size)
        names = "ABCDEFGH"
        f = GRADER_EXERCISE.split("\n\n", 1)[1]
        with open(os.path.join(folder, "exercise.txt"), "w") as out:
            out.write(GRADER_EXERCISE)
        for i in range(size):
            components = [",".join(sorted(rng.sample(names, rng.randint(2, 5))))
                          for _ in range(rng.randint(2, 5))]
            cover = f if i % 2 else f.replace("H->A\n", "")
            with open(os.path.join(folder, "a%05d.txt" % i), "w") as out:
                out.write("\n".join(components) + "\n\n" + cover)
    answers = sorted(n for n in os.listdir(folder) if n.startswith("a"))
    return folder, answers


def grader(args, work):
    """The grader on a class: one process for every answer, as CSV, JSON
    and text, every criterion asked."""
    print("== the grader", flush=True)
    grade = os.path.join(args.build, "preservation_grade")
    expect = "--expect=lossless,preserving,bcnf,3nf,2nf,minimal-cover"
    lines = ["", "## The grader on a class", "",
             "`preservation_grade %s` in one process over a class of answers to a "
             "textbook exercise (8 attributes, 7 dependencies; each answer two to "
             "five random components and a cover): median seconds of three rounds, "
             "and answers graded per second." % expect, "",
             "| answers | --csv (s) | --json (s) | text (s) | answers/s (--csv) | "
             "peak MiB (text) |", "|---|---|---|---|---|---|"]
    for size in GRADER_CLASSES:
        folder, answers = grader_class(work, size)
        # Names relative to the class's folder: a command of 4,000 paths
        # is longer than one argument may be.
        grade_path = os.path.abspath(grade)
        files = ["exercise.txt"] + answers
        commands = [" ".join([grade_path, expect] + ([mode] if mode else []) + files)
                    for mode in ("--csv", "--json", "")]
        times = hyperfine(commands, 3, os.path.abspath(os.path.join(work, "hyperfine.json")),
                          warmup=0, per_round=1, ignore_status=True, cwd=folder)
        _, rss, _ = run_measured([grade_path, expect] +
                                 [os.path.join(folder, f) for f in files])
        row = "| %d | %.3f | %.3f | %.3f | %.0f | %.1f |" % (
            size, times[0], times[1], times[2], size / times[0], rss / 1024)
        print(row, flush=True)
        lines.append(row)
    return lines


def instruction_growth(args, work):
    """Growth per doubling of each explainer shape in instructions
    (valgrind's callgrind), which this shared machine's noise does not
    touch: the text report and --json --brief at the two largest sizes."""
    print("== growth in instructions", flush=True)
    explain = os.path.join(args.build, "preservation_explain")
    lines = ["", "## The explainer's growth in instructions", "",
             "Instructions executed (callgrind) at each shape's two largest sizes, "
             "and their ratio: the growth per doubling that wall time on a shared "
             "machine only estimates (2 is linear, 2.3 about n log n).", "",
             "| shape | sizes | text (M instructions) | growth | --json --brief "
             "(M instructions) | growth |", "|---|---|---|---|---|---|"]

    def instructions(command):
        out = subprocess.run(["valgrind", "--tool=callgrind",
                              "--callgrind-out-file=/dev/null"] + command,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             check=False).stderr.decode()
        return int(re.search(r"Collected : (\d+)", out).group(1))

    for shape, half, size in EXPLAIN_SHAPES:
        if args.shapes and shape not in args.shapes:
            continue
        small, large = workload(work, shape, half), workload(work, shape, size)
        cells = []
        for mode in ([], ["--json", "--brief"]):
            a = instructions([explain] + mode + [small])
            b = instructions([explain] + mode + [large])
            cells += ["%.0f / %.0f" % (a / 1e6, b / 1e6), "%.2f" % (b / a)]
        row = "| %s | %d, %d | %s |" % (shape, half, size, " | ".join(cells))
        print(row, flush=True)
        lines.append(row)
    return lines


def replace_section(lines):
    """Puts a section of lines (starting with a blank line and its heading)
    into results.md in place of the section of the same heading."""
    path = os.path.join(RESULTS, "results.md")
    with open(path) as f:
        text = f.read()
    heading = lines[1]
    section = "\n".join(lines[1:]) + "\n"
    start = text.find(heading)
    if start < 0:
        text = text.rstrip("\n") + "\n\n" + section
    else:
        end = text.find("\n## ", start + len(heading))
        text = text[:start] + section + ("\n" + text[end + 1:] if end >= 0 else "")
    with open(path, "w") as f:
        f.write(text)


def adversarial(args, tool, floor, versus, work, runs):
    """The adversarial growth table, as lines of Markdown."""
    print("== adversarial shapes", flush=True)
    lines = ["", "## Adversarial shapes", "",
             "Each shape is built against a shortcut of the engine (see "
             "`bench/generate.py`); size is the cycle's, chain's or hub's length. "
             "Growth is the time per doubling: 2 is linear, 4 quadratic. The "
             "aim: within 10x the I/O floor, and growth of at most 2.3.", ""]
    head = "| shape | size | input | I/O floor (ms) | tool (ms) | ratio to floor | growth |"
    rule = "|---|---|---|---|---|---|---|"
    if args.baseline:
        head += " baseline (ms) | baseline / tool |"
        rule += "---|---|"
    lines += [head, rule]
    for shape, sizes in ADVERSARIAL.items():
        if args.shapes and shape not in args.shapes:
            continue
        previous = None
        for size in sizes[:-1] if args.quick else sizes:
            path = workload(work, shape, size)
            floor_s, tool_s = hyperfine(
                ["%s %s %s/floor.out" % (floor, path, work),
                 "%s %s %s/tool.out" % (tool, path, work)],
                max(3, runs // 3), os.path.join(work, "hyperfine.json"))
            growth = "%.2f" % (tool_s / previous) if previous else "-"
            previous = tool_s
            row = "| %s | %d | %.0f KB | %.1f | %.1f | %.1f | %s |" % (
                shape, size, os.path.getsize(path) / 1e3, floor_s * 1e3,
                tool_s * 1e3, tool_s / floor_s, growth)
            if args.baseline:
                if size in sizes[:2]:
                    base_s, again_s = hyperfine(
                        ["%s %s %s/base.out" % (args.baseline, path, work),
                         "%s %s %s/tool.out" % (tool, path, work)],
                        BASELINE_RUNS, os.path.join(work, "hyperfine.json"),
                        warmup=0, per_round=1)
                    row += " %.1f | %.0f |" % (base_s * 1e3, base_s / again_s)
                else:
                    row += " - | - |"
            print(row, flush=True)
            lines.append(row)
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--quick", action="store_true",
                        help="fewer runs and no 200,000-line sizes")
    parser.add_argument("--baseline",
                        help="another preservation_check to time beside this one "
                        "on the adversarial shapes")
    parser.add_argument("--only-adversarial", action="store_true",
                        help="run only the adversarial shapes, and put their "
                        "table into results.md")
    parser.add_argument("--shapes", nargs="*",
                        help="with --only-adversarial or "
                        "--only-explainer-shapes, only these shapes (printed, "
                        "not written)")
    parser.add_argument("--only-reports", action="store_true",
                        help="run only the reports at any size")
    parser.add_argument("--only-design", action="store_true",
                        help="run only the design check, and put its table into "
                        "results.md")
    parser.add_argument("--only-explainer-shapes", action="store_true",
                        help="run only the explainer on the adversarial shapes "
                        "(beside --baseline's explainer, when given), and put "
                        "its table into results.md")
    parser.add_argument("--only-toolbox", action="store_true",
                        help="run only the designer's tools (--cover, --synthesize, "
                        "--closure) beside the tool, and put their table into "
                        "results.md")
    parser.add_argument("--only-projections", action="store_true",
                        help="run only --project at 12, 16 and 20 names, and put "
                        "its table into results.md")
    parser.add_argument("--only-grader", action="store_true",
                        help="run only the grader on classes of answers, and put "
                        "its table into results.md")
    parser.add_argument("--only-discovery", action="store_true",
                        help="run only preservation_discover on generated and UCI "
                        "tables, and put its table into results.md")
    parser.add_argument("--only-multivalued", action="store_true",
                        help="run only preservation_explain --mvd beside the check, "
                        "and put its table into results.md")
    parser.add_argument("--only-growth", action="store_true",
                        help="measure only the explainer's growth per doubling on "
                        "the adversarial shapes in instructions (valgrind), and put "
                        "its table into results.md")
    args = parser.parse_args()
    tool = os.path.join(args.build, "preservation_check")
    floor = os.path.join(args.build, "bench", "io_floor")
    versus = os.path.join(args.build, "bench", "engine_vs_reference")
    work = os.path.join(args.build, "workloads")
    os.makedirs(work, exist_ok=True)
    os.makedirs(RESULTS, exist_ok=True)
    runs = 3 if args.quick else 15
    lines = ["# Benchmark results", "",
             "Machine: %s. Made %s by `bash bench/run.sh` on commit %s." % (
                 machine(), datetime.date.today().isoformat(), commit()), ""]

    if args.only_reports:
        reports(args, tool, work)
        return
    if args.only_design:
        replace_section(design(args, work))
        return
    if args.only_explainer_shapes:
        section = explainer_shapes(args, tool, work)
        if not args.shapes:
            replace_section(section)
        return
    if args.only_discovery:
        replace_section(discovery(args, work))
        return
    if args.only_multivalued:
        replace_section(multivalued(args, tool, work))
        return
    if args.only_toolbox:
        replace_section(toolbox(args, tool, work))
        replace_section(toolbox_batches(args, tool, work))
        return
    if args.only_projections:
        replace_section(projections(args, tool, work))
        return
    if args.only_grader:
        replace_section(grader(args, work))
        return
    if args.only_growth:
        section = instruction_growth(args, work)
        if not args.shapes:
            replace_section(section)
        return
    if not args.only_adversarial:
        print("== engine against the naive reference", flush=True)
        files = [workload(work, s, n) for s, n in MID_SIZE]
        out = subprocess.check_output([versus] + files).decode()
        print(out, end="")
        lines += ["## Engine against the naive reference (mid-size workloads)", "",
                  "| workload | verdict | reference (s) | engine (s) | speed-up |",
                  "|---|---|---|---|---|"]
        for (shape, size), row in zip(MID_SIZE, out.strip().splitlines()[1:]):
            cells = row.split()
            lines.append("| %s %d | %s | %s | %s | %s |" % (shape, size, *cells[1:5]))

        print("== tool against the I/O floor", flush=True)
        lines += ["", "## Whole run against the I/O floor (at scale)", "",
                  "| workload | input | I/O floor (ms) | tool (ms) | ratio | target | "
                  "peak memory | memory bound |",
                  "|---|---|---|---|---|---|---|---|"]
        for shape, size in AT_SCALE:
            path = workload(work, shape, size)
            floor_s, tool_s = hyperfine(
                ["%s %s %s/floor.out" % (floor, path, work),
                 "%s %s %s/tool.out" % (tool, path, work)],
                runs, os.path.join(work, "hyperfine.json"))
            input_bytes = os.path.getsize(path)
            rss = peak_rss_kib([tool, path, os.path.join(work, "tool.out")])
            bound_kib = (32 * input_bytes + 16 * 1024 * 1024) // 1024
            ratio = tool_s / floor_s
            row = "| %s %d | %.1f MB | %.1f | %.1f | %.2f | %d | %.1f MiB (%.1f x input) | %.1f MiB |" % (
                shape, size, input_bytes / 1e6, floor_s * 1e3, tool_s * 1e3, ratio,
                TARGET_RATIO[shape], rss / 1024, rss * 1024 / input_bytes,
                bound_kib / 1024)
            print(row, flush=True)
            lines.append(row)

        print("== growth", flush=True)
        lines += ["", "## Growth", "",
                  "Mean run time of the tool; each shape's sizes double.", "",
                  "| shape | size | lines | tool (ms) | time / previous |", "|---|---|---|---|---|"]
        data = os.path.join(work, "growth.dat")
        with open(data, "w") as dat:
            for shape, sizes in GROWTH.items():
                if args.quick:
                    sizes = sizes[:-1]
                previous = None
                dat.write('"%s"\n' % shape)
                for size in sizes:
                    path = workload(work, shape, size)
                    with open(path, "rb") as f:
                        line_count = sum(1 for _ in f)
                    (tool_s,) = hyperfine(["%s %s %s/tool.out" % (tool, path, work)],
                                          max(3, runs // 2), os.path.join(work, "hyperfine.json"))
                    growth = "%.2f" % (tool_s / previous) if previous else "-"
                    previous = tool_s
                    row = "| %s | %d | %d | %.1f | %s |" % (shape, size, line_count,
                                                            tool_s * 1e3, growth)
                    print(row, flush=True)
                    lines.append(row)
                    dat.write("%d %f\n" % (line_count, tool_s * 1e3))
                dat.write("\n\n")
        plot = os.path.join(RESULTS, "scaling.png")
        subprocess.check_call(["gnuplot", "-e", """
    set terminal pngcairo size 800,500 noenhanced;
    set output '%s';
    set title 'preservation_check: run time against input size';
    set xlabel 'input lines'; set ylabel 'run time (ms)';
    set logscale xy; set key top left; set grid;
    plot for [i=0:2] '%s' index i using 1:2 with linespoints title columnheader(1)
    """ % (plot, data)])
        lines += ["", "![run time against input size](scaling.png)", ""]

    if args.only_adversarial:
        section = adversarial(args, tool, floor, versus, work, runs)
        if not args.shapes:
            replace_section(section)
        return
    lines += adversarial(args, tool, floor, versus, work, runs)
    lines += explainer(args, tool, work, runs)
    lines += explainer_shapes(args, tool, work)
    lines += reports(args, tool, work)
    lines += design(args, work)
    lines += toolbox_batches(args, tool, work)
    lines += discovery(args, work)
    lines += projections(args, tool, work)
    with open(os.path.join(RESULTS, "results.md"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %s and %s" % (os.path.join(RESULTS, "results.md"), plot))


if __name__ == "__main__":
    main()
