#!/bin/sh
# velmora-cli names, series and renumber on files made here; $1 is the velmora-cli binary.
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

# renumber: a dry run prints the plan and changes nothing; --apply renames in two phases, so
# files of the batch may take each other's names.
mkdir r && cd r
printf b > b.jpg; printf a > a.gif; printf c > c.JPG
out=$("$cli" renumber --base trip b.jpg a.gif c.JPG 2>/dev/null)
expected=$(printf '%s\t%s\n%s\t%s\n%s\t%s' "$dir/r/b.jpg" "$dir/r/trip01.jpg" \
    "$dir/r/a.gif" "$dir/r/trip02.gif" "$dir/r/c.JPG" "$dir/r/trip03.JPG")
[ "$out" = "$expected" ] || fail "renumber dry run: $out"
[ "$(ls | tr '\n' ' ')" = "a.gif b.jpg c.JPG " ] || fail "renumber dry run touched files"
out=$("$cli" renumber --base=trip --start 100 --digits 2 --ext jpg --apply b.jpg a.gif c.JPG 2>/dev/null)
expected=$(printf '%s\t%s\n%s\t%s\n%s\t%s' "$dir/r/b.jpg" "$dir/r/trip100jpg" \
    "$dir/r/a.gif" "$dir/r/trip101jpg" "$dir/r/c.JPG" "$dir/r/trip102jpg")
[ "$out" = "$expected" ] || fail "renumber --apply: $out"
[ "$(cat trip100jpg)$(cat trip101jpg)$(cat trip102jpg)" = bac ] || fail "renumber --apply: files"
rm -f ./*
printf two > pic02.jpg; printf one > pic01.jpg
"$cli" renumber --base pic --apply pic02.jpg pic01.jpg >/dev/null 2>&1 || fail "renumber swap"
[ "$(cat pic01.jpg)$(cat pic02.jpg)" = twoone ] || fail "renumber swap: files"
# A digit count below what the number of files needs is raised, as in the window.
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do printf "$i" > "f$i.x"; done
out=$("$cli" renumber --digits 1 f1.x f2.x f3.x f4.x f5.x f6.x f7.x f8.x f9.x f10.x f11.x f12.x 2>/dev/null)
[ "$(echo "$out" | head -n1 | cut -f2)" = "$dir/r/01.x" ] || fail "renumber digits: $out"
rm -f ./f*.x

# A base name with a "/" is refused before anything is renamed; a new name held by a file
# outside the batch undoes the batch. Both say so and exit 2.
for args in "--base nosuch/x" "--base pic --start 2"; do
    printf outsider > pic03.jpg
    status=0
    "$cli" renumber $args --apply pic01.jpg pic02.jpg >out.txt 2>err.txt || status=$?
    [ "$status" -eq 2 ] || fail "renumber $args: exit $status"
    [ ! -s out.txt ] || fail "renumber $args printed $(cat out.txt)"
    [ "$(ls | tr '\n' ' ')" = "err.txt out.txt pic01.jpg pic02.jpg pic03.jpg " ] ||
        fail "renumber $args: files $(ls)"
    [ "$(cat pic01.jpg)$(cat pic02.jpg)$(cat pic03.jpg)" = twooneoutsider ] ||
        fail "renumber $args: contents"
    grep -q "^$dir/r/pic0[12].jpg: " err.txt || fail "renumber $args: no file named: $(cat err.txt)"
done
grep -qF "$dir/r/pic02.jpg: not renamed to $dir/r/pic03.jpg: " err.txt ||
    fail "renumber: failed rename not named: $(cat err.txt)"
rm -f out.txt err.txt
cd "$dir"

set +e
"$cli" renumber --start 101 x >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad --start"
"$cli" renumber --digits 0 x >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad --digits"
"$cli" renumber >/dev/null 2>&1; [ $? -eq 2 ] || fail "renumber without files"
"$cli" renumber --apply nosuch.jpg r >/dev/null 2>&1; [ $? -eq 2 ] || fail "renumber a missing file"
"$cli" names --flags 999 x >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad --flags"
"$cli" series --suffix many x >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad --suffix"
"$cli" names >/dev/null 2>&1; [ $? -eq 2 ] || fail "no files"
echo ok
