#!/usr/bin/env bash
# Makes the Windows zip's README.TXT from the texts the Linux documents are made of, so that the
# two cannot drift: the README's "Windows" section, then the sections of both man pages that a
# Windows sysop needs (what each program does, its options, the JSON fields, QUORLCFG's keys and
# colours, the exit statuses), as the pages read on Windows (their register `windows` set to 1),
# rendered to plain text with groff; UTF-8 with a byte-order mark, as Notepad takes it, and
# CR LF line ends.
#   packaging/make-windows-readme.sh VERSION OUT_FILE
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
version=${1:?usage: packaging/make-windows-readme.sh VERSION OUT_FILE}
out=${2:?usage: packaging/make-windows-readme.sh VERSION OUT_FILE}
command -v groff >/dev/null || { echo "README.TXT needs groff (apt-get install groff-base)" >&2; exit 1; }

# The README's "## Windows" section as man-page text: ### headings, paragraphs, lists, fenced
# code, inline marks dropped (a command in backticks kept on one line). A table, which plain
# text cannot keep, stops the build.
windows_section() {
  awk '
    function inline(s,   out, i, c, code) {
      gsub(/\\/, "\\e", s)
      gsub(/\*\*/, "", s)
      while (match(s, /\[[^]]*\]\([^)]*\)/)) {
        link = substr(s, RSTART, RLENGTH)
        sub(/\]\(.*/, "", link)
        s = substr(s, 1, RSTART - 1) substr(link, 2) substr(s, RSTART + RLENGTH)
      }
      out = ""
      for (i = 1; i <= length(s); i++) {
        c = substr(s, i, 1)
        if (c == "`") { code = !code; continue }
        out = out (code && c == " " ? "\\ " : c)
      }
      if (out ~ /^[.\047]/) out = "\\&" out
      return out
    }
    /^## / { if (inside) exit; inside = ($0 == "## Windows"); next }
    !inside { next }
    /^```/ {
      if (code) { print ".EE"; print ".RE"; code = 0 } else { print ".PP"; print ".RS 4"; print ".EX"; code = 1 }
      paragraph = 1
      next
    }
    code { print inline($0); next }
    /^[ \t]*$/ { paragraph = 1; next }
    /^\|/ { print "README.md: a table in the Windows section, which README.TXT cannot show" > "/dev/stderr"; failed = 1; exit 1 }
    /^!\[/ { next }
    /^### / { sub(/^### /, ""); print ".SS \"" inline($0) "\""; paragraph = 0; next }
    /^- / { sub(/^- /, ""); print ".IP \\(bu 2"; print inline($0); paragraph = 0; next }
    /^[0-9]+\. / { number = $1; sub(/^[0-9]+\. /, ""); print ".IP " number " 4"; print inline($0); paragraph = 0; next }
    {
      if (paragraph) print ".PP"
      paragraph = 0
      sub(/^[ \t]+/, "")
      print inline($0)
    }
    END { if (!failed && !inside) { print "README.md has no Windows section" > "/dev/stderr"; exit 1 } }
  ' "$source_dir/README.md"
}

# The named sections of a man page, each as a subsection (.SS), after what the page sets up
# before its first section; a section missing stops the build.
man_sections() {  # PAGE SECTION...
  local page=$1
  shift
  awk -v wanted="$(printf '%s|' "$@")" -v page="$(basename "$page")" '
    BEGIN { n = split(wanted, w, "|"); for (i = 1; i < n; i++) want[w[i]] = 1 }
    /^\.SH/ {
      name = $0
      sub(/^\.SH[ \t]+/, "", name)
      gsub(/"/, "", name)
      inside = (name in want)
      if (inside) { print ".SS \"" name "\""; found[name] = 1 }
      begun = 1
      next
    }
    !begun { if ($0 !~ /^\.(TH|\\")/) print; next }
    inside { print }
    END {
      for (name in want) if (!(name in found)) { print page ": no section " name > "/dev/stderr"; bad = 1 }
      exit bad
    }
  ' "$page"
}

# No page header or footer (the man macros are loaded as an-old, so that .TH keeps these), no
# hyphenation, no line broken at a hyphen (an option or a path stays whole), a ragged margin.
document() {
  cat <<ROFF
.de1 PT
..
.de1 BT
..
.TH README.TXT 1 "" "quorl $version"
.nh
.cflags 0 - \- \[hy] \[en] \[em]
.ad l
.SH "QUORL $version FOR WINDOWS"
ROFF
  windows_section
  echo '.SH QUORL.EXE'
  man_sections "$source_dir/man/QUORL.1" NAME SYNOPSIS DESCRIPTION OPTIONS JSON "EXIT STATUS"
  echo '.SH QUORLCFG.EXE'
  man_sections "$source_dir/man/QUORLCFG.1" NAME SYNOPSIS DESCRIPTION OPTIONS KEYS COLOURS "EXIT STATUS"
}

roff=$(document)
text=$(groff -k -Kutf8 -m an-old -Tutf8 -P-cbou -rwindows=1 -rHY=0 -ww <<<"$roff" 2>"$out.warnings") || {
  cat "$out.warnings" >&2
  rm -f "$out.warnings"
  exit 1
}
if [ -s "$out.warnings" ]; then
  cat "$out.warnings" >&2
  rm -f "$out.warnings"
  exit 1
fi
rm -f "$out.warnings"
# Plain text: the typographer's hyphens, quotes and minus signs as the keyboard types them, no
# blank line before or after, none doubled, no trailing spaces; then the byte-order mark and
# CR LF ends.
{
  printf '\xef\xbb\xbf'
  sed -e 's/‐/-/g; s/−/-/g; s/[‘’]/'"'"'/g; s/[“”]/"/g; s/[ \t]*$//' <<<"$text" |
    awk '/./ { if (blank && begun) print ""; blank = 0; begun = 1; print; next } { blank = 1 }' |
    sed 's/$/\r/'
} >"$out"
