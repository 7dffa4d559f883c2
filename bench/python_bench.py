#!/usr/bin/python3
"""The Python package against its limits: Image.read() of a large one-band
image beside numpy.fromfile of the same bytes, of a large three-band image
beside `geospot checksum` of it, and to_dask(...).mean().compute() on a
LocalCluster of 4 worker processes beside 1. Prints each ratio with PASS or
MISS; exits non-zero only when something could not be run.

Usage: bench/python_bench.py [--build build-bench] [--size 8192] [--runs 5] [--workers 4] [--rows-per-chunk 1024]
Run with Debian's /usr/bin/python3 (it has numpy, dask and distributed).
"""

import argparse
import os

import numpy
import statistics
import subprocess
import sys
import tempfile
import time


def median_seconds(run, runs, between=lambda: None):
    run()  # warm-up: page cache, module loaded
    times = []
    for _ in range(runs):
        between()
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def forget_results(client):
    # The keys of a graph are its contents: until the scheduler has let the
    # last run's results go, the same graph would be answered from memory.
    while client.run_on_scheduler(lambda dask_scheduler: len(dask_scheduler.tasks)):
        time.sleep(0.01)


def verdict(ratio, target):
    return "PASS" if ratio >= target else "MISS"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-bench")
    parser.add_argument("--size", type=int, default=8192)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--rows-per-chunk", type=int, default=1024)
    args = parser.parse_args()

    sys.path.insert(0, os.path.join(args.build, "python"))
    import geospot
    from dask.distributed import Client, LocalCluster

    geospot_tool = os.path.join(args.build, "geospot")
    with tempfile.TemporaryDirectory(prefix="geospot-python-bench-") as work:
        base = os.path.join(work, "rgb")
        subprocess.run([os.path.join(args.build, "geospot-make-samples"), "--kind", "rgb", "--width", str(args.size),
                        "--height", str(args.size), "--out", base], check=True)
        path = base + ".bil"
        megabytes = os.path.getsize(path) / 2**20

        grey = os.path.join(work, "grey")
        subprocess.run([os.path.join(args.build, "geospot-make-samples"), "--kind", "grey", "--width", str(args.size),
                        "--height", str(args.size), "--out", grey], check=True)
        grey_path = grey + ".bil"
        grey_image = geospot.open(grey_path)
        fromfile = median_seconds(lambda: numpy.fromfile(grey_path, dtype=numpy.uint8), args.runs)
        read = median_seconds(lambda: grey_image.read(), args.runs)
        ratio = fromfile / read
        grey_mib = os.path.getsize(grey_path) / 2**20
        print(f"Image.read() / numpy.fromfile, {args.size} x {args.size} one-band ({grey_mib:.0f} MiB): "
              f"{ratio:.2f} ({grey_mib / read / 1024:.2f} against {grey_mib / fromfile / 1024:.2f} GiB/s), "
              f"target >= 1: {verdict(ratio, 1.0)}")
        one = median_seconds(lambda: grey_image.read(threads=1), args.runs)
        print(f"  the same read on one thread (threads=1): {fromfile / one:.2f} (shown)")

        checksum = median_seconds(lambda: subprocess.run([geospot_tool, "checksum", "-j", "1", path], check=True,
                                                         stdout=subprocess.DEVNULL), args.runs)
        read = median_seconds(lambda: geospot.open(path).read(), args.runs)
        ratio = checksum / read
        print(f"Image.read() / geospot checksum, {args.size} x {args.size} three-band ({megabytes:.0f} MiB): "
              f"{ratio:.2f} ({megabytes / read / 1024:.2f} against {megabytes / checksum / 1024:.2f} GiB/s), "
              f"target >= 0.5: {verdict(ratio, 0.5)}")

        lazy = geospot.to_dask(path, rows_per_chunk=args.rows_per_chunk)
        mean = lazy.mean()  # the expression is built once; its computation is timed
        seconds = {}
        # (worker processes, threads each): the target compares processes; the
        # threads of one process show the GIL released while reading.
        for workers, threads in ((1, 1), (args.workers, 1), (1, args.workers)):
            with LocalCluster(n_workers=workers, threads_per_worker=threads, processes=True,
                              dashboard_address=None) as cluster, Client(cluster) as client:
                seconds[workers, threads] = median_seconds(lambda: client.compute(mean).result(), args.runs,
                                                           lambda: forget_results(client))
        one = seconds[1, 1]
        ratio = one / seconds[args.workers, 1]
        print(f"to_dask(...).mean().compute(), {lazy.numblocks[0]} chunks of {args.rows_per_chunk} rows: "
              f"{args.workers} worker processes {seconds[args.workers, 1]:.3f} s, 1 process {one:.3f} s: "
              f"{ratio:.2f} x, target >= 2.5: {verdict(ratio, 2.5)}")
        print(f"  the same on {args.workers} threads of 1 process: {seconds[1, args.workers]:.3f} s, "
              f"{one / seconds[1, args.workers]:.2f} x (shown)")


if __name__ == "__main__":
    main()
