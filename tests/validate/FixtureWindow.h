/*
 * The few calls of the window-system runtime that the fixture's editor needs, for C. The
 * runtime's own interface is C++; a module written in C reaches it through a bridge like this.
 */
#ifndef FIXTURE_WINDOW_H
#define FIXTURE_WINDOW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FIXTURE_WM_USER 0x0400u
#define FIXTURE_WM_MOUSEMOVE 0x0200u
#define FIXTURE_WM_LBUTTONDOWN 0x0201u
#define FIXTURE_WM_LBUTTONUP 0x0202u
#define FIXTURE_WM_MOUSEWHEEL 0x020Au
#define FIXTURE_MK_LBUTTON 0x0001u

typedef intptr_t (*FixtureWindowProc)(void* context, uintptr_t window, uint32_t message,
                                      uintptr_t wParam, intptr_t lParam);

/* A shown child window of parent, width x height at its top-left corner. */
uintptr_t FixtureCreateWindow(FixtureWindowProc proc, void* context, uintptr_t parent, int width,
                              int height);
void FixtureDestroyWindow(uintptr_t window);
/* Parent 0 takes the window back as a hidden top-level window. */
void FixtureEmbed(uintptr_t window, uintptr_t parent);
void FixtureHide(uintptr_t window);
void FixtureCapture(uintptr_t window, int capture);
int FixturePost(uintptr_t window, uint32_t message);

#ifdef __cplusplus
}
#endif

#endif
