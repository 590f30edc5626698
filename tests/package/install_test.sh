#!/bin/bash
# The installation: "cmake --install BUILD --prefix P" lays out exactly the program, velmora-cli,
# the component in its private folder, the manual and the readme in Japanese and in English,
# the copyright notice, the desktop entry, the icons, the AppStream metadata, the manual page
# and (when built) the plug-in's Windows builds; the validators accept the desktop entry, the
# metadata and the manual page; the copyright notice is in the machine-readable Debian format;
# and the installed programs run from the tree, also after it was moved, finding the component
# relative to themselves while VELMORA_HALDEX still takes precedence.
#   tests/package/install_test.sh BUILD_DIR
set -uo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
build=$(realpath "$1")
id=com.drosk.Velmora

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
trap 'exit 1' INT TERM HUP
mkdir -p "$dir/config" "$dir/runtime"
chmod 700 "$dir/runtime"
export XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime"

cmake --install "$build" --prefix "$dir/first" >"$dir/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$dir/install.log")"
# Installed and moved: nothing may depend on the prefix it was installed to.
mv "$dir/first" "$dir/p"
p="$dir/p"
echo "install tree:"
(cd "$p" && find . -type f | sort | sed 's|^\./|  |')

expected=(bin/velmora bin/velmora-cli lib/velmora/libhaldex.so
    share/velmora/readme.txt share/velmora/help/index.html share/velmora/help/keywords.html
    share/velmora/help/style.css
    share/velmora/en/readme.txt share/velmora/en/help/index.html
    share/velmora/en/help/keywords.html share/velmora/en/help/style.css
    share/doc/velmora/copyright
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml
    share/icons/hicolor/scalable/apps/$id.svg share/man/man1/velmora-cli.1.gz)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for plugin in pexlet.spi pexlet.sph; do
    [ -f "$build/pcxplugin/$plugin" ] && expected+=("share/velmora/pexlet/$plugin")
done
printf '%s\n' "${expected[@]}" | sort >"$dir/expected"
(cd "$p" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$dir/found"
diff "$dir/expected" "$dir/found" >"$dir/diff" ||
    fail "the install tree differs from the expected files (< missing, > unexpected):
$(cat "$dir/diff")"

for size in 16 22 24 32 48 64 128 256; do
    file "$p/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size," ||
        fail "the ${size}x${size} icon is not a $size x $size PNG: $(file "$p/share/icons/hicolor/${size}x${size}/apps/$id.png")"
done

desktop-file-validate "$p/share/applications/$id.desktop" >"$dir/v" 2>&1 && [ ! -s "$dir/v" ] ||
    fail "desktop-file-validate: $(cat "$dir/v")"
grep -qx 'Exec=velmora %F' "$p/share/applications/$id.desktop" || fail "the desktop entry does not pass its files to velmora"
grep -q '^MimeType=.*inode/directory;' "$p/share/applications/$id.desktop" || fail "the desktop entry does not open folders"
appstreamcli validate --no-net "$p/share/metainfo/$id.metainfo.xml" >"$dir/v" 2>&1 ||
    fail "appstreamcli validate: $(cat "$dir/v")"
grep -q '<screenshot type="default">' "$p/share/metainfo/$id.metainfo.xml" || fail "the metadata has no screenshot"
echo "validators: the desktop entry and the AppStream metadata pass"

# The English manual is English and has every page of the Japanese one.
grep -q '<html lang="en">' "$p/share/velmora/en/help/index.html" ||
    fail "share/velmora/en/help/index.html is not the English manual"
ids() { grep -o 'id="[^"]*"' "$1" | sort; }
[ "$(ids "$p/share/velmora/help/index.html")" = "$(ids "$p/share/velmora/en/help/index.html")" ] ||
    fail "the English manual's pages differ from the Japanese manual's"
echo "manual: Japanese and English, with the same pages"

# The copyright notice (Debian policy 12.5) in the machine-readable format, naming the licence
# in force.
copyright=$p/share/doc/velmora/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright notice does not start with the machine-readable format's Format field: $(head -n1 "$copyright")"
grep -qx 'Files: \*' "$copyright" || fail "the copyright notice has no Files paragraph for every file"
grep -q '^Copyright: ' "$copyright" || fail "the copyright notice names no copyright holder"
grep -qx 'License: proprietary' "$copyright" || fail "the copyright notice does not give the licence in force (proprietary)"
grep -q 'No licence is granted' "$copyright" || fail "the copyright notice does not say that no licence is granted"
# Fields are "Name: value" lines, continuation lines start with a space, paragraphs are
# separated by one empty line.
bad=$(grep -nvE '^([A-Za-z-]+: .*| .+|)$' "$copyright")
[ -z "$bad" ] || fail "the copyright notice has lines that are neither fields nor continuations: $bad"
echo "copyright: share/doc/velmora/copyright in the machine-readable format"

zcat "$p/share/man/man1/velmora-cli.1.gz" >"$dir/velmora-cli.1"
LC_ALL=C.UTF-8 groff -man -ww -z -K utf8 -Tutf8 "$dir/velmora-cli.1" >"$dir/v" 2>&1 && [ ! -s "$dir/v" ] ||
    fail "groff finds faults in the manual page: $(cat "$dir/v")"
# Every command velmora-cli lists has its entry in the manual page.
commands=$("$p/bin/velmora-cli" --help | sed -n 's/^  \([a-z0-9-]*\).*/\1/p')
[ -n "$commands" ] || fail "velmora-cli --help listed no command"
for c in $commands; do
    grep -q "^\.B ${c//-/\\\\-}\( \|\\\\fR\|$\)" "$dir/velmora-cli.1" || fail "the manual page has no entry for '$c'"
done
echo "manual page: entries for $(echo $commands | wc -w) commands"

# A 2 x 1 PNG; its size in the CRC list can only come from the component.
mkdir -p "$dir/pictures"
base64 -d >"$dir/pictures/a.png" <<'PNG'
iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4zwAE/wEHAAH/4iOeWQAAAABJRU5ErkJggg==
PNG
unset VELMORA_HALDEX
"$p/bin/velmora-cli" --codepage 65001 export-crc "$dir/list.crc" "$dir/pictures/a.png" >"$dir/v" 2>&1 ||
    fail "the installed velmora-cli could not write a CRC list: $(cat "$dir/v")"
grep -Eq ' 2 x +1 ' "$dir/list.crc" || fail "the CRC list has no picture size from the component: $(cat "$dir/list.crc")"
VELMORA_HALDEX="$dir/none.so" "$p/bin/velmora-cli" export-crc "$dir/list2.crc" "$dir/pictures/a.png" >"$dir/v" 2>&1 &&
    fail "velmora-cli found a component although VELMORA_HALDEX named a missing one"
grep -q "none.so" "$dir/v" || fail "velmora-cli did not report the module VELMORA_HALDEX named: $(cat "$dir/v")"
echo "velmora-cli: the component is found in the private folder; VELMORA_HALDEX takes precedence"

QT_QPA_PLATFORM=offscreen timeout -k 5 60 "$p/bin/velmora" --quit-after-start "$dir/pictures" >"$dir/v" 2>&1 ||
    fail "the installed velmora did not start and quit: $(cat "$dir/v")"
[ -s "$dir/config/velmora/registry.reg" ] ||
    fail "velmora quit without writing its settings (its main window never closed): $(cat "$dir/v")"
echo "velmora: started offscreen from the moved tree and quit"
echo "PASS"
