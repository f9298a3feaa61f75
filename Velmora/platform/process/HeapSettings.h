#pragma once

// How the C library hands out the process's memory.
namespace HeapSettings {

// Blocks of up to 32 MB (a memory or history file of some megabytes, its encoding, a read of
// it, an attached table of 100,000 rows as text) come from the heap and are used again once
// freed, instead of fresh pages from the system for each: on a virtual machine each fresh
// page costs far more than decoding into it. The C library does the same by itself, but
// only after the first such block was freed, so the first save after a start paid for every
// page anew. Free memory above 32 MB at the heap's end still goes back to the system. Call
// it first in main.
void reuseMidsizeBlocks();

}
