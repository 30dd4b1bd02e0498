#!/usr/bin/env bash
# Times the node builder against Debian's zdbsp on the same WAD, side by side: the two run in turn,
# RUNS times each, and the medians of their whole-process wall and CPU (user + system) times are
# printed with the ratio. Extra options (--gl) go to both: zdbsp gets -g for GL nodes.
#   bench/vs_zdbsp.sh BUILD_DIR [RUNS] [IN.wad] [--gl]
set -euo pipefail
build=${1:?usage: vs_zdbsp.sh BUILD_DIR [RUNS] [IN.wad] [--gl]}
runs=${2:-11}
wad=${3:-/usr/share/games/doom/freedoom2.wad}
shift $(( $# < 3 ? $# : 3 ))
ours_opts=() zdbsp_opts=(-t)
for opt in "$@"; do
  case $opt in
    --gl) ours_opts+=(--gl); zdbsp_opts+=(-g) ;;
    *) echo "unknown option $opt" >&2; exit 2 ;;
  esac
done
command -v zdbsp >/dev/null || { echo "zdbsp is not installed (apt-get install zdbsp)" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for _ in $(seq "$runs"); do
  /usr/bin/time -f "ours %e %U %S" -a -o "$tmp/times" "$build/bench/buildnodes" "${ours_opts[@]}" "$wad" "$tmp/ours.wad" >/dev/null
  /usr/bin/time -f "zdbsp %e %U %S" -a -o "$tmp/times" zdbsp "${zdbsp_opts[@]}" -o "$tmp/zdbsp.wad" "$wad" >/dev/null 2>&1
done

awk '
  function median(list, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    return (n % 2) ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
  }
  { n[$1]++; wall[$1, n[$1]] = $2; cpu[$1, n[$1]] = $3 + $4 }
  END {
    for (who in n) {
      for (i = 1; i <= n[who]; i++) { w[i] = wall[who, i]; c[i] = cpu[who, i] }
      mw[who] = median(w, n[who]); mc[who] = median(c, n[who])
      printf "%-6s median wall %.3f s, cpu %.3f s over %d runs\n", who, mw[who], mc[who], n[who]
    }
    printf "ratio ours/zdbsp: wall %.2f, cpu %.2f\n", mw["ours"] / mw["zdbsp"], mc["ours"] / mc["zdbsp"]
  }' "$tmp/times"
