#pragma once
// How a program that reads whole documents sets up its process heap.

#include <cstddef>

namespace vantorel {

// The heap grows in steps of this size, not of the allocator's 128 KB.
inline constexpr std::size_t heap_growth_step = std::size_t{64} << 20;

// Called first in main, before any other thread starts: makes the heap
// grow in steps of heap_growth_step and advises its first step for huge
// pages. Each 4 KB page a comparison touches for the first time costs a
// page fault, and on this kind of machine faults are a large part of a
// comparison's time. Does nothing where the C library or the system
// offers neither.
void prepare_process_heap();

}  // namespace vantorel
