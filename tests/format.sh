#!/usr/bin/env bash
# Names every C++ file of the project that clang-format would change, and
# fails if there is one. Hand-laid tables are fenced with clang-format off.
set -uo pipefail
cd "$(dirname "$0")/.."
off=()
while IFS= read -r file; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || off+=("$file")
done < <(git ls-files '*.cpp' '*.h')
if [ ${#off[@]} -gt 0 ]; then
  printf 'format: off in %s (clang-format -i fixes it)\n' "${off[@]}"
  exit 1
fi
echo "format: every C++ file as .clang-format has it"
