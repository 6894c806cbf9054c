// Stand-in gamepads under /dev/input (see evdev_pads.h). The kernel here has no /dev/uinput to
// make real evdev devices with, so the calls a program makes to find and read them are answered
// here: each opened pad is a pipe carrying struct input_event, each inotify instance a pipe
// carrying struct inotify_event, and /dev/input is a scratch folder holding one empty file per
// plugged pad, so that listing it needs nothing faked.

#define _GNU_SOURCE
#include "evdev_pads.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#define DEV_INPUT "/dev/input"
// Opening a pad or making an inotify instance beyond these counts fails with EMFILE, and closing
// one frees its place.
#define MAX_OPENED 16
#define MAX_WATCHERS 4

// What EVIOCGBIT reports a pad to have. TestPadKey and TestPadAxis do not check against these two
// lists, so a code missing here is still stored and sent.
static const int padButtons[] = { BTN_A,      BTN_B,     BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
                                  BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR };
static const int padAxes[] = { ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y };

// One slot's state, cleared by the next plug. Values are stored as well as sent, so that a program
// that opens the pad while a button is held can learn of it through EVIOCGKEY or EVIOCGABS.
struct Pad
{
    int plugged;
    int version;
    int keys[KEY_CNT];
    int axes[ABS_CNT];
};

// An open file of a pad: the program reads `readFd`, the stand-in writes `writeFd`.
struct Opened
{
    // A place is free while `readFd` is 0, as the zeroed table starts out, so descriptor 0 cannot
    // stand for a pad.
    int readFd, writeFd, slot;
    int gone; // the pad was pulled out while open: reads fail as the kernel's do
};

// One inotify instance, free while `readFd` is 0. Which folders it watches is not kept: Notify
// writes to each instance in use.
struct Watcher
{
    int readFd, writeFd;
};

// Guards the tables, the folder name and `controlStarted`. It is not recursive: SendEvent, Notify,
// StartControl, FindOpened, FindWatcher and AnswerIoctl expect it held, while the TestPad
// functions and close take it themselves and would hang if called from inside it.
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int on = 0;
static char folder[512];
static struct Pad pads[TEST_PAD_SLOTS];
static struct Opened opened[MAX_OPENED];
static struct Watcher watchers[MAX_WATCHERS];
// Null unless the environment names a FIFO. It decides both where the folder lies and whether a
// command thread is started.
static const char *controlPath = NULL;
static int controlStarted = 0;

static int (*realOpen)(const char *, int, ...);
static int (*realOpen64)(const char *, int, ...);
static DIR *(*realOpendir)(const char *);
static int (*realInotifyInit1)(int);
static int (*realInotifyAddWatch)(int, const char *, uint32_t);
static int (*realInotifyRmWatch)(int, int);
static ssize_t (*realRead)(int, void *, size_t);
static int (*realIoctl)(int, unsigned long, ...);
static int (*realClose)(int);
static int (*realStat)(const char *, struct stat *);
static int (*realStat64)(const char *, struct stat64 *);

// RTLD_NEXT finds the definition after this library's own, so the pointers do not lead back here.
// The replaced calls run this first, since one may be made before StartFromEnvironment has run.
static void FindReal(void)
{
    if (realRead != NULL) return;
    realOpen = dlsym(RTLD_NEXT, "open");
    realOpen64 = dlsym(RTLD_NEXT, "open64");
    realOpendir = dlsym(RTLD_NEXT, "opendir");
    realInotifyInit1 = dlsym(RTLD_NEXT, "inotify_init1");
    realInotifyAddWatch = dlsym(RTLD_NEXT, "inotify_add_watch");
    realInotifyRmWatch = dlsym(RTLD_NEXT, "inotify_rm_watch");
    realIoctl = dlsym(RTLD_NEXT, "ioctl");
    realClose = dlsym(RTLD_NEXT, "close");
    realStat = dlsym(RTLD_NEXT, "stat");
    realStat64 = dlsym(RTLD_NEXT, "stat64");
    // Looked up last because it is the mark tested at the top: set earlier, it would let a nested
    // call return while later pointers were still null.
    realRead = dlsym(RTLD_NEXT, "read");
}

static void MakeFolder(void);

static void PadPath(int slot, char *path, size_t size)
{
    MakeFolder();
    snprintf(path, size, "%s/event%d", folder, slot);
}

// Sends the event and its SYN_REPORT in one write, so that the pair enters the pipe whole: two
// events of 24 bytes on 64-bit Linux make 48, far below PIPE_BUF.
static void SendEvent(int slot, int type, int code, int value)
{
    struct input_event events[2];
    memset(events, 0, sizeof events);
    gettimeofday(&events[0].time, NULL);
    events[0].type = type;
    events[0].code = code;
    events[0].value = value;
    events[1].time = events[0].time;
    events[1].type = EV_SYN;
    events[1].code = SYN_REPORT;
    // Two opens of one pad are two entries, and each gets its own copy. A descriptor marked gone
    // stays silent even after the slot is plugged again, so the program has to open the pad anew.
    for (int i = 0; i < MAX_OPENED; i++)
        if (opened[i].readFd > 0 && opened[i].slot == slot && !opened[i].gone)
        {
            ssize_t written = write(opened[i].writeFd, events, sizeof events);
            (void)written;
        }
}

// The kernel's struct ends in a name of no fixed size, so the union reserves 16 bytes for it.
// `len` counts the padding too: for slot 2, "event2" and its NUL take 7 bytes and 9 zeros follow,
// and a reader steps over 16 + 16 = 32 bytes.
static void Notify(int slot, uint32_t mask)
{
    union
    {
        struct inotify_event event;
        char bytes[sizeof(struct inotify_event) + 16];
    } message;
    memset(&message, 0, sizeof message);
    // The number inotify_add_watch returns for /dev/input. The two must agree for a program that
    // matches events by watch.
    message.event.wd = 1;
    message.event.mask = mask;
    message.event.len = 16;
    snprintf(message.event.name, 16, "event%d", slot);
    for (int i = 0; i < MAX_WATCHERS; i++)
        if (watchers[i].readFd > 0)
        {
            ssize_t written = write(watchers[i].writeFd, &message, sizeof message);
            (void)written;
        }
}

static void *ReadControl(void *unused);

static void StartControl(void)
{
    // Called with the lock held, once a program looks at /dev/input: only that process of a
    // group (wine starts many, all with the same environment) takes the commands.
    if (controlPath == NULL || controlStarted) return;
    // Set under the lock before the thread exists, so that two callers cannot start two readers of
    // one FIFO.
    controlStarted = 1;
    pthread_t thread;
    pthread_create(&thread, NULL, ReadControl, NULL);
    pthread_detach(thread);
}

// The scratch folder, made when first needed (with the lock held): of the many processes that
// may start with the stand-in preloaded, only those that look at /dev/input get one.
// Fed through a FIFO, it is FIFO.dev beside it, which goes with the test's scratch folder even
// when a process is killed.
static void MakeFolder(void)
{
    // The name doubles as the mark that the folder has been dealt with, so later calls end here.
    if (folder[0] != 0) return;
    if (controlPath != NULL)
    {
        snprintf(folder, sizeof folder, "%s.dev", controlPath);
        // Processes given the same FIFO share this folder, so finding it already there is no
        // error.
        if (mkdir(folder, 0755) != 0 && errno != EEXIST) fprintf(stderr, "evdev_pads: cannot make %s\n", folder);
        return;
    }
    strcpy(folder, "/tmp/zephlit-pads-XXXXXX");
    if (mkdtemp(folder) == NULL) fprintf(stderr, "evdev_pads: cannot make %s\n", folder);
}

void TestPadsOn(void)
{
    pthread_mutex_lock(&lock);
    FindReal();
    on = 1;
    pthread_mutex_unlock(&lock);
}

// Plugging a plugged slot does nothing: its version and held buttons stay, and no second IN_CREATE
// goes out.
void TestPadPlug(int slot, int version)
{
    if (slot < 0 || slot >= TEST_PAD_SLOTS) return;
    pthread_mutex_lock(&lock);
    struct Pad *pad = &pads[slot];
    if (!pad->plugged)
    {
        memset(pad, 0, sizeof *pad);
        pad->plugged = 1;
        pad->version = version;
        char path[sizeof folder + 16];
        PadPath(slot, path, sizeof path);
        // The file comes before the notice, so that a program that lists the folder on hearing of
        // it finds the pad. The descriptor is closed with `realClose` because close would wait for
        // the lock held here.
        int fd = realOpen(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) realClose(fd);
        Notify(slot, IN_CREATE);
    }
    pthread_mutex_unlock(&lock);
}

void TestPadUnplug(int slot)
{
    if (slot < 0 || slot >= TEST_PAD_SLOTS) return;
    pthread_mutex_lock(&lock);
    if (pads[slot].plugged)
    {
        pads[slot].plugged = 0;
        char path[sizeof folder + 16];
        PadPath(slot, path, sizeof path);
        unlink(path);
        // Descriptors the program still holds keep their places until it closes them; until then
        // read and ioctl answer them with ENODEV.
        for (int i = 0; i < MAX_OPENED; i++)
            if (opened[i].readFd > 0 && opened[i].slot == slot) opened[i].gone = 1;
        Notify(slot, IN_DELETE);
    }
    pthread_mutex_unlock(&lock);
}

// The state is stored before the event is sent, both under the lock, so a program that reads the
// event and then asks EVIOCGKEY does not get an older state. An unplugged slot ignores the call; a
// repeated value is sent again.
void TestPadKey(int slot, int code, int value)
{
    if (slot < 0 || slot >= TEST_PAD_SLOTS || code < 0 || code >= KEY_CNT) return;
    pthread_mutex_lock(&lock);
    if (pads[slot].plugged)
    {
        pads[slot].keys[code] = value;
        SendEvent(slot, EV_KEY, code, value);
    }
    pthread_mutex_unlock(&lock);
}

// Works as TestPadKey does. The value goes out as given, not clamped to the range AnswerIoctl
// reports for the axis.
void TestPadAxis(int slot, int code, int value)
{
    if (slot < 0 || slot >= TEST_PAD_SLOTS || code < 0 || code >= ABS_CNT) return;
    pthread_mutex_lock(&lock);
    if (pads[slot].plugged)
    {
        pads[slot].axes[code] = value;
        SendEvent(slot, EV_ABS, code, value);
    }
    pthread_mutex_unlock(&lock);
}

// The longer plug form has to be tried first: "plug 1" fills one field there, not two, and falls
// to the second form with the default version. `%i` takes hex or decimal, so "key 0 0x130 1" and
// "key 0 304 1" are the same.
static void RunCommand(const char *line)
{
    int slot = 0, code = 0, value = 0;
    if (sscanf(line, "plug %d %i", &slot, &value) == 2)
        TestPadPlug(slot, value);
    else if (sscanf(line, "plug %d", &slot) == 1)
        TestPadPlug(slot, TEST_PAD_VERSION);
    else if (sscanf(line, "unplug %d", &slot) == 1)
        TestPadUnplug(slot);
    else if (sscanf(line, "key %d %i %d", &slot, &code, &value) == 3)
        TestPadKey(slot, code, value);
    else if (sscanf(line, "abs %d %i %d", &slot, &code, &value) == 3)
        TestPadAxis(slot, code, value);
    else
        fprintf(stderr, "evdev_pads: unknown command: %s\n", line);
}

// Opening a FIFO waits for a writer, and fgets ends once the last writer has closed, so the outer
// loop opens it again for the next one. The thread must not hold the lock here, as the TestPad
// functions take it for each command.
static void *ReadControl(void *unused)
{
    (void)unused;
    for (;;)
    {
        FILE *control = fopen(controlPath, "r");
        if (control == NULL)
        {
            fprintf(stderr, "evdev_pads: cannot read %s: %s\n", controlPath, strerror(errno));
            return NULL;
        }
        char line[256];
        while (fgets(line, sizeof line, control) != NULL)
        {
            line[strcspn(line, "\n")] = 0;
            if (line[0] != 0) RunCommand(line);
        }
        fclose(control);
    }
}

__attribute__((constructor)) static void StartFromEnvironment(void)
{
    FindReal();
    controlPath = getenv("ZEPHLIT_TEST_PADS");
    if (controlPath != NULL && controlPath[0] != 0)
        TestPadsOn();
    else
        controlPath = NULL;
}

__attribute__((destructor)) static void RemoveFolder(void)
{
    // Beside a FIFO the folder is the test's, and other processes may still use it.
    if (folder[0] == 0 || controlPath != NULL) return;
    // rmdir takes only an empty folder, so the files go first. Slots with no pad have no file, and
    // their unlink fails harmlessly.
    for (int slot = 0; slot < TEST_PAD_SLOTS; slot++)
    {
        char path[sizeof folder + 16];
        PadPath(slot, path, sizeof path);
        unlink(path);
    }
    rmdir(folder);
}

static int IsDevInput(const char *path)
{
    return strcmp(path, DEV_INPUT) == 0 || strcmp(path, DEV_INPUT "/") == 0;
}

// The slot of /dev/input/eventN, -1 for another file under /dev/input, -2 for any other path.
static int SlotOf(const char *path)
{
    // `sizeof DEV_INPUT` is 11 because it counts the NUL, which is also the length of
    // "/dev/input/". So this compares the prefix with its slash, and `path + 11` below is the
    // file's name.
    if (strncmp(path, DEV_INPUT "/", sizeof DEV_INPUT) != 0) return -2;
    int slot = -1;
    char end = 0;
    // `%c` catches anything after the number: "event3" fills one field and passes, "event3x" fills
    // two and is turned away.
    if (sscanf(path + sizeof DEV_INPUT, "event%d%c", &slot, &end) != 1) return -1;
    return slot >= 0 && slot < TEST_PAD_SLOTS ? slot : -1;
}

// Hands out the read end of a new pipe as the program's descriptor, so poll and select work on it
// unaided. An empty slot or another name, such as /dev/input/js0, gets ENOENT, even if the machine
// has such a device.
static int OpenPad(const char *path, int flags)
{
    int slot = SlotOf(path);
    pthread_mutex_lock(&lock);
    StartControl();
    int result = -1;
    errno = ENOENT;
    if (slot >= 0 && pads[slot].plugged)
    {
        int ends[2];
        // O_NONBLOCK has to be carried over, or a program that reads until EAGAIN would hang on
        // the empty pipe.
        if (pipe2(ends, O_CLOEXEC | (flags & O_NONBLOCK)) == 0)
        {
            errno = EMFILE;
            for (int i = 0; i < MAX_OPENED; i++)
                if (opened[i].readFd <= 0)
                {
                    opened[i] = (struct Opened){ ends[0], ends[1], slot, 0 };
                    result = ends[0];
                    break;
                }
            if (result < 0)
            {
                realClose(ends[0]);
                realClose(ends[1]);
            }
        }
    }
    pthread_mutex_unlock(&lock);
    return result;
}

// The `fd > 0` test keeps descriptor 0 from matching a free place. The entry may be used only
// while the lock is held, since close zeroes it.
static struct Opened *FindOpened(int fd)
{
    for (int i = 0; i < MAX_OPENED; i++)
        if (opened[i].readFd == fd && fd > 0) return &opened[i];
    return NULL;
}

static struct Watcher *FindWatcher(int fd)
{
    for (int i = 0; i < MAX_WATCHERS; i++)
        if (watchers[i].readFd == fd && fd > 0) return &watchers[i];
    return NULL;
}

int open(const char *path, int flags, ...)
{
    FindReal();
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    if (on && SlotOf(path) != -2) return OpenPad(path, flags);
    return realOpen(path, flags, mode);
}

// Programs built for 64-bit file offsets may call this name instead of open, so both are replaced.
int open64(const char *path, int flags, ...)
{
    FindReal();
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    if (on && SlotOf(path) != -2) return OpenPad(path, flags);
    return realOpen64(path, flags, mode);
}

DIR *opendir(const char *path)
{
    FindReal();
    if (on && IsDevInput(path))
    {
        pthread_mutex_lock(&lock);
        StartControl();
        // With no pad plugged so far the folder may not exist yet; made here, it gives an empty
        // listing instead of an error.
        MakeFolder();
        pthread_mutex_unlock(&lock);
        return realOpendir(folder);
    }
    return realOpendir(path);
}

int inotify_init1(int flags)
{
    FindReal();
    if (!on) return realInotifyInit1(flags);
    int ends[2];
    if (pipe2(ends, (flags & IN_CLOEXEC ? O_CLOEXEC : 0) | (flags & IN_NONBLOCK ? O_NONBLOCK : 0)) != 0) return -1;
    pthread_mutex_lock(&lock);
    for (int i = 0; i < MAX_WATCHERS; i++)
        if (watchers[i].readFd <= 0)
        {
            watchers[i] = (struct Watcher){ ends[0], ends[1] };
            pthread_mutex_unlock(&lock);
            return ends[0];
        }
    pthread_mutex_unlock(&lock);
    realClose(ends[0]);
    realClose(ends[1]);
    errno = EMFILE;
    return -1;
}

int inotify_init(void)
{
    return inotify_init1(0);
}

int inotify_add_watch(int fd, const char *path, uint32_t mask)
{
    FindReal();
    pthread_mutex_lock(&lock);
    struct Watcher *watcher = FindWatcher(fd);
    if (watcher != NULL && IsDevInput(path)) StartControl();
    pthread_mutex_unlock(&lock);
    // Only /dev/input has anything to report; any other folder watched stays quiet.
    if (watcher != NULL) return IsDevInput(path) ? 1 : 2;
    return realInotifyAddWatch(fd, path, mask);
}

int inotify_rm_watch(int fd, int watch)
{
    FindReal();
    pthread_mutex_lock(&lock);
    struct Watcher *watcher = FindWatcher(fd);
    pthread_mutex_unlock(&lock);
    if (watcher != NULL) return 0;
    return realInotifyRmWatch(fd, watch);
}

ssize_t read(int fd, void *buffer, size_t size)
{
    FindReal();
    if (on)
    {
        pthread_mutex_lock(&lock);
        struct Opened *pad = FindOpened(fd);
        int gone = pad != NULL && pad->gone;
        // Released before the real read: a blocking read that kept the lock would stop SendEvent
        // from writing the very event it waits for.
        pthread_mutex_unlock(&lock);
        if (gone)
        {
            errno = ENODEV;
            return -1;
        }
    }
    return realRead(fd, buffer, size);
}

// Sets bit `code % 8` of byte `code / 8`: BTN_A, 0x130 or 304, is bit 0 of byte 38. Codes beyond a
// short buffer are left out.
static void SetBits(void *bits, int size, const int *codes, int count)
{
    memset(bits, 0, size);
    for (int i = 0; i < count; i++)
        if (codes[i] / 8 < size) ((unsigned char *)bits)[codes[i] / 8] |= 1 << (codes[i] % 8);
}

// Requests are told apart by their number, not their whole value, because the caller's buffer
// length is part of the value: EVIOCGNAME(64) and EVIOCGNAME(256) differ but share a number.
static int AnswerIoctl(struct Opened *file, unsigned long request, void *arg)
{
    struct Pad *pad = &pads[file->slot];
    if (_IOC_TYPE(request) != 'E' || _IOC_DIR(request) != _IOC_READ)
    {
        // Grabbing and the like: nothing to do.
        if (_IOC_TYPE(request) == 'E' && _IOC_DIR(request) == _IOC_WRITE) return 0;
        errno = EINVAL;
        return -1;
    }
    int nr = (int)_IOC_NR(request), size = (int)_IOC_SIZE(request);
    if (nr == (int)_IOC_NR(EVIOCGVERSION))
    {
        *(int *)arg = EV_VERSION;
        return 0;
    }
    if (nr == (int)_IOC_NR(EVIOCGID))
    {
        struct input_id id = { BUS_USB, 0x045e, 0x028e, (unsigned short)pad->version };
        memcpy(arg, &id, sizeof id);
        return 0;
    }
    if (nr == (int)_IOC_NR(EVIOCGNAME(0)))
    {
        const char *name = "Microsoft X-Box 360 pad";
        snprintf(arg, size, "%s", name);
        // The count includes the NUL and is cut to the buffer: the 23 characters give 24 for a
        // buffer of 256 bytes, and 16 for one of 16.
        return (int)strlen(name) + 1 < size ? (int)strlen(name) + 1 : size;
    }
    if (nr == (int)_IOC_NR(EVIOCGPHYS(0)) || nr == (int)_IOC_NR(EVIOCGUNIQ(0)))
    {
        char text[32];
        snprintf(text, sizeof text, nr == (int)_IOC_NR(EVIOCGPHYS(0)) ? "usb-test-pad/input%d" : "", file->slot);
        snprintf(arg, size, "%s", text);
        return (int)strlen(text) + 1 < size ? (int)strlen(text) + 1 : size;
    }
    if (nr == (int)_IOC_NR(EVIOCGKEY(0)))
    {
        memset(arg, 0, size);
        for (int code = 0; code < KEY_CNT && code / 8 < size; code++)
            if (pad->keys[code]) ((unsigned char *)arg)[code / 8] |= 1 << (code % 8);
        return size;
    }
    // The event type is the offset from EVIOCGBIT(0). Type 0 asks which types exist: EV_SYN 0,
    // EV_KEY 1 and EV_ABS 3 make the first byte 0x0b. A type the pad lacks gets an empty map, not
    // an error.
    if (nr >= (int)_IOC_NR(EVIOCGBIT(0, 0)) && nr < (int)_IOC_NR(EVIOCGBIT(EV_MAX + 1, 0)))
    {
        int type = nr - (int)_IOC_NR(EVIOCGBIT(0, 0));
        static const int types[] = { EV_SYN, EV_KEY, EV_ABS };
        if (type == 0)
            SetBits(arg, size, types, 3);
        else if (type == EV_KEY)
            SetBits(arg, size, padButtons, sizeof padButtons / sizeof *padButtons);
        else if (type == EV_ABS)
            SetBits(arg, size, padAxes, sizeof padAxes / sizeof *padAxes);
        else
            memset(arg, 0, size);
        return size;
    }
    if (nr >= (int)_IOC_NR(EVIOCGABS(0)) && nr < (int)_IOC_NR(EVIOCGABS(ABS_CNT)))
    {
        int code = nr - (int)_IOC_NR(EVIOCGABS(0));
        struct input_absinfo info = { 0 };
        info.value = pad->axes[code];
        if (code == ABS_Z || code == ABS_RZ)
            info.maximum = 255;
        else if (code == ABS_HAT0X || code == ABS_HAT0Y)
        {
            info.minimum = -1;
            info.maximum = 1;
        }
        else
        {
            info.minimum = -32768;
            info.maximum = 32767;
            info.fuzz = 16;
            info.flat = 128;
        }
        // The caller's size limits the copy, so a shorter struct is not written past its end.
        memcpy(arg, &info, size < (int)sizeof info ? size : (int)sizeof info);
        return 0;
    }
    errno = EINVAL;
    return -1;
}

int ioctl(int fd, unsigned long request, ...)
{
    FindReal();
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (on)
    {
        pthread_mutex_lock(&lock);
        struct Opened *file = FindOpened(fd);
        // `known` is kept apart from `result` so that a -1 from AnswerIoctl goes back to the
        // program and is not retried on the real ioctl, which would see only a pipe.
        int result = 0, known = file != NULL;
        if (known)
        {
            if (file->gone)
            {
                errno = ENODEV;
                result = -1;
            }
            else
                result = AnswerIoctl(file, request, arg);
        }
        pthread_mutex_unlock(&lock);
        if (known) return result;
    }
    return realIoctl(fd, request, arg);
}

int close(int fd)
{
    FindReal();
    if (on)
    {
        pthread_mutex_lock(&lock);
        struct Opened *file = FindOpened(fd);
        struct Watcher *watcher = FindWatcher(fd);
        if (file != NULL)
        {
            // The entry is cleared before the descriptor itself is closed: once closed, its number
            // may go to another file at once, which would then be taken for the pad.
            realClose(file->writeFd);
            memset(file, 0, sizeof *file);
        }
        if (watcher != NULL)
        {
            realClose(watcher->writeFd);
            memset(watcher, 0, sizeof *watcher);
        }
        pthread_mutex_unlock(&lock);
    }
    return realClose(fd);
}

// A pad's node is a character device of the kernel's evdev major (13), minors from 64, as the
// kernel numbers /dev/input/eventN: SDL (wine's gamepad bus) tells devices apart by it.
static int StatPad(const char *path, struct stat *info)
{
    int slot = SlotOf(path);
    pthread_mutex_lock(&lock);
    int plugged = slot >= 0 && pads[slot].plugged;
    pthread_mutex_unlock(&lock);
    if (!plugged)
    {
        errno = ENOENT;
        return -1;
    }
    memset(info, 0, sizeof *info);
    info->st_mode = S_IFCHR | 0660;
    // Slot 2 becomes device 13:66.
    info->st_rdev = makedev(13, 64 + slot);
    info->st_nlink = 1;
    return 0;
}

int stat(const char *path, struct stat *info)
{
    FindReal();
    if (on && SlotOf(path) != -2) return StatPad(path, info);
    return realStat(path, info);
}

int stat64(const char *path, struct stat64 *info)
{
    FindReal();
    // The cast relies on both structs having one layout, as they do on 64-bit Linux with glibc.
    if (on && SlotOf(path) != -2) return StatPad(path, (struct stat *)info);
    return realStat64(path, info);
}
