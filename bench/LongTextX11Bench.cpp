// A long text in the edit box as a user meets it: the Release executable on
// a virtual X server of its own (Xvfb with openbox, the xcb platform), the
// text held in the CLIPBOARD by xclip and pasted with a real Ctrl+V, then a
// key, a click and a lookup through XTest. "Painted" is when the pixels of
// the control on the screen change; "idle" is when the program's CPU time
// stops moving. Every wait has a cap, so a slow build ends with a figure
// that says so instead of hanging.
// usage: longtext_x11_bench [CHARACTERS...]  (default 100001 1000001 10000001)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const Title = "Talvoren/Calculator";

// Window-relative places of the controls, from the window definition.
struct Rect {
    int16_t x, y;
    uint16_t w, h;
};
struct Point {
    int16_t x, y;
};
constexpr Rect EditBox{32, 40, 273, 30};    // Edit1 (16,24 in Panel1 at 16,16)
constexpr Rect MemoBox{16, 144, 305, 297};  // Memo1
constexpr Point EditNearStart{72, 55};
constexpr Point EditMiddle{168, 55};
constexpr Point GetIt{252, 91};  // Button1

// The bounds hold for this length: ten million zeros and a 7.
constexpr long BoundLength = 10000001;
constexpr double PasteIdleMaxS = 2;
constexpr double IdleCpuMaxPercent = 2;
constexpr double PaintMaxMs = 50;
constexpr double LookupMaxS = 1;
constexpr double HeldMaxMB = 150;

constexpr auto StartCap = 60s;
constexpr auto PasteCap = 60s;
constexpr auto PaintCap = 10s;
constexpr auto LookupCap = 60s;
constexpr auto IdleSpan = 10s;
// Idle: the CPU time moved by at most one clock tick over this window.
constexpr auto QuietWindow = 500ms;
// Painted and settled: the pixels unchanged this long after they changed.
constexpr auto SettleWindow = 500ms;
// openbox holds a click until it has seen it, the keys not: keys typed
// sooner after a click reach the program before the click.
constexpr auto AfterClick = 200ms;
// Longer than a blink period: both looks of a blinking cursor are seen.
constexpr auto LooksWindow = 1100ms;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
void Pause(Clock::duration d) { std::this_thread::sleep_for(d); }

std::string Grouped(long n) {
    const std::string digits = std::to_string(n);
    std::string s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
        s += digits[i];
    }
    return s;
}

// ---- processes

// Children still running, for the signal handler: ended with the bench.
constexpr int MaxChildren = 8;
volatile pid_t liveChildren[MaxChildren];

void EndChildrenAndExit(int sig) {
    for (int i = 0; i < MaxChildren; ++i)
        if (liveChildren[i] > 0) kill(liveChildren[i], SIGTERM);
    _exit(128 + sig);
}

class Child {
public:
    // Runs ARGV with its output in LOG, its input from INPUT (or nothing),
    // and the descriptor KEEP left open for it.
    Child(std::string name, const std::vector<std::string>& argv, const std::string& log,
          const std::string& input = "/dev/null", int keep = -1)
        : name_(std::move(name)) {
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) {
            std::perror("fork");
            std::exit(2);
        }
        if (pid_ == 0) {
            // Never outlive the bench, even when it is killed.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            const int in = open(input.c_str(), O_RDONLY);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0) _exit(127);
            dup2(in, 0);
            dup2(out, 1);
            dup2(out, 2);
            if (keep >= 0) fcntl(keep, F_SETFD, 0);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        for (int i = 0; i < MaxChildren; ++i)
            if (liveChildren[i] == 0) {
                liveChildren[i] = pid_;
                slot_ = i;
                break;
            }
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }
    const std::string& Name() const { return name_; }

    bool Running() {
        if (pid_ <= 0) return false;
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) Reaped();
        return pid_ > 0;
    }

    // Asks it to end, then ends it.
    void Stop() {
        if (!Running()) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 300 && Running(); ++i) Pause(10ms);
        if (!Running()) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        Reaped();
    }

private:
    void Reaped() {
        if (slot_ >= 0) liveChildren[slot_] = 0;
        pid_ = -1;
    }

    std::string name_;
    pid_t pid_ = -1;
    int slot_ = -1;
};

// Clock ticks of CPU time (user and system) the process has used, or -1.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // After the name: state is field 3, utime 14, stime 15.
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k == 14) utime = std::stol(field);
        if (k == 15) stime = std::stol(field);
    }
    return utime + stime;
}

const long TicksPerSecond = sysconf(_SC_CLK_TCK);

// Resident memory in MB (10^6 bytes), or -1.
double RssMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) * 1024.0 / 1e6;
    return -1;
}

// ---- the X server

class Display {
public:
    explicit Display(const std::string& name) {
        int screen = 0;
        c_ = xcb_connect(name.c_str(), &screen);
        if (xcb_connection_has_error(c_)) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
        root_ = it.data->root;
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c_, &xcb_test_id);
        if (!xtest || !xtest->present) return;
        LoadKeymap();
        ok_ = true;
    }
    ~Display() { xcb_disconnect(c_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool Ok() const { return ok_ && !xcb_connection_has_error(c_); }

    xcb_atom_t Atom(const char* name) {
        auto* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }

    // The raw value of a property, empty when it is not there.
    std::string Property(xcb_window_t w, xcb_atom_t property) {
        auto* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr);
        std::string value;
        if (r)
            value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                         static_cast<size_t>(xcb_get_property_value_length(r)));
        std::free(r);
        return value;
    }

    bool WindowManagerRunning() { return !Property(root_, Atom("_NET_SUPPORTING_WM_CHECK")).empty(); }

    // The viewable client window of PID with the title, or none.
    xcb_window_t FindWindow(pid_t pid, const std::string& title) {
        const std::string list = Property(root_, Atom("_NET_CLIENT_LIST"));
        const xcb_atom_t pidAtom = Atom("_NET_WM_PID"), nameAtom = Atom("_NET_WM_NAME");
        for (size_t i = 0; i + 4 <= list.size(); i += 4) {
            xcb_window_t w;
            std::memcpy(&w, list.data() + i, 4);
            const std::string p = Property(w, pidAtom);
            uint32_t owner = 0;
            if (p.size() == 4) std::memcpy(&owner, p.data(), 4);
            if (owner != static_cast<uint32_t>(pid) || Property(w, nameAtom) != title) continue;
            auto* a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (viewable) return w;
        }
        return XCB_WINDOW_NONE;
    }

    bool ClipboardOwned() {
        auto* r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, Atom("CLIPBOARD")), nullptr);
        const bool owned = r && r->owner != XCB_WINDOW_NONE;
        std::free(r);
        return owned;
    }

    // A digest of the pixels of R in W (window-relative), 0 when there is no
    // image (the window is not viewable).
    uint64_t Digest(xcb_window_t w, Rect r) {
        auto* img =
            xcb_get_image_reply(c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, r.x, r.y, r.w, r.h, ~0u), nullptr);
        if (!img) return 0;
        const uint8_t* p = xcb_get_image_data(img);
        const int n = xcb_get_image_data_length(img);
        uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
        std::free(img);
        return h == 0 ? 1 : h;
    }

    void MoveTo(xcb_window_t w, Point p) {
        auto* r = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, p.x, p.y), nullptr);
        if (!r) return;
        Fake(XCB_MOTION_NOTIFY, 0, r->dst_x, r->dst_y);
        std::free(r);
        Sync();
    }
    void Button(bool down) { Fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1); }
    void KeyDown(uint32_t keysym) { Fake(XCB_KEY_PRESS, Keycode(keysym)); }
    void KeyUp(uint32_t keysym) { Fake(XCB_KEY_RELEASE, Keycode(keysym)); }
    // Sends what is queued and waits until the server has taken it.
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    void Flush() { xcb_flush(c_); }

private:
    void Fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, root_, x, y, 0);
    }

    void LoadKeymap() {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        minKeycode_ = setup->min_keycode;
        const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        auto* r = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, minKeycode_, count), nullptr);
        if (!r) return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        perCode_ = r->keysyms_per_keycode;
        keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r));
        std::free(r);
    }

    // The key that gives KEYSYM without Shift.
    uint8_t Keycode(uint32_t keysym) const {
        for (size_t i = 0; perCode_ && i < keysyms_.size(); i += perCode_)
            if (keysyms_[i] == keysym) return static_cast<uint8_t>(minKeycode_ + i / perCode_);
        std::fprintf(stderr, "no key gives keysym 0x%x\n", keysym);
        std::exit(2);
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    bool ok_ = false;
    uint8_t minKeycode_ = 0, perCode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
};

namespace keysym {
constexpr uint32_t Control = 0xffe3, Shift = 0xffe1, BackSpace = 0xff08, End = 0xff57;
constexpr uint32_t A = 'a', V = 'v', One = '1', Five = '5', Seven = '7';
}  // namespace keysym

// ---- figures

// A measured value, or what happened instead.
struct Figure {
    std::optional<double> value;
    std::string note;
    static Figure Of(double v) { return {v, {}}; }
    static Figure Not(std::string why) { return {std::nullopt, std::move(why)}; }
};

struct Figures {
    long length = 0;
    Figure pastePainted, pasteIdle, idleCpu, digit, backspace, click, shiftEnd, lookup, emptyRss, heldRss;
    std::string problem;  // why the run stopped early
};

std::string CapText(Clock::duration cap) { return std::to_string(static_cast<long>(Seconds(cap))) + " s"; }

// ---- one run of the program

class Run {
public:
    Run(Display& x, const std::string& exe, const std::string& work, long length)
        : x_(x), work_(work), program_("Merivan", {exe}, work + "/program.log") {
        figures_.length = length;
    }

    Figures Measure() {
        Steps();
        return figures_;
    }

private:
    // The phases in turn; false when one failed and the rest were skipped.
    bool Steps() {
        Figures& f = figures_;
        if (!StartUp()) return false;
        f.emptyRss = Figure::Of(RssMB(pid()));
        std::printf("  window shown, idle; RSS %.1f MB\n", *f.emptyRss.value);
        if (!ReferenceVerse()) return false;

        WriteText(f.length);
        Child clip("xclip", {"xclip", "-quiet", "-selection", "clipboard", "-i"}, work_ + "/xclip.log",
                   work_ + "/text.txt");
        const Clock::time_point held = Clock::now();
        while (!x_.ClipboardOwned()) {
            if (!clip.Running() || Clock::now() - held > 10s) return Abandon("xclip does not hold the clipboard");
            Pause(10ms);
        }

        Click(EditNearStart);
        if (!WaitIdle(Clock::now(), PaintCap).value) return Abandon("not idle after a click into the empty box");
        std::set<uint64_t> looks = Looks(EditBox);
        const Clock::time_point pasted = Press(keysym::V, keysym::Control);
        std::optional<Clock::time_point> painted;
        f.pasteIdle = WaitIdle(pasted, PasteCap, [&] {
            const uint64_t d = x_.Digest(window_, EditBox);
            if (!painted && d && !looks.count(d)) painted = Clock::now();
            return painted.has_value();
        });
        if (!painted) f.pasteIdle = Figure::Not("nothing pasted after " + CapText(PasteCap));
        f.pastePainted = painted ? Figure::Of(Seconds(*painted - pasted)) : f.pasteIdle;
        Report("paste to idle", f.pasteIdle, "s");
        if (!program_.Running()) return Abandon("the program ended");
        HeldRss();

        const long before = CpuTicks(pid());
        Pause(IdleSpan);
        const long after = CpuTicks(pid());
        if (before < 0 || after < 0) return Abandon("the program ended");
        f.idleCpu = Figure::Of(100.0 * (after - before) / TicksPerSecond / Seconds(IdleSpan));
        Report("CPU while idle", f.idleCpu, "% of a core");
        HeldRss();

        // The keys need the text in the box, not an idle program.
        if (!painted) return Abandon("the pasted text was never painted");
        if (!Painted(
                f.digit, EditBox, [&] { return Press(keysym::Five); }, "digit at the end"))
            return false;
        if (!Painted(
                f.backspace, EditBox, [&] { return Press(keysym::BackSpace); }, "Backspace"))
            return false;
        x_.MoveTo(window_, EditMiddle);
        if (!Painted(
                f.click, EditBox, [&] { return Click(); }, "click at the middle"))
            return false;
        if (!Painted(
                f.shiftEnd, EditBox, [&] { return Press(keysym::End, keysym::Shift); }, "Shift+End"))
            return false;
        HeldRss();

        x_.MoveTo(window_, GetIt);
        const uint64_t memo = x_.Digest(window_, MemoBox);
        const Clock::time_point clicked = Click();
        uint64_t shown = 0;
        f.lookup = Settled(MemoBox, memo, clicked, LookupCap, shown);
        if (f.lookup.value && shown != verse7_) f.lookup = Figure::Not("not verse 7");
        Report("\"Get it!\" to verse 7", f.lookup, "s");
        HeldRss();
        return true;
    }

    pid_t pid() const { return program_.Pid(); }

    void WriteText(long length) {
        std::ofstream out(work_ + "/text.txt", std::ios::binary);
        const std::string zeros(static_cast<size_t>(length - 1), '0');
        out << zeros << '7';
    }

    bool Abandon(const std::string& why) {
        figures_.problem = why;
        std::printf("  stopped: %s\n", why.c_str());
        return false;
    }

    static void Report(const char* what, const Figure& f, const char* unit) {
        if (f.value)
            std::printf("  %s: %.3g %s\n", what, *f.value, unit);
        else
            std::printf("  %s: %s\n", what, f.note.c_str());
        std::fflush(stdout);
    }

    void HeldRss() {
        const double rss = RssMB(pid());
        if (rss < 0 || !figures_.emptyRss.value) return;
        const double above = rss - *figures_.emptyRss.value;
        if (!figures_.heldRss.value || above > *figures_.heldRss.value) figures_.heldRss = Figure::Of(above);
    }

    bool StartUp() {
        const Clock::time_point start = Clock::now();
        while ((window_ = x_.FindWindow(pid(), Title)) == XCB_WINDOW_NONE) {
            if (!program_.Running()) return Abandon("the program ended before its window showed");
            if (Clock::now() - start > StartCap)
                return Abandon("no window \"" + std::string(Title) + "\" after " + CapText(StartCap));
            Pause(20ms);
        }
        if (!WaitIdle(start, StartCap).value) return Abandon("not idle after start-up");
        return true;
    }

    // Looks up verses 7 and 1, so that the memo shows another verse than 7
    // and the look of verse 7 is known; leaves the box empty and focused.
    bool ReferenceVerse() {
        uint64_t shown = 0;
        Click(EditNearStart);
        Pause(AfterClick);
        Press(keysym::Seven);
        const uint64_t empty = x_.Digest(window_, MemoBox);
        if (!Settled(MemoBox, empty, Click(GetIt), LookupCap, shown).value) return Abandon("no verse shown for 7");
        verse7_ = shown;
        Click(EditNearStart);
        Pause(AfterClick);
        Press(keysym::A, keysym::Control);
        Press(keysym::One);
        if (!Settled(MemoBox, verse7_, Click(GetIt), LookupCap, shown).value)
            return Abandon("no other verse shown for 1");
        Click(EditNearStart);
        Pause(AfterClick);
        Press(keysym::A, keysym::Control);
        Press(keysym::BackSpace);
        return true;
    }

    // Presses KEY with MODIFIER held; the time is that of the press.
    Clock::time_point Press(uint32_t key, uint32_t modifier = 0) {
        if (modifier) x_.KeyDown(modifier);
        const Clock::time_point t = Clock::now();
        x_.KeyDown(key);
        x_.KeyUp(key);
        if (modifier) x_.KeyUp(modifier);
        x_.Flush();
        return t;
    }

    Clock::time_point Click(std::optional<Point> at = std::nullopt) {
        if (at) x_.MoveTo(window_, *at);
        const Clock::time_point t = Clock::now();
        x_.Button(true);
        x_.Button(false);
        x_.Flush();
        return t;
    }

    // The looks of R over a blink period, taken before an input.
    std::set<uint64_t> Looks(Rect r) {
        std::set<uint64_t> looks;
        const Clock::time_point start = Clock::now();
        while (Clock::now() - start < LooksWindow) {
            looks.insert(x_.Digest(window_, r));
            Pause(10ms);
        }
        return looks;
    }

    // Takes the looks of R, gives the input, and waits until R shows another
    // look: the time from the input, in ms.
    bool Painted(Figure& figure, Rect r, const std::function<Clock::time_point()>& input, const char* what) {
        const std::set<uint64_t> looks = Looks(r);
        const Clock::time_point t = input();
        figure = Figure::Not("not painted after " + CapText(PaintCap));
        while (Clock::now() - t < PaintCap) {
            const uint64_t d = x_.Digest(window_, r);
            if (d && !looks.count(d)) {
                figure = Figure::Of(Ms(Clock::now() - t));
                break;
            }
            Pause(500us);
        }
        Report(what, figure, "ms");
        if (!figure.value) Abandon(std::string(what) + ": " + figure.note);
        return figure.value.has_value();
    }

    // Waits until R changes from FROM and then keeps a look for the settle
    // window: the time from T to the last change, in s; SHOWN the last look.
    Figure Settled(Rect r, uint64_t from, Clock::time_point t, Clock::duration cap, uint64_t& shown) {
        std::optional<Clock::time_point> changed;
        uint64_t look = from;
        while (Clock::now() - t < cap) {
            const uint64_t d = x_.Digest(window_, r);
            const Clock::time_point now = Clock::now();
            if (d && d != look) {
                look = d;
                changed = now;
            }
            if (changed && now - *changed >= SettleWindow) {
                shown = look;
                return Figure::Of(Seconds(*changed - t));
            }
            Pause(1ms);
        }
        return Figure::Not(changed ? "not settled after " + CapText(cap) : "not painted after " + CapText(cap));
    }

    // Waits until the program's CPU time stops moving (and READY holds):
    // the time from T to the start of the quiet window, in s.
    Figure WaitIdle(Clock::time_point t, Clock::duration cap, const std::function<bool()>& ready = nullptr) {
        std::deque<std::pair<Clock::time_point, long>> samples;
        std::optional<Clock::time_point> readyAt;
        Clock::time_point lastReadyCheck{};
        while (Clock::now() - t < cap) {
            const Clock::time_point now = Clock::now();
            const long ticks = CpuTicks(pid());
            if (ticks < 0) return Figure::Not("the program ended");
            samples.emplace_back(now, ticks);
            while (samples.size() > 1 && now - samples[1].first >= QuietWindow) samples.pop_front();
            if (!ready)
                readyAt = now;
            else if (!readyAt && now - lastReadyCheck >= 20ms) {
                lastReadyCheck = now;
                if (ready()) readyAt = now;
            }
            const auto& [since, then] = samples.front();
            if (readyAt && now - since >= QuietWindow && ticks - then <= 1)
                return Figure::Of(Seconds(std::max(since, *readyAt) - t));
            Pause(5ms);
        }
        return Figure::Not("not idle after " + CapText(cap));
    }

    Display& x_;
    std::string work_;
    Child program_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    uint64_t verse7_ = 0;
    Figures figures_;
};

// ---- the table

struct Row {
    const char* label;
    Figure Figures::*figure;
    const char* format;
    std::optional<double> bound;
};

const Row Rows[] = {
    {"paste painted, s", &Figures::pastePainted, "%.3f", std::nullopt},
    {"paste to idle, s", &Figures::pasteIdle, "%.3f", PasteIdleMaxS},
    {"CPU idle over 10 s, % of a core", &Figures::idleCpu, "%.1f", IdleCpuMaxPercent},
    {"a digit at the end, ms", &Figures::digit, "%.1f", PaintMaxMs},
    {"Backspace, ms", &Figures::backspace, "%.1f", PaintMaxMs},
    {"click at the middle, ms", &Figures::click, "%.1f", PaintMaxMs},
    {"Shift+End, ms", &Figures::shiftEnd, "%.1f", PaintMaxMs},
    {"\"Get it!\" to verse 7, s", &Figures::lookup, "%.3f", LookupMaxS},
    {"RSS of the empty window, MB", &Figures::emptyRss, "%.1f", std::nullopt},
    {"RSS with the text, MB over empty", &Figures::heldRss, "%.1f", HeldMaxMB},
};

std::string Cell(const Figure& f, const char* format) {
    if (!f.value) return f.note.empty() ? "skipped" : f.note;
    char text[32];
    std::snprintf(text, sizeof text, format, *f.value);
    return text;
}

// Prints the table; false when a bound is missed.
bool PrintTable(const std::vector<Figures>& runs) {
    std::printf("\nA text of zeros and a 7 pasted into the edit box (Release, Xvfb + openbox, xcb)\n");
    std::printf("%-32s", "characters");
    for (const Figures& r : runs) std::printf(" %24s", Grouped(r.length).c_str());
    std::printf("   bounds at %s\n", Grouped(BoundLength).c_str());
    bool held = true;
    for (const Row& row : Rows) {
        std::printf("%-32s", row.label);
        std::string verdict;
        for (const Figures& r : runs) {
            const Figure& f = r.*row.figure;
            std::printf(" %24s", Cell(f, row.format).c_str());
            if (r.length != BoundLength || !row.bound) continue;
            const bool ok = f.value && *f.value <= *row.bound;
            held = held && ok;
            char b[48];
            std::snprintf(b, sizeof b, "   at most %g: %s", *row.bound, ok ? "ok" : "MISSED");
            verdict = b;
        }
        std::printf("%s\n", verdict.c_str());
    }
    for (const Figures& r : runs)
        if (!r.problem.empty())
            std::printf("%s characters: stopped early: %s\n", Grouped(r.length).c_str(), r.problem.c_str());
    return held;
}

// ---- the session: Xvfb and openbox for the whole bench

std::string StartXServer(std::unique_ptr<Child>& xvfb, const std::string& work) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    xvfb = std::make_unique<Child>("Xvfb",
                                   std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                                            "0", "1024x768x24", "-nolisten", "tcp"},
                                   work + "/xvfb.log", "/dev/null", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < 30s && number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[16];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return {};
    return ":" + number.substr(0, number.find('\n'));
}

// Xvfb and openbox for the whole bench, a fresh program for each length.
int Bench(const std::vector<long>& lengths, const std::string& work) {
    std::unique_ptr<Child> xvfb;
    const std::string display = StartXServer(xvfb, work);
    if (display.empty()) {
        std::printf("FAIL: Xvfb gave no display within 30 s\n");
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    Display x(display);
    if (!x.Ok()) {
        std::printf("FAIL: no connection to %s with XTest\n", display.c_str());
        return 1;
    }
    Child openbox("openbox", {"openbox", "--sm-disable", "--config-file", "/dev/null"}, work + "/openbox.log");
    const Clock::time_point start = Clock::now();
    while (!x.WindowManagerRunning() && Clock::now() - start < 10s && openbox.Running()) Pause(50ms);
    if (!x.WindowManagerRunning()) {
        std::printf("FAIL: openbox did not take the screen within 10 s\n");
        return 1;
    }

    std::vector<Figures> runs;
    for (long n : lengths) {
        std::printf("%s characters\n", Grouped(n).c_str());
        Run run(x, MERIVAN_EXE, work, n);
        runs.push_back(run.Measure());
    }
    if (!PrintTable(runs)) {
        std::printf("FAIL: a bound is missed\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> lengths;
    for (int i = 1; i < argc; ++i) lengths.push_back(std::atol(argv[i]));
    if (lengths.empty()) lengths = {100001, 1000001, BoundLength};
    for (long n : lengths)
        if (n < 1) {
            std::fprintf(stderr, "usage: %s [CHARACTERS...]\n", argv[0]);
            return 2;
        }
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, EndChildrenAndExit);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    char pattern[] = "/tmp/longtext-x11-XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    const std::string work = pattern;
    for (const char* dir : {"runtime", "data", "config", "cache"}) mkdir((work + "/" + dir).c_str(), 0700);
    // The program and openbox keep to this server and these folders.
    setenv("XDG_RUNTIME_DIR", (work + "/runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (work + "/cache").c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");

    const int status = Bench(lengths, work);
    std::filesystem::remove_all(work);
    return status;
}
