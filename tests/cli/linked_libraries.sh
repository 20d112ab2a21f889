#!/bin/sh
# The console programs stay small: none of them may load a widget, GUI, multimedia or SVG library, not
# even through another library. Usage: linked_libraries.sh PROGRAM...  (each checked with ldd, which
# lists every library the program loads, and readelf for the ones it names itself).
status=0
for program in "$@"; do
  if ! libraries=$(ldd "$program"); then
    echo "linked_libraries: ldd failed on $program" >&2
    status=1
    continue
  fi
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  echo "$(basename "$program") names: $(echo $needed)"
  bad=$(printf '%s\n' "$libraries" | awk '{print $1}' | grep -E 'libQt6(Widgets|Gui|Multimedia|Svg|OpenGL|Quick|Qml)|libGL|libEGL|libX11|libxcb|libpulse|libasound|libfontconfig|libfreetype')
  if [ -n "$bad" ]; then
    echo "linked_libraries: $(basename "$program") loads libraries it must not:" $bad >&2
    status=1
  fi
done
exit $status
