# Writes the window's icon images into a C++ source, run at build time (cmake -P): each PNG's
# bytes as an array, with nothing of the build (no path, no time) in the file, so the same PNGs
# give the same program wherever and whenever it is built. The PNGs are the desktop's icons,
# drawn by scripts/icons.py; the game needs neither Pillow nor its Assets/ folder for them.
#   cmake -DOUTPUT=FILE.cpp -DPNGS="a.png;b.png" -P embed_icons.cmake
set(source "// Made by platform/desktop/embed_icons.cmake from packaging/icons/ at build time.\n")
string(APPEND source "#include \"platform/desktop/window_icon_images.h\"\n\n")
set(index 0)
set(table "")
foreach(png IN LISTS PNGS)
    file(READ "${png}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR bytes "${digits} / 2")
    # Sixteen bytes a line.
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " hex "${hex}")
    get_filename_component(name "${png}" NAME)
    string(APPEND source "// ${name}\nstatic const unsigned char image${index}[] = {\n    ${hex}\n};\n\n")
    string(APPEND table "    { image${index}, ${bytes} },\n")
    math(EXPR index "${index} + 1")
endforeach()
string(APPEND source "const WindowIconImage windowIconImages[] = {\n${table}};\n")
string(APPEND source "const int windowIconImageCount = ${index};\n")
# Written only when it changes, so that a reconfigure rebuilds nothing.
file(WRITE "${OUTPUT}.new" "${source}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")
