#!/bin/sh
# SPDX-License-Identifier: MIT
# The layout the README draws is the build's: each folder under src/ holds at most one
# library, every library is in the README's table, and each uses exactly the libraries the
# table says; no two headers share a file name. Usage: layout.sh SOURCE_DIR
set -eu
source=$1
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
table=$(grep -E '^\| `src/[a-z]+/` \| `quinzetta_' "$source/README.md") || fail "no layout table in README.md"
seen=""
for cmake in "$source"/src/*/CMakeLists.txt; do
    folder=$(basename "$(dirname "$cmake")")
    libraries=$(grep -oE '^add_library\(quinzetta_[a-z_]+' "$cmake" | sed 's/add_library(//' || true)
    [ "$(echo "$libraries" | grep -c .)" -le 1 ] || fail "src/$folder/ holds more than one library: $libraries"
    [ -n "$libraries" ] || continue
    row=$(echo "$table" | grep -F "| \`src/$folder/\` | \`$libraries\` |") ||
        fail "README.md's layout has no row for src/$folder/ ($libraries)"
    said=$(echo "$row" | awk -F' \\| ' '{print $4}' | grep -oE 'quinzetta_[a-z_]+' | sort -u | tr '\n' ' ')
    linked=$(sed -n '/target_link_libraries(/,/)/p' "$cmake" | grep -oE 'quinzetta_[a-z_]+' |
        grep -vx -e "$libraries" -e quinzetta_warnings | sort -u | tr '\n' ' ')
    [ "$said" = "$linked" ] || fail "src/$folder/ uses '$linked', README.md says '$said'"
    seen="$seen $libraries"
done
rows=$(echo "$table" | grep -c .)
[ "$rows" = "$(echo "$seen" | wc -w)" ] || fail "README.md's layout has $rows rows for $(echo "$seen" | wc -w) libraries"
same=$(find "$source/src" -name '*.h' -printf '%f\n' | sort | uniq -d)
[ -z "$same" ] || fail "headers that share a file name: $same"
echo "layout: ok"
