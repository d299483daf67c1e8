#!/usr/bin/env bash
# Installs the Debian packages that one kind of work needs, skipping those
# already installed. Every kind includes build's; test and web add their own
# beside it, and ci has them all.
#
#   scripts/install_dependencies.sh build   # compiler, CMake, the JSON
#                                           #   library and Python (which
#                                           #   compiles the message
#                                           #   catalogs): the executables
#   scripts/install_dependencies.sh test    # + GoogleTest, gettext and
#                                           #   python3-jsonschema: the
#                                           #   tests, the catalog check and
#                                           #   the JSON schema check;
#                                           #   locales and the hu_HU.UTF-8
#                                           #   locale: the C library's
#                                           #   reasons in Hungarian;
#                                           #   texlive-latex-base, lmodern
#                                           #   and poppler-utils: the check
#                                           #   that the LaTeX reports
#                                           #   compile with outline fonts
#                                           #   and copy as text;
#                                           #   python3-markdown and cmark:
#                                           #   that the Markdown ones
#                                           #   render in both
#   scripts/install_dependencies.sh web     # + Emscripten, Chromium and
#                                           #   Selenium: the page and its
#                                           #   browser tests
#   scripts/install_dependencies.sh ci      # + clang, MinGW-w64, Wine, the
#                                           #   packaging checks, Emscripten,
#                                           #   Chromium, and R's mlbench
#                                           #   (two UCI tables whose
#                                           #   dependencies are counted in
#                                           #   print): all of
#                                           #   bash .ci/run
set -euo pipefail

kind="${1:-build}"
packages=(cmake g++ make nlohmann-json3-dev python3)
case "$kind" in
  build) ;;
  test) packages+=(libgtest-dev gettext locales python3-jsonschema
                   texlive-latex-base lmodern poppler-utils python3-markdown
                   cmark) ;;
  web) packages+=(python3 emscripten chromium chromium-driver
                  python3-selenium) ;;
  ci) packages+=(libgtest-dev gettext locales python3-jsonschema
                 texlive-latex-base lmodern poppler-utils python3-markdown cmark
                 googletest clang libclang-rt-14-dev
                 clang-format clang-tidy g++-mingw-w64-x86-64-posix wine
                 wine64 dpkg-dev lintian mandoc man-db unzip emscripten
                 chromium chromium-driver python3-selenium r-cran-mlbench) ;;
  *) echo "usage: $0 build|test|web|ci" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$p")
done
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests read the C library's Hungarian reasons, which need the locale.
if [ "$kind" != build ] && ! locale -a 2>/dev/null | grep -qx 'hu_HU.utf8'; then
  echo "== generating the hu_HU.UTF-8 locale"
  "${sudo[@]}" localedef -i hu_HU -f UTF-8 hu_HU.UTF-8
fi
