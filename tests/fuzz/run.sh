#!/usr/bin/env bash
# Builds the class file reader's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it.
#   tests/fuzz/run.sh [SECONDS] [libFuzzer options...]
# SECONDS defaults to 60. The build and the grown corpus go to $KIVO_FUZZ_DIR (default
# build-fuzz/ in the source tree); the seeds in tests/fuzz/corpus are never written.
# A crash, a hang, a sanitizer report or a broken invariant leaves its input in
# $KIVO_FUZZ_DIR/artifacts/ and fails the run; replay it with
#   $KIVO_FUZZ_DIR/fuzz_classfile $KIVO_FUZZ_DIR/artifacts/crash-...
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
shift || true
out="${KIVO_FUZZ_DIR:-$root/build-fuzz}"

cxx=""
for c in clang++-14 clang++; do
    if command -v "$c" >/dev/null 2>&1; then
        cxx="$c"
        break
    fi
done
if [ -z "$cxx" ]; then
    echo "fuzz_classfile: clang++ is not installed (scripts/install-deps installs it)" >&2
    exit 1
fi
if ! qtflags="$(pkg-config --cflags --libs Qt6Core 2>/dev/null)"; then
    echo "fuzz_classfile: pkg-config finds no Qt6Core (qt6-base-dev)" >&2
    exit 1
fi

sources=(
    "$here/fuzz_classfile.cpp"
    "$root/src/model/classfile/ClassFileReader.cpp"
    "$root/src/model/classfile/ClassFileWriter.cpp"
    "$root/src/model/classfile/ClassFileLayout.cpp"
    "$root/src/store/ClassRecord.cpp"
    "$root/src/model/classfile/Scramble.cpp"
    "$root/src/base/Cp1252.cpp"
    "$root/src/base/SevenBit.cpp"
    "$root/src/base/MessageText.cpp"
)
headers=("$root"/src/model/classfile/*.h "$root"/src/store/ClassRecord.h "$root"/src/store/Schema.h "$root"/src/base/DataDir.h
    "$root"/src/base/Cp1252.h "$root"/src/base/SevenBit.h "$root"/src/base/MessageText.h "$here/run.sh")
bin="$out/fuzz_classfile"
mkdir -p "$out/corpus" "$out/artifacts"

# Rebuild only when a source or header is newer than the program.
stale=0
[ -x "$bin" ] || stale=1
for f in "${sources[@]}" "${headers[@]}"; do
    [ "$f" -nt "$bin" ] && stale=1
done
if [ "$stale" = 1 ]; then
    echo "fuzz_classfile: building with $cxx"
    # Qt is built position-independent and asks the same of code that uses its headers.
    # shellcheck disable=SC2086
    "$cxx" -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer \
        -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -Wall -Wextra -Wshadow -I"$root/src" "${sources[@]}" $qtflags -o "$bin.tmp"
    mv "$bin.tmp" "$bin"
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
echo "fuzz_classfile: running for ${seconds}s (corpus $out/corpus)"
# With -jobs libFuzzer writes its logs into the working directory.
cd "$out"
exec "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -dict="$here/classfile.dict" -artifact_prefix="$out/artifacts/" \
    "$@" "$out/corpus" "$here/corpus"
