#!/bin/bash
# Sets up the machine, builds, and runs the installer in a fresh Wine prefix with a
# simulated label printer plugged in (on $DISPLAY when set, otherwise under Xvfb,
# driven automatically). Prints where the screenshots are and what was installed.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
root=$src/build
"$src/scripts/setup.sh"
"$src/scripts/build.sh" "$root"
export WINE_TEMPLATE_PREFIX=$root/x86_64/wine-template
export SETUP_EXE=$root/x86_64/LabelPrinterSetup.exe
export ARTIFACT_DIR=$root/artifacts
echo "Built: $root/i686/LabelPrinterSetup.exe (shipped, 32-bit) and $SETUP_EXE (64-bit, run here)"
# In a process scope of its own: when the run ends, fails or is interrupted (Ctrl-C), its
# display, wineserver and Wine programs are stopped, and one left running fails the run.
exec python3 "$src/scripts/scope.py" run --name labelprinter-run -- python3 "$src/scripts/demo.py"
