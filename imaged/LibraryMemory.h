// The image library's memory in the helper. Its rows of a large photo take tens of
// megabytes, and fresh pages for them cost a good part of the decode (each one is faulted in
// and cleared): the last large block is kept for the next picture, as a slide show opens
// one photo after another, and given back once the helper has been idle for a while.
#pragma once

#include <cstddef>

// Once, after the library is initialised: its allocations go through the kept block.
void KeepLibraryMemory();

// Gives the kept block back to the system.
void ReleaseKeptLibraryMemory();

// The size of the block kept now, 0 for none.
std::size_t KeptLibraryMemory();
