#!/usr/bin/env bash
# One large image on many threads: geospot convert of 8192 x 8192 images
# (smooth: the scene; noisy: a gradient plus noise; palette: one band with a
# .clr) to TIFF deflate, TIFF zstd and PNG with -j 1, 2, 4, 8 and the core
# count; the peak memory with every thread; the noisy PNG against libpng's
# own all-filters size; uncompressed TIFF and PPM against cp. Prints the
# figures with PASS/MISS; exits non-zero only when something could not be run.
#
# Usage: bench/run-parallel.sh [BUILD_DIR]    (default: build-bench)
# Environment: GEOSPOT_PAR_SIZE (default 8192), GEOSPOT_PAR_RUNS (default 3),
#              GEOSPOT_PAR_JOBS (highest -j, default: the number of cores),
#              GEOSPOT_PAR_DIR (work folder, default: a new one under /tmp, removed after).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-bench}"
geospot="$build/geospot"
samples="$build/geospot-make-samples"
noisy="$build/geospot-noisy-image"
reference="$build/geospot-png-reference"
size="${GEOSPOT_PAR_SIZE:-8192}"
runs="${GEOSPOT_PAR_RUNS:-3}"
maxjobs="${GEOSPOT_PAR_JOBS:-$(nproc)}"
. bench/bench-lib.sh
need_built "$geospot" "$samples" "$noisy" "$reference"
need_commands hyperfine python3 /usr/bin/time
make_work "${GEOSPOT_PAR_DIR:-}" parallel
echo "work folder: $work; images ${size}x${size}; $runs runs each; -j up to $maxjobs" >&2

"$samples" --kind rgb --width "$size" --height "$size" --out "$work/smooth"
"$noisy" "$size" "$work/noisy"
"$samples" --kind clr --width "$size" --height "$size" --out "$work/palette"
mkdir -p "$work/out"
cat "$work"/*.bil >/dev/null  # into the page cache

jobs_list="1"
n=2
while [ "$n" -le 8 ] && [ "$n" -le "$maxjobs" ]; do jobs_list="$jobs_list $n"; n=$((n * 2)); done
[ "$maxjobs" -gt 8 ] && jobs_list="$jobs_list $maxjobs"

codecs=("tiff-deflate:--format tiff --compress deflate" "tiff-zstd:--format tiff --compress zstd" "png:--format png")
for image in smooth noisy palette; do
  for codec in "${codecs[@]}"; do
    name="${codec%%:*}"; options="${codec#*:}"
    args=()
    for j in $jobs_list; do
      args+=(-n "j$j" "$geospot convert -q -j $j $options --out-dir $work/out $work/$image.bil")
    done
    timed "$image-$name" -N "${args[@]}"
  done
done

: >"$work/memory.txt"
for image in smooth noisy palette; do
  for codec in "${codecs[@]}"; do
    name="${codec%%:*}"; options="${codec#*:}"
    # shellcheck disable=SC2086  # the options are words
    echo "$image $name $(peak_kib "$geospot" convert -q -j "$maxjobs" $options --out-dir "$work/out" "$work/$image.bil")" \
      >>"$work/memory.txt"
  done
done

"$geospot" convert -q -j "$maxjobs" --format png --out-dir "$work/out" "$work/noisy.bil"
ours="$(stat -c %s "$work/out/noisy.png")"
theirs="$("$reference" "$work/out/noisy.png" 6)"

timed uncompressed -N -n cp "cp $work/noisy.bil $work/out/copy.bil" \
  -n tiff-none "$geospot convert -q --format tiff --compress none --out-dir $work/out $work/noisy.bil" \
  -n ppm "$geospot convert -q --format ppm --out-dir $work/out $work/noisy.bil"

python3 - "$work" "$jobs_list" "$ours" "$theirs" <<'EOF'
import json, sys
work, jobs, ours, theirs = sys.argv[1], [int(j) for j in sys.argv[2].split()], int(sys.argv[3]), int(sys.argv[4])

def medians(name):
    with open(f"{work}/{name}.json") as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}

rows = []
def row(figure, value, target, ok):
    rows.append((figure, value, target, "info" if ok is None else ("PASS" if ok else "MISS")))

for image in ("smooth", "noisy", "palette"):
    for codec in ("tiff-deflate", "tiff-zstd", "png"):
        m = medians(f"{image}-{codec}")
        t1 = m["j1"]
        row(f"{image} {codec} -j 1", f"{t1:.2f} s", "", None)
        at8 = None
        for n in jobs[1:]:
            speedup = t1 / m[f"j{n}"]
            if n <= 8:
                row(f"{image} {codec} -j {n} / -j 1", f"{speedup:.2f}x = {speedup / n:.2f} of {n}x ({m[f'j{n}']:.2f} s)",
                    ">= 0.6 of Nx", speedup >= 0.6 * n)
                if n == 8:
                    at8 = speedup
            else:
                row(f"{image} {codec} -j {n} / -j 1", f"{speedup:.2f}x = {speedup / n:.2f} of {n}x ({m[f'j{n}']:.2f} s)",
                    "above -j 8", None if at8 is None else speedup > at8)

with open(f"{work}/memory.txt") as f:
    for line in f:
        image, codec, kib = line.split()
        row(f"peak memory {image} {codec} -j {jobs[-1]}", f"{int(kib) / 1024:.1f} MiB", "< 64 MiB", int(kib) < 64 * 1024)

row("noisy PNG / libpng all filters, level 6", f"{ours / theirs:.4f} ({ours} / {theirs} bytes)", "<= 1.01",
    ours <= 1.01 * theirs)

u = medians("uncompressed")
for name, label in (("tiff-none", "TIFF --compress none"), ("ppm", "PPM")):
    ratio = u["cp"] / u[name]
    row(f"{label} / cp of the pixel file", f"{ratio:.2f}x ({u[name]:.2f} s, cp {u['cp']:.2f} s)", ">= 0.5x", ratio >= 0.5)

widths = [max(len(r[i]) for r in rows + [("figure", "measured", "target", "verdict")]) for i in range(4)]
print("  ".join(h.ljust(widths[i]) for i, h in enumerate(("figure", "measured", "target", "verdict"))))
print("-" * (sum(widths) + 6))
for r in rows:
    print("  ".join(c.ljust(widths[i]) for i, c in enumerate(r)))
EOF
