#!/bin/sh
# velmora-cli names and series on files made here; $1 is the velmora-cli binary.
set -eu
cli="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$dir"
printf 1 > "Sunset (2).JPEG"; printf 2 > "Pic-01 (2).jpg"; printf 3 > "readme.TXT"
printf old > "a.jpg"; printf new > "a (1).jpg"

# A dry run changes nothing.
out=$("$cli" names --flags 0x3F "Sunset (2).JPEG" "readme.TXT" 2>/dev/null)
expected=$(printf '%s\t%s\n%s\t%s' "$dir/Sunset (2).JPEG" "$dir/sunset.jpg" "$dir/readme.TXT" "deleted")
[ "$out" = "$expected" ] || fail "dry run: $out"
[ -f "Sunset (2).JPEG" ] && [ -f readme.TXT ] || fail "dry run touched files"

# The default flags are the bracket rule only.
out=$("$cli" names "Sunset (2).JPEG" 2>/dev/null)
[ "$out" = "$(printf '%s\t%s' "$dir/Sunset (2).JPEG" "$dir/Sunset.JPEG")" ] || fail "default flags: $out"

# --apply renames, deletes, and skips a taken name without replacing it: it prints what it did,
# names the skipped file on stderr and exits 1.
status=0
"$cli" names --flags 63 --apply "Sunset (2).JPEG" "Pic-01 (2).jpg" "readme.TXT" "a (1).jpg" \
    >out 2>err || status=$?
[ "$(cat sunset.jpg)" = 1 ] && [ "$(cat pic.jpg)" = 2 ] || fail "apply: renames"
[ ! -e readme.TXT ] || fail "apply: delete"
[ "$(cat a.jpg)" = old ] && [ "$(cat "a (1).jpg")" = new ] || fail "apply: conflict"
[ "$status" -eq 1 ] || fail "apply: a skipped file exits $status"
expected=$(printf '%s\t%s\n%s\t%s\n%s\t%s' "$dir/Sunset (2).JPEG" "$dir/sunset.jpg" \
    "$dir/Pic-01 (2).jpg" "$dir/pic.jpg" "$dir/readme.TXT" deleted)
[ "$(cat out)" = "$expected" ] || fail "apply: printed $(cat out)"
grep -qF "$dir/a (1).jpg: not renamed to $dir/a.jpg: " err || fail "apply: conflict not named: $(cat err)"

# A rename the file system refuses (lower case makes each İ one byte longer: the name no longer
# fits) is not printed as done: the file and the reason go to stderr, and the exit status is 2.
long=$(printf 'İ%.0s' $(seq 125)).jpg
printf l > "$long"
status=0
"$cli" names --flags 16 --apply "$long" >out 2>err || status=$?
[ "$status" -eq 2 ] || fail "refused rename exits $status"
[ ! -s out ] || fail "refused rename printed $(cat out)"
grep -qF "$dir/$long: not renamed to " err || fail "refused rename not named: $(cat err)"
[ "$(cat "$long")" = l ] || fail "refused rename: the file"
rm -f out err "$long"

# Lists in the stored comma form.
printf x > "b.mid"; printf y > "c.jpe"
out=$("$cli" names --flags 5 --delete-ext ".jpe,.MID" --convert-ext ".jpe=.jpeg" b.mid c.jpe 2>/dev/null)
[ "$out" = "$(printf '%s\t%s\n%s\t%s' "$dir/b.mid" deleted "$dir/c.jpe" deleted)" ] || fail "lists: $out"

out=$("$cli" series Sunset012 "__01" 2001 "(1)" 2>/dev/null)
[ "$out" = "$(printf 'Sunset012\tSunset\n__01\t__\n2001\t\n(1)\t(')" ] || fail "series: $out"
out=$("$cli" series ..01 .01 ...01 2>/dev/null)
[ "$out" = "$(printf '..01\t\n.01\t\n...01\t...')" ] || fail "series of dots: $out"
out=$("$cli" series --suffix 4 --numeric "" Sunset012abc "__01" 2>/dev/null)
[ "$out" = "$(printf 'Sunset012abc\tSunset\n__01\t__')" ] || fail "series options: $out"

set +e
"$cli" names --flags 999 x >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad --flags"
"$cli" series --suffix many x >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad --suffix"
"$cli" names >/dev/null 2>&1; [ $? -eq 2 ] || fail "no files"
echo ok
