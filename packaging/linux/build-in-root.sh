#!/usr/bin/env bash
# Runs inside the Debian 11 build root (scripts/release.sh puts the sources under /build): builds
# GLFW and raylib once into /build/prefix, then the game against them, and writes into /build/out
#   zephlit_VERSION_ARCH.deb     and      Zephlit/   the tarball's folder
# Only libc, libm, libGL, libX11 and the X11 and Wayland libraries GLFW opens at run time stay outside
# the binary; giflib and the C++ runtime are linked in from Debian 11's static libraries. ARCH is the
# Debian architecture built for: amd64 (this machine's, the default) or arm64, with Debian's cross tools.
#   build-in-root.sh VERSION JOBS [ARCH]
set -euo pipefail
version=$1
jobs=$2
arch=${3:-amd64}
prefix=/build/prefix
src=/build/zephlit-$version
out=/build/out
# dpkg-buildflags and dpkg-shlibdeps ask for the architecture built for.
export DEB_HOST_ARCH=$arch
multiarch=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
# The compilers and tools for that architecture: the machine's own, or the cross ones by its name.
tools=
cmake_cross=()
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    tools=$multiarch-
    cat >/build/cross.cmake <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR $(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null))
set(CMAKE_C_COMPILER ${tools}gcc)
set(CMAKE_CXX_COMPILER ${tools}g++)
set(PKG_CONFIG_EXECUTABLE ${tools}pkg-config)
TOOLCHAIN
    cmake_cross=(-DCMAKE_TOOLCHAIN_FILE=/build/cross.cmake)
fi
# Paths of this root's build folders do not go into the binaries.
reproducible_flags="-ffile-prefix-map=/build=/usr/src"
# Hardened as Debian builds its own packages: fortified calls, the strong stack protector, RELRO
# with immediate binding, PIE. The prefix map above replaces dpkg's own (of the working folder).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath"
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$cppflags $(dpkg-buildflags --get CFLAGS) $reproducible_flags"
cxxflags="$cppflags $(dpkg-buildflags --get CXXFLAGS) $reproducible_flags"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# GLFW with both of its Linux backends, and raylib patched for Wayland (as scripts/setup.sh builds them).
glfw_backends=(-DGLFW_BUILD_WAYLAND=ON -DGLFW_BUILD_X11=ON)
raylib_patch=$src/platform/linux/raylib-wayland.patch
# raylib drawing through OpenGL 2.1, as scripts/setup.sh builds it.
raylib_graphics=GRAPHICS_API_OPENGL_21

say() { printf 'release (Debian 11, %s): %s\n' "$arch" "$*"; }

build_glfw()
{
    say "building GLFW"
    cmake -S /build/src/glfw -B /build/deps/glfw "${cmake_cross[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF "${glfw_backends[@]}" \
        -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF >/dev/null
    cmake --build /build/deps/glfw -j"$jobs" >/dev/null
    cmake --install /build/deps/glfw >/dev/null
}

# raylib 6.0's CMake project asks for CMake 3.25 and Debian 11 has 3.18: its own Makefile builds
# the library, and a small package file lets the game's CMake find it as it finds an installed one.
build_raylib()
{
    say "building raylib"
    rm -rf /build/deps/raylib
    cp -a /build/src/raylib /build/deps/raylib
    patch -d /build/deps/raylib -p1 --forward --quiet <"$raylib_patch"
    make -C /build/deps/raylib/src -j"$jobs" CC="${tools}gcc" AR="${tools}ar" PLATFORM=PLATFORM_DESKTOP_GLFW RAYLIB_LIBTYPE=STATIC \
        GRAPHICS="$raylib_graphics" RAYLIB_BUILD_MODE=RELEASE USE_EXTERNAL_GLFW=TRUE CUSTOM_CFLAGS="-I$prefix/include $cflags" \
        >/dev/null
    install -D -m 644 /build/deps/raylib/src/libraylib.a "$prefix/lib/libraylib.a"
    install -m 644 /build/deps/raylib/src/{raylib.h,raymath.h,rlgl.h} "$prefix/include/"
    local config=$prefix/lib/cmake/raylib
    mkdir -p "$config"
    cat >"$config/raylib-config.cmake" <<CONFIG
include(CMakeFindDependencyMacro)
find_dependency(glfw3 3.4)
add_library(raylib STATIC IMPORTED)
set_target_properties(raylib PROPERTIES
    IMPORTED_LOCATION "$prefix/lib/libraylib.a"
    INTERFACE_INCLUDE_DIRECTORIES "$prefix/include"
    INTERFACE_LINK_LIBRARIES "glfw;X11;m;dl;pthread;rt")
CONFIG
    cat >"$config/raylib-config-version.cmake" <<CONFIG
set(PACKAGE_VERSION 6.0.0)
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION OR NOT PACKAGE_FIND_VERSION_MAJOR EQUAL 6)
    set(PACKAGE_VERSION_UNSUITABLE TRUE)
else()
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
CONFIG
}

build_game()
{
    say "building zephlit $version"
    rm -rf /build/game "$out"
    cmake -S "$src" -B /build/game "${cmake_cross[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_INSTALL_PREFIX=/usr -DZEPHLIT_INSTALL_BINDIR=games -DBUILD_TESTING=OFF -DGIF_LIBRARY=/usr/lib/$multiarch/libgif.a \
        -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
        -DCMAKE_EXE_LINKER_FLAGS="$ldflags -static-libstdc++ -static-libgcc" >/dev/null
    cmake --build /build/game -j"$jobs" >/dev/null
    # shellcheck disable=SC2086 # the flags are words
    "${tools}g++" $cxxflags $ldflags -Wall -Wextra -Werror -std=c++17 -static-libstdc++ -static-libgcc \
        -o /build/game/launcher "$src/packaging/tarball/launcher.cpp"
}

# The installed tree under /build/stage, as dpkg-deb packs it.
stage_package()
{
    local stage=/build/stage
    rm -rf "$stage"
    DESTDIR=$stage cmake --install /build/game >/dev/null
    # As Debian's own packages strip: no symbols, no compiler notes.
    "${tools}strip" --remove-section=.comment --remove-section=.note "$stage/usr/games/zephlit"
}

# dpkg-shlibdeps wants a source package's control file to read; this is the smallest it takes.
package_depends()
{
    local dir=/build/shlibdeps
    rm -rf "$dir"
    mkdir -p "$dir/debian"
    printf 'Source: zephlit\n\nPackage: zephlit\nArchitecture: %s\n' "$arch" >"$dir/debian/control"
    (cd "$dir" && dpkg-shlibdeps -O /build/stage/usr/games/zephlit) | sed -n 's/^shlibs:Depends=//p'
}

make_deb()
{
    local stage=/build/stage depends installed
    # GLFW opens these at run time, so dpkg-shlibdeps cannot see them; libX11 itself it finds.
    depends="$(package_depends), libx11-xcb1, libxcursor1, libxext6, libxi6, libxinerama1, libxrandr2, libxrender1, libxxf86vm1"
    # And on Wayland these; libdecor, which draws the window's frame where the compositor does not
    # (GNOME), only where it is there (Debian 12 on).
    depends="$depends, libegl1, libwayland-client0, libwayland-cursor0, libwayland-egl1, libxkbcommon0"
    local recommends="libdecor-0-0, libdecor-0-plugin-1-cairo"
    installed=$(du -s --apparent-size -k "$stage" | cut -f1)
    mkdir -p "$stage/DEBIAN"
    sed -e "s/%DEPENDS%/$depends/" -e "s/%RECOMMENDS%/$recommends/" -e "s/%ARCHITECTURE%/$arch/" \
        -e "s/%INSTALLED_SIZE%/$installed/" /build/game/deb-control.in \
        >"$stage/DEBIAN/control"
    (cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
    normalise "$stage"
    mkdir -p "$out"
    dpkg-deb --root-owner-group -Zxz --build "$stage" "$out/zephlit_${version}_$arch.deb" >/dev/null
}

make_folder()
{
    local folder=$out/Zephlit
    mkdir -p "$folder/bin" "$folder/Assets"
    install -m 755 /build/stage/usr/games/zephlit "$folder/bin/zephlit"
    "${tools}strip" --remove-section=.comment --remove-section=.note -o "$folder/zephlit" /build/game/launcher
    install -m 644 "$src/Assets/birddrawing.png" "$folder/Assets/"
    local machine="64-bit x86"
    [ "$arch" = amd64 ] || machine="64-bit ARM"
    sed -e "s/@VERSION@/$version/" -e "s/@MACHINE@/$machine/" "$src/packaging/tarball/README.txt" >"$folder/README.txt"
    install -m 644 /build/stage/usr/share/doc/zephlit/copyright "$folder/COPYRIGHT.txt"
    normalise "$folder"
}

# Modes that do not depend on the caller's umask, and the last commit's time on everything.
normalise()
{
    find "$1" -type d -exec chmod 755 {} +
    find "$1" -type f -exec chmod go-w,a+r {} +
    find "$1" -depth -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
}

main()
{
    # Libraries built with other flags or otherwise (an older release script) are built again.
    local built_as
    built_as="$cflags; glfw ${glfw_backends[*]}; raylib $raylib_graphics $(sha256sum <"$raylib_patch" | cut -d' ' -f1)"
    [ "$(cat "$prefix/flags" 2>/dev/null)" = "$built_as" ] || rm -rf "$prefix" /build/deps
    mkdir -p "$prefix"
    echo "$built_as" >"$prefix/flags"
    [ -f "$prefix/lib/libglfw3.a" ] || build_glfw
    [ -f "$prefix/lib/libraylib.a" ] || build_raylib
    build_game
    stage_package
    make_deb
    make_folder
    say "built $out/zephlit_${version}_$arch.deb and $out/Zephlit"
}

main
