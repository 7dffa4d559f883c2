#!/usr/bin/env bash
# End to end: the geospot command on large images against reading the same
# bytes with cat, conversions, parallel conversion of many small images and
# the peak memory of a conversion. Prints the ratios with PASS/MISS; exits
# non-zero only when something could not be run.
#
# Usage: bench/run-e2e.sh [BUILD_DIR]    (default: build-bench)
# Environment: GEOSPOT_E2E_SIZE (default 8192), GEOSPOT_E2E_RUNS (default 5),
#              GEOSPOT_E2E_JOBS (highest -j, default: the number of cores),
#              GEOSPOT_E2E_SMALL (side of the 64 small images, default 1024: big enough
#              that the work per image, not the process's start, sets the time),
#              GEOSPOT_E2E_DIR (work folder, default: a new one under /tmp, removed after).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-bench}"
geospot="$build/geospot"
samples="$build/geospot-make-samples"
size="${GEOSPOT_E2E_SIZE:-8192}"
runs="${GEOSPOT_E2E_RUNS:-5}"
maxjobs="${GEOSPOT_E2E_JOBS:-$(nproc)}"
small="${GEOSPOT_E2E_SMALL:-1024}"
. bench/bench-lib.sh
need_built "$geospot" "$samples"
need_commands hyperfine python3 /usr/bin/time
make_work "${GEOSPOT_E2E_DIR:-}" e2e
echo "work folder: $work; images ${size}x${size} and 64 of ${small}x${small}; $runs runs each; -j up to $maxjobs" >&2

"$samples" --kind rgb --width "$size" --height "$size" --out "$work/rgb"
"$samples" --kind grey --width "$size" --height "$size" --out "$work/grey"
mkdir -p "$work/out" "$work/small" "$work/small-out"
"$samples" --kind rgb --width "$small" --height "$small" --out "$work/small/tile"
for i in $(seq -w 1 64); do
  for ext in bil hdr; do cp "$work/small/tile.$ext" "$work/small/tile$i.$ext"; done
done
rm "$work/small/tile.bil" "$work/small/tile.hdr"
cat "$work"/*.bil "$work"/small/*.bil >/dev/null  # into the page cache

# checksum: on every core (rows read ahead by the threads), and on one.
timed checksum-rgb -n cat "cat $work/rgb.bil > /dev/null" -n checksum "$geospot checksum $work/rgb.bil" \
  -n checksum-j1 "$geospot checksum -j 1 $work/rgb.bil"
timed checksum-grey -n cat "cat $work/grey.bil > /dev/null" -n checksum "$geospot checksum $work/grey.bil" \
  -n checksum-j1 "$geospot checksum -j 1 $work/grey.bil"
fresh="$work/out"
for format in ppm png tiff; do
  timed "convert-rgb-$format" -n cat "cat $work/rgb.bil > /dev/null" \
    -n convert "$geospot convert -j 1 --format $format --out-dir $work/out $work/rgb.bil"
done
unset fresh

jobs_list="1"
n=2
while [ "$n" -lt "$maxjobs" ]; do jobs_list="$jobs_list $n"; n=$((n * 2)); done
[ "$maxjobs" -gt 1 ] && jobs_list="$jobs_list $maxjobs"
parallel_args=()
for j in $jobs_list; do
  parallel_args+=(-n "j$j" "$geospot convert -j $j --out-dir $work/small-out $work/small/*.bil")
done
timed parallel "${parallel_args[@]}"

base_kib="$(peak_kib "$geospot" module)"
for format in ppm png tiff; do
  echo "$format $(peak_kib "$geospot" convert -j 1 --format "$format" --out-dir "$work/out" "$work/rgb.bil")"
done >"$work/memory.txt"
echo "checksum $(peak_kib "$geospot" checksum -j 1 "$work/rgb.bil")" >>"$work/memory.txt"

python3 - "$work" "$size" "$base_kib" "$jobs_list" "$small" <<'EOF'
import json, sys
work, size, base_kib, jobs, small = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].split(), sys.argv[5]

def means(name):
    with open(f"{work}/{name}.json") as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}

rows = []
def row(figure, value, target, ok):
    verdict = "info" if ok is None else ("PASS" if ok else "MISS")
    rows.append((figure, value, target, verdict))

image_mib = size * size * 3 / 2**20
for name, label in (("checksum-rgb", "three-band"), ("checksum-grey", "single-band")):
    m = means(name)
    ratio = m["cat"] / m["checksum"]
    mib = image_mib if name.endswith("rgb") else image_mib / 3
    row(f"checksum {label} {size}x{size} ({mib:.0f} MiB) / cat", f"{ratio:.2f}x ({mib / m['checksum']:.0f} MiB/s)",
        ">= 0.9x", ratio >= 0.9)
    row(f"checksum -j 1 {label} / cat", f"{m['cat'] / m['checksum-j1']:.2f}x", "", None)
for fmt in ("ppm", "png", "tiff"):
    m = means(f"convert-rgb-{fmt}")
    row(f"convert three-band to {fmt.upper()} / cat", f"{m['cat'] / m['convert']:.2f}x ({m['convert']:.2f} s)", "", None)

p = means("parallel")
t1 = p["j1"]
for j in jobs[1:]:
    n = int(j)
    speedup = t1 / p[f"j{j}"]
    row(f"convert 64 images of {small}x{small} -j {n} / -j 1", f"{speedup:.2f}x = {speedup / n:.2f} of {n}x", ">= 0.7 of Nx", speedup >= 0.7 * n)

row_kib = size * 3 / 1024
with open(f"{work}/memory.txt") as f:
    for line in f:
        what, kib = line.split()
        extra = int(kib) - base_kib
        # Streaming: a few rows and the encoder's own state, nowhere near the image.
        ok = extra <= 64 * row_kib + 1024
        label = "checksum" if what == "checksum" else f"convert to {what.upper()}"
        row(f"peak memory of {label} above `geospot module`", f"{extra} KiB = {extra / row_kib:.1f} rows",
            "<= 64 rows + 1 MiB", ok)

widths = [max(len(r[i]) for r in rows + [("figure", "measured", "target", "verdict")]) for i in range(4)]
print("  ".join(h.ljust(widths[i]) for i, h in enumerate(("figure", "measured", "target", "verdict"))))
print("-" * (sum(widths) + 6))
for r in rows:
    print("  ".join(c.ljust(widths[i]) for i, c in enumerate(r)))
print(f"\nbase peak memory (geospot module): {base_kib} KiB; one row of the large image: {row_kib:.0f} KiB; "
      f"the image: {image_mib * 1024:.0f} KiB")
EOF
