// The page ready: the fullscreen button shown where fullscreen can work, the keys the canvas's.
canvas.addEventListener("click", () => canvas.focus());
showFullscreenButton();
canvas.focus();
