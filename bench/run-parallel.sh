#!/usr/bin/env bash
# One large image on many threads: geospot convert of 8192 x 8192 images
# (smooth: the scene; noisy: a gradient plus noise; ramp: every row x mod 256;
# palette: one band with a .clr) to TIFF deflate, TIFF zstd and PNG with -j 1,
# 2, 4, 8 and the core count, each into a new file; the peak memory with every
# thread; PNG against libpng's own all-filters encoding at level 6 (zlib's
# level 6, geospot's own encoder before it chose engines by the block), in
# time and size; PNG against TIFF deflate on every core; uncompressed TIFF and
# PPM against cp. Prints the figures with PASS/MISS; exits non-zero only when
# something could not be run.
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
pictures="$build/geospot-bench-picture"
reference="$build/geospot-png-reference"
size="${GEOSPOT_PAR_SIZE:-8192}"
runs="${GEOSPOT_PAR_RUNS:-3}"
maxjobs="${GEOSPOT_PAR_JOBS:-$(nproc)}"
. bench/bench-lib.sh
need_built "$geospot" "$samples" "$pictures" "$reference"
need_commands hyperfine python3 /usr/bin/time
make_work "${GEOSPOT_PAR_DIR:-}" parallel
echo "work folder: $work; images ${size}x${size}; $runs runs each; -j up to $maxjobs" >&2

"$samples" --kind rgb --width "$size" --height "$size" --out "$work/smooth"
"$pictures" noisy "$size" "$work/noisy"
"$pictures" ramp "$size" "$work/ramp"
"$samples" --kind clr --width "$size" --height "$size" --out "$work/palette"
mkdir -p "$work/out"
cat "$work"/*.bil >/dev/null  # into the page cache

jobs_list="1"
n=2
while [ "$n" -le 8 ] && [ "$n" -le "$maxjobs" ]; do jobs_list="$jobs_list $n"; n=$((n * 2)); done
[ "$maxjobs" -gt 8 ] && jobs_list="$jobs_list $maxjobs"

codecs=("tiff-deflate:--format tiff --compress deflate" "tiff-zstd:--format tiff --compress zstd" "png:--format png")
images=(smooth noisy ramp palette)
fresh="$work/out"
for image in "${images[@]}"; do
  for codec in "${codecs[@]}"; do
    name="${codec%%:*}"; options="${codec#*:}"
    args=()
    for j in $jobs_list; do
      args+=(-n "j$j" "$geospot convert -q -j $j $options --out-dir $work/out $work/$image.bil")
    done
    timed "$image-$name" -N "${args[@]}"
  done
done

unset fresh
: >"$work/memory.txt"
for image in "${images[@]}"; do
  for codec in "${codecs[@]}"; do
    name="${codec%%:*}"; options="${codec#*:}"
    # shellcheck disable=SC2086  # the options are words
    echo "$image $name $(peak_kib "$geospot" convert -q -j "$maxjobs" $options --out-dir "$work/out" "$work/$image.bil")" \
      >>"$work/memory.txt"
  done
done

: >"$work/reference.txt"
for image in smooth noisy ramp; do
  "$geospot" convert -q -j "$maxjobs" --format png -o "$work/out/$image-ours.png" "$work/$image.bil"
  for _ in $(seq "$runs"); do
    echo "$image $(stat -c %s "$work/out/$image-ours.png") $("$reference" "$work/out/$image-ours.png" 6)" >>"$work/reference.txt"
  done
done

fresh="$work/out"
timed uncompressed -N -n cp "cp $work/noisy.bil $work/out/copy.bil" \
  -n tiff-none "$geospot convert -q --format tiff --compress none --out-dir $work/out $work/noisy.bil" \
  -n ppm "$geospot convert -q --format ppm --out-dir $work/out $work/noisy.bil"

python3 - "$work" "$jobs_list" <<'EOF'
import json, statistics, sys
work, jobs = sys.argv[1], [int(j) for j in sys.argv[2].split()]

def medians(name):
    with open(f"{work}/{name}.json") as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}

rows = []
def row(figure, value, target, ok):
    rows.append((figure, value, target, "info" if ok is None else ("PASS" if ok else "MISS")))

top = jobs[-1]
for image in ("smooth", "noisy", "ramp", "palette"):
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
            elif image == "noisy" and codec != "tiff-zstd":
                # Every core on one image: the noisy picture compresses slowest, so the most is to share.
                row(f"{image} {codec} -j {n} / -j 1", f"{speedup:.2f}x = {speedup / n:.2f} of {n}x ({m[f'j{n}']:.2f} s)",
                    f">= {0.6 * n:.1f}x", speedup >= 0.6 * n)
            else:
                row(f"{image} {codec} -j {n} / -j 1", f"{speedup:.2f}x = {speedup / n:.2f} of {n}x ({m[f'j{n}']:.2f} s)",
                    "above -j 8", None if at8 is None else speedup > at8)

reference = {}
with open(f"{work}/reference.txt") as f:
    for line in f:
        image, ours, theirs, seconds = line.split()
        reference.setdefault(image, []).append((int(ours), int(theirs), float(seconds)))
for image, runs in reference.items():
    ours, theirs = runs[0][0], runs[0][1]
    libpng_s = statistics.median(r[2] for r in runs)
    png_s = medians(f"{image}-png")["j1"]
    row(f"{image} png -j 1 / libpng all filters, zlib level 6", f"{libpng_s / png_s:.2f}x faster ({png_s:.2f} s, libpng {libpng_s:.2f} s)",
        ">= 3x", libpng_s / png_s >= 3)
    row(f"{image} png size / libpng all filters, zlib level 6", f"{ours / theirs:.4f} ({ours} / {theirs} bytes)", "<= 1.02",
        ours <= 1.02 * theirs)
    tiff_s = medians(f"{image}-tiff-deflate")[f"j{top}"]
    png_top = medians(f"{image}-png")[f"j{top}"]
    row(f"{image} png -j {top} / tiff deflate -j {top}, time", f"{png_top / tiff_s:.2f} ({png_top:.2f} s / {tiff_s:.2f} s)",
        "<= 2", png_top <= 2 * tiff_s)

with open(f"{work}/memory.txt") as f:
    for line in f:
        image, codec, kib = line.split()
        row(f"peak memory {image} {codec} -j {jobs[-1]}", f"{int(kib) / 1024:.1f} MiB", "< 64 MiB", int(kib) < 64 * 1024)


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
