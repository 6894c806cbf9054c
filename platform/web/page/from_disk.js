// ---- A page opened from disk ----
// A page opened from disk (the zip unpacked and index.html double-clicked) may not fetch
// the files beside it: it would say "Loading…" for ever. It says what to do instead.
const fromDisk = location.protocol === "file:";
if (fromDisk)
{
    running = false;
    canvas.hidden = true;
    help.hidden = true;
    document.getElementById("from-disk").hidden = false;
}
