// The page–game contract: every name the page (shell.html), the game's JavaScript (the libraries
// beside this file), the browser tests (tests/web) and the benchmark (bench/) share, defined here
// alone. The build reads it as the first JavaScript library, which only sets it for the others:
// they take each name from it as they are built. The tests and the benchmark read it too
// (tests/web/page_contract.py), and a browser check holds the page to it.
//
// The names are written as JSON with whole-line comments, which is what the tests read.
globalThis.zephlitPage = {
    // Sent on the canvas by the game.
    "events": {
        // Each game frame as it is presented, while the canvas still holds it; its detail is
        // the frame's number (counters.framesPresented). Also the benchmark's bare loop sends it.
        "framePresented": "framepresented",
        // Once main has returned: the game's window is closed, and the page says so.
        "gameEnded": "gameended"
    },
    // Counters the game keeps on Module, for the tests and the benchmark to read.
    "counters": {
        // Game frames presented, also those the browser drew over before it showed a turn's last.
        "framesPresented": "framesPresented",
        // Animation frames the game was shown in.
        "framesShown": "framesShown",
        // Times the frame schedule started afresh after a stall (a hidden tab, a slow machine).
        "scheduleRestarts": "scheduleRestarts"
    },
    // The canvas's touches, which the page queues on Module in canvas pixels for the game.
    "touch": {
        // The queue on Module.
        "name": "zephlitTouch",
        // Taps not taken yet, oldest first, each [x, y].
        "taps": "taps",
        // Fingers down now, and where the latest of them is.
        "fingers": "fingers",
        "x": "x",
        "y": "y",
        // Presses of the page's play control since the game last looked: each is an ESC.
        "escapes": "escapes"
    },
    // The page's play control (touch devices only), which the game tells what to say.
    "playControl": {
        // The page's function on Module, called with one of the states below when it changes.
        "name": "zephlitShowPlayControl",
        // Not playing: hidden.
        "none": 0,
        // Playing: "Pause".
        "pause": 1,
        // On the pause screen: "Quit".
        "quit": 2
    }
};

// A name the contract lacks fails the build, rather than reaching the code as "undefined".
globalThis.zephlitPage = (function strict(names) {
    return new Proxy(names, {
        get: (target, role) => {
            if (!(role in target)) throw new Error("the page–game contract has no " + String(role));
            return typeof target[role] === "object" ? strict(target[role]) : target[role];
        },
    });
})(globalThis.zephlitPage);
