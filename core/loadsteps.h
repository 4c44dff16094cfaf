#pragma once

// The steps of loading a file into the table that allocate as much as the
// file is large. Tests make one of them run out of memory, to show that a
// load that fails anywhere leaves the table as it was.
namespace loadsteps {

enum class Step { None, Read, Sort, Build, Show };

// Makes that step throw std::bad_alloc from now on; Step::None stops it.
void failForTesting(Step step);

// Where a step allocates: throws std::bad_alloc when tests make it fail.
void allocating(Step step);

}
