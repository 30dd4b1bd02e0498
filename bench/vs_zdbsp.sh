#!/usr/bin/env bash
# Times the node builder (bench/buildnodes: the editor's loader, saver and per-map build) against
# Debian's zdbsp on the same WADs, plain nodes and GL nodes, side by side: for each WAD and mode the two
# run in turn RUNS times, and one line gives the medians of their whole-process wall times and the
# ratio, of their CPU times (user and system, all threads) and the ratio, and of their peak memory
# and its ratio. Without WADs the set is freedoom2.wad and the maps of bench/genmaps
# (grids of square sectors and rooms of turned pillars, several sizes, Doom and UDMF form).
#   bench/vs_zdbsp.sh BUILD_DIR [RUNS] [IN.wad...]
set -euo pipefail
build=${1:?usage: vs_zdbsp.sh BUILD_DIR [RUNS] [IN.wad...]}
runs=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
command -v zdbsp >/dev/null || { echo "zdbsp is not installed (scripts/install-deps.sh)" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One run of a builder: its wall time to the microsecond (time(1) gives hundredths, too coarse for the
# small maps, whose runs last a few hundredths), its CPU times and its peak memory.
timed() {
  local who=$1 t0 t1
  shift
  t0=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$tmp/one" "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo "$who $(( (t1 - t0) / 1000 )) $(cat "$tmp/one")" >>"$tmp/times"
}

wads=("$@")
if [ ${#wads[@]} -eq 0 ]; then
  wads=(/usr/share/games/doom/freedoom2.wad)
  mkdir "$tmp/maps"
  mapfile -t -O 1 wads < <("$build/bench/genmaps" "$tmp/maps")
fi

printf "%-16s %-5s %7s %7s %5s %7s %7s %5s %8s %8s %5s\n" map mode "ours s" "zdbsp s" ratio "ours cpu" "zd cpu" ratio "ours MiB" "zd MiB" ratio
for wad in "${wads[@]}"; do
  for mode in plain gl; do
    ours=() zd=()
    [ "$mode" = gl ] && ours=(--gl) zd=(-g)
    : >"$tmp/times"
    for _ in $(seq "$runs"); do
      timed ours "$build/bench/buildnodes" "${ours[@]}" "$wad" "$tmp/ours.wad"
      timed zdbsp zdbsp -t "${zd[@]}" -o "$tmp/zdbsp.wad" "$wad"
    done
    awk -v map="$(basename "$wad" .wad)" -v mode="$mode" '
      function median(list, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
        return (n % 2) ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
      }
      $1 == "ours" || $1 == "zdbsp" { n[$1]++; wall[$1, n[$1]] = $2 / 1e6; cpu[$1, n[$1]] = $3 + $4; mem[$1, n[$1]] = $5 }
      END {
        for (who in n) {
          for (i = 1; i <= n[who]; i++) { w[i] = wall[who, i]; c[i] = cpu[who, i]; m[i] = mem[who, i] }
          mw[who] = median(w, n[who]); mc[who] = median(c, n[who]); mm[who] = median(m, n[who]) / 1024
        }
        printf "%-16s %-5s %7.3f %7.3f %5.2f %7.3f %7.3f %5.2f %8.1f %8.1f %5.2f\n", map, mode, mw["ours"], mw["zdbsp"],
               (mw["zdbsp"] > 0 ? mw["ours"] / mw["zdbsp"] : 0), mc["ours"], mc["zdbsp"],
               (mc["zdbsp"] > 0 ? mc["ours"] / mc["zdbsp"] : 0), mm["ours"], mm["zdbsp"], mm["ours"] / mm["zdbsp"]
      }' "$tmp/times"
  done
done
