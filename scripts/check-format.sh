#!/usr/bin/env bash
# Checks that the project's own C++ sources (.cpp and .h, GoogleTest's excluded as it is not
# in the repository) are formatted as .clang-format says, with Debian's clang-format 14.
# Prints the deviations and fails when there are any. To fix them:
#   git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format (Debian's clang-format-14) is not installed." >&2
    exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! "$format" --dry-run -Werror "${files[@]}"; then
    echo "Some files are not formatted (see above); $format -i <file> formats one." >&2
    exit 1
fi
echo "$("$format" --version | head -1): ${#files[@]} files formatted as .clang-format says."
