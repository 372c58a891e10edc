#pragma once

// Where the runtime keeps each thread's queue, and how it learns that a thread ends; internal to
// the platform library. One implementation per system: a module that carries the runtime must
// stay unloadable, so the queue is not kept by a thread-local object with a destructor (on
// Windows the C++ runtime pins the module until every thread that has one ends).

namespace varnel::platform {

struct ThreadQueue;

// The calling thread's queue; nullptr until BindQueue.
ThreadQueue* BoundQueue();
// Also arranges for ThreadEnded(queue) when the calling thread ends.
void BindQueue(ThreadQueue* queue);

// Gives a finished thread's queue back, with its windows (in Runtime.cpp).
void ThreadEnded(ThreadQueue* queue);

// The module that carries the runtime is being unloaded: the calling thread's windows go, then
// the timer queue and the runtime itself are destroyed (in Runtime.cpp).
void EndRuntime();

} // namespace varnel::platform
