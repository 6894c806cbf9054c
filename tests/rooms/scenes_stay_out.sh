#!/usr/bin/env bash
# The rooms keep to their order (rooms/room.h): the scenes, the button and the bird at the root,
# the edge (whose edge/window.h is the scenes' one door), the captures, the platforms. Checked
# three ways:
# - every header of the game, included from a file of each room: it builds where the header's
#   room is that room's own or below it (the scenes: the door alone), and otherwise stops the
#   build saying why;
# - with the build tree's compile_commands.json, that the build compiles each of the game's files
#   as a file of the room its folder is;
# - with the build tree's room_links.txt (CMakeLists.txt), that each room's target links rooms
#   below it alone, and that no room's objects call a function a room above defines (nor the
#   game's one defined behind the door but in the edge): a declaration written out by hand links
#   no better than an include builds.
#   bash tests/rooms/scenes_stay_out.sh C++-COMPILER [COMPILE_COMMANDS [ROOM_LINKS]]
set -uo pipefail
compiler=$1 commands=${2:-} links=${3:-}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
scene_reason="devices, captures and platforms stay behind the edge"
up_reason="nothing behind the edge reaches up"
failed=0 checked=0

# The rooms' numbers, as rooms/room.h has them.
declare -A level=([PLATFORM]=1 [CAPTURE]=2 [EDGE]=3 [DOOR]=4 [GAME]=5)
rooms=(PLATFORM CAPTURE EDGE GAME)

fail()
{
    echo "FAIL $*"
    failed=$((failed + 1))
}

# The room a file of the game is in, by its folder.
room_of_file()
{
    case $1 in
        edge/window.h) echo DOOR ;;
        edge/*) echo EDGE ;;
        capture/*) echo CAPTURE ;;
        platform/*) echo PLATFORM ;;
        */*) echo none ;;
        *) echo GAME ;;
    esac
}

# Whether a file of room $1 may include a header of room $2.
may_include()
{
    local from=${level[$1]} to=${level[$2]}
    if [ "$1" = GAME ]; then
        [ "$to" -ge "${level[DOOR]}" ]
    else
        [ "$to" -le "$from" ] || { [ "$1" = EDGE ] && [ "$2" = DOOR ]; }
    fi
}

# What the compiler says of a file of room $1 that includes header $2 alone.
compile_in_room()
{
    printf '#include "%s"\n' "$2" |
        "$compiler" -std=c++17 -fsyntax-only -DZEPHLIT_ROOM="ZEPHLIT_ROOM_$1" -I"$root" -x c++ - 2>&1
}

cd "$root" || exit 1
# platform/web/include/ holds a header for the libraries (GLFW's calls emscripten lacks), not one of ours.
headers=$(find edge capture platform -path platform/web/include -prune -o -name '*.h' -print; ls ./*.h | sed 's|^\./||')
for header in $(sort <<<"$headers"); do
    named=$(sed -nE 's/^#define ZEPHLIT_HEADER_ROOM ZEPHLIT_ROOM_([A-Z]+)$/\1/p' "$header" | head -1)
    expected=$(room_of_file "$header")
    checked=$((checked + 1))
    if [ "$named" != "$expected" ]; then
        fail "$header names its room ${named:-nowhere}, not $expected, the room of its folder"
        continue
    fi
    for room in "${rooms[@]}"; do
        out=$(compile_in_room "$room" "$header")
        if may_include "$room" "$expected"; then
            # Only the rooms' refusals count: a platform's header may need that platform's own.
            if [[ "$out" == *"$scene_reason"* || "$out" == *"$up_reason"* ]]; then
                fail "a file of room $room cannot include $header: $out"
            fi
        else
            reason=$up_reason
            [ "$room" = GAME ] && reason=$scene_reason
            if [[ "$out" != *"$reason"* ]]; then
                fail "a file of room $room that includes $header builds, or fails for another reason: ${out:-no error}"
            fi
        fi
    done
done

if [ -n "$commands" ]; then
    # Every file of the game the build compiles, and the room it compiles it in.
    built=$(/usr/bin/python3 - "$commands" "$root" <<'PY'
import collections, json, os, re, subprocess, sys
commands, root = sys.argv[1], sys.argv[2]
ours = set(subprocess.check_output(["git", "-C", root, "ls-files", "*.cpp", "*.c"], text=True).split())
rooms = collections.defaultdict(set)
for entry in json.load(open(commands)):
    path = os.path.relpath(entry["file"], root)
    if path not in ours or path.startswith(("tests/", "bench/")):
        continue
    words = entry.get("arguments") or entry["command"].split()
    named = [m.group(1) for w in words for m in [re.match(r"-DZEPHLIT_ROOM=ZEPHLIT_ROOM_([A-Z]+)$", w)] if m]
    # A test may build a file of the game into itself, in no room.
    rooms[path].add(named[0] if named else "")
for path in sorted(rooms):
    print(path, ",".join(sorted(r for r in rooms[path] if r)) or "none")
PY
    )
    while read -r file room; do
        [ -n "$file" ] || continue
        checked=$((checked + 1))
        expected=$(room_of_file "$file")
        if [ "$room" != "$expected" ]; then
            fail "the build compiles $file in room $room, not $expected"
        fi
    done <<<"$built"
fi

if [ -n "$links" ]; then
    # A line a target: "zephlit_edge: zephlit_libs;zephlit_captures;zephlit_platform".
    declare -A target_room=([zephlit_scenes]=GAME [zephlit_edge]=EDGE [zephlit_captures]=CAPTURE
        [zephlit_platform]=PLATFORM [zephlit_geometry]=PLATFORM [zephlit_window_icon]=PLATFORM)
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        target=${line%%:*}
        checked=$((checked + 1))
        from=${target_room[$target]:-}
        if [ -z "$from" ]; then
            fail "room_links.txt names $target, which is no room's target"
            continue
        fi
        IFS=';' read -ra linked <<<"${line#*: }"
        for to_target in "${linked[@]}"; do
            to=${target_room[$to_target]:-}
            [ -n "$to" ] || continue
            if [ "$to_target" = "$target" ] || [ "${level[$to]}" -gt "${level[$from]}" ] ||
                { [ "$from" = GAME ] && [ "$to" != EDGE ]; }; then
                fail "$target (room $from) links $to_target (room $to): a room links the rooms below it alone"
            fi
        done
    done <"$links"
fi
if [ -n "$links" ]; then
    # What each room's objects call and define, from the build tree the links file is in.
    calls=$(/usr/bin/python3 - "$(dirname "$links")/CMakeFiles" <<'PY'
import glob, os, subprocess, sys
objects = sys.argv[1]
rooms = {"zephlit.dir": "GAME", "zephlit_loop.dir": "GAME", "zephlit_scenes.dir": "GAME",
         "zephlit_edge.dir": "EDGE", "zephlit_captures.dir": "CAPTURE", "zephlit_platform.dir": "PLATFORM",
         "zephlit_geometry.dir": "PLATFORM", "zephlit_window_icon.dir": "PLATFORM"}
level = {"PLATFORM": 1, "CAPTURE": 2, "EDGE": 3, "GAME": 5}
defined, called = {}, []
for folder, room in rooms.items():
    for obj in glob.glob(os.path.join(objects, folder, "**", "*.o"), recursive=True):
        name = os.path.relpath(obj, objects)
        for line in subprocess.run(["nm", "--defined-only", "-g", obj], capture_output=True, text=True).stdout.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[1] in "TDBRW":
                defined.setdefault(parts[2], room)
        for line in subprocess.run(["nm", "--undefined-only", obj], capture_output=True, text=True).stdout.splitlines():
            called.append((name, room, line.split()[-1]))
names = {}
for obj, room, symbol in called:
    where = defined.get(symbol)
    if where is None or where == room:
        continue
    if level[where] > level[room] or room == "GAME" and where != "EDGE":
        if symbol not in names:
            names[symbol] = subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip()
        print(f"{obj} (room {room}) calls {names[symbol]}, defined in room {where}")
print("checked")
PY
    )
    checked=$((checked + 1))
    while IFS= read -r line; do
        case $line in
            checked) ;;
            *) fail "$line: a room reaches the rooms below it alone, the game the edge alone" ;;
        esac
    done <<<"$calls"
    [[ $calls == *checked ]] || fail "the rooms' objects could not be read: $calls"
fi
echo "rooms: $checked headers, files and targets, $failed failed"
[ "$failed" -eq 0 ]
