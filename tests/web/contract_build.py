"""The web build's reading of the page–game contract (platform/web/page_contract.json, which the
build writes as the first of its libraries, page_contract_library.js): the game's JavaScript
libraries take each name from it as emcc links them, and a name it lacks must fail the
link with the name said, rather than reach the page as "undefined". The link is the web build's own
(its libraries in its order, from build-web's link line) around an empty main, which emcc makes in
a fraction of a second: once with the contract as it is, and once for each name the libraries
take, with the contract as the build reads it less that name. Part of the browser walk-through's
run (tests/web/run.sh).

    /usr/bin/python3 tests/web/contract_build.py BUILD_DIR

Prints a line per check; the last line is "web contract: N passed, N failed"."""

import os
import re
import concurrent.futures
import shlex
import shutil
import subprocess
import sys
import tempfile

import page_contract

# The game's link line, as CMake wrote it for the web build.
LINK_LINE = os.path.join("CMakeFiles", "zephlit.dir", "link.txt")
LIBRARY_OPTION = "--js-library="
LINKS_AT_ONCE = 4
# A name a library takes from the contract, as emscripten's macros write it.
TAKEN = re.compile(r"\{\{\{\s*zephlitPage\.([A-Za-z_.]+)\s*\}\}\}")


def libraries(build):
    """The JavaScript libraries the web build links, in its order."""
    with open(os.path.join(build, LINK_LINE), encoding="utf-8") as f:
        return [word[len(LIBRARY_OPTION):] for word in shlex.split(f.read()) if word.startswith(LIBRARY_OPTION)]


def names_taken(paths):
    """Each name the libraries take from the contract (its path in the contract), once, in order."""
    names = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for name in TAKEN.findall(f.read()):
                if name not in names:
                    names.append(name)
    return names


def link(folder, paths, output):
    """emcc's link of an empty main with the libraries `paths`: its status and what it said."""
    main = os.path.join(folder, "main.c")
    if not os.path.exists(main):
        with open(main, "w", encoding="utf-8") as f:
            f.write("int main(void) { return 0; }\n")
    # emcc's JavaScript tools need Debian's node modules (scripts/web.sh).
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    done = subprocess.run(["emcc", main, "-o", os.path.join(folder, output)] + [LIBRARY_OPTION + p for p in paths],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    return done.returncode, done.stdout


def without(folder, name):
    """A library, read right after the contract, that takes `name` out of it."""
    path = os.path.join(folder, "take-out-%s.js" % name)
    with open(path, "w", encoding="utf-8") as f:
        f.write("delete globalThis.zephlitPage%s;\n" % "".join("[%r]" % part for part in name.split(".")))
    return path


def first_line_saying(text, words):
    return next((line.strip() for line in text.splitlines() if words in line), None)


def main():
    build = os.path.abspath(sys.argv[1])
    counts = {"passed": 0, "failed": 0}

    def check(name, ok, detail=""):
        counts["passed" if ok else "failed"] += 1
        print("contract: %s  %s%s" % ("ok  " if ok else "FAIL", name, "" if ok else ": " + detail))
        sys.stdout.flush()
        return ok

    try:
        paths = libraries(build)
    except OSError as error:
        paths = [str(error)]
    contract = os.path.realpath(os.path.join(build, page_contract.LIBRARY))
    read_first = bool(paths) and os.path.realpath(paths[0]) == contract
    names = names_taken(paths[1:])
    if check("the web build reads the contract before its other libraries, which take names from it",
             read_first and names, "libraries %r, names taken %r" % (paths, names)):
        folder = tempfile.mkdtemp(prefix="zephlit-contract-")
        try:
            status, said = link(folder, paths, "real.js")
            check("with the contract as it is, the libraries link", status == 0, said[-2000:])
            # A few links at a time: the machine is shared.
            with concurrent.futures.ThreadPoolExecutor(max_workers=LINKS_AT_ONCE) as pool:
                links = pool.map(lambda name: link(folder, paths[:1] + [without(folder, name)] + paths[1:],
                                                   "without-%s.js" % name), names)
            for name, (status, said) in zip(names, links):
                message = "the page–game contract has no " + name.split(".")[-1]
                check("a contract without %s fails the link, saying \"%s\"" % (name, message),
                      status != 0 and first_line_saying(said, message),
                      "status %d, %s" % (status, first_line_saying(said, "error") or "no error said"))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    print("web contract: %d passed, %d failed" % (counts["passed"], counts["failed"]))
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
