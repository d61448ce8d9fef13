// tests/win32/fault_layer.cpp -- a fault layer for test builds of the Windows game (never linked into
// quazo.exe). It stands in for DirectDrawCreate, DirectInputCreateA and DirectSoundCreate, hands out
// Wine's own objects, and hooks the methods the kit calls in their shared method tables, so that on a
// schedule the test sets they answer with the error a real Windows machine gives: a surface or sound
// buffer lost (its contents gone), video memory refused, the keyboard lost, a retrace wait or a flip
// failing, a cooperative level refused. Wine's objects stay the real ones, so passing one to another
// (a surface as a copy's source) works as before.
//
// The schedule is read from the environment, QUAZO_FAULTS: items separated by spaces or commas,
//   [win:|full:]ACTION[@FIRST[-LAST]]
// frames counted by presents from the start of each display set-up (1 = the first frame's present);
// win: and full: limit an item to windowed or full-screen set-ups. Actions:
//   lose:primary lose:back lose:background lose:sheets lose:blocks lose:all  surfaces lost after FIRST
//   lose:keyboard  reads fail (DIERR_INPUTLOST) and acquiring fails until LAST
//   lose:sound     every sound buffer lost, its samples zeroed
//   fail:vblank fail:flip     WaitForVerticalBlank / Flip answer errors from FIRST to LAST
//   refuse:video   no video memory: such requests fail, surfaces without a placement go to system memory
//   fail:ddcoop fail:dscoop   DirectDraw's / DirectSound's SetCooperativeLevel answer an error
//   switch         Alt+Enter after frame FIRST
//   freeze         after the present of frame FIRST the game stops until "faults.go" appears beside
//                  it, then closes
// What happens is written to "faults.log" beside the program, one line each, with the frame.
#define CINTERFACE
#define COBJMACROS
#define DIRECTINPUT_VERSION 0x0500
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <ddraw.h>
#include <dinput.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

enum class Mode { Any, Windowed, FullScreen };

struct Item {
    std::string action;
    Mode mode = Mode::Any;
    int first = 0;  // 0: from the start, for every set-up
    int last = 0;
};

enum class Kind { Primary, Back, Background, Sheet, Block };
const char* const KindNames[] = {"primary", "back", "background", "sheets", "blocks"};

struct SurfaceState {
    Kind kind = Kind::Sheet;
    bool lost = false;
    bool empty = false;  // restored, and nothing written into it since
};

struct SoundState {
    DWORD bytes = 0;
    bool lost = false;
};

struct Layer {
    bool ready = false;
    std::vector<Item> items;
    FILE* log = nullptr;
    std::string folder;
    LARGE_INTEGER frequency{}, started{};

    int setUps = 0;
    bool fullScreen = false;
    int frame = 0;  // presents in this set-up
    HWND window = nullptr;

    std::map<IDirectDrawSurface4*, SurfaceState> surfaces;
    IDirectInputDeviceA* keyboard = nullptr;
    bool keyboardLost = false;
    int keyboardBack = 0;   // the frame from which acquiring works again
    int keyboardFailures = 0;
    std::map<IDirectSoundBuffer*, SoundState> sounds;

    // The real methods, taken from the first object of each kind.
    HRESULT(WINAPI* ddCreateSurface)(IDirectDraw4*, DDSURFACEDESC2*, IDirectDrawSurface4**, IUnknown*) = nullptr;
    HRESULT(WINAPI* ddSetCooperativeLevel)(IDirectDraw4*, HWND, DWORD) = nullptr;
    HRESULT(WINAPI* ddWaitForVerticalBlank)(IDirectDraw4*, DWORD, HANDLE) = nullptr;
    HRESULT(WINAPI* sBlt)(IDirectDrawSurface4*, RECT*, IDirectDrawSurface4*, RECT*, DWORD, DDBLTFX*) = nullptr;
    HRESULT(WINAPI* sBltFast)(IDirectDrawSurface4*, DWORD, DWORD, IDirectDrawSurface4*, RECT*, DWORD) = nullptr;
    HRESULT(WINAPI* sFlip)(IDirectDrawSurface4*, IDirectDrawSurface4*, DWORD) = nullptr;
    HRESULT(WINAPI* sGetAttachedSurface)(IDirectDrawSurface4*, DDSCAPS2*, IDirectDrawSurface4**) = nullptr;
    HRESULT(WINAPI* sGetDC)(IDirectDrawSurface4*, HDC*) = nullptr;
    HRESULT(WINAPI* sIsLost)(IDirectDrawSurface4*) = nullptr;
    HRESULT(WINAPI* sLock)(IDirectDrawSurface4*, RECT*, DDSURFACEDESC2*, DWORD, HANDLE) = nullptr;
    HRESULT(WINAPI* sRestore)(IDirectDrawSurface4*) = nullptr;
    ULONG(WINAPI* sRelease)(IDirectDrawSurface4*) = nullptr;
    HRESULT(WINAPI* diCreateDevice)(IDirectInputA*, REFGUID, IDirectInputDeviceA**, IUnknown*) = nullptr;
    HRESULT(WINAPI* kGetDeviceState)(IDirectInputDeviceA*, DWORD, void*) = nullptr;
    HRESULT(WINAPI* kAcquire)(IDirectInputDeviceA*) = nullptr;
    HRESULT(WINAPI* dsSetCooperativeLevel)(IDirectSound*, HWND, DWORD) = nullptr;
    HRESULT(WINAPI* dsCreateSoundBuffer)(IDirectSound*, const DSBUFFERDESC*, IDirectSoundBuffer**, IUnknown*) = nullptr;
    HRESULT(WINAPI* dsDuplicateSoundBuffer)(IDirectSound*, IDirectSoundBuffer*, IDirectSoundBuffer**) = nullptr;
    HRESULT(WINAPI* bGetStatus)(IDirectSoundBuffer*, DWORD*) = nullptr;
    HRESULT(WINAPI* bPlay)(IDirectSoundBuffer*, DWORD, DWORD, DWORD) = nullptr;
    HRESULT(WINAPI* bRestore)(IDirectSoundBuffer*) = nullptr;
    ULONG(WINAPI* bRelease)(IDirectSoundBuffer*) = nullptr;
};

Layer g;

void note(const char* format, ...) {
    if (!g.log) return;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const long long ms = (now.QuadPart - g.started.QuadPart) * 1000 / g.frequency.QuadPart;
    std::fprintf(g.log, "%s frame %d ms %lld: ", g.fullScreen ? "full" : "win", g.frame, ms);
    va_list args;
    va_start(args, format);
    std::vfprintf(g.log, format, args);
    va_end(args);
    std::fputc('\n', g.log);
    std::fflush(g.log);
}

Mode modeOf(std::string& text) {
    if (text.rfind("win:", 0) == 0) {
        text.erase(0, 4);
        return Mode::Windowed;
    }
    if (text.rfind("full:", 0) == 0) {
        text.erase(0, 5);
        return Mode::FullScreen;
    }
    return Mode::Any;
}

void start() {
    if (g.ready) return;
    g.ready = true;
    QueryPerformanceFrequency(&g.frequency);
    QueryPerformanceCounter(&g.started);
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    g.folder = folder.substr(0, folder.find_last_of('\\') + 1);
    g.log = std::fopen((g.folder + "faults.log").c_str(), "w");
    const char* schedule = std::getenv("QUAZO_FAULTS");
    std::string text = schedule ? schedule : "";
    for (char& c : text)
        if (c == ',') c = ' ';
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        Item item;
        item.mode = modeOf(word);
        const size_t sign = word.find('@');
        item.action = word.substr(0, sign);
        if (sign != std::string::npos) {
            item.first = std::atoi(word.c_str() + sign + 1);
            const size_t dash = word.find('-', sign);
            item.last = dash != std::string::npos ? std::atoi(word.c_str() + dash + 1) : item.first;
        }
        g.items.push_back(item);
    }
    note("schedule \"%s\"", text.c_str());
}

bool modeMatches(const Item& item) {
    return item.mode == Mode::Any || (item.mode == Mode::FullScreen) == g.fullScreen;
}

// Whether an action is in effect for the frame being made now (frame + 1 is being drawn).
bool active(const char* action) {
    const int drawing = g.frame + 1;
    for (const Item& item : g.items) {
        if (item.action != action || !modeMatches(item)) continue;
        if (item.first == 0 || (drawing >= item.first && drawing <= item.last)) return true;
    }
    return false;
}

template <typename Table, typename Fn>
void hook(Table* table, Fn Table::*slot, Fn replacement, Fn& original) {
    if (table->*slot == replacement) return;
    DWORD old = 0;
    VirtualProtect(&(table->*slot), sizeof(Fn), PAGE_READWRITE, &old);
    original = table->*slot;
    table->*slot = replacement;
    VirtualProtect(&(table->*slot), sizeof(Fn), old, &old);
}

// ---- DirectDraw surfaces ----

SurfaceState* stateOf(IDirectDrawSurface4* surface) {
    auto found = g.surfaces.find(surface);
    return found == g.surfaces.end() ? nullptr : &found->second;
}

bool isLost(IDirectDrawSurface4* surface) {
    SurfaceState* state = stateOf(surface);
    return state && state->lost;
}

void loseSurfaces(const std::string& what) {
    int count = 0;
    for (auto& [surface, state] : g.surfaces) {
        if (what != "all" && what != KindNames[static_cast<int>(state.kind)]) continue;
        if (state.lost) continue;
        // The memory goes with the loss: what comes back after Restore shows none of the picture.
        if (state.kind != Kind::Primary) {
            DDBLTFX fill = {};
            fill.dwSize = sizeof fill;
            fill.dwFillColor = 0x5A5A5A5A;
            g.sBlt(surface, nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
        }
        state.lost = true;
        ++count;
    }
    note("lost %s: %d surfaces", what.c_str(), count);
}

void loseSounds();

void endOfFrame() {
    ++g.frame;
    if (g.frame % 60 == 0) note("presented");
    const int next = g.frame + 1;
    for (const Item& item : g.items) {
        if (!modeMatches(item)) continue;
        if (item.action.rfind("lose:", 0) == 0 && item.first == next) {
            const std::string what = item.action.substr(5);
            if (what == "keyboard") {
                g.keyboardLost = true;
                g.keyboardBack = item.last;
                g.keyboardFailures = 0;
                note("keyboard lost until frame %d", item.last);
            } else if (what == "sound") {
                loseSounds();
            } else {
                loseSurfaces(what);
            }
        }
        if (item.action == "switch" && item.first == g.frame) {
            note("Alt+Enter");
            PostMessageA(g.window, WM_SYSKEYUP, VK_RETURN, 0x20000000);
        }
        if (item.action == "freeze" && item.first == g.frame) {
            POINT origin = {0, 0};
            ClientToScreen(g.window, &origin);
            note("frozen origin %ld %ld", origin.x, origin.y);
            const std::string go = g.folder + "faults.go";
            for (int i = 0; i < 2400 && GetFileAttributesA(go.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
            DeleteFileA(go.c_str());
            // The test has its picture; a close as the player's lets the sound device go cleanly.
            note("closing");
            PostMessageA(g.window, WM_CLOSE, 0, 0);
        }
    }
}

HRESULT WINAPI hookBlt(IDirectDrawSurface4* self, RECT* target, IDirectDrawSurface4* source, RECT* from, DWORD flags,
                       DDBLTFX* effects) {
    const bool present = stateOf(self) && stateOf(self)->kind == Kind::Primary && source;
    HRESULT result = isLost(self) || isLost(source) ? DDERR_SURFACELOST
                                                    : g.sBlt(self, target, source, from, flags, effects);
    if (present) {
        if (FAILED(result)) note("present answered 0x%08lX", static_cast<unsigned long>(result));
        endOfFrame();
    }
    return result;
}

HRESULT WINAPI hookBltFast(IDirectDrawSurface4* self, DWORD x, DWORD y, IDirectDrawSurface4* source, RECT* from,
                           DWORD flags) {
    if (isLost(self) || isLost(source)) return DDERR_SURFACELOST;
    return g.sBltFast(self, x, y, source, from, flags);
}

HRESULT WINAPI hookFlip(IDirectDrawSurface4* self, IDirectDrawSurface4* target, DWORD flags) {
    HRESULT result;
    if (isLost(self)) {
        result = DDERR_SURFACELOST;
    } else if (active("fail:flip")) {
        result = DDERR_SURFACEBUSY;
    } else {
        result = g.sFlip(self, target, flags);
    }
    if (FAILED(result)) note("flip answered 0x%08lX", static_cast<unsigned long>(result));
    endOfFrame();
    return result;
}

HRESULT WINAPI hookGetAttachedSurface(IDirectDrawSurface4* self, DDSCAPS2* caps, IDirectDrawSurface4** found) {
    HRESULT result = g.sGetAttachedSurface(self, caps, found);
    if (SUCCEEDED(result) && *found) g.surfaces[*found] = SurfaceState{Kind::Back, false};
    return result;
}

// A restored surface written again: the picture of a covered background is never seen, so say so.
void noteRefill(IDirectDrawSurface4* surface, const char* how) {
    SurfaceState* state = stateOf(surface);
    if (!state || !state->empty) return;
    state->empty = false;
    if (state->kind != Kind::Block) note("refilled %s through %s", KindNames[static_cast<int>(state->kind)], how);
}

HRESULT WINAPI hookGetDC(IDirectDrawSurface4* self, HDC* dc) {
    if (isLost(self)) return DDERR_SURFACELOST;
    noteRefill(self, "GetDC");
    return g.sGetDC(self, dc);
}

HRESULT WINAPI hookIsLost(IDirectDrawSurface4* self) {
    if (isLost(self)) return DDERR_SURFACELOST;
    return g.sIsLost(self);
}

HRESULT WINAPI hookLock(IDirectDrawSurface4* self, RECT* rect, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) {
    if (isLost(self)) return DDERR_SURFACELOST;
    noteRefill(self, "Lock");
    return g.sLock(self, rect, desc, flags, event);
}

HRESULT WINAPI hookRestore(IDirectDrawSurface4* self) {
    SurfaceState* state = stateOf(self);
    if (state && state->lost) {
        state->lost = false;
        state->empty = true;
        // One line per kind and frame: the map has hundreds of block surfaces.
        static int lastFrame = -1;
        static Kind lastKind = Kind::Primary;
        if (lastFrame != g.frame || lastKind != state->kind) note("restored %s", KindNames[static_cast<int>(state->kind)]);
        lastFrame = g.frame;
        lastKind = state->kind;
        // A flipping chain comes back whole.
        if (state->kind == Kind::Primary && g.fullScreen)
            for (auto& entry : g.surfaces)
                if (entry.second.kind == Kind::Back) entry.second.lost = false;
    }
    return g.sRestore(self);
}

// A surface at no references is gone: a later loss must not write into its freed memory (a display
// switch releases every surface of the set-up before).
ULONG WINAPI hookRelease(IDirectDrawSurface4* self) {
    const ULONG left = g.sRelease(self);
    if (left == 0) g.surfaces.erase(self);
    return left;
}

void hookSurface(IDirectDrawSurface4* surface) {
    IDirectDrawSurface4Vtbl* table = const_cast<IDirectDrawSurface4Vtbl*>(surface->lpVtbl);
    hook(table, &IDirectDrawSurface4Vtbl::Blt, &hookBlt, g.sBlt);
    hook(table, &IDirectDrawSurface4Vtbl::BltFast, &hookBltFast, g.sBltFast);
    hook(table, &IDirectDrawSurface4Vtbl::Flip, &hookFlip, g.sFlip);
    hook(table, &IDirectDrawSurface4Vtbl::GetAttachedSurface, &hookGetAttachedSurface, g.sGetAttachedSurface);
    hook(table, &IDirectDrawSurface4Vtbl::GetDC, &hookGetDC, g.sGetDC);
    hook(table, &IDirectDrawSurface4Vtbl::IsLost, &hookIsLost, g.sIsLost);
    hook(table, &IDirectDrawSurface4Vtbl::Lock, &hookLock, g.sLock);
    hook(table, &IDirectDrawSurface4Vtbl::Restore, &hookRestore, g.sRestore);
    hook(table, &IDirectDrawSurface4Vtbl::Release, &hookRelease, g.sRelease);
}

// ---- DirectDraw ----

HRESULT WINAPI hookCreateSurface(IDirectDraw4* self, DDSURFACEDESC2* desc, IDirectDrawSurface4** surface,
                                 IUnknown* outer) {
    DDSURFACEDESC2 asked = *desc;
    DWORD& caps = asked.ddsCaps.dwCaps;
    if (active("refuse:video")) {
        if (caps & DDSCAPS_VIDEOMEMORY) {
            note("refused video memory");
            return DDERR_OUTOFVIDEOMEMORY;
        }
        if (!(caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_PRIMARYSURFACE))) caps |= DDSCAPS_SYSTEMMEMORY;
    }
    HRESULT result = g.ddCreateSurface(self, &asked, surface, outer);
    if (FAILED(result) || !*surface) return result;
    hookSurface(*surface);
    Kind kind = Kind::Sheet;
    if (caps & DDSCAPS_PRIMARYSURFACE) kind = Kind::Primary;
    else if (asked.dwWidth == 16 && asked.dwHeight == 16) kind = Kind::Block;
    else if (asked.dwWidth == 640 && asked.dwHeight == 480)
        kind = desc->ddsCaps.dwCaps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY) ? Kind::Back : Kind::Background;
    g.surfaces[*surface] = SurfaceState{kind, false};
    if (kind != Kind::Block) {
        const char* memory = caps & DDSCAPS_SYSTEMMEMORY ? "system" : caps & DDSCAPS_VIDEOMEMORY ? "video" : "any";
        note("made %s %lux%lu caps 0x%08lX in %s memory", KindNames[static_cast<int>(kind)], asked.dwWidth,
             asked.dwHeight, static_cast<unsigned long>(caps), memory);
    }
    return result;
}

HRESULT WINAPI hookDdSetCooperativeLevel(IDirectDraw4* self, HWND window, DWORD flags) {
    g.window = window;
    g.fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    g.frame = 0;
    ++g.setUps;
    HDC screen = GetDC(nullptr);
    const int refresh = GetDeviceCaps(screen, VREFRESH);
    ReleaseDC(nullptr, screen);
    note("set-up %d refresh %d", g.setUps, refresh);
    if (active("fail:ddcoop")) return DDERR_EXCLUSIVEMODEALREADYSET;
    return g.ddSetCooperativeLevel(self, window, flags);
}

HRESULT WINAPI hookWaitForVerticalBlank(IDirectDraw4* self, DWORD flags, HANDLE event) {
    if (active("fail:vblank")) return DDERR_UNSUPPORTED;
    return g.ddWaitForVerticalBlank(self, flags, event);
}

// ---- DirectInput ----

HRESULT WINAPI hookGetDeviceState(IDirectInputDeviceA* self, DWORD size, void* state) {
    if (self == g.keyboard && g.keyboardLost) {
        return g.keyboardFailures++ == 0 ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    }
    HRESULT result = g.kGetDeviceState(self, size, state);
    if (self == g.keyboard && FAILED(result)) note("keyboard read answered 0x%08lX", static_cast<unsigned long>(result));
    return result;
}

HRESULT WINAPI hookAcquire(IDirectInputDeviceA* self) {
    if (self == g.keyboard && g.keyboardLost) {
        if (g.frame + 1 < g.keyboardBack) return DIERR_OTHERAPPHASPRIO;
        HRESULT result = g.kAcquire(self);
        if (SUCCEEDED(result)) {
            g.keyboardLost = false;
            note("keyboard acquired again after %d failed reads", g.keyboardFailures);
        }
        return result;
    }
    HRESULT result = g.kAcquire(self);
    if (self == g.keyboard && g.frame > 0) note("keyboard acquire answered 0x%08lX", static_cast<unsigned long>(result));
    return result;
}

HRESULT WINAPI hookCreateDevice(IDirectInputA* self, REFGUID guid, IDirectInputDeviceA** device, IUnknown* outer) {
    HRESULT result = g.diCreateDevice(self, guid, device, outer);
    if (SUCCEEDED(result) && *device && IsEqualGUID(guid, GUID_SysKeyboard)) {
        g.keyboard = *device;
        IDirectInputDeviceAVtbl* table = const_cast<IDirectInputDeviceAVtbl*>((*device)->lpVtbl);
        hook(table, &IDirectInputDeviceAVtbl::GetDeviceState, &hookGetDeviceState, g.kGetDeviceState);
        hook(table, &IDirectInputDeviceAVtbl::Acquire, &hookAcquire, g.kAcquire);
    }
    return result;
}

// ---- DirectSound ----

void loseSounds() {
    for (auto& [buffer, state] : g.sounds) {
        IDirectSoundBuffer_Stop(buffer);
        void* memory = nullptr;
        DWORD bytes = 0;
        // Duplicates share the memory: zeroing one silences all, as a real loss does.
        if (SUCCEEDED(IDirectSoundBuffer_Lock(buffer, 0, 0, &memory, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
            std::memset(memory, 0, bytes);
            IDirectSoundBuffer_Unlock(buffer, memory, bytes, nullptr, 0);
        }
        state.lost = true;
    }
    note("lost %d sound buffers", static_cast<int>(g.sounds.size()));
}

HRESULT WINAPI hookGetStatus(IDirectSoundBuffer* self, DWORD* status) {
    auto found = g.sounds.find(self);
    if (found != g.sounds.end() && found->second.lost) {
        *status = DSBSTATUS_BUFFERLOST;
        return DS_OK;
    }
    return g.bGetStatus(self, status);
}

HRESULT WINAPI hookPlay(IDirectSoundBuffer* self, DWORD reserved, DWORD priority, DWORD flags) {
    auto found = g.sounds.find(self);
    if (found != g.sounds.end() && found->second.lost) return DSERR_BUFFERLOST;
    HRESULT result = g.bPlay(self, reserved, priority, flags);
    note("shot played, answered 0x%08lX", static_cast<unsigned long>(result));
    return result;
}

HRESULT WINAPI hookSoundRestore(IDirectSoundBuffer* self) {
    auto found = g.sounds.find(self);
    if (found != g.sounds.end() && found->second.lost) {
        found->second.lost = false;
        note("restored a sound buffer");
        return DS_OK;
    }
    return g.bRestore(self);
}

ULONG WINAPI hookSoundRelease(IDirectSoundBuffer* self) {
    const ULONG left = g.bRelease(self);
    if (left == 0) g.sounds.erase(self);
    return left;
}

void trackSound(IDirectSoundBuffer* buffer) {
    IDirectSoundBufferVtbl* table = const_cast<IDirectSoundBufferVtbl*>(buffer->lpVtbl);
    hook(table, &IDirectSoundBufferVtbl::GetStatus, &hookGetStatus, g.bGetStatus);
    hook(table, &IDirectSoundBufferVtbl::Play, &hookPlay, g.bPlay);
    hook(table, &IDirectSoundBufferVtbl::Restore, &hookSoundRestore, g.bRestore);
    hook(table, &IDirectSoundBufferVtbl::Release, &hookSoundRelease, g.bRelease);
    g.sounds[buffer] = SoundState{};
}

HRESULT WINAPI hookDsSetCooperativeLevel(IDirectSound* self, HWND window, DWORD level) {
    if (active("fail:dscoop")) {
        note("DirectSound cooperative level refused");
        return DSERR_ALLOCATED;
    }
    return g.dsSetCooperativeLevel(self, window, level);
}

HRESULT WINAPI hookCreateSoundBuffer(IDirectSound* self, const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                     IUnknown* outer) {
    HRESULT result = g.dsCreateSoundBuffer(self, desc, buffer, outer);
    if (SUCCEEDED(result) && *buffer) trackSound(*buffer);
    return result;
}

HRESULT WINAPI hookDuplicateSoundBuffer(IDirectSound* self, IDirectSoundBuffer* original, IDirectSoundBuffer** copy) {
    HRESULT result = g.dsDuplicateSoundBuffer(self, original, copy);
    if (SUCCEEDED(result) && *copy) trackSound(*copy);
    return result;
}

// The system's own entry point, looked up by name since this file's definitions hide it.
template <typename Fn>
Fn realEntry(const char* dll, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(LoadLibraryA(dll), name)));
}

}  // namespace

// The kit's calls to the three DirectX entry points end here: in a test program these definitions
// come before the import libraries' on the link line.
extern "C" HRESULT WINAPI DirectDrawCreate(GUID* guid, IDirectDraw** directDraw, IUnknown* outer) {
    start();
    using Create = HRESULT(WINAPI*)(GUID*, IDirectDraw**, IUnknown*);
    auto real = realEntry<Create>("ddraw.dll", "DirectDrawCreate");
    if (!real) return E_FAIL;
    HRESULT result = real(guid, directDraw, outer);
    if (FAILED(result)) return result;
    IDirectDraw4* four = nullptr;
    if (SUCCEEDED(IDirectDraw_QueryInterface(*directDraw, IID_IDirectDraw4, reinterpret_cast<void**>(&four)))) {
        IDirectDraw4Vtbl* table = const_cast<IDirectDraw4Vtbl*>(four->lpVtbl);
        hook(table, &IDirectDraw4Vtbl::CreateSurface, &hookCreateSurface, g.ddCreateSurface);
        hook(table, &IDirectDraw4Vtbl::SetCooperativeLevel, &hookDdSetCooperativeLevel, g.ddSetCooperativeLevel);
        hook(table, &IDirectDraw4Vtbl::WaitForVerticalBlank, &hookWaitForVerticalBlank, g.ddWaitForVerticalBlank);
        IDirectDraw4_Release(four);
    }
    return result;
}

extern "C" HRESULT WINAPI DirectInputCreateA(HINSTANCE instance, DWORD version, IDirectInputA** input,
                                             IUnknown* outer) {
    start();
    using Create = HRESULT(WINAPI*)(HINSTANCE, DWORD, IDirectInputA**, IUnknown*);
    auto real = realEntry<Create>("dinput.dll", "DirectInputCreateA");
    if (!real) return E_FAIL;
    HRESULT result = real(instance, version, input, outer);
    if (SUCCEEDED(result) && *input) {
        IDirectInputAVtbl* table = const_cast<IDirectInputAVtbl*>((*input)->lpVtbl);
        hook(table, &IDirectInputAVtbl::CreateDevice, &hookCreateDevice, g.diCreateDevice);
    }
    return result;
}

extern "C" HRESULT WINAPI DirectSoundCreate(LPCGUID guid, IDirectSound** sound, IUnknown* outer) {
    start();
    note("DirectSoundCreate");
    using Create = HRESULT(WINAPI*)(LPCGUID, IDirectSound**, IUnknown*);
    auto real = realEntry<Create>("dsound.dll", "DirectSoundCreate");
    if (!real) return E_FAIL;
    HRESULT result = real(guid, sound, outer);
    note("DirectSoundCreate answered 0x%08lX", static_cast<unsigned long>(result));
    if (SUCCEEDED(result) && *sound) {
        IDirectSoundVtbl* table = const_cast<IDirectSoundVtbl*>((*sound)->lpVtbl);
        hook(table, &IDirectSoundVtbl::SetCooperativeLevel, &hookDsSetCooperativeLevel, g.dsSetCooperativeLevel);
        hook(table, &IDirectSoundVtbl::CreateSoundBuffer, &hookCreateSoundBuffer, g.dsCreateSoundBuffer);
        hook(table, &IDirectSoundVtbl::DuplicateSoundBuffer, &hookDuplicateSoundBuffer, g.dsDuplicateSoundBuffer);
    }
    return result;
}
