/*
 * A small module of the plug-in interface for the validator's own tests: a gain with four
 * parameters and an editor of four bars, one per parameter, that the user drags and the host
 * moves. Built once as it is, and once per FIXTURE_FAULT_* with one deliberate fault, so that
 * every check is seen to fail on the fault it exists to catch.
 */
#include "FixtureWindow.h"
#include "varnel/plugin.h"

#include <fcntl.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <xmmintrin.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#define EXPORT VARNEL_EXPORT
#if defined(FIXTURE_FAULT_LINK) && defined(_WIN32)
__declspec(dllimport) int FixtureDependency(void);
#endif
/* Ties together the value arrays, the saved state and the editor's columns. EDITOR_WIDTH has to
   stay a multiple of it: with 80 and 3 the columns would be 26 wide, and ColumnAt(79) would give
   3, an index past the last parameter. */
#define PARAM_COUNT 4

typedef struct Param {
    const char* name;
    int32_t min;
    int32_t max;
    int32_t initial;
} Param;

/* The position in this table is the parameter's index for the host, the saved state and the editor
   column. RenderBlock takes its gain from index 0. max must stay above min, because Paint divides
   by their difference. */
static const Param params[PARAM_COUNT] = {
    {"Gain", 0, 100, 50},
    {"Mix", 0, 10, 10},
    {"Mode", 0, 3, 0},
    {"Level", 0, 1000, 500},
};

static const VarnelPlugInfo info = {
    VARNEL_INFO_VERSION, "Validator Fixture", "Fixture", 0, PARAM_COUNT, {0}};

#define EDITOR_WIDTH 80
#define EDITOR_HEIGHT 40
#define COLUMN_WIDTH (EDITOR_WIDTH / PARAM_COUNT)
#define MSG_REPAINT (FIXTURE_WM_USER + 1)
#define FIXTURE_WM_CAPTURECHANGED 0x0215u

typedef struct Fixture {
    VarnelPlug plug; /* first: the host sees only this */
    /* What rendering and saving use. The editor shows its own copy in controls, so a value stored
       without VARNEL_PF_UPDATE_CONTROL leaves the picture as it was. */
    int32_t values[PARAM_COUNT];
    /* Largest absolute left sample of the last rendered block. */
    float peak;
    /* Set by the stuck build and never cleared, so one NaN on input spoils the left channel of the
       blocks that follow. */
    int sawNan;
    /* Filled only by the alloc build; otherwise it stays NULL from calloc, which free accepts. */
    void* scratch;

    /* The editor: its window, its controls (the values it shows) and its painted picture. */
    pthread_t uiThread;
    /* 0 until the first show. The usual build keeps the window when the editor is hidden and
       embeds it again at the next show. */
    uintptr_t editor;
    int shown;
    int repaintPending; /* one posted repaint at a time, however fast the host automates */
    int32_t controls[PARAM_COUNT];
    int hot;      /* column under the pointer, -1 for none */
    int dragging; /* column being dragged, -1 for none */
    uint8_t picture[EDITOR_HEIGHT][EDITOR_WIDTH][3];
} Fixture;

#ifdef FIXTURE_FAULT_HINT_ROUTE
/* The host of the latest instance, where every instance sends its hints. */
static VarnelHost* latestHost;
static intptr_t latestTag;
#endif

/* The cast holds because plug is the first member, so both pointers have the same address. */
static Fixture* Self(VarnelPlug* plug) {
    return (Fixture*)plug;
}

/* The render thread reads what other threads store: relaxed atomics, plain moves on x86-64. */
static int32_t Load(const Fixture* self, int index) {
    return __atomic_load_n(&self->values[index], __ATOMIC_RELAXED);
}

static void Store(Fixture* self, int index, int32_t value) {
    __atomic_store_n(&self->values[index], value, __ATOMIC_RELAXED);
}

static int32_t HandleParameter(VarnelPlug* plug, int32_t index, int32_t value, int32_t flags);

/* The control_race build reads and writes controls with plain accesses, which gives
   ThreadSanitizer a conflicting pair; the other builds use atomics on both sides. */
static int32_t LoadControl(const Fixture* self, int index) {
#ifdef FIXTURE_FAULT_CONTROL_RACE
    return self->controls[index];
#else
    return __atomic_load_n(&self->controls[index], __ATOMIC_RELAXED);
#endif
}

/* Redraws the whole picture from controls. The picture has no lock, so this belongs on the thread
   that created the instance; other threads ask for it through MSG_REPAINT. */
static void Paint(Fixture* self) {
    for (int c = 0; c < PARAM_COUNT; ++c) {
        const Param* p = &params[c];
        int32_t v = LoadControl(self, c);
        /* HandleParameter and a restore keep values outside the range, so the limit is applied
           here and the bar stays between 0 and EDITOR_HEIGHT rows. */
        v = v < p->min ? p->min : v > p->max ? p->max : v;
        /* Gain 50 of 0 to 100 gives 50 * 40 / 100 = 20, which lights rows 20 to 39, the lower
           half, as y counts from the top. */
        const int level = (int)((int64_t)(v - p->min) * EDITOR_HEIGHT / (p->max - p->min));
        for (int y = 0; y < EDITOR_HEIGHT; ++y) {
            for (int x = c * COLUMN_WIDTH; x < (c + 1) * COLUMN_WIDTH; ++x) {
                const int lit = EDITOR_HEIGHT - y <= level;
                self->picture[y][x][0] = lit ? (uint8_t)(40 + 50 * c) : 30;
                self->picture[y][x][1] = lit ? 200 : 30;
                self->picture[y][x][2] = lit ? 90 : 30;
            }
        }
    }
}

/* The control follows the host's value; the editor's thread repaints it. */
static void MoveControl(Fixture* self, int index, int32_t value) {
#ifdef FIXTURE_FAULT_CONTROL_RACE
    self->controls[index] = value;
#else
    __atomic_store_n(&self->controls[index], value, __ATOMIC_RELAXED);
#endif
#ifdef FIXTURE_FAULT_STALE_PICTURE
    if (self->shown)
        return; /* a shown editor misses the host's changes */
#endif
    /* The control is stored before this point, so whoever paints next finds the new value. On the
       editor's thread the picture is redrawn at once. Another thread posts a message only if the
       flag was still 0; a burst of changes therefore leaves one message in the queue, and its
       paint shows the latest value. */
    if (pthread_equal(pthread_self(), self->uiThread))
        Paint(self);
    else if (self->editor && !__atomic_exchange_n(&self->repaintPending, 1, __ATOMIC_RELAXED))
        FixturePost(self->editor, MSG_REPAINT);
}

#ifdef FIXTURE_FAULT_EDIT_THREAD
/* Lives on the stack of Edit, which joins the thread before it returns, so the pointer given to
   ReportEdit stays valid. */
typedef struct EditCall {
    Fixture* self;
    int32_t index;
    int32_t value;
} EditCall;

static void* ReportEdit(void* argument) {
    EditCall* call = argument;
    VarnelPlug* plug = &call->self->plug;
    plug->Host->Ops->ParamEdited(plug->Host, plug->HostTag, call->index, call->value);
    return NULL;
}
#endif

/* A user edit: the host hears of it first, then the value is applied. */
static void Edit(Fixture* self, int index, int32_t value) {
    const Param* p = &params[index];
    /* Limiting comes before the comparison, so an edit that pushes against the end of the range is
       no edit: Mix at 10 with a wheel step up asks for 11, is limited to 10, equals the stored
       value, and the host hears nothing. */
    value = value < p->min ? p->min : value > p->max ? p->max : value;
    if (value == Load(self, index))
        return;
    VarnelPlug* plug = &self->plug;
#ifdef FIXTURE_FAULT_EDIT_THREAD
    EditCall call = {self, index, value};
    pthread_t thread;
    if (pthread_create(&thread, NULL, ReportEdit, &call) == 0)
        pthread_join(thread, NULL);
#else
    plug->Host->Ops->ParamEdited(plug->Host, plug->HostTag, index, value);
#endif
    /* Takes the same entry as a host change, so value and control move together.
       VARNEL_PF_SHOW_TEXT is left out, so no hint text is sent. */
    HandleParameter(plug, index, value, VARNEL_PF_STORE | VARNEL_PF_UPDATE_CONTROL);
}

/* Sends a hint when the pointer enters a column, not for each move within it. Leaving records -1
   without a hint, so coming back to the same column sends its name again. */
static void Hover(Fixture* self, int column) {
    if (column == self->hot)
        return;
    self->hot = column;
    if (column < 0)
        return;
#ifdef FIXTURE_FAULT_HINT_ROUTE
    latestHost->Ops->HintText(latestHost, latestTag, params[column].name);
#else
    self->plug.Host->Ops->HintText(self->plug.Host, self->plug.HostTag, params[column].name);
#endif
}

/* The negative case needs its own test because C division rounds towards zero: -5 / 20 would be
   column 0. Otherwise x 19 gives 0, 20 gives 1 and 79 gives 3. */
static int ColumnAt(int x) {
    return x < 0 || x >= EDITOR_WIDTH ? -1 : x / COLUMN_WIDTH;
}

/* Dividing by EDITOR_HEIGHT - 1 makes both ends reachable: y 0 gives max and y 39 gives min. For
   Gain, y 20 gives 100 - 2000 / 39 = 100 - 51 = 49. A captured drag can leave the window, so y is
   limited first. */
static int32_t ValueAt(int index, int y) {
    const Param* p = &params[index];
    y = y < 0 ? 0 : y >= EDITOR_HEIGHT ? EDITOR_HEIGHT - 1 : y;
    return p->max - (int32_t)((int64_t)y * (p->max - p->min) / (EDITOR_HEIGHT - 1));
}

static intptr_t EditorProc(void* context, uintptr_t window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
    Fixture* self = context;
    /* Each coordinate is a signed 16-bit half of lParam. Without the cast, a pointer one pixel
       left of the window would arrive as 65535 instead of -1. */
    const int x = (int16_t)(lParam & 0xFFFF);
    const int y = (int16_t)((lParam >> 16) & 0xFFFF);
    switch (message) {
    case MSG_REPAINT:
        /* Cleared before painting, so that a change arriving during the paint can post another
           repaint. */
        __atomic_store_n(&self->repaintPending, 0, __ATOMIC_RELAXED);
        Paint(self);
        break;
    case FIXTURE_WM_MOUSEMOVE:
        /* A drag stays with the column where it began, whatever x is, and leaves the hovered
           column unchanged. */
        if (self->dragging >= 0)
            Edit(self, self->dragging, ValueAt(self->dragging, y));
        else
            Hover(self, ColumnAt(x));
        break;
    case FIXTURE_WM_LBUTTONDOWN:
        self->dragging = ColumnAt(x);
        if (self->dragging >= 0) {
            /* Capture keeps moves and the button release coming when the pointer leaves the window
               during the drag. */
            FixtureCapture(window, 1);
            Edit(self, self->dragging, ValueAt(self->dragging, y));
        }
        break;
    case FIXTURE_WM_LBUTTONUP:
        /* Cleared before the capture is released, so a capture change caused by the release finds
           the drag already over. */
        self->dragging = -1;
        FixtureCapture(window, 0);
        break;
    /* Capture can be lost without a button release; unless the drag ended here, later plain moves
       would go on editing. */
    case FIXTURE_WM_CAPTURECHANGED:
        self->dragging = -1;
        break;
    case FIXTURE_WM_MOUSEWHEEL:
        /* The wheel acts on the hovered column, one unit per message whatever the distance,
           starting from the stored value rather than the displayed one. */
        if (self->hot >= 0)
            Edit(self, self->hot, Load(self, self->hot) + ((int16_t)(wParam >> 16) > 0 ? 1 : -1));
        break;
    default:
        break;
    }
    return 0;
}

/* A non-zero parent shows the editor there, creating the window if there is none; zero hides it. */
static void ShowEditor(Fixture* self, uintptr_t parent) {
#ifdef FIXTURE_FAULT_EDITOR_LEAK
    /* Only the latest block stays reachable; touching it makes it resident. */
    static void* volatile latest;
    latest = malloc(64 * 1024);
    if (latest)
        memset(latest, 1, 64 * 1024);
#endif
#ifdef FIXTURE_FAULT_WINDOW_LEFT
    self->editor = 0; /* a new window for every show; the last one stays where it was */
#endif
    if (parent != 0) {
        if (!self->editor)
            self->editor =
                FixtureCreateWindow(EditorProc, self, parent, EDITOR_WIDTH, EDITOR_HEIGHT);
        else
            FixtureEmbed(self->editor, parent);
        self->shown = 1;
        Paint(self);
    } else if (self->editor) {
#ifdef FIXTURE_FAULT_WINDOW_LEFT
        FixtureHide(self->editor);
#else
        FixtureEmbed(self->editor, 0);
#endif
        self->shown = 0;
        /* Forgetting the hovered column lets the first move after the next show send its hint
           again. */
        self->hot = -1;
        self->dragging = -1;
    }
    self->plug.EditorHandle = (intptr_t)self->editor;
}

/* VARNEL_REQ_PICTURE: the top-left corner of the editor, rows of exactly w x 3 bytes, bottom row
 * first. */
static void PaintPicture(const Fixture* self, VarnelPictureRequest* request) {
    /* Before the editor has a window, or when a width is already filled in, the request is left
       untouched. */
    if (self->plug.EditorHandle == 0 || request->WidthWritten != 0)
        return;
    int w = request->MaxWidth < EDITOR_WIDTH ? request->MaxWidth : EDITOR_WIDTH;
    int h = request->MaxHeight < EDITOR_HEIGHT ? request->MaxHeight : EDITOR_HEIGHT;
    w = w < 0 ? 0 : w;
    h = h < 0 ? 0 : h;
    /* The size is written before the test of Pixels, so a request without a buffer still learns
       the dimensions. */
    request->WidthWritten = w;
    request->HeightWritten = h;
    if (!request->Pixels)
        return;
#ifdef FIXTURE_FAULT_PICTURE_ROW
    const int rows = h + 1;
#else
    const int rows = h;
#endif
    for (int row = 0; row < rows; ++row) {
        /* With h 40, row 0 copies y 39 and row 39 copies y 0. The picture_row build goes one row
           further, where the index would be -1; holding it at 0 keeps the read inside the picture,
           so only the destination is overrun. */
        const int y = h - 1 - row < 0 ? 0 : h - 1 - row;
        memcpy(request->Pixels + (size_t)row * w * 3, self->picture[y], (size_t)w * 3);
    }
}

static void DestroyInstance(VarnelPlug* plug) {
    /* The window goes first, because its procedure still has this instance as context. */
    if (Self(plug)->editor)
        FixtureDestroyWindow(Self(plug)->editor);
    free(Self(plug)->scratch);
    free(plug);
}

static intptr_t HandleRequest(VarnelPlug* plug, int32_t code, int32_t index, intptr_t value) {
    (void)index;
    /* The meaning of value depends on the code: the parent window for the editor request, a
       pointer to the request structure for the picture. */
    if (code == VARNEL_REQ_EDITOR)
        ShowEditor(Self(plug), (uintptr_t)value);
    else if (code == VARNEL_REQ_PICTURE && value != 0)
        PaintPicture(Self(plug), (VarnelPictureRequest*)value);
    return 0;
}

static void Nothing(VarnelPlug* plug) {
    (void)plug;
}

static void SaveRestoreState(VarnelPlug* plug, VarnelStream* stream, bool save) {
    Fixture* self = Self(plug);
    int32_t word = 0;
    int32_t values[PARAM_COUNT];
    for (int i = 0; i < PARAM_COUNT; ++i)
        values[i] = Load(self, i);
    if (save) {
        /* The state is 20 bytes: a zero word, then the four values in table order. Restoring reads
           the word only to step over it. */
        stream->Ops->Write(stream, &word, 4, NULL);
        stream->Ops->Write(stream, values, sizeof values, NULL);
        return;
    }
    /* Values the stream does not deliver keep what they held. */
    stream->Ops->Read(stream, &word, 4, NULL);
    stream->Ops->Read(stream, values, sizeof values, NULL);
#ifdef FIXTURE_FAULT_STATE
    values[3] += 1;
#endif
    for (int i = 0; i < PARAM_COUNT; ++i) {
        /* Restored values are stored as they come, even out of range; Paint and RenderBlock limit
           them where they are used. */
        Store(self, i, values[i]);
        MoveControl(self, i, values[i]);
    }
}

static void GetName(VarnelPlug* plug, int32_t section, int32_t index, intptr_t value,
                    char* buffer) {
    (void)plug;
    (void)value;
    /* Leaves an empty string for other sections and indexes. A name is cut to 20 characters plus
       the terminator. */
    buffer[0] = '\0';
    if (section == 0 && index >= 0 && index < PARAM_COUNT)
        snprintf(buffer, 21, "%s", params[index].name);
}

static int32_t SetHostValue(VarnelPlug* plug, int32_t kind, int32_t value) {
    (void)plug;
    (void)kind;
    (void)value;
    return 0;
}

static int32_t HandleParameter(VarnelPlug* plug, int32_t index, int32_t value, int32_t flags) {
    Fixture* self = Self(plug);
    if (index < 0 || index >= PARAM_COUNT)
        return value;
    const Param* p = &params[index];
    if (flags & VARNEL_PF_NORMALIZED) {
        /* 65536 stands for the whole range: 32768 on Gain gives 0.5 * 100 + 0 = 50. Inputs beyond
           0 to 65536 land outside the range and are not limited to it. The bounds that follow
           guard the conversion to int32_t, which is undefined for a double that does not fit. */
        const double mapped = nearbyint(value / 65536.0 * (p->max - p->min)) + p->min;
        value = mapped > 2147483647.0    ? 2147483647
                : mapped < -2147483648.0 ? INT32_MIN
                                         : (int32_t)mapped;
    }
#ifdef FIXTURE_FAULT_CRASH
    if (value > p->max)
        *(volatile int*)(uintptr_t)value = 1;
#endif
    /* Storing wins when both flags are set. After a read, value is the stored one, so the control,
       the text and the result below all use it. */
    if (flags & VARNEL_PF_STORE)
        Store(self, index, value);
    else if (flags & VARNEL_PF_READ)
        value = Load(self, index);
    if (flags & VARNEL_PF_UPDATE_CONTROL)
        MoveControl(self, index, value);
    if (flags & VARNEL_PF_SHOW_TEXT) {
        char text[64];
#if defined(FIXTURE_FAULT_LOCALE)
        /* printf takes the decimal separator from the current locale, so 500 reads "50.0" or
           "50,0". */
        snprintf(text, sizeof text, "%.1f", value / 10.0);
#elif defined(FIXTURE_FAULT_RACE)
        snprintf(text, sizeof text, "%d (peak %d)", value, (int)(self->peak * 100.0f));
#else
        snprintf(text, sizeof text, "%d", value);
#endif
        plug->Host->Ops->HintText(plug->Host, plug->HostTag, text);
    }
    return value;
}

static void RenderBlock(VarnelPlug* plug, VarnelStereoFrame* source, VarnelStereoFrame* destination,
                        int32_t count) {
    Fixture* self = Self(plug);
    if (count <= 0)
        return;
    /* Out-of-range values are limited here, so that any stored value gives finite output. */
    float gain = (float)Load(self, 0) / 50.0f;
    /* 50 is unity gain and 100 doubles; a stored 5000 would give 100 and is held at 2. The value
       is loaded once, so a change during a block is heard from the next one. */
    gain = gain < 0.0f ? 0.0f : gain > 2.0f ? 2.0f : gain;
    float peak = 0.0f;
#ifdef FIXTURE_FAULT_ALLOC
    free(self->scratch);
    self->scratch = malloc((size_t)count * sizeof(VarnelStereoFrame));
#endif
#if defined(FIXTURE_FAULT_BLOCKING) && defined(_WIN32)
    /* What a Windows module reaches the system with: winpthreads takes an uncontended mutex
     * without a call into it. */
    static SRWLOCK lock = SRWLOCK_INIT;
    AcquireSRWLockExclusive(&lock);
    ReleaseSRWLockExclusive(&lock);
    Sleep(0);
    const HANDLE file = CreateFileA("NUL", GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
#elif defined(FIXTURE_FAULT_BLOCKING)
    static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
    usleep(0);
    const int fd = open("/dev/null", O_WRONLY);
    if (fd >= 0)
        close(fd);
#endif
#ifdef FIXTURE_FAULT_HANG
    /* count does not change, so a block of one frame never ends. The empty asm keeps the compiler
       from dropping the loop. */
    while (count == 1)
        __asm__ volatile("" ::: "memory");
#endif
#ifdef FIXTURE_FAULT_FP_FLAGS
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
#ifdef FIXTURE_FAULT_CALLBACK
    plug->Host->Ops->Request(plug->Host, plug->HostTag, VARNEL_HOST_IDLE, 0, 0);
#endif
    for (int32_t i = 0; i < count; ++i) {
        /* The frame is copied before anything is written, so source and destination may be the
           same buffer. */
        VarnelStereoFrame frame = source[i];
        if (fabsf(frame.left) > peak)
            peak = fabsf(frame.left);
#ifdef FIXTURE_FAULT_STUCK
        if (isnan(frame.left) || isnan(frame.right))
            self->sawNan = 1;
        if (self->sawNan)
            frame.left = NAN;
#endif
        destination[i].left = frame.left * gain;
        destination[i].right = frame.right * gain;
    }
#ifdef FIXTURE_FAULT_SLOW_TAIL
    /* As a module that falls into subnormal arithmetic on quiet input would. */
    if (peak < 1e-5f)
        for (volatile int spin = 0; spin < 20000; ++spin) {
        }
#endif
#ifdef FIXTURE_FAULT_DENORMAL
    /* A sample of 1e-6 becomes 1e-39, below the smallest normal float of about 1.18e-38. */
    if (peak < 1e-5f)
        destination[0].left = destination[0].left * 1e-33f;
#endif
#ifdef FIXTURE_FAULT_NAN
    if (count == 2027)
        destination[count - 1].right = NAN;
#endif
#ifdef FIXTURE_FAULT_OVERRUN
    destination[count] = destination[count - 1];
#endif
    self->peak = peak;
}

static void ShowHintMessage(VarnelPlug* plug, const char16_t* text) {
    (void)plug;
    (void)text;
}

static const char16_t* GetNamePath(VarnelPlug* plug) {
    (void)plug;
    /* Static, so the returned pointer outlives the call. */
    static const char16_t path[] = {'F', 'i', 'x', 't', 'u', 'r', 'e', '\\', 0};
    return path;
}

/* The entries are positional and must follow the order of VarnelPlugOps. Swapping two with the
   same signature would still compile. */
static const VarnelPlugOps ops = {
    DestroyInstance,
    HandleRequest,
    Nothing,
    SaveRestoreState,
    GetName,
    SetHostValue,
    HandleParameter,
    RenderBlock,
    {Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing,
     Nothing, Nothing},
    ShowHintMessage,
    GetNamePath,
    Nothing,
};

EXPORT VarnelPlug* CreatePlugInstance(VarnelHost* host, intptr_t tag) {
    Fixture* self = calloc(1, sizeof *self);
    if (!self)
        return NULL;
    self->plug.Ops = &ops;
    self->plug.HostTag = tag;
    self->plug.Info = &info;
    self->plug.Host = host;
    self->uiThread = pthread_self();
    self->hot = -1;
    self->dragging = -1;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        Store(self, i, params[i].initial);
        MoveControl(self, i, params[i].initial);
    }
#ifdef FIXTURE_FAULT_HINT_ROUTE
    latestHost = host;
    latestTag = tag;
#endif
    host->Ops->Request(host, tag, VARNEL_HOST_CONSTRUCT, 0, 0);
#if defined(FIXTURE_FAULT_LINK) && defined(_WIN32)
    /* A DLL's import exists only where one of its functions is called. */
    FixtureDependency();
#endif
#ifdef FIXTURE_FAULT_HANDLE_LEAK
    /* A few bytes of the system's per instance, never given back. */
#ifdef _WIN32
    CreateEventW(NULL, FALSE, FALSE, NULL);
#else
    open("/dev/null", O_RDONLY | O_CLOEXEC);
#endif
#endif
#ifdef FIXTURE_FAULT_LEAK
    /* Only the latest block stays reachable; touching it makes it resident. */
    static void* volatile latest;
#ifdef _WIN32
    /* From the process's heap: what the module allocates with malloc goes with it at unload. */
    latest = HeapAlloc(GetProcessHeap(), 0, 256 * 1024);
#else
    latest = malloc(256 * 1024);
#endif
    if (latest)
        memset(latest, 1, 256 * 1024);
#endif
    return &self->plug;
}

#ifdef FIXTURE_FAULT_EXPORT
EXPORT int FixtureExtra(void) {
    return 1;
}
#endif
