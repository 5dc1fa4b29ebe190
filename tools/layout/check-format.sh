#!/usr/bin/env bash
# Fails, naming each file, when clang-format would change a C++ file of the project.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2
format=$(command -v clang-format || command -v clang-format-14) || {
    echo "clang-format is not installed"
    exit 1
}
bad=0
while IFS= read -r -d '' file; do
    if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "$file: not formatted as .clang-format says (clang-format -i $file)"
        bad=$((bad + 1))
    fi
done < <(git ls-files -z '*.cpp' '*.h' 2>/dev/null || find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' -print0)
if [ "$bad" -gt 0 ]; then
    echo "$bad file(s) not formatted"
    exit 1
fi
echo "every C++ file is formatted"
