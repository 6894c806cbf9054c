#!/usr/bin/env bash
# The scenes stay free of devices, captures and platforms: a scene (a file built with
# ZEPHLIT_SCENE, as CMakeLists.txt builds the scenes, the button and the bird) that includes any
# header of the edge but edge/window.h, of the captures, of the desktop or of a platform does not
# build, and says why; edge/window.h, the scenes' way to the window, builds. With the build tree's
# compile_commands.json, also that the build compiles every scene's file (the repository root's
# .cpp files but main.cpp) with ZEPHLIT_SCENE, as the probes here are.
#   bash tests/rooms/scenes_stay_out.sh C++-COMPILER [COMPILE_COMMANDS]
set -uo pipefail
compiler=$1 commands=${2:-}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
reason="devices, captures and platforms stay behind the edge"
failed=0 checked=0

# Compiles a scene's file that includes `header` alone; prints what the compiler said.
compile_scene()
{
    printf '#include "%s"\n' "$1" | "$compiler" -std=c++17 -fsyntax-only -DZEPHLIT_SCENE -I"$root" -x c++ - 2>&1
}

cd "$root" || exit 1
# platform/web/include/ holds a header for the libraries (GLFW's calls emscripten lacks), not one of ours.
for header in $(find edge capture desktop platform -path platform/web/include -prune -o -name '*.h' -print | sort); do
    checked=$((checked + 1))
    if [ "$header" = edge/window.h ]; then
        if ! out=$(compile_scene "$header"); then
            echo "FAIL a scene cannot include $header: $out"
            failed=$((failed + 1))
        fi
        continue
    fi
    out=$(compile_scene "$header")
    if [ $? -eq 0 ] || [[ "$out" != *"$reason"* ]]; then
        echo "FAIL a scene that includes $header builds, or fails for another reason: ${out:-no error}"
        failed=$((failed + 1))
    fi
done
if [ -n "$commands" ]; then
    for scene in $(ls ./*.cpp | grep -v '^./main.cpp$'); do
        checked=$((checked + 1))
        built=$(/usr/bin/python3 - "$commands" "$root/${scene#./}" <<'PY'
import json, sys
entries = [e for e in json.load(open(sys.argv[1])) if e["file"] == sys.argv[2]]
words = [w for e in entries for w in e.get("arguments") or e["command"].split()]
print("with" if entries and "-DZEPHLIT_SCENE" in words else "without" if entries else "not built")
PY
        )
        if [ "$built" != with ]; then
            echo "FAIL the build compiles ${scene#./} ${built} ZEPHLIT_SCENE"
            failed=$((failed + 1))
        fi
    done
fi
echo "rooms: $checked headers and scenes, $failed failed"
[ "$failed" -eq 0 ]
