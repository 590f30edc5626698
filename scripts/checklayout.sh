#!/usr/bin/env bash
# Checks that the folders depend one way: every #include "..." of a .cpp or .h file under ROOT
# names a file of its own folder or of a folder the table lets it use, and the table itself has
# no cycle. Prints each violation and exits 1 when there is one.
#   scripts/checklayout.sh [ROOT [TABLE]]     TABLE defaults to ROOT/cmake/layout.txt
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
table=$(realpath "${2:-$root/cmake/layout.txt}")
cd "$root"

status=0
# The table as edges "folder used-folder" for tsort, which fails on a loop.
edges=$(awk -F: '/^[[:space:]]*(#|$)/ { next }
                 { n = split($2, used, " "); print $1, $1; for (i = 1; i <= n; i++) print $1, used[i] }' "$table")
if ! tsort <<<"$edges" >/dev/null 2>/tmp/checklayout.$$; then
    echo "layout: the table $table has a cycle:"
    sed 's/^/  /' /tmp/checklayout.$$
    status=1
fi
rm -f /tmp/checklayout.$$

files=$(find . \( -name '.git' -o -name 'build*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -print |
        sed 's|^\./||' | sort)
[ -n "$files" ] || exit $status
# shellcheck disable=SC2086
if ! grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $files |
    awk -v table="$table" '
        function folderOf(path,   best, f) {
            best = ""
            for (f in allowed)
                if ((path == f || index(path, f "/") == 1) && length(f) > length(best))
                    best = f
            return best
        }
        BEGIN {
            while ((getline line < table) > 0) {
                if (line ~ /^[[:space:]]*(#|$)/) continue
                split(line, parts, ":")
                allowed[parts[1]] = " " parts[2] " "
            }
            bad = 0
        }
        {
            split($0, parts, ":")
            file = parts[1]; lineNo = parts[2]
            inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
            from = folderOf(file); to = folderOf(inc)
            if (from == "" || to == "" || from == to) next
            if (index(allowed[from], " " to " ") == 0) {
                printf "layout: %s:%s includes %s, but %s/ may not use %s/\n", file, lineNo, inc, from, to
                bad = 1
            }
        }
        END { exit bad }'; then
    status=1
fi
exit $status
