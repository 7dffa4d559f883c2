#!/usr/bin/env python3
"""Runs the micro-benchmarks and prints each figure beside its limit.

Every benchmark runs with repetitions, randomly interleaved so that a subject
and its limit share the machine's moods; a ratio is taken of the two medians.
Each figure is marked PASS or MISS. The exit status says only whether the
benchmarks ran: timings on a shared machine are not a reason to fail a build.

Usage: bench/report.py [--bench PATH] [--repetitions N] [--min-time S]
                       [--json OUT] [--markdown]
"""
import argparse
import json
import os
import subprocess
import sys

WIDTHS = [256, 1024, 4096, 16384, 65536]
SIZES_KIB = [256, 512, 1024]
STREAMED_MIB, CACHED_MIB = 64, 8  # image sizes of the readRow benchmarks
LINEAR_LIMIT = 4.5  # four times the text may cost at most this many times the time


def run_benchmarks(binary, repetitions, min_time, json_out):
    command = [
        binary,
        "--benchmark_format=json",
        f"--benchmark_repetitions={repetitions}",
        "--benchmark_report_aggregates_only=true",
        "--benchmark_enable_random_interleaving=true",
        f"--benchmark_min_time={min_time}",
    ]
    print("running:", " ".join(command), file=sys.stderr)
    result = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True)
    if json_out:
        with open(json_out, "w") as out:
            out.write(result.stdout)
    return json.loads(result.stdout)


def medians(report):
    """run name -> (seconds per iteration, bytes per second) of the median."""
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    found = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            continue
        seconds = b["real_time"] * scale[b.get("time_unit", "ns")]
        found[b["run_name"]] = (seconds, b.get("bytes_per_second"))
    return found


class Figures:
    def __init__(self, results):
        self.results = results
        self.rows = []  # (figure, case, value text, target text, verdict)

    def throughput_ratio(self, subject, limit):
        s, l = self.results.get(subject), self.results.get(limit)
        if not s or not l or not s[1] or not l[1]:
            return None
        return s[1] / l[1]

    def time_ratio(self, subject, limit):
        """Limit time over subject time: the subject's speed as a share of the limit's."""
        s, l = self.results.get(subject), self.results.get(limit)
        if not s or not l:
            return None
        return l[0] / s[0]

    def add(self, figure, case, value, target, passed, unit="x"):
        if value is None:
            self.rows.append((figure, case, "n/a", target, "MISS (not measured)"))
            return
        verdict = "PASS" if passed(value) else "MISS"
        self.rows.append((figure, case, f"{value:.2f}{unit}", target, verdict))

    def info(self, figure, case, value, unit="x"):
        text = "n/a" if value is None else f"{value:.2f}{unit}"
        self.rows.append((figure, case, text, "", "info"))

    def at_least(self, figure, case, value, minimum):
        self.add(figure, case, value, f">= {minimum}x", lambda v: v >= minimum)

    def linear(self, figure, name):
        small, large = self.results.get(f"{name}/{SIZES_KIB[0]}"), self.results.get(f"{name}/{SIZES_KIB[-1]}")
        value = None if not small or not large else large[0] / small[0]
        self.add(figure, f"time {SIZES_KIB[-1]} KiB / {SIZES_KIB[0]} KiB", value, f"<= {LINEAR_LIMIT}x",
                 lambda v: v <= LINEAR_LIMIT)


def build_figures(results):
    f = Figures(results)
    # Rows from an image past every cache, as a large image read from the page
    # cache comes: the figures. From an image held in the shared cache: shown.
    for mib, judged in ((STREAMED_MIB, True), (CACHED_MIB, False)):
        where = f"{mib} MiB image"
        for w in WIDTHS:
            ratio = f.throughput_ratio(f"readRowSingle/{w}/{mib}", f"memcpySingle/{w}/{mib}")
            if judged:
                f.at_least("readRow single-band / memcpy", f"{w} px, {where}", ratio, 0.9)
            else:
                f.info("readRow single-band / memcpy", f"{w} px, {where}", ratio)
        for w in WIDTHS:
            f.info("readRow single-band / the host's read alone", f"{w} px, {where}",
                   f.throughput_ratio(f"readRowSingle/{w}/{mib}", f"hostReadSingle/{w}/{mib}"))
        for w in WIDTHS:
            ratio = f.throughput_ratio(f"readRowThree/{w}/{mib}", f"memcpyThree/{w}/{mib}")
            if judged and w >= 1024:
                f.at_least("readRow three-band / memcpy", f"{w} px, {where}", ratio, 0.5)
            else:
                f.info("readRow three-band / memcpy", f"{w} px, {where}", ratio)
    for w in WIDTHS:
        f.at_least("interleave / memcpy", f"{w} px",
                   f.throughput_ratio(f"interleaveChosen/{w}", f"memcpyInterleaved/{w}"), 0.7)
    for w in WIDTHS:
        f.info("interleave SSE4.1 path / memcpy", f"{w} px",
               f.throughput_ratio(f"interleaveSse41/{w}", f"memcpyInterleaved/{w}"))
        f.info("interleave plain loop / memcpy", f"{w} px",
               f.throughput_ratio(f"interleavePlain/{w}", f"memcpyInterleaved/{w}"))
    f.at_least("identify / open+read+close", "small header, page cache", f.time_ratio("identify", "openReadClose"), 0.5)

    for label, name, limit in [
        ("keyword scanner, keyword missing", "scanMissingKeyword", "memchrHeader"),
        ("open, palette with trailing text", "openTrailingPalette", "memchrTrailingPalette"),
        ("open, palette of blank lines", "openBlankLinePalette", "memchrBlankLinePalette"),
    ]:
        f.linear(label, name)
        for kib in SIZES_KIB:
            f.info(label, f"{kib} KiB: speed / one memchr pass", f.time_ratio(f"{name}/{kib}", f"{limit}/{kib}"))
    return f.rows


def print_table(rows, markdown):
    headers = ("figure", "case", "measured", "target", "verdict")
    if markdown:
        print("| " + " | ".join(headers) + " |")
        print("|" + "---|" * len(headers))
        for row in rows:
            print("| " + " | ".join(row) + " |")
        return
    widths = [max(len(h), *(len(r[i]) for r in rows)) for i, h in enumerate(headers)]
    line = "  ".join(h.ljust(widths[i]) for i, h in enumerate(headers))
    print(line)
    print("-" * len(line))
    for row in rows:
        print("  ".join(c.ljust(widths[i]) for i, c in enumerate(row)))


def default_binary():
    here = os.path.dirname(os.path.abspath(__file__))
    for build in ("build-bench", "build-release", "build"):
        candidate = os.path.join(here, "..", build, "bench", "geospot_bench")
        if os.path.exists(candidate):
            return os.path.normpath(candidate)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=default_binary(), help="path of geospot_bench")
    parser.add_argument("--repetitions", type=int, default=15)
    parser.add_argument("--min-time", type=float, default=0.05, help="seconds per repetition of each benchmark")
    parser.add_argument("--json", help="also keep the raw benchmark output here")
    parser.add_argument("--from-json", help="read an earlier raw output instead of running")
    parser.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    args = parser.parse_args()

    if args.from_json:
        with open(args.from_json) as source:
            report = json.load(source)
    else:
        if not args.bench or not os.path.exists(args.bench):
            print("error: geospot_bench not found; build with -DGEOSPOT_BUILD_BENCH=ON or pass --bench", file=sys.stderr)
            return 2
        report = run_benchmarks(args.bench, args.repetitions, args.min_time, args.json)

    rows = build_figures(medians(report))
    print_table(rows, args.markdown)
    missed = sum(1 for r in rows if r[4].startswith("MISS"))
    checked = sum(1 for r in rows if r[4] in ("PASS",) or r[4].startswith("MISS"))
    print(f"\n{checked - missed} of {checked} figures met; medians of {args.repetitions} repetitions"
          if not args.from_json else f"\n{checked - missed} of {checked} figures met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
