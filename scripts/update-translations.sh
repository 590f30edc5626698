#!/usr/bin/env bash
# Refreshes translations/velmora_en.ts from the sources with Qt's lupdate: texts added to the
# windows appear as unfinished entries to translate, texts gone from the sources are dropped,
# translations already made are kept. The build compiles the file with lrelease.
#   scripts/update-translations.sh [TS]   (TS: another file to refresh, as the test does with
#                                          a copy)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=$(command -v lupdate6 || true)
if [[ -z "$lupdate" ]]; then
  bins=$(qtpaths6 --query QT_HOST_BINS 2>/dev/null || echo /usr/lib/qt6/bin)
  lupdate="$bins/lupdate"
fi
[[ -x "$lupdate" ]] || { echo "update-translations: lupdate not found (qt6-l10n-tools)" >&2; exit 1; }
ts=$(realpath -m "${1:-$root/translations/velmora_en.ts}")
cd "$root"
# Only the folders with windows and the texts they show (the image component's settings box
# included); the command line and the tests keep the program's own Japanese.
"$lupdate" -silent -no-obsolete -locations none -source-language ja_JP -target-language en_US \
  -I "$root" app main tools components core platform haldex -ts "$ts"
