#!/usr/bin/env bash
# Extracts every marked text (tr, tr_n) of the tools, the reports and the
# page into po/preservation-check.pot, and merges it into each po/LANG.po,
# where new texts then wait for their translation (msgfmt --statistics
# counts them). Needs Debian's gettext.
#
#   scripts/update_catalogs.sh          # rewrite the template and catalogs
#   scripts/update_catalogs.sh --check  # fail when the template is stale
set -euo pipefail
cd "$(dirname "$0")/.."

pot=po/preservation-check.pot
sources=$(git ls-files 'tool/*.cc' 'web/*.cc' 2>/dev/null || ls tool/*.cc web/*.cc)
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT
# Texts are sorted, locations name files without line numbers, and the
# creation date is left out, so that the template changes only when a text
# does, not when code moves.
xgettext --language=C++ --from-code=UTF-8 --keyword=tr --keyword=tr_n:1,2 \
  --add-comments=TRANSLATORS: --sort-output --add-location=file --no-wrap \
  --package-name=preservation_check --msgid-bugs-address=preservation-check@example.org \
  -o - $sources | sed -e '/^"POT-Creation-Date:/d' > "$fresh"

if [ "${1:-}" = "--check" ]; then
  if ! cmp -s "$fresh" "$pot"; then
    echo "$pot is not current: run scripts/update_catalogs.sh" >&2
    diff -u "$pot" "$fresh" | head -40 >&2 || true
    exit 1
  fi
  for po in po/*.po; do
    stats=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1) || {
      echo "$stats" >&2
      exit 1
    }
    echo "$po: $stats"
    if echo "$stats" | grep -q -E 'untranslated|fuzzy'; then
      echo "$po is incomplete" >&2
      exit 1
    fi
    # Every text of the template, and no other, is in the catalog.
    missing=$(msgcmp --use-untranslated "$po" "$pot" 2>&1) || {
      echo "$missing" >&2
      exit 1
    }
  done
  exit 0
fi

cp "$fresh" "$pot"
for po in po/*.po; do
  msgmerge --quiet --update --backup=none --no-wrap --sort-output \
    --add-location=file "$po" "$pot"
done
