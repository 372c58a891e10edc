/*
 * The binary contract between a host and the Varnel plug-in module.
 *
 * Plain C: a C host includes this file as it is. Every operation called through a table takes
 * the object it belongs to as its first argument (System V AMD64 calling convention). Layouts
 * are fixed to the byte; every size and offset is checked at compile time below.
 *
 * Thread tags: [ui thread] is the thread on which the host creates instances and runs the
 * editor; [audio thread] is the host's render thread; [any thread] is whichever thread the host
 * picks for that call.
 */
#ifndef VARNEL_PLUGIN_H
#define VARNEL_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#include <uchar.h>
#endif

/* ---------------------------------------------------------------------------------------------
 * Frames
 */

/* One stereo sample: left, then right. */
typedef struct VarnelStereoFrame {
    float left;
    float right;
} VarnelStereoFrame;

/* ---------------------------------------------------------------------------------------------
 * The info record: static data of the module that every plug-in object points to.
 */

#define VARNEL_INFO_VERSION 1
#define VARNEL_INFO_SIZE 160
#define VARNEL_INFO_RESERVED_SIZE 132

#pragma pack(push, 1)
typedef struct VarnelPlugInfo {
    int32_t InfoVersion;   /* VARNEL_INFO_VERSION */
    const char* LongName;  /* zero-terminated UTF-8 */
    const char* ShortName; /* zero-terminated UTF-8 */
    int32_t Flags;         /* the host's meaning; published as it stands */
    int32_t NumParams;
    uint8_t Reserved[VARNEL_INFO_RESERVED_SIZE]; /* all zero */
} VarnelPlugInfo;
#pragma pack(pop)

/* ---------------------------------------------------------------------------------------------
 * The host object, provided by the host and kept by every plug-in object it creates.
 */

typedef struct VarnelHost VarnelHost;

typedef struct VarnelHostOps {
    /* [any thread] A service request; the answer depends on the code (see VarnelRequestCode). */
    intptr_t (*Request)(VarnelHost* self, intptr_t tag, int32_t code, intptr_t index,
                        intptr_t value);
    /* [ui thread] The user moved a control; called before the plug-in applies the value. */
    void (*ParamEdited)(VarnelHost* self, intptr_t tag, int32_t index, int32_t value);
    /* [any thread] A one-line text for the host's hint bar, zero-terminated UTF-8. */
    void (*HintText)(VarnelHost* self, intptr_t tag, const char* utf8);
} VarnelHostOps;

#define VARNEL_HOST_APP_WINDOW_OFFSET 16
#define VARNEL_HOST_TEMP_BUFFER_OFFSET 112
#define VARNEL_HOST_SIZE 120

struct VarnelHost {
    const VarnelHostOps* Ops;
    uint8_t Reserved0[8];
    intptr_t AppWindow; /* window handle for the plug-in's application object */
    uint8_t Reserved1[88];
    float* TempBuffer; /* scratch for at least 2 x block size floats during a render */
};

/* ---------------------------------------------------------------------------------------------
 * The stream object: the first five slots of a COM stream. The plug-in uses Read and Write only
 * and always passes NULL for the count pointer.
 */

typedef struct VarnelStream VarnelStream;

typedef struct VarnelStreamOps {
    int32_t (*QueryInterface)(VarnelStream* self, const void* iid, void** object);
    uint32_t (*AddRef)(VarnelStream* self);
    uint32_t (*Release)(VarnelStream* self);
    int32_t (*Read)(VarnelStream* self, void* pv, uint32_t cb, uint32_t* pcbRead);
    int32_t (*Write)(VarnelStream* self, const void* pv, uint32_t cb, uint32_t* pcbWritten);
} VarnelStreamOps;

struct VarnelStream {
    const VarnelStreamOps* Ops;
};

/* ---------------------------------------------------------------------------------------------
 * The plug-in object: an operation table and a public record at fixed offsets.
 */

typedef struct VarnelPlug VarnelPlug;

typedef void (*VarnelEmptySlot)(VarnelPlug* self);

#define VARNEL_SLOT_COUNT 23
/* The buffer a host passes to GetName holds this many bytes, the terminating zero included. */
#define VARNEL_NAME_SIZE 21
#define VARNEL_UNUSED_SLOT_COUNT 12

typedef struct VarnelPlugOps {
    /* 0 [ui thread] Frees the object; the host hides the editor first. */
    void (*DestroyInstance)(VarnelPlug* self);
    /* 1 [any thread] See VarnelRequestCode. */
    intptr_t (*HandleRequest)(VarnelPlug* self, int32_t code, int32_t index, intptr_t value);
    /* 2 Does nothing. */
    void (*EmptyOperation)(VarnelPlug* self);
    /* 3 [any thread] Writes (save) or reads the 52-byte state through the stream. */
    void (*SaveRestoreState)(VarnelPlug* self, VarnelStream* stream, bool save);
    /* 4 [any thread] Section 0: the name of parameter index, at most VARNEL_NAME_SIZE bytes with
     * the zero. */
    void (*GetName)(VarnelPlug* self, int32_t section, int32_t index, intptr_t value, char* buffer);
    /* 5 [any thread] Kind 1 stores value; the result is always 0. */
    int32_t (*SetHostValue)(VarnelPlug* self, int32_t kind, int32_t value);
    /* 6 [any thread] Stores, reads, maps and describes a parameter; see VarnelParamFlag. */
    int32_t (*HandleParameter)(VarnelPlug* self, int32_t index, int32_t value, int32_t flags);
    /* 7 [audio thread] Renders count frames; source and destination may be the same block. */
    void (*RenderBlock)(VarnelPlug* self, VarnelStereoFrame* source, VarnelStereoFrame* destination,
                        int32_t count);
    /* 8..19 Do nothing; they keep the slots behind them in place. */
    VarnelEmptySlot Unused[VARNEL_UNUSED_SLOT_COUNT];
    /* 20 [any thread] Passes the text to the host's hint bar as UTF-8. */
    void (*ShowHintMessage)(VarnelPlug* self, const char16_t* text);
    /* 21 [ui thread] The long name and a backslash, zero-terminated UTF-16, owned by the object
     * and valid until the next call or its destruction. */
    const char16_t* (*GetNamePath)(VarnelPlug* self);
    /* 22 [ui thread] Called once per animation frame while the editor is shown. */
    void (*AnimationFrame)(VarnelPlug* self);
} VarnelPlugOps;

#define VARNEL_PLUG_SIZE 176
#define VARNEL_PLUG_RESERVED_SIZE 136

struct VarnelPlug {
    const VarnelPlugOps* Ops;
    intptr_t HostTag;           /* the tag given to CreatePlugInstance */
    const VarnelPlugInfo* Info; /* the module's info record */
    intptr_t EditorHandle;      /* the editor panel's window; 0 until the first VARNEL_REQ_EDITOR */
    uint8_t Reserved[VARNEL_PLUG_RESERVED_SIZE]; /* zero; never written by the plug-in */
    VarnelHost* Host;
};

/* Marks the module's one export; everything else in the module stays hidden. */
#if defined(_WIN32)
#define VARNEL_EXPORT __declspec(dllexport)
#else
#define VARNEL_EXPORT __attribute__((visibility("default")))
#endif

/* The module's one export. Returns NULL when the instance cannot be built. [ui thread] */
typedef VarnelPlug* (*VarnelCreatePlugInstanceFn)(VarnelHost* host, intptr_t tag);
#define VARNEL_ENTRY_NAME "CreatePlugInstance"

/* ---------------------------------------------------------------------------------------------
 * Codes and flags
 */

/* Codes of HandleRequest (host to plug-in) and of the host's Request (plug-in to host). */
typedef enum VarnelRequestCode {
    /* Host to plug-in. */
    VARNEL_REQ_EDITOR = 0,          /* value: host window to embed into, or 0 to hide */
    VARNEL_REQ_RESET = 2,           /* the puncher restarts */
    VARNEL_REQ_BLOCK_SIZE = 3,      /* value: the largest count of later renders */
    VARNEL_REQ_SAMPLE_RATE = 4,     /* value: Hz */
    VARNEL_REQ_NOTHING = 12,        /* accepted, no effect */
    VARNEL_REQ_FRAME_INTERVAL = 21, /* value: animation frame interval in ms */
    VARNEL_REQ_MENU_KEY = 23,       /* index: control code, value: signed amount */
    VARNEL_REQ_PICTURE = 35,        /* value: pointer to a VarnelPictureRequest */

    /* Plug-in to host. VARNEL_REQ_EDITOR is also sent back for a chosen host menu entry. */
    VARNEL_HOST_CONSTRUCT = 13,   /* answer ignored */
    VARNEL_HOST_MENU_ENTRY = 18,  /* index: parameter, value: entry n; answer: entry or 0 */
    VARNEL_HOST_TEXT = 29,        /* answer: zero-terminated UTF-8 */
    VARNEL_HOST_CONSTRUCTED = 33, /* value 1; answer ignored */
    VARNEL_HOST_MAIN_WINDOW = 46, /* answer: the host's main window */
    VARNEL_HOST_IDLE = 59,        /* answer ignored */
    VARNEL_HOST_PATH_MANAGER = 71 /* answer: an opaque pointer */
} VarnelRequestCode;

/* Bits of HandleParameter's flags. */
typedef enum VarnelParamFlag {
    VARNEL_PF_STORE = 1,           /* store and update the engine */
    VARNEL_PF_READ = 2,            /* without STORE: the result is the stored value */
    VARNEL_PF_SHOW_TEXT = 4,       /* send the value's display text to the host */
    VARNEL_PF_UPDATE_CONTROL = 16, /* move the editor control without firing its event */
    VARNEL_PF_NORMALIZED = 32      /* value is on the scale 0..65536 */
} VarnelParamFlag;

#define VARNEL_NORMALIZED_MAX 65536

/* VARNEL_REQ_PICTURE: the editor picture, 24-bit rows bottom-up, no padding. */
typedef struct VarnelPictureRequest {
    uint8_t* Pixels;
    int32_t MaxWidth;
    int32_t MaxHeight;
    int32_t Unused;
    int32_t WidthWritten; /* must be 0 on entry */
    int32_t HeightWritten;
} VarnelPictureRequest;

/* A host context-menu entry, the answer to VARNEL_HOST_MENU_ENTRY. */
typedef struct VarnelMenuEntry {
    const char* Caption; /* UTF-8 */
    int32_t Flags;
} VarnelMenuEntry;

/* ---------------------------------------------------------------------------------------------
 * Layout checks
 */

#ifdef __cplusplus
#define VARNEL_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define VARNEL_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

VARNEL_STATIC_ASSERT(sizeof(void*) == 8, "the contract is for 64-bit platforms");
VARNEL_STATIC_ASSERT(sizeof(VarnelStereoFrame) == 8, "frame size");

VARNEL_STATIC_ASSERT(sizeof(VarnelPlugInfo) == VARNEL_INFO_SIZE, "info size");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugInfo, InfoVersion) == 0, "InfoVersion");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugInfo, LongName) == 4, "LongName");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugInfo, ShortName) == 12, "ShortName");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugInfo, Flags) == 20, "Flags");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugInfo, NumParams) == 24, "NumParams");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugInfo, Reserved) == 28, "info reserved");

VARNEL_STATIC_ASSERT(offsetof(VarnelHost, Ops) == 0, "host table");
VARNEL_STATIC_ASSERT(offsetof(VarnelHost, Reserved0) == 8, "host reserved 0");
VARNEL_STATIC_ASSERT(offsetof(VarnelHost, AppWindow) == VARNEL_HOST_APP_WINDOW_OFFSET, "AppWindow");
VARNEL_STATIC_ASSERT(offsetof(VarnelHost, Reserved1) == 24, "host reserved 1");
VARNEL_STATIC_ASSERT(offsetof(VarnelHost, TempBuffer) == VARNEL_HOST_TEMP_BUFFER_OFFSET,
                     "TempBuffer");
VARNEL_STATIC_ASSERT(sizeof(VarnelHost) == VARNEL_HOST_SIZE, "host size");
VARNEL_STATIC_ASSERT(offsetof(VarnelHostOps, Request) == 0, "host slot 0");
VARNEL_STATIC_ASSERT(offsetof(VarnelHostOps, ParamEdited) == 8, "host slot 1");
VARNEL_STATIC_ASSERT(offsetof(VarnelHostOps, HintText) == 16, "host slot 2");
VARNEL_STATIC_ASSERT(sizeof(VarnelHostOps) == 3 * 8, "host table size");

VARNEL_STATIC_ASSERT(offsetof(VarnelStream, Ops) == 0, "stream table");
VARNEL_STATIC_ASSERT(offsetof(VarnelStreamOps, QueryInterface) == 0, "stream QueryInterface slot");
VARNEL_STATIC_ASSERT(offsetof(VarnelStreamOps, AddRef) == 1 * 8, "stream AddRef slot");
VARNEL_STATIC_ASSERT(offsetof(VarnelStreamOps, Release) == 2 * 8, "stream Release slot");
VARNEL_STATIC_ASSERT(offsetof(VarnelStreamOps, Read) == 3 * 8, "stream Read slot");
VARNEL_STATIC_ASSERT(offsetof(VarnelStreamOps, Write) == 4 * 8, "stream Write slot");
VARNEL_STATIC_ASSERT(sizeof(VarnelStreamOps) == 5 * 8, "stream table size");

VARNEL_STATIC_ASSERT(sizeof(VarnelPlugOps) == VARNEL_SLOT_COUNT * 8, "slot count");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, DestroyInstance) == 0 * 8, "slot 0");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, HandleRequest) == 1 * 8, "slot 1");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, EmptyOperation) == 2 * 8, "slot 2");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, SaveRestoreState) == 3 * 8, "slot 3");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, GetName) == 4 * 8, "slot 4");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, SetHostValue) == 5 * 8, "slot 5");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, HandleParameter) == 6 * 8, "slot 6");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, RenderBlock) == 7 * 8, "slot 7");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, Unused) == 8 * 8, "slots 8..19");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, ShowHintMessage) == 20 * 8, "slot 20");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, GetNamePath) == 21 * 8, "slot 21");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlugOps, AnimationFrame) == 22 * 8, "slot 22");

VARNEL_STATIC_ASSERT(sizeof(VarnelPlug) == VARNEL_PLUG_SIZE, "public record size");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlug, Ops) == 0, "table");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlug, HostTag) == 8, "HostTag");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlug, Info) == 16, "Info");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlug, EditorHandle) == 24, "EditorHandle");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlug, Reserved) == 32, "reserved");
VARNEL_STATIC_ASSERT(offsetof(VarnelPlug, Host) == 168, "Host");

VARNEL_STATIC_ASSERT(sizeof(VarnelPictureRequest) == 32, "picture request size");
VARNEL_STATIC_ASSERT(offsetof(VarnelPictureRequest, Pixels) == 0, "Pixels");
VARNEL_STATIC_ASSERT(offsetof(VarnelPictureRequest, MaxWidth) == 8, "MaxWidth");
VARNEL_STATIC_ASSERT(offsetof(VarnelPictureRequest, MaxHeight) == 12, "MaxHeight");
VARNEL_STATIC_ASSERT(offsetof(VarnelPictureRequest, Unused) == 16, "picture Unused");
VARNEL_STATIC_ASSERT(offsetof(VarnelPictureRequest, WidthWritten) == 20, "WidthWritten");
VARNEL_STATIC_ASSERT(offsetof(VarnelPictureRequest, HeightWritten) == 24, "HeightWritten");

VARNEL_STATIC_ASSERT(sizeof(VarnelMenuEntry) == 16, "menu entry size");
VARNEL_STATIC_ASSERT(offsetof(VarnelMenuEntry, Caption) == 0, "menu entry caption");
VARNEL_STATIC_ASSERT(offsetof(VarnelMenuEntry, Flags) == 8, "menu entry flags");

#undef VARNEL_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* VARNEL_PLUGIN_H */
