#!/usr/bin/python3
"""Checks a download's licence file (Debian's copyright format) against what its program has in it.

    licences.py FILE LINK_LINE_FILE... [--always NAME...]

Every library the program links in statically, found on its link lines (an archive, lib*.a, or
the compiler's runtime by -static-libgcc and -static-libstdc++), and each NAME given after
--always (a runtime the compiler links in unasked: MinGW-w64's, emscripten's) must be named in
the file's first Comment, which lists what the program holds; each licence that list names
("License: X.") must be quoted in a stand-alone "License: X" paragraph. Prints one line per fault
and exits 1, or prints the names found and exits 0.
"""
import re
import sys

# A linked-in archive or runtime flag, and the name a licence file gives it.
LIBRARIES = {
    "libraylib.a": "raylib",
    "libglfw3.a": "GLFW",
    "libgif.a": "giflib",
    "-static-libstdc++": "libstdc++",
    "-static-libgcc": "libgcc",
}
# The build's own archive of the game's objects, and GNU C library's empty archives of what is in
# libc itself since 2.34 (the C library stays the system's, loaded at run time).
OWN = {"objects.a", "librt.a", "libdl.a", "libpthread.a", "libm.a"}


def linked_in(link_files):
    names, unknown = [], []
    for path in link_files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for item in re.findall(r'[^\s"]+\.a(?=["\s]|$)|-static-lib(?:gcc|stdc\+\+)', text):
            base = item.rsplit("/", 1)[-1]
            if base in OWN or base.endswith(".dll.a"):
                continue
            name = LIBRARIES.get(base)
            if name is None:
                unknown.append(base)
            elif name not in names:
                names.append(name)
    return names, unknown


def main():
    args = sys.argv[1:]
    always = []
    if "--always" in args:
        at = args.index("--always")
        args, always = args[:at], args[at + 1:]
    if len(args) < 2:
        sys.exit("usage: licences.py FILE LINK_LINE_FILE... [--always NAME...]")
    with open(args[0], encoding="utf-8") as f:
        text = f.read().replace("\r\n", "\n")
    paragraphs = text.split("\n\n")
    comment = next((p for p in paragraphs if re.search(r"^Comment:", p, re.M)), "")
    comment = " ".join(line.strip() for line in comment.split("\n"))
    quoted = {p.split("\n", 1)[0][len("License: "):] for p in paragraphs
              if p.startswith("License: ") and "\n " in p}
    names, unknown = linked_in(args[1:])
    faults = [f"{item} is linked in, and no licence is known for it here" for item in unknown]
    for name in names + always:
        # A name stands alone: "libc++" is not named by "libc++abi".
        if not re.search(r"(?<![\w+-])" + re.escape(name) + r"(?![\w+-])", comment):
            faults.append(f"{name} is not named")
    for licence in dict.fromkeys(re.findall(r"License: (.+?)(?:\.(?=\s|$)|;)", comment)):
        if licence not in quoted:
            faults.append(f"the licence {licence} is named but not quoted")
    if faults:
        print("\n".join(faults))
        sys.exit(1)
    print(" ".join(names + always))


if __name__ == "__main__":
    main()
