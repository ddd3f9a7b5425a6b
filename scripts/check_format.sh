#!/usr/bin/env bash
# Checks that the C++ sources follow the repository's .clang-format.
#
#   scripts/check_format.sh          names the files that differ; exit 1 if any
#   scripts/check_format.sh --fix    formats them in place
#
# Needs clang-format (Debian package clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

command -v clang-format >/dev/null || fail "clang-format is missing (Debian package clang-format)"
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' 2>/dev/null ||
  find src tests bench fuzz \( -name '*.cpp' -o -name '*.hpp' \) -not -path '*/node_modules/*')

if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
differ=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || differ+=("$file")
done
if [ ${#differ[@]} -gt 0 ]; then
  printf '  %s\n' "${differ[@]}" >&2
  fail "${#differ[@]} C++ files do not follow .clang-format; scripts/check_format.sh --fix formats them"
fi
