// The X11 desktop of the end-to-end tests: an X server, with no window manager unless
// the session starts one, driven with real key and pointer events through XTEST and
// photographed with XGetImage, on one connection that the whole test program shares.
#include "Desktop.h"
#include "X11Desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

const char kTitle[] = "Skitterdrift";

// How long the server and the program may take to hand over the keyboard focus or to
// give the window a new size.
const double kServerPatience = 20.0;  // seconds

// How long a wait goes without looking at the server again when no event comes.
const int kRecheckInterval = 50;  // milliseconds

// The connection to the display in $DISPLAY, opened at first use.
Display* connection = nullptr;
// True once the connection has failed, as when the server has gone away.
bool connectionLost = false;
// The code of the last protocol error the server answered with, 0 for none. A window
// can go away between two requests, and Xlib's own handler would end the tests.
int lastError = 0;
// _NET_WM_NAME, the title as UTF-8, and its type.
Atom netWmName = None;
Atom utf8String = None;

int RecordError(Display*, XErrorEvent* error)
{
    lastError = error->error_code;
    return 0;
}

// Called by Xlib in place of exit() when the connection fails.
void ForgetConnection(Display*, void*)
{
    connectionLost = true;
}

// The shared connection; null when the display cannot be opened or has been lost.
Display* Connection()
{
    if (connection == nullptr && !connectionLost) {
        connection = XOpenDisplay(nullptr);
        if (connection != nullptr) {
            XSetErrorHandler(RecordError);
            XSetIOErrorExitHandler(connection, ForgetConnection, nullptr);
            netWmName = XInternAtom(connection, "_NET_WM_NAME", False);
            utf8String = XInternAtom(connection, "UTF8_STRING", False);
        }
    }
    return connectionLost ? nullptr : connection;
}

// Sends the requests that send makes and waits until the server has carried them out;
// false when it refused one of them.
bool Carry(Display* display, const std::function<void()>& send)
{
    XSync(display, False);
    lastError = 0;
    send();
    XSync(display, False);
    return lastError == 0 && !connectionLost;
}

// Waits until condition holds, looking again whenever an event comes from the server
// and at least every kRecheckInterval; false when it still does not hold after seconds.
bool WaitFor(Display* display, const std::function<bool()>& condition, double seconds)
{
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (true) {
        while (!connectionLost && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        if (connectionLost)
            return false;
        if (condition())
            return true;
        if (Clock::now() >= deadline)
            return false;
        if (XPending(display) == 0) {
            pollfd ready{ConnectionNumber(display), POLLIN, 0};
            poll(&ready, 1, kRecheckInterval);
        }
    }
}

// True when the window's _NET_WM_NAME or WM_NAME is the program's title.
bool HasProgramTitle(Display* display, Window window)
{
    bool titled = false;
    Atom type = None;
    int format = 0;
    unsigned long length = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netWmName, 0, 256, False, utf8String, &type, &format, &length, &after,
                           &data) == Success &&
        data != nullptr) {
        titled = type == utf8String && format == 8 && length == std::strlen(kTitle) &&
                 std::memcmp(data, kTitle, length) == 0;
        XFree(data);
    }
    char* name = nullptr;
    if (!titled && XFetchName(display, window, &name) != 0 && name != nullptr) {
        titled = std::strcmp(name, kTitle) == 0;
        XFree(name);
    }
    return titled;
}

// The first viewable window with the program's title, looking through the viewable
// windows level by level from the root; 0 when there is none.
Window FindProgramWindow(Display* display)
{
    const Window root = DefaultRootWindow(display);
    std::deque<Window> pending = {root};
    while (!pending.empty()) {
        const Window window = pending.front();
        pending.pop_front();
        // A window can go away at any moment; then it is passed over.
        if (window != root) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (HasProgramTitle(display, window))
                return window;
        }
        Window treeRoot = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &treeRoot, &parent, &children, &count) != 0 && children != nullptr) {
            pending.insert(pending.end(), children, children + count);
            XFree(children);
        }
    }
    return 0;
}

// True when the keyboard focus is on the window or on a window inside it.
bool HasFocus(Display* display, Window window)
{
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    while (focus != None && focus != PointerRoot) {
        if (focus == window)
            return true;
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, focus, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        focus = parent;
    }
    return false;
}

// Gives the window the keyboard focus, unless it has it, and waits until the server
// says that it has it.
bool Focus(Display* display, Window window)
{
    if (HasFocus(display, window))
        return true;
    if (!Carry(display, [&] { XSetInputFocus(display, window, RevertToParent, CurrentTime); }))
        return false;
    return WaitFor(display, [&] { return HasFocus(display, window); }, kServerPatience);
}

bool WindowSize(Display* display, Window window, int& width, int& height)
{
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned int w = 0;
    unsigned int h = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth) == 0)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::string MovePointerTo(Display* display, int x, int y)
{
    if (Carry(display, [&] { XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime); }))
        return "";
    return "XTEST did not move the pointer to " + std::to_string(x) + ", " + std::to_string(y) + " of the screen";
}

// One colour channel of a pixel value, as its mask in the visual places it.
class Channel {
public:
    explicit Channel(unsigned long mask) : mask(mask)
    {
        while (mask != 0 && (mask >> shift & 1u) == 0)
            ++shift;
        maximum = mask >> shift;
    }

    // The channel's value, from 0 to 255.
    uint8_t Of(unsigned long pixel) const
    {
        return maximum == 0 ? 0 : static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
    }

private:
    unsigned long mask;
    int shift = 0;
    unsigned long maximum = 0;  // the channel's largest value
};

class X11Desktop : public Desktop {
public:
    std::string Name() const override { return "X11"; }

    bool FindWindow() override
    {
        Display* display = Connection();
        const Window found = display != nullptr ? FindProgramWindow(display) : 0;
        if (found == 0)
            return false;
        window = found;
        // Focus changes and new sizes then wake the waits for them.
        XSelectInput(display, window, StructureNotifyMask | FocusChangeMask);
        return Focus(display, window);
    }

    bool Answers() override
    {
        Display* display = Connection();
        if (display == nullptr)
            return false;
        XSync(display, False);
        return !connectionLost;
    }

    std::string Key(const std::string& keyName) override
    {
        Display* display = Connection();
        if (display == nullptr)
            return "no X display to type " + keyName + " on";
        const KeySym symbol = XStringToKeysym(keyName.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0)
            return "no key types " + keyName + " in the X server's keyboard map";
        // The symbol is on the key's first level, or on its second, which Shift selects.
        const bool withShift = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
        if (withShift && XkbKeycodeToKeysym(display, code, 0, 1) != symbol)
            return "the key that types " + keyName + " needs more than Shift";
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        // Keys go where the focus is: a key sent before the window has it is lost.
        if (!Focus(display, window))
            return "the window did not take the keyboard focus within " + std::to_string(kServerPatience) +
                   " s, so " + keyName + " was not typed";
        const bool typed = Carry(display, [&] {
            if (withShift)
                XTestFakeKeyEvent(display, shift, True, CurrentTime);
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            if (withShift)
                XTestFakeKeyEvent(display, shift, False, CurrentTime);
        });
        return typed ? "" : "XTEST did not type " + keyName;
    }

    std::string MovePointer(int x, int y) override
    {
        Display* display = Connection();
        int originX = 0;
        int originY = 0;
        Window child = None;
        if (display == nullptr ||
            XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &originX, &originY, &child) == 0)
            return "cannot tell where the window lies on the screen, to move the pointer to " + std::to_string(x) +
                   ", " + std::to_string(y);
        return MovePointerTo(display, originX + x, originY + y);
    }

    // Without a window manager the server gives the size at once; with one, the server
    // hands the request to it, and the wait covers its carrying it out.
    std::string Resize(int width, int height) override
    {
        Display* display = Connection();
        const std::string size = std::to_string(width) + " x " + std::to_string(height);
        if (display == nullptr || !Carry(display, [&] {
                XResizeWindow(display, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
            }))
            return "the X server refused to resize the window to " + size;
        const bool resized = WaitFor(display, [&] {
            int nowWidth = 0;
            int nowHeight = 0;
            return WindowSize(display, window, nowWidth, nowHeight) && nowWidth == width && nowHeight == height;
        }, kServerPatience);
        return resized ? "" : "the window did not take the size " + size;
    }

    // What a window manager sends when its close button is clicked.
    std::string RequestClose() override
    {
        Display* display = Connection();
        if (display == nullptr)
            return "no X display to send WM_DELETE_WINDOW on";
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        Status sent = 0;
        const bool carried = Carry(display, [&] { sent = XSendEvent(display, window, False, NoEventMask, &event); });
        return carried && sent != 0 ? "" : "could not send WM_DELETE_WINDOW";
    }

    // The window's pixels as the server holds them, those of windows inside it included.
    Picture Screenshot() override
    {
        Display* display = Connection();
        XWindowAttributes attributes;
        if (display == nullptr || window == 0 || XGetWindowAttributes(display, window, &attributes) == 0)
            return {};
        XImage* image =
            XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                      static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        const Channel red(attributes.visual->red_mask);
        const Channel green(attributes.visual->green_mask);
        const Channel blue(attributes.visual->blue_mask);
        Picture picture;
        picture.width = image->width;
        picture.height = image->height;
        picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
        uint8_t* out = picture.rgb.data();
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                *out++ = red.Of(pixel);
                *out++ = green.Of(pixel);
                *out++ = blue.Of(pixel);
            }
        }
        XDestroyImage(image);
        return picture;
    }

    unsigned long XWindow() const override { return window; }

    double Scale() override { return 1.0; }

private:
    Window window = 0;  // once found
};

}  // namespace

std::unique_ptr<Desktop> OpenX11Desktop()
{
    return std::make_unique<X11Desktop>();
}

unsigned long X11FindProgramWindow()
{
    Display* display = Connection();
    return display != nullptr ? FindProgramWindow(display) : 0;
}

bool X11ScreenSize(int& width, int& height)
{
    Display* display = Connection();
    if (display == nullptr)
        return false;
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    return true;
}

bool X11WindowSize(unsigned long window, int& width, int& height)
{
    Display* display = Connection();
    return display != nullptr && WindowSize(display, window, width, height);
}

std::string X11MovePointerOnScreen(int x, int y)
{
    Display* display = Connection();
    return display != nullptr ? MovePointerTo(display, x, y) : "no X display to move the pointer on";
}

bool X11WindowManagerRuns()
{
    Display* display = Connection();
    XWindowAttributes attributes;
    return display != nullptr && XGetWindowAttributes(display, DefaultRootWindow(display), &attributes) != 0 &&
           (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}
