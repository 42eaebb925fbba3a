// The 32-bit test host's side of the i686 image: lays the shipped image out
// at kImageBlockAddress with the runtime's planning code, applies its fixups,
// points its thirteen entry thunks at the fake runtime of the native tests,
// and calls its routines. The image is MinGW i686 code: it calls the entries
// cdecl with a stack aligned to 4 bytes only, and calls back thread and
// enumeration routines stdcall (VELMORA_CALLBACK).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tests/i686/image_file.h"
#include "tests/i686/run_to_end.h"

namespace velmora::i686 {

// The image the host was linked against, laid out once per process before
// any test runs; a fault in it ends the process with a message naming it.
const ImageFile& LoadedImage();

// Lays `file` out into `block` (plan.block.size bytes at the block's own
// address): copies the segments and applies the fixups, kind 0 against the
// host's entry table. False, naming the fault, when the block is too small.
bool LayOut(const ImageFile& file, std::span<uint8_t> block, std::string& error);

// The address of a routine of the loaded image, by its name in the symbol
// map; nullptr with `error` naming it when the map has no such routine.
const void* FindRoutine(const std::string& name, std::string& error);

RoutineOutcome RunRoutine(const void* routine);

}  // namespace velmora::i686
