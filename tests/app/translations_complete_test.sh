#!/bin/bash
# Every text the sources give to the translation has its English: lupdate run over the sources
# into a copy of translations/velmora_en.ts leaves no entry unfinished.
#   $1 the source root
set -u
root="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$root/translations/velmora_en.ts" "$dir/velmora_en.ts"
"$root/scripts/update-translations.sh" "$dir/velmora_en.ts" 2>/dev/null ||
    { echo "FAIL: lupdate did not run (qt6-l10n-tools; scripts/setup.sh)"; exit 1; }
if grep -q 'type="unfinished"' "$dir/velmora_en.ts"; then
    echo "FAIL: texts without English; run scripts/update-translations.sh and translate them:"
    grep -B2 'type="unfinished"' "$dir/velmora_en.ts" | grep '<source>'
    exit 1
fi
if ! cmp -s "$root/translations/velmora_en.ts" "$dir/velmora_en.ts"; then
    echo "FAIL: translations/velmora_en.ts is not up to date; run scripts/update-translations.sh"
    diff "$root/translations/velmora_en.ts" "$dir/velmora_en.ts" | head -20
    exit 1
fi
echo "PASS: every text has its English"
