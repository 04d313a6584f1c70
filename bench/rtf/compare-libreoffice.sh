#!/usr/bin/env bash
# Compares the words merkos reads from RTF files with the words LibreOffice reads from them, and
# checks that read -> write -> read keeps each file's text. Needs a build (rtfconv and
# rtf_roundtrip in build/bin) and LibreOffice (soffice); works offline.
#   bench/rtf/compare-libreoffice.sh FOLDER...
# Prints the files whose words differ and a summary line. LibreOffice's text export leaves out
# some text that it shows (positioned paragraphs, hidden text included): differences are leads,
# not verdicts.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="${MERKOS_BIN:-$root/build/bin}"
soffice="$(command -v soffice || true)"
[ -n "$soffice" ] || { echo "LibreOffice (soffice) is not installed" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/lo" "$work/home"

i=0
for folder in "$@"; do
    for file in "$folder"/*.rtf; do
        [ -f "$file" ] || continue
        i=$((i + 1))
        cp "$file" "$work/in/$(printf '%04d' "$i")-$(basename "$file")"
    done
done
[ "$i" -gt 0 ] || { echo "no .rtf files" >&2; exit 2; }

# One run for all files; a scratch profile keeps the user's own LibreOffice settings untouched.
HOME="$work/home" "$soffice" -env:UserInstallation="file://$work/home/lo" --headless \
    --convert-to "txt:Text (encoded):UTF8" --outdir "$work/lo" "$work/in"/*.rtf >/dev/null 2>&1 || true

# Words as a reader sees them: list markers at the start of a line and the byte-order mark are
# no words, white space of any kind separates them.
words() {
    sed -e '1s/^\xEF\xBB\xBF//' -e 's/^[[:space:]]*\([•·]\|[0-9]\+\.\)[[:space:]]//' "$1" | tr -s '[:space:]' '\n' | sed -e '/^$/d' -e '$a\'
}

same=0
for input in "$work/in"/*.rtf; do
    name="$(basename "$input" .rtf)"
    QT_QPA_PLATFORM=offscreen "$bin/rtfconv" --text "$input" "$work/$name.merkos.txt" 2>/dev/null
    # LibreOffice writes no file for a document without text.
    [ -f "$work/lo/$name.txt" ] || : >"$work/lo/$name.txt"
    if diff -q <(words "$work/lo/$name.txt") <(words "$work/$name.merkos.txt") >/dev/null; then
        same=$((same + 1))
    else
        echo "${name#*-}.rtf: other words than LibreOffice"
    fi
done
echo "$same of $i files give LibreOffice's words"
QT_QPA_PLATFORM=offscreen "$bin/rtf_roundtrip" "$work/in" 2>/dev/null | sed "s|$work/in/[0-9]*-||"
