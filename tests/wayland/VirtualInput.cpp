// A keyboard and a pointer for the end-to-end tests under a Wayland compositor: one
// virtual device of each kind, held for the whole session and driven by commands on
// stdin ("key 31", "move 400 300 1280 1024", ...), each answered by "ok" or "error ...".
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

// The two protocols' interfaces, written out from their published XML
// (virtual-keyboard-unstable-v1 and wlr-virtual-pointer-unstable-v1), since no Debian
// package ships either file. Only the requests' order and signatures matter to the
// marshalling; request opcodes below are indices into these tables.
extern const wl_interface virtualKeyboardInterface;
extern const wl_interface virtualPointerInterface;

static const wl_interface* keyboardManagerTypes[] = {&wl_seat_interface, &virtualKeyboardInterface};
static const wl_message keyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", keyboardManagerTypes},
};
static const wl_interface keyboardManagerInterface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, keyboardManagerRequests, 0, nullptr};

static const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
static const wl_message virtualKeyboardRequests[] = {
    {"keymap", "uhu", noTypes},      // format, fd, size
    {"key", "uuu", noTypes},         // time, key, state
    {"modifiers", "uuuu", noTypes},  // depressed, latched, locked, group
    {"destroy", "", noTypes},
};
const wl_interface virtualKeyboardInterface = {
    "zwp_virtual_keyboard_v1", 1, 4, virtualKeyboardRequests, 0, nullptr};
enum { kKeyboardCreate = 0, kKeyboardKeymap = 0, kKeyboardKey = 1, kKeyboardModifiers = 2, kKeyboardDestroy = 3 };

static const wl_interface* pointerManagerTypes[] = {&wl_seat_interface, &virtualPointerInterface};
static const wl_message pointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", pointerManagerTypes},
    {"destroy", "", noTypes},
};
static const wl_interface pointerManagerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, pointerManagerRequests, 0, nullptr};

static const wl_message virtualPointerRequests[] = {
    {"motion", "uff", noTypes},             // time, dx, dy
    {"motion_absolute", "uuuuu", noTypes},  // time, x, y, x_extent, y_extent
    {"button", "uuu", noTypes},             // time, button, state
    {"axis", "uuf", noTypes},
    {"frame", "", noTypes},
    {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes},
    {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualPointerInterface = {
    "zwlr_virtual_pointer_v1", 1, 9, virtualPointerRequests, 0, nullptr};
enum { kPointerCreate = 0, kPointerMotionAbsolute = 1, kPointerButton = 2, kPointerFrame = 4, kPointerDestroy = 8 };

// What the registry offered.
static wl_seat* seat;
static wl_proxy* keyboardManager;
static wl_proxy* pointerManager;

static void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (!seat && std::strcmp(interface, wl_seat_interface.name) == 0)
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (std::strcmp(interface, keyboardManagerInterface.name) == 0)
    keyboardManager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &keyboardManagerInterface, 1));
  else if (std::strcmp(interface, pointerManagerInterface.name) == 0)
    pointerManager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &pointerManagerInterface, 1));
}
static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
static const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};

// Event timestamps: milliseconds of the monotonic clock, as input devices give them.
static uint32_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Hands the compositor the "us" keymap as a file; the compositor then reads evdev key
// codes through it, as it would a real keyboard's. Returns false if it cannot.
static bool SendKeymap(wl_proxy* keyboard, xkb_keymap* keymap) {
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  if (!text) return false;
  const size_t size = std::strlen(text) + 1;  // the protocol counts the final NUL
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
  std::free(text);
  if (written)  // the marshalling duplicates the descriptor, so ours can be closed after
    wl_proxy_marshal_flags(keyboard, kKeyboardKeymap, nullptr, 1, 0,
                           WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
  if (fd >= 0) close(fd);
  return written;
}

// Presses or releases one key; when that changes the modifiers (Shift, Ctrl, Caps Lock,
// ...), sends their new state too, since the compositor forwards the modifiers it is
// given rather than deriving them from the keys.
static void SendKey(wl_proxy* keyboard, xkb_state* state, uint32_t code, bool pressed) {
  wl_proxy_marshal_flags(keyboard, kKeyboardKey, nullptr, 1, 0, NowMs(), code,
                         pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  // xkb numbers keys from 8, evdev from 0.
  if (xkb_state_update_key(state, code + 8, pressed ? XKB_KEY_DOWN : XKB_KEY_UP) == 0) return;
  wl_proxy_marshal_flags(keyboard, kKeyboardModifiers, nullptr, 1, 0,
                         xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                         xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                         xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                         xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
}

// Carries out one command line on the two devices. Returns "" on success, otherwise what
// was wrong with the line.
static std::string RunCommand(const std::string& line, wl_proxy* keyboard, xkb_state* state,
                              wl_proxy* pointer) {
  std::istringstream words(line);
  std::string verb, extra;
  words >> verb;
  if (verb == "key" || verb == "press" || verb == "release") {
    long code = -1;
    if (!(words >> code) || (words >> extra) || code < 0 || code > KEY_MAX)
      return "usage: " + verb + " CODE (an evdev key code)";
    if (verb != "release") SendKey(keyboard, state, code, true);
    if (verb != "press") SendKey(keyboard, state, code, false);
  } else if (verb == "move") {
    long x = -1, y = -1, width = 0, height = 0;
    if (!(words >> x >> y >> width >> height) || (words >> extra) || width <= 0 ||
        height <= 0 || x < 0 || y < 0 || x > width || y > height)
      return "usage: move X Y WIDTH HEIGHT (0 <= X <= WIDTH, 0 <= Y <= HEIGHT)";
    // The compositor maps X/WIDTH and Y/HEIGHT onto its whole output layout.
    wl_proxy_marshal_flags(pointer, kPointerMotionAbsolute, nullptr, 1, 0, NowMs(),
                           uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height));
    wl_proxy_marshal_flags(pointer, kPointerFrame, nullptr, 1, 0);
  } else if (verb == "button") {
    long code = -1;
    std::string how;
    if (!(words >> code >> how) || (words >> extra) || code < 0 || code > KEY_MAX ||
        (how != "pressed" && how != "released"))
      return "usage: button CODE pressed|released (BTN_LEFT is " + std::to_string(BTN_LEFT) + ")";
    wl_proxy_marshal_flags(pointer, kPointerButton, nullptr, 1, 0, NowMs(), uint32_t(code),
                           how == "pressed" ? WL_POINTER_BUTTON_STATE_PRESSED
                                            : WL_POINTER_BUTTON_STATE_RELEASED);
    wl_proxy_marshal_flags(pointer, kPointerFrame, nullptr, 1, 0);
  } else {
    return "unknown command '" + verb + "' (key, press, release, move, button)";
  }
  return "";
}

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "wayland_virtual_input: cannot connect to the Wayland display '%s'\n",
                 getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, nullptr);
  wl_display_roundtrip(display);
  const char* missing = !seat              ? "wl_seat"
                        : !keyboardManager ? keyboardManagerInterface.name
                        : !pointerManager  ? pointerManagerInterface.name
                                           : nullptr;
  if (missing) {
    std::fprintf(stderr, "wayland_virtual_input: the compositor offers no %s\n", missing);
    wl_display_disconnect(display);
    return 1;
  }

  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  if (!keymap) {
    std::fprintf(stderr, "wayland_virtual_input: xkbcommon cannot build the \"us\" keymap\n");
    return 1;
  }
  xkb_state* state = xkb_state_new(keymap);

  wl_proxy* keyboard = wl_proxy_marshal_flags(keyboardManager, kKeyboardCreate, &virtualKeyboardInterface,
                                              1, 0, seat, nullptr);
  wl_proxy* pointer = wl_proxy_marshal_flags(pointerManager, kPointerCreate, &virtualPointerInterface,
                                             1, 0, seat, nullptr);
  if (!SendKeymap(keyboard, keymap)) {
    std::fprintf(stderr, "wayland_virtual_input: cannot write the keymap to a memory file\n");
    return 1;
  }
  if (wl_display_roundtrip(display) < 0) {
    std::fprintf(stderr, "wayland_virtual_input: the compositor refused the devices (error %d)\n",
                 wl_display_get_error(display));
    return 1;
  }
  std::cout << "ready" << std::endl;

  // One answer per line, sent once the compositor has handled the line's requests, so
  // that the caller may look at the result straight away.
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::string problem = RunCommand(line, keyboard, state, pointer);
    if (!problem.empty()) {
      std::cout << "error " << problem << std::endl;
    } else if (wl_display_roundtrip(display) < 0) {
      std::cout << "error the compositor closed the connection (error "
                << wl_display_get_error(display) << ")" << std::endl;
      return 1;
    } else {
      std::cout << "ok" << std::endl;
    }
  }

  wl_proxy_marshal_flags(keyboard, kKeyboardDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
  wl_proxy_marshal_flags(pointer, kPointerDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
  wl_display_roundtrip(display);
  // The rest needs no word to the compositor, which forgets them with the connection.
  wl_proxy_destroy(pointerManager);
  wl_proxy_destroy(keyboardManager);
  wl_seat_destroy(seat);
  wl_registry_destroy(registry);
  xkb_state_unref(state);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  wl_display_disconnect(display);
  return 0;
}
