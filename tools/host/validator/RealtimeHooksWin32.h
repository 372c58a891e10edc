#pragma once

// Counts the calls that a render thread must never make (allocation, locking and waiting,
// sleeping, file and socket input/output) on threads that have marked themselves as rendering.
// The counting functions take the place of the system's in the import address table of every
// module of this interface that the process loads; a module linked statically against its C++
// runtime (as a Windows module is) reaches the system only through that table.
namespace varnel::validate::rthooks {

// Hooks this program's calls of LoadLibrary, so that every module loaded from now on is patched,
// and patches the modules already loaded. Throws when the hooks cannot be set.
void Install();

void Enter();
void Leave();
// Allocations, frees, locks, sleeps and input/output calls counted so far, in this order.
void Counts(long* out);

} // namespace varnel::validate::rthooks
