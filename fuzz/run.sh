#!/usr/bin/env bash
# Builds the decoder fuzzer with clang, libFuzzer and ASan/UBSan in its own
# build folder and runs it.
#
#   fuzz/run.sh [SECONDS] [BUILD_DIR]     (defaults: 60, build-fuzz)
#   MAX_LEN=N sets the largest input (default 4096).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target decode_fuzzer -j2

corpus="$build/corpus"
mkdir -p "$corpus"
# A few seeds so the run starts from byte-order marks and multi-byte forms.
printf '\xff\xfeA\x00\x00\xd8' >"$corpus/utf16le"
printf '\xfe\xff\x00A\xdc\x00' >"$corpus/utf16be"
printf '\xef\xbb\xbf\xe4\xbd\xa0\xff' >"$corpus/utf8bom"
printf '\x1d\xc4\xe3\x81\x30\x81\x30\x80' >"$corpus/gbk"
printf '\x21\x1b$B$"\x1b(Ba\x1b(J\\\x1b(I1' >"$corpus/iso2022jp"
printf '\x20\x8f\xb0\xa1\x8e\xb1\xa4\xa2' >"$corpus/eucjp"

"$build/decode_fuzzer" -max_total_time="$seconds" -max_len="${MAX_LEN:-4096}" -print_final_stats=1 "$corpus"
