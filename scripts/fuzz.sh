#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one for a while.
# Usage: scripts/fuzz.sh TARGET [SECONDS]   e.g. scripts/fuzz.sh splitter_fuzz 60
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:?name of a fuzz target (fuzz/*_fuzz.cpp)}"
seconds="${2:-60}"

scripts/install-deps.sh
cmake --preset fuzz
cmake --build --preset fuzz --target "$target"
seeds="fuzz/corpus/${target%_fuzz}"
work="build/fuzz/corpus-${target}"
mkdir -p "$work"
# Flags of a target's own (e.g. a larger -max_len) in fuzz/TARGET.options,
# one per line, # starts a comment.
options="fuzz/${target}.options"
flags=$( [ -f "$options" ] && grep -v '^[[:space:]]*#' "$options" || true )
exec "build/fuzz/bin/$target" $flags -max_total_time="$seconds" "$work" $( [ -d "$seeds" ] && echo "$seeds" )
