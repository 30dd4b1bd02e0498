#!/usr/bin/env bash
# Times the node builder (bench/buildnodes: the editor's loader, saver and per-map build) against
# Debian's zdbsp on the same WADs. For each WAD three lines, each from runs of the two builders taken in
# turn RUNS times (medians of the whole-process wall times, of the CPU times of all threads and
# processes, and of the peak memory, with our figure over zdbsp's):
#   all  the build-all as the user runs it, plain nodes, with its worker processes side by side (their
#        number in brackets); its memory is the peaks of the parent and of every worker summed, as
#        they may all be held at once; against zdbsp in its one process
#   one  plain nodes in one process (--workers 1) against zdbsp
#   gl   GL nodes in one process against zdbsp -G (one tree, normal nodes matching the GL ones, as
#        ours are built), and at the end of the line the wall time of zdbsp -g (a normal and a GL
#        tree) and our ratio to it
# Without WADs the set is freedoom2.wad and the maps of bench/genmaps (grids of square sectors and rooms
# of turned pillars, several sizes, Doom and UDMF form). The machine's other load shows in wall times:
# the runs are paired and repeated for that, and the medians are what to compare.
#   bench/vs_zdbsp.sh BUILD_DIR [RUNS] [IN.wad...]
set -euo pipefail
build=${1:?usage: vs_zdbsp.sh BUILD_DIR [RUNS] [IN.wad...]}
runs=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
command -v zdbsp >/dev/null || { echo "zdbsp is not installed (scripts/install-deps.sh)" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One run of a builder: its wall time to the microsecond (time(1) gives hundredths, too coarse for the
# small maps, whose runs last a few hundredths), its CPU times and its peak memory in KiB. For our
# builder the peak is the one it reports: its own and its workers' summed (time(1) sees only the
# largest single process).
timed() {
  local who=$1 t0 t1 mem
  shift
  t0=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$tmp/one" "$@" >"$tmp/out" 2>&1 || true
  t1=$(date +%s%N)
  read -r user sys mem < <(tail -n 1 "$tmp/one")
  if [ "$who" = ours ]; then
    mem=$(awk '/ peak .* MiB, workers/ {
      for (i = 1; i <= NF; i++) {
        if ($i == "peak" && $(i - 1) != "worker") own = $(i + 1)
        if ($i == "summed") sum = $(i + 1)
      }
      printf "%d", (own + sum) * 1024 }' "$tmp/out")
    workers=$(sed -n 's/.*, workers \([0-9]*\),.*/\1/p' "$tmp/out")
  fi
  echo "$who $(( (t1 - t0) / 1000 )) $user $sys $mem" >>"$tmp/times"
}

wads=("$@")
if [ ${#wads[@]} -eq 0 ]; then
  wads=(/usr/share/games/doom/freedoom2.wad)
  mkdir "$tmp/maps"
  mapfile -t -O 1 wads < <("$build/bench/genmaps" "$tmp/maps")
fi

printf "%-16s %-7s %7s %7s %5s %8s %7s %5s %8s %7s %5s %8s %5s\n" map run "ours s" "zdbsp s" ratio "ours cpu" \
  "zd cpu" ratio "ours MiB" "zd MiB" ratio "zd -g s" ratio
for wad in "${wads[@]}"; do
  for run in all one gl; do
    ours=() zd=()
    case $run in
      one) ours=(--workers 1) ;;
      gl) ours=(--gl --workers 1) zd=(-G) ;;
    esac
    : >"$tmp/times"
    workers=1
    for _ in $(seq "$runs"); do
      timed ours "$build/bench/buildnodes" "${ours[@]}" "$wad" "$tmp/ours.wad"
      timed zdbsp zdbsp -t "${zd[@]}" -o "$tmp/zdbsp.wad" "$wad"
      [ "$run" = gl ] && timed zdbsp_g zdbsp -t -g -o "$tmp/zdbsp.wad" "$wad"
    done
    label=$run
    [ "$run" = all ] && label="all($workers)"
    awk -v map="$(basename "$wad" .wad)" -v run="$label" '
      function median(list, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
        return (n % 2) ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
      }
      { n[$1]++; wall[$1, n[$1]] = $2 / 1e6; cpu[$1, n[$1]] = $3 + $4; mem[$1, n[$1]] = $5 }
      END {
        for (who in n) {
          for (i = 1; i <= n[who]; i++) { w[i] = wall[who, i]; c[i] = cpu[who, i]; m[i] = mem[who, i] }
          mw[who] = median(w, n[who]); mc[who] = median(c, n[who]); mm[who] = median(m, n[who]) / 1024
        }
        line = sprintf("%-16s %-7s %7.3f %7.3f %5.2f %8.3f %7.3f %5.2f %8.1f %7.1f %5.2f", map, run,
                       mw["ours"], mw["zdbsp"], (mw["zdbsp"] > 0 ? mw["ours"] / mw["zdbsp"] : 0),
                       mc["ours"], mc["zdbsp"], (mc["zdbsp"] > 0 ? mc["ours"] / mc["zdbsp"] : 0),
                       mm["ours"], mm["zdbsp"], (mm["zdbsp"] > 0 ? mm["ours"] / mm["zdbsp"] : 0))
        if ("zdbsp_g" in n)
          line = line sprintf(" %8.3f %5.2f", mw["zdbsp_g"], (mw["zdbsp_g"] > 0 ? mw["ours"] / mw["zdbsp_g"] : 0))
        print line
      }' "$tmp/times"
  done
done
