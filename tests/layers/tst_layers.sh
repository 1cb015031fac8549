#!/usr/bin/env bash
# tst_layers.sh SRC CMAKE BUILD_DIR "target=header;..." "target=header;...": checks that the
# folders of SRC include each other without a circle, then builds the probes of the first
# list, which must compile, and those of the second, each of which must fail on its one
# include ("header: No such file or directory").
set -uo pipefail
src="$1" cmake="$2" build="$3"
IFS=';' read -r -a allowed <<<"$4"
IFS=';' read -r -a forbidden <<<"$5"
fail=0

# Every include of a header of another folder is an edge from the including folder to the
# header's; tsort finds a circle among them.
edges=$(cd "$src" && grep -rEo '^#include "[a-z/]+/[A-Za-z0-9_]+\.h"' --include='*.h' --include='*.cpp' . |
    sed -E 's#^\./(.*)/[^/]+:\#include "(.*)/[^/]+"$#\1 \2#' | awk '$1 != $2' | sort -u)
if [ -z "$edges" ]; then
    echo "FAIL: no include between the folders of $src was found"
    fail=1
elif ! loops=$(tsort <<<"$edges" 2>&1 >/dev/null) || [ -n "$loops" ]; then
    echo "FAIL: the folders include each other in a circle:"
    echo "$loops"
    fail=1
else
    echo "ok: the folders' includes have no circle ($(wc -l <<<"$edges") edges)"
fi

targets=()
for entry in "${allowed[@]}"; do targets+=("${entry%%=*}"); done
if ! out=$("$cmake" --build "$build" --parallel 4 --target "${targets[@]}" 2>&1); then
    echo "FAIL: a layer's own header does not compile in it:"
    echo "$out" | grep -E 'error' | head -20
    fail=1
else
    echo "ok: each layer compiles its own header (${#targets[@]} probes)"
fi

targets=()
for entry in "${forbidden[@]}"; do targets+=("${entry%%=*}"); done
# -k: every probe is tried, whatever the others do.
out=$("$cmake" --build "$build" --parallel 4 --target "${targets[@]}" -- -k 2>&1)
for entry in "${forbidden[@]}"; do
    target="${entry%%=*}" header="${entry#*=}"
    if grep -qF "$target.cpp:1:10: fatal error: $header: No such file or directory" <<<"$out"; then
        echo "ok: $target refused"
    else
        echo "FAIL: $target did not fail on its include of $header"
        grep -F "$target" <<<"$out" | head -5
        fail=1
    fi
done
exit $fail
