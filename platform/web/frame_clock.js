// The page's side of the browser's frame clock (frame_clock.cpp).
//
// The game's frames are due on a 60-per-second schedule, whatever the browser's animation frame
// rate. Displays faster than 60 Hz call back more often than the game runs: frames are let
// through when due (a frame may come a little early, up to zephlitEarlyMs, as animation frames
// jitter), so the bird falls at the same speed on every display. Where animation frames come
// less often (a 30 Hz low-power mode, a slow GPU, a frame from another site before the player has
// touched it) the game runs every frame that is due by the animation frame's time, one after the
// other in the same turn (zephlitFrameDueInThisTurn), and the browser shows the last. A frame more
// than a few frames late (a hidden tab, a stall) starts the schedule afresh rather than hurrying
// to catch up.
//
// The end of the game is seen here too. Once a wait is over, the game's next frames run to
// their end within the same turn of the browser's event loop, up to the next wait. A turn that
// ends with no new wait means main has returned (or exit was called): the page is told with the
// game-ended event on the canvas. emscripten 3.1.6 itself reports nothing when a main that has
// waited like this returns.
//
// Names from outside (the page's, the tests' and the benchmark's) are written in quotes, which
// the Closure compiler keeps.
mergeInto(LibraryManager.library, {
    // When the next game frame is due and the time of the animation frame this turn runs for,
    // in the page's milliseconds; the waits begun so far.
    $zephlitClock: { due: undefined, turnTime: undefined, waits: 0 },
    // How much earlier than due a frame may come, in milliseconds: animation frames jitter.
    $zephlitEarlyMs: 3,

    // Adds one to the counter on Module of that name, and returns it.
    $zephlitCount: function (name) {
        return Module[name] = (Module[name] || 0) + 1;
    },

    // Counts the presented frames and tells the page of each, while the canvas still holds it (the
    // tests and the benchmark watch the game frame by frame through this event): every game frame,
    // also one the browser draws over before it shows the turn's last (framesShown counts the
    // animation frames the game was shown in).
    zephlitCountPresentedFrame__deps: ["$zephlitCount"],
    zephlitCountPresentedFrame: function () {
        const presented = zephlitCount("{{{ zephlitPage.counters.framesPresented }}}");
        const event = "{{{ zephlitPage.events.framePresented }}}";
        Module["canvas"].dispatchEvent(new CustomEvent(event, { detail: presented }));
    },

    // Whether another game frame is due by the time of the animation frame this turn runs for: it
    // then runs at once, without waiting, and only the turn's last frame is shown.
    zephlitFrameDueInThisTurn__deps: ["$zephlitClock", "$zephlitEarlyMs"],
    zephlitFrameDueInThisTurn: function (frameMs) {
        const clock = zephlitClock;
        if (clock.due === undefined || clock.turnTime === undefined) return 0;
        if (clock.due > clock.turnTime + zephlitEarlyMs) return 0;
        clock.due += frameMs;
        return 1;
    },

    // Waits for the browser to show the frame just drawn, and for the next frame to be due. The
    // game's code is suspended meanwhile (an asynchronous import: ASYNCIFY_IMPORTS, web.cmake).
    zephlitWaitForNextFrame__deps: ["$zephlitClock", "$zephlitEarlyMs", "$zephlitCount", "$Asyncify"],
    zephlitWaitForNextFrame: function (frameMs, lateFrames) {
        return Asyncify.handleAsync(() => new Promise(resolve => {
            const clock = zephlitClock;
            const wait = ++clock.waits;
            const onAnimationFrame = now => {
                // Firefox still calls hidden pages back about once a second; the game waits for the
                // page to be shown again instead, as it does in other browsers.
                if (document.hidden)
                {
                    const onShown = () => requestAnimationFrame(onAnimationFrame);
                    document.addEventListener("visibilitychange", onShown, { once: true });
                    return;
                }
                const due = clock.due;
                if (due !== undefined && now < due - zephlitEarlyMs)
                {
                    requestAnimationFrame(onAnimationFrame);
                    return;
                }
                const afresh = due === undefined || now > due + lateFrames * frameMs;
                // The tests tell a stall the schedule started afresh after from a game slowed down.
                const restarted = afresh && due !== undefined;
                if (restarted) zephlitCount("{{{ zephlitPage.counters.scheduleRestarts }}}");
                clock.due = afresh ? now + frameMs : due + frameMs;
                clock.turnTime = now;
                zephlitCount("{{{ zephlitPage.counters.framesShown }}}");
                resolve();
                setTimeout(() => {
                    const ended = "{{{ zephlitPage.events.gameEnded }}}";
                    if (clock.waits === wait) Module["canvas"].dispatchEvent(new CustomEvent(ended));
                }, 0);
            };
            requestAnimationFrame(onAnimationFrame);
        }));
    },
});
