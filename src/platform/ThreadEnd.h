#pragma once

// Where the runtime keeps each thread's queue, and how it learns that a thread ends; internal to
// the platform library. One implementation per system: a module that carries the runtime must
// stay unloadable, so the queue is not kept by a thread-local object with a destructor (on
// Windows the C++ runtime pins the module until every thread that has one ends).

#include <thread>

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

// The module is being unloaded while other threads may still reach it (a host that unloads with
// an instance alive): the timer queue's worker is stopped, and the windows and pump windows of
// other threads are handed to the system's default procedure and closed, so that no thread runs
// the module's code once it is unmapped. Says on stderr what it ended (in Runtime.cpp).
void EndOtherThreadsForUnload();

// A thread of the runtime that is not to return into the module again: it waits for ever in
// the system, where EndParkedThread ends it. The system's loader would not let it end itself
// while it unloads the module.
[[noreturn]] void ParkThreadForUnload();
void EndParkedThread(std::thread& thread);

} // namespace varnel::platform
