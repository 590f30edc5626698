#!/bin/bash
# The Debian package on a clean Debian 12: builds velmora_*.deb with CPack from the build
# folder, installs it with apt-get into a fresh root made by debootstrap, runs velmora-cli and
# the program (offscreen) there, purges it again and shows that the root holds exactly the
# files it held before.
#   tests/package/package_test.sh BUILD_DIR [LIMIT_SECONDS]
#   tests/package/package_test.sh --root-only     only make (or check) the cached root
# The clean root is made once and kept under $VELMORA_DEBOOTSTRAP_CACHE (default
# ~/.cache/velmora-debootstrap), keyed by the suite, the mirror and the month; each run works
# on a copy of it, and the packages it downloads are kept beside it for the next runs. Packages
# come from the mirror this machine's apt sources name. Needs root (debootstrap, chroot, mount);
# proc and dev are mounted into the copy and unmounted on every way out. The whole run is
# bounded by LIMIT_SECONDS (default 1200).
set -uo pipefail

suite=bookworm
started=$(date +%s)
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "package test: $*"; }
elapsed() { echo $(($(date +%s) - started)); }

cache=${VELMORA_DEBOOTSTRAP_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-debootstrap}

# The URI of the first enabled "deb" source for SUITE in this machine's apt sources, one-line
# (sources.list, *.list) or deb822 (*.sources) style.
mirror_for() {
    local wanted=$1 f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v s="$wanted" '
            $1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                if ($(i + 1) == s) { print $i; exit }
            }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v s="$wanted" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && (" " suites " ") ~ (" " s " ")) {
                    split(uris, u, " "); print u[1]; found = 1
                }
                types = uris = suites = ""; enabled = "yes"
            }
            /^[[:space:]]*$/ { flush(); if (found) exit; next }
            /^#/ { next }
            /^[A-Za-z-]+:/ {
                key = tolower(substr($0, 1, index($0, ":") - 1))
                value = substr($0, index($0, ":") + 1); gsub(/^[ \t]+|[ \t]+$/, "", value)
                if (key == "types") types = value
                else if (key == "uris") uris = value
                else if (key == "suites") suites = value
                else if (key == "enabled") enabled = tolower(value)
            }
            END { if (!found) flush() }' "$f"
    done
}

mirror=$(mirror_for "$suite" | head -n1)
security=$(mirror_for "$suite-security" | head -n1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
[ -n "$security" ] || security=$(dirname "$mirror")/debian-security

# Mounts below a folder (a run, or a debootstrap cut off), and a run's folder once they are gone.
unmount_under() {
    local top=$1 m
    # Deepest first; a busy one is detached lazily.
    for m in $(awk -v t="$top/" 'index($2, t) == 1 { print $2 }' /proc/mounts | sort -r); do
        umount "$m" 2>/dev/null || umount -l "$m"
    done
    ! awk -v t="$top/" 'index($2, t) == 1 { found = 1 } END { exit !found }' /proc/mounts
}
remove_run() {
    local run=$1
    if unmount_under "$run"; then
        rm -rf --one-file-system "$run"
    else
        echo "package test: $run still has mounts; left in place" >&2
    fi
}

# The cached root: made into a scratch name and renamed when complete, so a run that was
# stopped halfway never leaves a root that looks usable. Older keys are removed.
make_root() {
    local key="$suite-minbase-$(date +%Y-%m)-$(printf '%s' "$mirror" | md5sum | cut -c1-8)"
    cached="$cache/$key"
    mkdir -p "$cache/archives/partial" || fail "cannot make $cache"
    exec 9>"$cache/lock"
    flock 9
    if [ ! -x "$cached/usr/bin/apt-get" ]; then
        command -v debootstrap >/dev/null || fail "debootstrap is not installed (Debian package debootstrap; scripts/setup.sh --tests)"
        local t0=$(date +%s) include=()
        case "$mirror" in https:*) include=(--include=ca-certificates) ;; esac
        unmount_under "$cached.new" && rm -rf --one-file-system "$cached.new"
        note "making a clean $suite root with debootstrap from $mirror"
        debootstrap --variant=minbase "${include[@]}" "$suite" "$cached.new" "$mirror" \
            >"$cache/debootstrap.log" 2>&1 ||
            fail "debootstrap failed: $(tail -n 20 "$cache/debootstrap.log")"
        mv "$cached.new" "$cached"
        note "debootstrap took $(($(date +%s) - t0)) s"
        local old
        for old in "$cache/$suite"-minbase-*; do
            [ "$old" = "$cached" ] || rm -rf --one-file-system "$old"
        done
    else
        note "using the cached root $cached"
    fi
    flock -u 9
}

if [ "${1:-}" = "--root-only" ]; then
    make_root
    exit 0
fi

build=$(realpath "${1:?usage: package_test.sh BUILD_DIR [LIMIT_SECONDS]}")
limit=${2:-1200}

mkdir -p "$cache/runs"
for stale in "$cache/runs"/run.*; do
    [ -d "$stale" ] || continue
    kill -0 "$(cat "$stale/pid" 2>/dev/null || echo 0)" 2>/dev/null || remove_run "$stale"
done

run=$(mktemp -d "$cache/runs/run.XXXXXX")
echo $$ >"$run/pid"
# A debootstrap cut off by the limit leaves its own mounts in its scratch root.
cleanup() {
    remove_run "$run"
    local half
    for half in "$cache"/*.new; do
        [ -d "$half" ] && flock -n "$cache/lock" true && unmount_under "$half"
    done
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The steps run in a child bounded by the limit (timeout ends its whole process group, apt and
# dpkg in the root included); this shell only cleans up after it.
body() {
    set -uo pipefail
    trap 'exit 1' TERM
    make_root

    # 1. The package.
    local t0=$(date +%s)
    (cd "$build" && cpack -G DEB -B "$run/pkg" >"$run/cpack.log" 2>&1) ||
        fail "cpack failed: $(tail -n 30 "$run/cpack.log")"
    local deb
    deb=$(ls "$run"/pkg/velmora_*.deb 2>/dev/null | head -n1)
    [ -f "$deb" ] || fail "cpack made no velmora_*.deb: $(ls "$run/pkg")"
    note "built $(basename "$deb") in $(($(date +%s) - t0)) s"
    note "package size: $(stat -c %s "$deb") bytes; installed size: $(dpkg-deb -f "$deb" Installed-Size) KiB"
    note "depends: $(dpkg-deb -f "$deb" Depends)"
    note "recommends: $(dpkg-deb -f "$deb" Recommends)"
    dpkg-deb -c "$deb" | awk '{ print $6 }' >"$run/contents"
    local want
    for want in ./usr/bin/velmora ./usr/bin/velmora-cli ./usr/lib/velmora/libhaldex.so \
        ./usr/share/velmora/help/index.html ./usr/share/velmora/readme.txt \
        ./usr/share/velmora/en/help/index.html ./usr/share/velmora/en/readme.txt \
        ./usr/share/doc/velmora/copyright \
        ./usr/share/applications/com.drosk.Velmora.desktop \
        ./usr/share/metainfo/com.drosk.Velmora.metainfo.xml \
        ./usr/share/icons/hicolor/scalable/apps/com.drosk.Velmora.svg \
        ./usr/share/icons/hicolor/48x48/apps/com.drosk.Velmora.png \
        ./usr/share/man/man1/velmora-cli.1.gz; do
        grep -qxF "$want" "$run/contents" || fail "the package lacks $want"
    done
    dpkg-deb -f "$deb" Depends | grep -q 'libqt6core6' ||
        fail "the package's dependencies do not come from the libraries: $(dpkg-deb -f "$deb" Depends)"
    dpkg-deb -f "$deb" Depends | grep -q 'libraw' ||
        fail "the package does not bring LibRaw for the component: $(dpkg-deb -f "$deb" Depends)"

    # 2. A copy of the clean root with the kernel's file systems.
    local root="$run/root"
    t0=$(date +%s)
    cp -a "$cached" "$root" || fail "cannot copy the cached root"
    mkdir -p -m 700 "$root/tmp/runtime"
    mount -t proc proc "$root/proc" || fail "cannot mount proc into the root"
    mount --bind /dev "$root/dev" || fail "cannot mount dev into the root"
    # The packages earlier runs downloaded, linked in (each run's apt has its own cache: apt
    # would refuse a cache another run's apt holds locked).
    cp -l "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null ||
        cp "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null
    cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
    printf 'deb %s %s main\ndeb %s %s-updates main\ndeb %s %s-security main\n' \
        "$mirror" "$suite" "$mirror" "$suite" "$security" "$suite" >"$root/etc/apt/sources.list"
    in_root() {
        chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
            XDG_RUNTIME_DIR=/tmp/runtime DEBIAN_FRONTEND=noninteractive "$@"
    }
    files_of_root() {
        # What a package could leave behind; the package manager's own bookkeeping and
        # caches, the logs and the scratch folders are not.
        in_root find / -xdev \( -path /proc -o -path /dev -o -path /sys -o -path /tmp -o -path /run \
            -o -path /var/cache/apt -o -path /var/cache/debconf -o -path /var/lib/apt \
            -o -path /var/log -o -path /var/cache/ldconfig \
            -o -path /var/lib/dpkg/status -o -path /var/lib/dpkg/status-old \
            -o -path /var/lib/dpkg/available -o -path /var/lib/dpkg/triggers \) -prune -o -print |
            sort
    }
    in_root apt-get update -qq >"$run/apt.log" 2>&1 ||
        fail "apt-get update in the root failed: $(tail -n 20 "$run/apt.log")"
    in_root apt-get -y -qq upgrade >>"$run/apt.log" 2>&1 ||
        fail "apt-get upgrade in the root failed: $(tail -n 20 "$run/apt.log")"
    files_of_root >"$run/before"

    # 3. Install, run, purge.
    cp "$deb" "$root/tmp/"
    local t1=$(date +%s)
    in_root sh -c "cd /tmp && apt-get install -y -qq --no-install-recommends ./$(basename "$deb")" \
        >>"$run/apt.log" 2>&1 || fail "apt-get install failed: $(tail -n 30 "$run/apt.log")"
    # What was downloaded goes into the shared cache for the next runs.
    flock "$cache/lock" cp -n "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null
    note "apt-get install ./$(basename "$deb") took $(($(date +%s) - t1)) s"
    rm -f "$root/tmp/$(basename "$deb")"
    in_root dpkg -L velmora >"$run/installed" || fail "dpkg does not know velmora after the install"
    # Debian policy: every package has its copyright notice, uncompressed, in its doc folder.
    in_root test -f /usr/share/doc/velmora/copyright ||
        fail "/usr/share/doc/velmora/copyright is missing after the install"
    grep -qx /usr/share/doc/velmora/copyright "$run/installed" ||
        fail "dpkg does not list /usr/share/doc/velmora/copyright as velmora's"

    local version
    version=$(in_root timeout --foreground 60 velmora-cli version 2>"$run/cli.err") ||
        fail "velmora-cli version failed in the root: $(cat "$run/cli.err")"
    [ "$version" = "$("$build/bin/velmora-cli" version)" ] ||
        fail "velmora-cli version printed '$version' in the root"
    note "velmora-cli version in the root: $version"

    # A 2 x 1 PNG: the CRC list's picture size comes from the component, which velmora-cli
    # finds in its private folder.
    mkdir -p "$root/tmp/pictures"
    base64 -d >"$root/tmp/pictures/a.png" <<'EOF'
iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAADUlEQVR4nGP4zwAE/wEHAAH/4iOeWQAAAABJRU5ErkJggg==
EOF
    in_root timeout --foreground 60 velmora-cli export-crc /tmp/list.crc /tmp/pictures/a.png >"$run/cli.out" 2>&1 ||
        fail "velmora-cli export-crc failed in the root: $(cat "$run/cli.out")"
    grep -Eq ' 2 x +1 ' "$root/tmp/list.crc" ||
        fail "the CRC list has no picture size from the component: $(cat "$root/tmp/list.crc")"

    mkdir -p "$root/tmp/home/.config"
    in_root env QT_QPA_PLATFORM=offscreen HOME=/tmp/home XDG_CONFIG_HOME=/tmp/home/.config \
        timeout --foreground -k 5 60 velmora --quit-after-start /tmp/pictures \
        >"$run/velmora.log" 2>&1 || fail "velmora did not start and quit in the root: $(cat "$run/velmora.log")"
    [ -s "$root/tmp/home/.config/velmora/registry.reg" ] ||
        fail "velmora quit without writing its settings (its main window never closed): $(cat "$run/velmora.log")"
    note "velmora started offscreen in the root and quit"

    in_root apt-get purge -y -qq --autoremove velmora >>"$run/apt.log" 2>&1 ||
        fail "apt-get purge failed: $(tail -n 30 "$run/apt.log")"
    files_of_root >"$run/after"
    if ! diff "$run/before" "$run/after" >"$run/left"; then
        fail "the root differs after the purge:
$(head -n 40 "$run/left")"
    fi
    local left
    left=$(in_root find / -xdev \( -path /proc -o -path /dev -o -path /tmp \) -prune -o -iname '*velmora*' -print)
    [ -z "$left" ] || fail "files named after velmora are left: $left"
    note "purged: the root holds the same $(wc -l <"$run/before") files as before the install"
    note "the clean root part took $(($(date +%s) - t0)) s"
}

export -f body make_root unmount_under fail note
export build run cache suite mirror security started
timeout -k 15 "$limit" bash -c body
status=$?
[ $status -eq 124 ] && echo "FAIL: the package test ran past its limit of $limit s" >&2
note "took $(elapsed) s"
[ $status -eq 0 ] && echo "PASS"
exit $status
