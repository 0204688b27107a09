#!/usr/bin/env bash
# Names every C++ file of the project that clang-format would change, and
# fails if there is one. Hand-laid tables are fenced with clang-format off.
# The check is clang-format 14's, Debian 12's, which build.sh installs:
# other versions lay the same code out differently.
set -uo pipefail
cd "$(dirname "$0")/.."
wanted=14
if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is not installed (build.sh installs it), so the format is not checked"
  exit 1
fi
version=$(clang-format --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')
if [ "$version" != "$wanted" ]; then
  echo "format: this is clang-format ${version:-of an unknown version}; the format is clang-format $wanted's" \
    "(Debian 12's), so it is not checked"
  exit 1
fi
off=()
while IFS= read -r file; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || off+=("$file")
done < <(git ls-files '*.cpp' '*.h')
if [ ${#off[@]} -gt 0 ]; then
  printf 'format: off in %s (clang-format -i fixes it)\n' "${off[@]}"
  exit 1
fi
echo "format: every C++ file as .clang-format has it"
