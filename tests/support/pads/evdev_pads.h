#pragma once

// Stand-in gamepads for tests on a machine without /dev/uinput: a folder of evdev devices that
// the game (GLFW, or wine's gamepad bus) finds in place of /dev/input. It answers open, opendir,
// inotify and the EVIOC* ioctls for /dev/input itself and passes everything else to the C
// library. Each pad is a "Microsoft X-Box 360 pad" (USB 045e:028e), as the kernel's xpad driver
// presents one: buttons A B X Y TL TR SELECT START MODE THUMBL THUMBR, sticks ABS_X ABS_Y
// ABS_RX ABS_RY (-32768..32767), triggers ABS_Z ABS_RZ (0..255) and the d-pad as ABS_HAT0X/Y.
//
// Two ways in:
// - linked into a test program, which calls the functions below; every event goes out at once
//   and is read at the game's next input poll;
// - as a library in LD_PRELOAD with ZEPHLIT_TEST_PADS naming a FIFO, which takes one command
//   a line: "plug SLOT [VERSION]", "unplug SLOT", "key SLOT CODE VALUE", "abs SLOT CODE VALUE"
//   (codes as in linux/input-event-codes.h, each event followed by its SYN_REPORT).

#ifdef __cplusplus
extern "C" {
#endif

// The xpad driver's device version: GLFW's mapping database knows the pad by it.
#define TEST_PAD_VERSION 0x0104
#define TEST_PAD_SLOTS 4

// From now on /dev/input is the stand-in's (until then everything passes through).
void TestPadsOn(void);
// Plugs pad `slot` (/dev/input/eventSLOT) in, at rest, or pulls it out. `version` is the
// device's version number (TEST_PAD_VERSION, or one no mapping knows).
void TestPadPlug(int slot, int version);
void TestPadUnplug(int slot);
// A button (EV_KEY, value 1 down, 0 up) or an axis (EV_ABS) of a plugged pad.
void TestPadKey(int slot, int code, int value);
void TestPadAxis(int slot, int code, int value);

#ifdef __cplusplus
}
#endif
