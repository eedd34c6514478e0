#pragma once
// The process's heap, tuned once at start by every program (through its
// application object) and by the benchmarks, which measure what the
// programs do.

namespace kv {

// A run of an algorithm frees the whole previous draft and builds it
// again: the heap keeps the freed memory for the next run instead of
// handing it back to the system and faulting it in again. Safe to call
// more than once; does nothing where the C library has no such settings.
void TuneAllocator();

// Merges the small blocks the calling thread's heap holds freed, work the
// C library otherwise does at the thread's next larger request: for a
// thread that waits anyway before such requests.
void SettleFreedMemory();

} // namespace kv
