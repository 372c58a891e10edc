/*
 * A small module of the plug-in interface for the validator's own tests: a gain with four
 * parameters. Built once as it is, and once per FIXTURE_FAULT_* with one deliberate fault, so
 * that every check is seen to fail on the fault it exists to catch.
 */
#include "varnel/plugin.h"

#include <fcntl.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <xmmintrin.h>

#define EXPORT __attribute__((visibility("default")))
#define PARAM_COUNT 4

typedef struct Param {
    const char* name;
    int32_t min;
    int32_t max;
    int32_t initial;
} Param;

static const Param params[PARAM_COUNT] = {
    {"Gain", 0, 100, 50},
    {"Mix", 0, 10, 10},
    {"Mode", 0, 3, 0},
    {"Level", 0, 1000, 500},
};

static const VarnelPlugInfo info = {
    VARNEL_INFO_VERSION, "Validator Fixture", "Fixture", 0, PARAM_COUNT, {0}};

typedef struct Fixture {
    VarnelPlug plug; /* first: the host sees only this */
    int32_t values[PARAM_COUNT];
    float peak;
    int sawNan;
    void* scratch;
} Fixture;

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

static void DestroyInstance(VarnelPlug* plug) {
    free(Self(plug)->scratch);
    free(plug);
}

static intptr_t HandleRequest(VarnelPlug* plug, int32_t code, int32_t index, intptr_t value) {
    (void)plug;
    (void)code;
    (void)index;
    (void)value;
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
    for (int i = 0; i < PARAM_COUNT; ++i)
        Store(self, i, values[i]);
}

static void GetName(VarnelPlug* plug, int32_t section, int32_t index, intptr_t value,
                    char* buffer) {
    (void)plug;
    (void)value;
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
        const double mapped = nearbyint(value / 65536.0 * (p->max - p->min)) + p->min;
        value = mapped > 2147483647.0    ? 2147483647
                : mapped < -2147483648.0 ? INT32_MIN
                                         : (int32_t)mapped;
    }
#ifdef FIXTURE_FAULT_CRASH
    if (value > p->max)
        *(volatile int*)(uintptr_t)value = 1;
#endif
    if (flags & VARNEL_PF_STORE)
        Store(self, index, value);
    else if (flags & VARNEL_PF_READ)
        value = Load(self, index);
    if (flags & VARNEL_PF_SHOW_TEXT) {
        char text[64];
#if defined(FIXTURE_FAULT_LOCALE)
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
    gain = gain < 0.0f ? 0.0f : gain > 2.0f ? 2.0f : gain;
    float peak = 0.0f;
#ifdef FIXTURE_FAULT_ALLOC
    free(self->scratch);
    self->scratch = malloc((size_t)count * sizeof(VarnelStereoFrame));
#endif
#ifdef FIXTURE_FAULT_BLOCKING
    static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
    usleep(0);
    const int fd = open("/dev/null", O_WRONLY);
    if (fd >= 0)
        close(fd);
#endif
#ifdef FIXTURE_FAULT_HANG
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
    static const char16_t path[] = {'F', 'i', 'x', 't', 'u', 'r', 'e', '\\', 0};
    return path;
}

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
    for (int i = 0; i < PARAM_COUNT; ++i)
        Store(self, i, params[i].initial);
    host->Ops->Request(host, tag, VARNEL_HOST_CONSTRUCT, 0, 0);
#ifdef FIXTURE_FAULT_LEAK
    /* Only the latest block stays reachable; touching it makes it resident. */
    static void* volatile latest;
    latest = malloc(256 * 1024);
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
