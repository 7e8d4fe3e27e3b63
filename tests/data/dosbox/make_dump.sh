#!/usr/bin/env bash
# Makes memory.rle: the first MiB of a DOSBox session's memory as its shell
# leaves it for a program, taken by dump_memory.asm and written in the run
# encoding that the layout tests decode. Needs Debian's dosbox, nasm and
# python3; runs headless. Usage: make_dump.sh [OUTPUT] (default: memory.rle
# beside this script).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
output="${1:-$here/memory.rle}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

nasm -f bin -o "$work/DUMPMEM.COM" "$here/dump_memory.asm"
cat > "$work/dosbox.conf" <<CONF
[sdl]
output=surface
[mixer]
nosound=true
[autoexec]
mount c "$work"
c:
set QUILL_TEST=written by the dump script
set PATH=Z:\\;C:\\
DUMPMEM.COM
exit
CONF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 \
  dosbox -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 || true
dump="$work/MEMORY.BIN"
if [ ! -f "$dump" ] || [ "$(stat -c %s "$dump")" -ne 1048576 ]; then
  echo "no 1 MiB dump was written; DOSBox said:" >&2
  cat "$work/dosbox.log" >&2
  exit 1
fi

# The run encoding, over 16-bit units (text-mode screen memory alternates
# character and attribute bytes): a control byte c, then for c < 128 the next
# c + 1 units as they are, for c >= 128 one unit repeated c - 126 times.
python3 - "$dump" "$output" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
units = [data[i:i + 2] for i in range(0, len(data), 2)]
out = bytearray()
i = 0
while i < len(units):
    j = i
    while j < len(units) and j - i < 129 and units[j] == units[i]:
        j += 1
    if j - i >= 2:
        out.append(j - i + 126)
        out += units[i]
        i = j
        continue
    j = i
    while j < len(units) and j - i < 128 and not (j + 1 < len(units) and units[j] == units[j + 1]):
        j += 1
    out.append(j - i - 1)
    out += b''.join(units[i:j])
    i = j
open(sys.argv[2], 'wb').write(out)
PY
echo "wrote $output ($(stat -c %s "$output") bytes)"
