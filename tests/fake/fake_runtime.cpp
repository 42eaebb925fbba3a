/*
 * Plays the host runtime for tests. The extern "C" entry functions forward each call to the single
 * current Runtime, which records it and dispatches it to a handler the test has set, returning 0
 * when there is none. It owns a fake heap that tracks live blocks by address and records bad frees
 * and resizes as faults. It also stores properties and texts keyed by window, unit and property.
 * Handlers are looked up under the mutex but called after it is released, so a handler may call
 * back into the runtime.
 */
#include "tests/fake/fake_runtime.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contract/properties.h"

namespace velmora::fake {
namespace {

// The constructor aborts if a Runtime already exists, and the destructor clears this pointer.
Runtime* current = nullptr;

// Built from the same command-list macro and indexed by DLL command number, for the log lines.
const char* const kDllNames[] = {
#define VELMORA_DLL_NAME(number, function, library) #function,
    VELMORA_DLL_COMMANDS(VELMORA_DLL_NAME)
#undef VELMORA_DLL_NAME
};

// The runtime heap's blocks. With VELMORA_HEAP_ALIGNS_TO_8 (the 32-bit
// host) they lie at addresses 8 mod 16, as a 32-bit Windows heap may give
// them, so image code that takes more alignment for granted fails here.
void* NewBlock(size_t size) {
#ifdef VELMORA_HEAP_ALIGNS_TO_8
  // Allocates 32 extra zeroed bytes to make room for the saved raw pointer, up to 15 bytes of
  // rounding and 8 more. With 4-byte pointers, raw at 0x1004 gives 0x1004 + 4 + 15 = 0x1017,
  // rounded down to 0x1010, so the block is at 0x1018.
  auto* raw = static_cast<unsigned char*>(std::calloc(1, size + 32));
  if (!raw) return nullptr;
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + 15) & ~uintptr_t(15);
  auto* block = reinterpret_cast<void**>(aligned + 8);
  // The raw pointer is stored just before the block, so FreeBlock can hand calloc's own pointer
  // back to free.
  block[-1] = raw;
  return block;
#else
  // calloc of zero may return null, so a zero size asks for one byte.
  return std::calloc(1, size ? size : 1);
#endif
}

void FreeBlock(void* block) {
#ifdef VELMORA_HEAP_ALIGNS_TO_8
  if (block) std::free(static_cast<void**>(block)[-1]);
#else
  std::free(block);
#endif
}

std::string Hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// The arguments lie directly after the header, and count gives how many there are.
std::span<const Arg> ArgsOf(const ArgListHeader* list) {
  if (!list) return {};
  return {reinterpret_cast<const Arg*>(list + 1), list->count};
}

}  // namespace

Runtime::Runtime() {
  if (current) std::abort();
  current = this;
}

Runtime::~Runtime() {
  // Blocks the application never freed are released here.
  for (auto& [block, size] : live_) FreeBlock(block);
  current = nullptr;
}

Runtime& Runtime::Current() {
  if (!current) std::abort();
  return *current;
}

void* Runtime::Allocate(size_t size) {
  std::lock_guard lock(mutex_);
  void* block = NewBlock(size);
  live_[block] = size;
  return block;
}

void* Runtime::Resize(void* block, size_t size) {
  std::lock_guard lock(mutex_);
  const auto found = live_.find(block);
  if (found == live_.end()) {
    // An unknown block is recorded as a fault and returns null instead of touching memory.
    faults_.push_back("resize of a block not allocated: " + Hex(block));
    return nullptr;
  }
  // A resize always moves the block. It allocates a new block, copies the smaller of the two sizes
  // and frees the old one. Growing 8 bytes to 16 copies 8, and the other 8 are zero from calloc.
  void* grown = NewBlock(size);
  std::memcpy(grown, block, std::min(size, found->second));
  FreeBlock(block);
  live_.erase(found);
  live_[grown] = size;
  return grown;
}

void Runtime::Free(void* block) {
  std::lock_guard lock(mutex_);
  const auto found = live_.find(block);
  if (found == live_.end()) {
    // A second free of the same block finds no live entry, so it lands here as a fault.
    faults_.push_back("free of a block not allocated (or freed twice): " + Hex(block));
    return;
  }
  FreeBlock(block);
  live_.erase(found);
  freed_.push_back(block);
  log_.push_back("free " + Hex(block));
}

size_t Runtime::LiveBlocks() const {
  std::lock_guard lock(mutex_);
  return live_.size();
}

std::vector<std::string> Runtime::Log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void Runtime::Record(std::string line) {
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(line));
}

void Runtime::SetDll(DllCommand command, DllFunction function) {
  std::lock_guard lock(mutex_);
  dll_[command] = std::move(function);
}

Runtime::DllFunction Runtime::DllFunctionOf(DllCommand command) const {
  std::lock_guard lock(mutex_);
  const auto found = dll_.find(command);
  return found == dll_.end() ? DllFunction() : found->second;
}

intptr_t Runtime::CallDll(int32_t command, std::span<const intptr_t> args) {
  DllFunction function;
  {
    std::lock_guard lock(mutex_);
    // The range is checked before anything is recorded, so an out-of-range command leaves only a
    // fault, with no call or log entry.
    if (command < 0 || command >= kDllCommandCount) {
      faults_.push_back("DLL command out of range: " + std::to_string(command));
      return 0;
    }
    dllCalls_.emplace_back(command, std::vector<intptr_t>(args.begin(), args.end()));
    log_.push_back(std::string("dll ") + kDllNames[command]);
    const auto found = dll_.find(command);
    if (found != dll_.end()) function = found->second;
  }
  // The handler is called outside the lock, so it may call into the runtime itself.
  return function ? function(args) : 0;
}

std::vector<std::vector<intptr_t>> Runtime::DllCalls(DllCommand command) const {
  std::lock_guard lock(mutex_);
  std::vector<std::vector<intptr_t>> calls;
  for (const auto& [number, args] : dllCalls_) {
    if (number == command) calls.push_back(args);
  }
  return calls;
}

void Runtime::SetLibrary(int32_t library, int32_t command, CommandFunction function) {
  std::lock_guard lock(mutex_);
  library_[{library, command}] = std::move(function);
}

void Runtime::SetCore(int32_t command, CommandFunction function) {
  std::lock_guard lock(mutex_);
  core_[command] = std::move(function);
}

int64_t Runtime::CallLibrary(int32_t library, int32_t command, std::span<const Arg> args) {
  CommandFunction function;
  {
    std::lock_guard lock(mutex_);
    libraryCalls_.push_back({library, command, {args.begin(), args.end()}});
    log_.push_back("library " + std::to_string(library) + "." + std::to_string(command) +
                   (args.empty() ? "" : " " + Hex(PointerOf(args[0]))));
    const auto found = library_.find({library, command});
    if (found != library_.end()) function = found->second;
  }
  return function ? function(args) : 0;
}

int64_t Runtime::CallCore(int32_t command, std::span<const Arg> args) {
  CommandFunction function;
  {
    std::lock_guard lock(mutex_);
    // Core calls are logged by number only; they are not kept in a call list like DLL and library
    // calls.
    log_.push_back("core " + std::to_string(command));
    const auto found = core_.find(command);
    if (found != core_.end()) function = found->second;
  }
  return function ? function(args) : 0;
}

std::vector<LibraryCall> Runtime::LibraryCalls() const {
  std::lock_guard lock(mutex_);
  return libraryCalls_;
}

intptr_t Runtime::ReadProperty(uint32_t window, uint32_t unit, int32_t property) {
  std::lock_guard lock(mutex_);
  const auto found = properties_.find({window, unit, property});
  // A property that was never written reads as 0.
  return found == properties_.end() ? 0 : found->second;
}

void Runtime::WriteProperty(uint32_t window, uint32_t unit, int32_t property, intptr_t value) {
  std::lock_guard lock(mutex_);
  properties_[{window, unit, property}] = value;
}

namespace {
// Far from the test systems' own handles.
constexpr intptr_t kFirstSwitchEvent = 0x70000000;
}  // namespace

intptr_t Runtime::SwitchOffEvent(uint32_t window, uint32_t unit) {
  std::lock_guard lock(mutex_);
  const auto found = std::find(switchEvents_.begin(), switchEvents_.end(), std::pair{window, unit});
  // Each window and unit pair keeps one handle: kFirstSwitchEvent plus its index, so the second
  // pair registered gets 0x70000001.
  if (found != switchEvents_.end()) return kFirstSwitchEvent + (found - switchEvents_.begin());
  switchEvents_.emplace_back(window, unit);
  return kFirstSwitchEvent + static_cast<intptr_t>(switchEvents_.size()) - 1;
}

std::optional<bool> Runtime::SwitchOffEventSet(intptr_t handle) {
  std::lock_guard lock(mutex_);
  const intptr_t index = handle - kFirstSwitchEvent;
  // A handle outside the range issued here gives nullopt.
  if (index < 0 || index >= static_cast<intptr_t>(switchEvents_.size())) return std::nullopt;
  const auto [window, unit] = switchEvents_[index];
  // The event counts as set whenever the on-off property is anything but 1, so a property never
  // written (0) reads as set.
  return ReadProperty(window, unit, kPropertyOnOff) != 1;
}

void Runtime::WriteText(uint32_t window, uint32_t unit, int32_t property, std::string text) {
  // The hook runs before the lock is taken, so it may call back into the runtime.
  if (beforeTextWrite) beforeTextWrite(window, unit);
  std::lock_guard lock(mutex_);
  texts_[{window, unit, property}] = std::move(text);
}

std::optional<std::string> Runtime::Text(uint32_t window, uint32_t unit, int32_t property) const {
  std::lock_guard lock(mutex_);
  const auto found = texts_.find({window, unit, property});
  return found == texts_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void* Runtime::NewTextOf(uint32_t window, uint32_t unit, int32_t property) {
  const std::optional<std::string> text = Text(window, unit, property);
  // A text never written gives null, not an empty text.
  if (!text) return nullptr;
  void* block = Allocate(text->size() + 1);
  std::memcpy(block, text->c_str(), text->size() + 1);
  return block;
}

const void* PointerOf(const Arg& arg) {
  // On 64-bit builds, high supplies the upper 32 bits. The shift is split into two 16-bit shifts
  // so it stays well defined where uintptr_t has 32 bits.
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(arg.value) |
                                       (sizeof(void*) > 4 ? static_cast<uintptr_t>(arg.high) << 16 << 16 : 0));
}

std::string TextOf(const Arg& arg) {
  const auto* text = static_cast<const char*>(PointerOf(arg));
  // A null pointer gives the empty text.
  return text ? text : "";
}

}  // namespace velmora::fake

// The entries, served by the current fake runtime.
using velmora::fake::Runtime;

extern "C" {

// Ending the program throws a C++ exception that carries the code, so a test can catch it instead
// of the process exiting.
void velmora_entry_error(int32_t code) { throw velmora::fake::ProgramEnded{code}; }

intptr_t velmora_entry_dll_call(int32_t command, int32_t argc, const intptr_t* args) {
  return Runtime::Current().CallDll(command, {args, static_cast<size_t>(argc)});
}

int64_t velmora_entry_library_command(int32_t library, int32_t commandTimes4, const velmora::ArgListHeader* args) {
  // Commands arrive multiplied by 4, and dividing recovers the number: 12 gives command 3.
  return Runtime::Current().CallLibrary(library, commandTimes4 / 4, velmora::fake::ArgsOf(args));
}

int64_t velmora_entry_core_command(int32_t commandTimes4, const velmora::ArgListHeader* args) {
  return Runtime::Current().CallCore(commandTimes4 / 4, velmora::fake::ArgsOf(args));
}

intptr_t velmora_entry_read_property(uint32_t window, uint32_t unit, int32_t property, int32_t) {
  // A text read returns a fresh copy on the runtime heap, which counts among the live blocks until
  // it is freed.
  if (property == velmora::kPropertyText) {
    return reinterpret_cast<intptr_t>(Runtime::Current().NewTextOf(window, unit, property));
  }
  return Runtime::Current().ReadProperty(window, unit, property);
}

// A text travels as a pointer: on x86_64 the value and high words together.
void velmora_entry_write_property(uint32_t window, uint32_t unit, int32_t property, int32_t value, int32_t high) {
  if (property == velmora::kPropertyText) {
    // The value and high words are rebuilt into an Arg, so TextOf joins them into a pointer the
    // same way it does for command arguments.
    const velmora::Arg pointer{static_cast<uint32_t>(value), static_cast<uint32_t>(high), velmora::kArgText};
    Runtime::Current().WriteText(window, unit, property, velmora::fake::TextOf(pointer));
    return;
  }
  // Other properties keep only the value word; high is dropped.
  Runtime::Current().WriteProperty(window, unit, property, value);
}

void* velmora_entry_alloc(int32_t size) { return Runtime::Current().Allocate(static_cast<size_t>(size)); }

void* velmora_entry_realloc(void* block, int32_t size) { return Runtime::Current().Resize(block, static_cast<size_t>(size)); }

void velmora_entry_free(void* block) { Runtime::Current().Free(block); }

void velmora_entry_end() { throw velmora::fake::ProgramEnded{0}; }

int32_t velmora_entry_message_loop(int32_t) {
  Runtime::Current().Record("message loop");
  return 0;
}

void velmora_entry_start_window(uint32_t window) {
  Runtime::Current().Record("start window");
  Runtime::Current().CreateWindow(window);
}

intptr_t velmora_entry_service(int32_t service, intptr_t argument) {
  // Only the end-routine registration has an effect. Every service, that one included, is logged
  // and answered with 0.
  if (service == velmora::kServiceRegisterEndRoutine) Runtime::Current().SetEndRoutine(reinterpret_cast<void (*)()>(argument));
  Runtime::Current().Record("service " + std::to_string(service));
  return 0;
}

}  // extern "C"
