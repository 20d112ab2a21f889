#!/usr/bin/env bash
# Builds the Debian package with package.sh (extra arguments go to CMake) and checks it: dpkg-deb -c must
# list the three programs, the menu entry, every icon and the notice; dpkg-deb -I must show the package fields and a
# Depends line naming the package of every shared library the programs link directly.
set -euo pipefail
cd "$(dirname "$0")/.."

log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$log" "$work"' EXIT
if ! scripts/package.sh "$@" >"$log" 2>&1; then
  cat "$log" >&2
  echo "check-package: building the package failed" >&2
  exit 1
fi
deb=$(tail -n 1 "$log")
echo "check-package: $deb"

failures=0
fail() {
  echo "check-package: $*" >&2
  failures=$((failures + 1))
}

listing=$(dpkg-deb -c "$deb")
info=$(dpkg-deb -I "$deb")
programs=(sonexa sonexa-sim sonexa-cli sonexa-measure sonexa-server)
icon_sizes=(16 32 48 64 128 256)

# Every program is an executable file owned by root.
for p in "${programs[@]}"; do
  grep -Eq "^-rwxr-xr-x root/root .* \./usr/bin/$p\$" <<<"$listing" || fail "no executable /usr/bin/$p"
done
files=(usr/share/applications/sonexa.desktop usr/share/icons/hicolor/scalable/apps/sonexa.svg usr/share/doc/sonexa/copyright)
for s in "${icon_sizes[@]}"; do files+=("usr/share/icons/hicolor/${s}x${s}/apps/sonexa.png"); done
for f in "${files[@]}"; do
  grep -Eq "^-rw-r--r-- root/root .* \./$f\$" <<<"$listing" || fail "no file /$f"
done

# The PNG icons have the size their folder names (width and height from the PNG header).
dpkg-deb -x "$deb" "$work/root"
for s in "${icon_sizes[@]}"; do
  png="$work/root/usr/share/icons/hicolor/${s}x${s}/apps/sonexa.png"
  [ -f "$png" ] || continue
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
  width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
  height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
  if [ "$width" -ne "$s" ] || [ "$height" -ne "$s" ]; then fail "${s}x${s} icon is ${width}x${height}"; fi
done
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$work/root/usr/share/applications/sonexa.desktop" || fail "the menu entry is not valid"
fi

field() { sed -n "s/^ $1: //p" <<<"$info"; }
[ "$(field Package)" = sonexa ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = sound ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
[ -n "$depends" ] || fail "no Depends line"
# The package names in Depends, one per line, without versions; alternatives (a | b) each count.
depends_names=$(sed -e 's/([^)]*)//g' -e 's/[,|]/\n/g' -e 's/ //g' <<<"$depends")

# Depends was computed from the binaries: the package of every library they link directly is in it.
for p in "${programs[@]}"; do
  bin="$work/root/usr/bin/$p"
  [ -f "$bin" ] || continue
  while read -r lib; do
    # ldd names a library as "soname => path", and the dynamic loader by its path alone (the window program
    # needs the loader by name for thread-local storage of libstdc++'s call_once, used by its worker thread).
    # awk reads to the end: leaving early could stop ldd with a broken pipe, which fails the script.
    path=$(ldd "$bin" | awk -v lib="$lib" 'found { next }
      $1 == lib && $2 == "=>" { print $3; found = 1 }
      $2 != "=>" { n = split($1, part, "/"); if (part[n] == lib) { print $1; found = 1 } }')
    [ -n "$path" ] || {
      fail "$p: $lib is not found"
      continue
    }
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null || true)
    pkg=${owner%%:*}
    if [ -z "$pkg" ]; then
      fail "$p: $lib ($path) belongs to no Debian package"
    elif ! grep -qxF "$pkg" <<<"$depends_names"; then
      fail "$p: $lib comes from $pkg, which Depends does not name"
    fi
  done < <(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done

if [ "$failures" -ne 0 ]; then
  echo "check-package: $failures problem(s) in $deb" >&2
  echo "$listing" >&2
  echo "$info" >&2
  exit 1
fi
echo "check-package: $(grep -c . <<<"$listing") entries; Depends: $depends"
