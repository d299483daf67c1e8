#!/usr/bin/env bash
# Checks what a user installs, from a configured and built build directory.
#
#   scripts/check_packages.sh linux BUILD     # cmake --install into a
#       DESTDIR and run the installed executables; build the .deb with CPack,
#       lint it, install it with dpkg, run /usr/bin/preservation_check and
#       man -w, lint the manual pages, remove the package
#   Both check that the page is shipped: BUILD must be configured with
#   -DPC_PAGE= the page built by docs/page.md's command.
#   scripts/check_packages.sh windows BUILD   # build the .zip with CPack,
#       unpack it and run the executables from it under Wine
set -euo pipefail
cd "$(dirname "$0")/.."

kind="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^project(preservation_check VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
verdict=$(printf 'f\xfcgg\xf5s\xe9g\xf5rz\xf5')

# Runs preservation_check ($1, through the wrapper in $2) on the preserving
# example and compares the whole output with the expected bytes ($3 the
# line end).
check_tool() {
  local tool="$1" wrapper="$2" eol="$3"
  $wrapper "$tool" examples/preserving.txt "$work/out.txt"
  printf "A,B${eol}B,C${eol}${eol}A->B${eol}B->C${eol}${eol}%s${eol}" "$verdict" > "$work/expected.txt"
  cmp "$work/out.txt" "$work/expected.txt"
  [ "$($wrapper "$tool" --version | tr -d '\r')" = "preservation_check $version" ]
}

# preservation_explain ($1) must say the not-preserving example is lost,
# with status 1, in English and, under a Hungarian locale, in Hungarian.
check_explainer() {
  local explain="$1" wrapper="$2" status=0
  env -u LANGUAGE LC_ALL=C.UTF-8 $wrapper "$explain" examples/not_preserving.txt \
    > "$work/report.txt" || status=$?
  [ "$status" -eq 1 ]
  grep -q "Repair: add the component {B, C}." "$work/report.txt"
  status=0
  env -u LANGUAGE -u LC_ALL LANG=hu_HU.UTF-8 $wrapper "$explain" examples/not_preserving.txt \
    > "$work/report.txt" || status=$?
  [ "$status" -eq 1 ]
  grep -q "Javítás: vegyük fel a következő komponenst: {B, C}." "$work/report.txt"
}

# preservation_grade ($1) must pass a correct answer and fail a lossy one,
# with status 1, as a CSV row each.
check_grader() {
  local grade="$1" wrapper="$2" status=0
  env -u LANGUAGE LC_ALL=C.UTF-8 $wrapper "$grade" --csv examples/grading/exercise.txt \
    examples/grading/alice.txt examples/grading/bob.txt > "$work/grades.csv" || status=$?
  [ "$status" -eq 1 ]
  tr -d '\r' < "$work/grades.csv" | grep -qx 'examples/grading/alice.txt,alice,pass,0,pass,pass,pass,pass,'
  tr -d '\r' < "$work/grades.csv" | grep -q '^examples/grading/bob.txt,bob,fail,'
}

# The page ($1) is shipped, and is the built one: a single HTML file that
# holds the checker.
check_page() {
  [ -f "$1" ] || { echo "$1: the page is not in the package (configure with -DPC_PAGE=...)" >&2; exit 1; }
  grep -q '<html' "$1"
  grep -q 'createPcModule' "$1"
}

case "$kind" in
  linux)
    DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
    check_tool "$work/stage/usr/bin/preservation_check" "" '\n'
    check_explainer "$work/stage/usr/bin/preservation_explain" ""
    check_grader "$work/stage/usr/bin/preservation_grade" ""
    printf 'a,b\n1,2\n3,2\n4,5\n' | "$work/stage/usr/bin/preservation_discover" - | grep -qx 'a->b'
    for page in preservation_check preservation_explain preservation_grade preservation_discover; do
      [ -f "$work/stage/usr/share/man/man1/$page.1.gz" ]
      [ -f "$work/stage/usr/share/man/hu/man1/$page.1.gz" ]
    done
    [ -f "$work/stage/usr/share/doc/preservation-check/examples/preserving.txt" ]
    [ -f "$work/stage/usr/share/doc/preservation-check/docs/explainer.md" ]
    [ -f "$work/stage/usr/share/doc/preservation-check/HACKING.md" ]
    check_page "$work/stage/usr/share/doc/preservation-check/preservation_check.html"
    echo "installed into a DESTDIR: ok"

    (cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
    deb=$(ls "$build"/preservation-check_"$version"_*.deb)
    lintian --fail-on error --tag-display-limit 0 "$deb"
    dpkg -I "$deb" | sed -n 's/^ Depends:/Depends (from dpkg-shlibdeps):/p'
    dpkg -i "$deb" >/dev/null
    check_page /usr/share/doc/preservation-check/preservation_check.html
    trap 'dpkg -r preservation-check >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
    check_tool /usr/bin/preservation_check "" '\n'
    check_explainer /usr/bin/preservation_explain ""
    check_grader /usr/bin/preservation_grade ""
    man -w preservation_check
    man -w preservation_explain
    man -w preservation_grade
    man -w preservation_discover
    [ "$(man -L hu -w preservation_check)" = /usr/share/man/hu/man1/preservation_check.1.gz ]
    [ "$(man -L hu -w preservation_explain)" = /usr/share/man/hu/man1/preservation_explain.1.gz ]
    [ "$(man -L hu -w preservation_grade)" = /usr/share/man/hu/man1/preservation_grade.1.gz ]
    # With the package installed, the pages' cross references resolve.
    mandoc -T lint man/preservation_check.1 man/preservation_explain.1 man/preservation_grade.1 \
      man/preservation_discover.1
    # mandoc measures a line after turning each letter outside ASCII into
    # an escape of 8 bytes, so nearly every Hungarian line is "longer than
    # 80 bytes"; that style note aside, the Hungarian pages lint clean.
    mandoc -T lint -W warning man/hu/preservation_check.1 man/hu/preservation_explain.1 \
      man/hu/preservation_grade.1 man/hu/preservation_discover.1
    # Lint passes a quote macro given a list; rendered, it nests the quotes
    # ("(‘hu, ‘hu_HU’’)"). Every opening quote closes before the next opens.
    for page in /usr/share/man/man1/preservation_check.1.gz /usr/share/man/man1/preservation_explain.1.gz \
                /usr/share/man/man1/preservation_grade.1.gz; do
      if LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -n "‘[^’]*‘"; then
        echo "$page: nested quotes when rendered" >&2
        exit 1
      fi
    done
    dpkg -r preservation-check >/dev/null
    ! command -v preservation_check >/dev/null
    echo "$(basename "$deb"): lintian, dpkg -i, man -w (English and Hungarian), mandoc -T lint, dpkg -r: ok"
    ;;
  windows)
    (cd "$build" && rm -f ./*.zip && cpack -G ZIP >/dev/null)
    zip="$build/preservation-check-$version-win64.zip"
    unzip -q "$zip" -d "$work"
    folder="$work/preservation-check-$version-win64"
    for f in preservation_check.exe preservation_explain.exe preservation_grade.exe preservation_discover.exe \
             README.txt LICENSE.txt \
             HACKING.txt examples/preserving.txt examples/grading/exercise.txt docs/explainer.md docs/grading.md; do
      [ -f "$folder/$f" ]
    done
    check_page "$folder/preservation_check.html"
    check_tool "$folder/preservation_check.exe" wine '\r\n'
    check_explainer "$folder/preservation_explain.exe" wine
    check_grader "$folder/preservation_grade.exe" wine
    echo "$(basename "$zip"): unpacked and run under Wine: ok"
    ;;
  *)
    echo "usage: $0 linux|windows BUILD" >&2
    exit 2
    ;;
esac
