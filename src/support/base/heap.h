#pragma once
// How a program that reads whole documents sets up its process heap.

namespace vantorel {

// Called first in main, before any other thread starts: makes the heap
// grow in steps of 64 MB, not of the allocator's 128 KB, and advises its
// first step for huge pages. Each 4 KB page a comparison touches for the
// first time costs a page fault, and where faults are dear (a virtual
// machine) they are a large part of a comparison's time. Does nothing
// where the C library or the system offers neither.
void prepare_process_heap();

// Called first on a thread started for work beside the main one: advises
// the thread's heap for huge pages as prepare_process_heap does the main
// heap, once the program has called that. Does nothing otherwise.
void prepare_thread_heap();

}  // namespace vantorel
