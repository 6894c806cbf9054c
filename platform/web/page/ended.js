// ---- The game's end ----
// Once the game returns from main (the frame clock's event, platform/web/frame_clock.js) its
// window is closed: the page says so and offers to play again.
function showEnded()
{
    running = false;
    canvas.hidden = true;
    ended.hidden = false;
    status.textContent = "";
    // The play control goes with the game, and the page is laid out anew.
    showTouchControls();
    again.focus();
}

again.addEventListener("click", () => location.reload());
canvas.addEventListener("{{{ zephlitPage.events.gameEnded }}}", () => { if (running) showEnded(); });
