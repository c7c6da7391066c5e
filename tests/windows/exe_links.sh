#!/usr/bin/env bash
# intro.exe is a GUI program that imports only Windows' own DLLs and exports the two GPU
# preference integers: exe_links.sh INTRO.EXE
set -euo pipefail
dump=$(x86_64-w64-mingw32-objdump -p "$1")
fail=0
grep -q 'Subsystem.*(Windows GUI)' <<<"$dump" || { echo "not a GUI-subsystem program"; fail=1; }
system_dlls='^(advapi32|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|opengl32|setupapi|shell32|user32|version|winmm|cfgmgr32|dinput8|uuid)\.dll$'
while read -r dll; do
  grep -qiE "$system_dlls" <<<"$dll" || { echo "imports a DLL that is not Windows' own: $dll"; fail=1; }
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$dump")
for symbol in NvOptimusEnablement AmdPowerXpressRequestHighPerformance; do
  # Export table lines: "[ordinal] name".
  grep -qE "^\s*\[\s*[0-9]+\] $symbol$" <<<"$dump" || { echo "does not export $symbol"; fail=1; }
done
echo "imports: $(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | tr '\n' ' ')"
exit $fail
