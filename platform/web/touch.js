// The page's side of touch (touch.cpp) and of its play control (play_control.cpp): what the page
// queues on Module, and what its control says, under the names of the page–game contract
// (page_contract.json).
mergeInto(LibraryManager.library, {
    // Takes the oldest tap not taken yet (1, its position in `tap`), and where the latest finger
    // still down is (`fingers` of them, at `finger`); the presses of the page's control since the
    // last call go to `escapes`. Returns 0 when no tap waits.
    zephlitTakeTouch: function (tap, finger, fingers, escapes) {
        const touch = Module["{{{ zephlitPage.touch.name }}}"];
        if (!touch) return 0;
        HEAP32[fingers >> 2] = touch["{{{ zephlitPage.touch.fingers }}}"];
        HEAPF32[finger >> 2] = touch["{{{ zephlitPage.touch.x }}}"];
        HEAPF32[(finger >> 2) + 1] = touch["{{{ zephlitPage.touch.y }}}"];
        HEAP32[escapes >> 2] = touch["{{{ zephlitPage.touch.escapes }}}"];
        touch["{{{ zephlitPage.touch.escapes }}}"] = 0;
        const next = touch["{{{ zephlitPage.touch.taps }}}"].shift();
        if (!next) return 0;
        HEAPF32[tap >> 2] = next[0];
        HEAPF32[(tap >> 2) + 1] = next[1];
        return 1;
    },

    // Tells the page what its play control should say: nothing while not playing, "Pause" while
    // playing, "Quit" on the pause screen.
    zephlitShowPlayControl: function (playing, paused) {
        const show = Module["{{{ zephlitPage.playControl.name }}}"];
        const none = {{{ zephlitPage.playControl.none }}}, pause = {{{ zephlitPage.playControl.pause }}};
        const quit = {{{ zephlitPage.playControl.quit }}};
        if (show) show(!playing ? none : paused ? quit : pause);
    },
});
