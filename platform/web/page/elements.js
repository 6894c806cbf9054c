// The page's elements the other parts of the script share, and whether the game runs: once it
// has stopped (ended, aborted, its picture lost, or the page opened from disk) the page takes no
// more keys or touches for it.
const canvas = document.getElementById("canvas");
const status = document.getElementById("status");
const ended = document.getElementById("ended");
const again = document.getElementById("again");
const main = document.querySelector("main");
const help = document.getElementById("help");
const fullscreen = document.getElementById("fullscreen");
let running = true;
