// Reader and writer of the window descriptions in the "form" segment.
#include "app_image/form_segment.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/bytes.h"

namespace velmora::form {
namespace {

using base::AppendBytes;
using base::AppendText;
using base::AppendU32;
using base::ByteCursor;
using base::Status;

// The smallest unit record (length word, fixed fields, empty texts and
// lists) and the smallest window record (fixed words, one such unit). Counts
// are checked against these before anything is allocated for them.
constexpr uint64_t kMinUnitRecord = 4 + 4 + 20 + 1 + 1 + 4 + 16 + 4 + 4 + 4 + 4 + 1 + 4 + 4 + 4 + 4 + 20;
// A window record's fixed part is six words (reserved, module identifier, the two text lengths,
// unit count and size), then one identifier and one offset word for its single unit;
// kMinUnitRecord adds up to 103 bytes, so this is 135.
constexpr uint64_t kMinWindowRecord = 4 + 4 + 4 + 4 + 4 + 4 + 8 + kMinUnitRecord;

// Shorthand for a failed Result carrying the message and the byte offset; Fail<void> serves the
// functions that return a Status.
template <class T>
Result<T> Fail(std::string what, uint64_t where) {
  return Result<T>::Fail(std::move(what), where);
}

// Reads the count of a list of `itemSize`-byte items that must fit in what is
// left of the unit record; `what` names the count in the error.
Status ReadListCount(ByteCursor& c, const char* what, uint64_t itemSize, uint32_t& count) {
  // The count's own offset is kept so an oversized count is reported where it was stored, not
  // after it.
  const uint64_t countAt = c.Offset();
  if (!c.U32(count)) return Status::Fail(std::string("unit record too short for its ") + what, c.Offset());
  // Dividing the remaining bytes instead of multiplying the count cannot overflow: with 4-byte
  // items and 10 bytes left, counts up to 2 pass and 3 fails. This also bounds the vector resized
  // from the count.
  if (count > c.Remaining() / itemSize) return Status::Fail(std::string(what) + " exceeds the unit record", countAt);
  return Status::Ok();
}

// Reads a unit record's fields from `record` (the bytes after its length).
Result<Unit> ReadUnit(std::span<const uint8_t> record, uint64_t base) {
  // The cursor's base is the record's offset in the whole form data, so every error offset points
  // into the caller's buffer rather than into the record.
  ByteCursor c(record, base);
  Unit unit;
  // Takes the cursor's offset at the moment of failure, which is where the missing field was
  // expected.
  auto shortFor = [&](const char* field) { return Fail<Unit>(std::string("unit record too short for its ") + field, c.Offset()); };
  if (!c.U32(unit.type)) return shortFor("type");
  if (!c.Fixed(unit.reserved1)) return shortFor("reserved bytes");
  if (!c.CText(unit.name)) return Fail<Unit>("unit name is not NUL-terminated inside its record", c.Offset());
  if (!c.CText(unit.comment)) return Fail<Unit>("unit comment is not NUL-terminated inside its record", c.Offset());
  if (!c.U32(unit.reserved2)) return shortFor("reserved word");
  if (!c.I32(unit.left) || !c.I32(unit.top) || !c.I32(unit.width) || !c.I32(unit.height)) return shortFor("position");
  if (!c.U32(unit.reserved3)) return shortFor("reserved word");
  if (!c.U32(unit.parent)) return shortFor("parent");
  uint32_t childCount = 0;
  if (auto count = ReadListCount(c, "child count", 4, childCount); !count) return Result<Unit>::Fail(count.error);
  // ReadListCount has proven the record holds childCount words, so the unchecked reads below
  // cannot run short.
  unit.children.resize(childCount);
  for (uint32_t& child : unit.children) c.U32(child);
  std::span<const uint8_t> cursor;
  // A 32-bit length followed by that many bytes, the same shape AppendCounted writes.
  if (!c.Counted(cursor)) return Fail<Unit>("pointer data runs past the unit record", c.Offset());
  unit.cursor = base::ToBytes(cursor);
  if (!c.CText(unit.tag)) return Fail<Unit>("unit tag is not NUL-terminated inside its record", c.Offset());
  if (!c.U32(unit.reserved4)) return shortFor("reserved word");
  if (!c.U32(unit.flags)) return shortFor("flags");
  if (!c.U32(unit.tabPosition)) return shortFor("tab position");
  uint32_t eventCount = 0;
  if (auto count = ReadListCount(c, "event count", 8, eventCount); !count) return Result<Unit>::Fail(count.error);
  unit.bindings.resize(eventCount);
  // Each binding is two 32-bit words, already proven to fit by the 8-byte item size given to
  // ReadListCount.
  for (Binding& binding : unit.bindings) {
    c.I32(binding.event);
    c.I32(binding.codeOffset);
  }
  if (!c.Fixed(unit.reserved5)) return shortFor("reserved bytes");
  std::span<const uint8_t> properties;
  // Whatever is left of the record is the property block, so the record length alone decides its
  // size; this is what lets Write reproduce the block unchanged.
  c.Bytes(c.Remaining(), properties);
  unit.properties = base::ToBytes(properties);
  return Result<Unit>::Ok(std::move(unit));
}

// Children must be units of the window that name their container as parent
// (0 or the window's own unit for the window's children); parents must exist
// and must not form a loop.
Status CheckRelations(const Window& window, const std::vector<uint64_t>& recordAt) {
  // Maps each unit identifier to its list position; emplace fails on a duplicate, which is
  // reported at the second record.
  std::unordered_map<uint32_t, size_t> index;
  for (size_t i = 0; i < window.units.size(); ++i) {
    if (!index.emplace(window.units[i].id, i).second) {
      return Fail<void>("unit identifier appears twice in a window", recordAt[i]);
    }
  }
  // Children listed by the window's own unit may name their parent either as 0 or by this
  // identifier.
  const uint32_t ownId = window.units.front().id;
  // Every parent other than 0 is checked to exist before this is used.
  auto parentIndex = [&](uint32_t parent) -> size_t { return parent == 0 ? 0 : index.find(parent)->second; };

  for (size_t i = 0; i < window.units.size(); ++i) {
    const Unit& unit = window.units[i];
    // The window's own unit is skipped: its parent field is never followed, since the walk below
    // treats it as done from the start.
    if (i != 0 && unit.parent != 0 && !index.contains(unit.parent)) {
      return Fail<void>("unit's parent is not a unit of its window", recordAt[i]);
    }
    for (uint32_t childId : unit.children) {
      auto child = index.find(childId);
      if (child == index.end()) return Fail<void>("child is not a unit of its window", recordAt[i]);
      const uint32_t parent = window.units[child->second].parent;
      // For the window's unit a child may name 0 or the window's identifier; for any other unit
      // the child must name exactly that unit's identifier.
      const bool namesThis = i == 0 ? (parent == 0 || parent == ownId) : parent == unit.id;
      if (!namesThis) return Fail<void>("child does not name its container as parent", recordAt[child->second]);
    }
  }

  // Walk each unit's parents; a walk that meets a unit still being walked has
  // found a loop. The window's own unit is the root.
  enum State : uint8_t { kUnseen, kWalking, kDone };
  std::vector<State> state(window.units.size(), kUnseen);
  // The root starts as done so every walk stops there; parentIndex maps parent 0 to it as well.
  state[0] = kDone;
  std::vector<size_t> path;
  for (size_t start = 1; start < window.units.size(); ++start) {
    size_t at = start;
    // Example: unit 1 names unit 2 as parent and unit 2 names unit 1; starting at 1 both become
    // walking, the walk comes back to 1 while it is still walking, and a loop is reported.
    while (state[at] == kUnseen) {
      state[at] = kWalking;
      path.push_back(at);
      at = parentIndex(window.units[at].parent);
    }
    if (state[at] == kWalking) return Fail<void>("unit parents form a loop", recordAt[at]);
    // Everything on a finished walk is marked done, so later walks stop as soon as they reach it
    // and each unit is walked at most once.
    for (size_t walked : path) state[walked] = kDone;
    path.clear();
  }
  return Status::Ok();
}

// Reads one window record at the cursor and leaves the cursor just past it, so Read can take the
// next window straight after.
Result<Window> ReadWindow(ByteCursor& c) {
  Window window;
  const uint64_t recordAt = c.Offset();
  if (!c.U32(window.reserved) || !c.U32(window.moduleId)) {
    return Fail<Window>("window record runs past the end of the data", recordAt);
  }
  std::span<const uint8_t> text;
  if (!c.Counted(text)) return Fail<Window>("window name runs past the end of the data", c.Offset());
  window.name = base::ToText(text);
  if (!c.Counted(text)) return Fail<Window>("window comment runs past the end of the data", c.Offset());
  window.comment = base::ToText(text);

  const uint64_t countAt = c.Offset();
  uint32_t unitCount, size;
  if (!c.U32(unitCount) || !c.U32(size)) return Fail<Window>("window record runs past the end of the data", countAt);
  // The size is checked against the remaining data before the body is taken, so the Bytes call
  // below cannot fail.
  if (size > c.Remaining()) return Fail<Window>("window record's size runs past the end of the data", countAt + 4);
  // At least one unit is needed because the first one must be the window's own unit.
  if (unitCount == 0) return Fail<Window>("window has no units", countAt);
  // Each unit needs its identifier, its offset and at least a minimal record, 8 + 103 = 111 bytes,
  // so a size of 300 allows at most 2 units. This also bounds the vectors sized from unitCount.
  if (unitCount > size / (8 + kMinUnitRecord)) {
    return Fail<Window>("unit count does not fit the window record's size", countAt);
  }

  std::span<const uint8_t> body;
  const uint64_t bodyAt = c.Offset();
  c.Bytes(size, body);
  ByteCursor b(body, bodyAt);
  std::vector<uint32_t> offsets(unitCount);
  window.units.resize(unitCount);
  // Identifiers come first, then offsets; the size check above guarantees both tables fit in the
  // body.
  for (Unit& unit : window.units) b.U32(unit.id);
  for (uint32_t& offset : offsets) b.U32(offset);
  const uint64_t recordsAt = b.Offset();
  // Offsets in the table are measured from this point, the first byte after the two tables.
  const std::span<const uint8_t> records = body.subspan(8 * uint64_t{unitCount});

  // Unit records lie back to back in list order and fill the window record,
  // so no byte is read twice: a list of offsets sharing one record cannot
  // multiply the memory a form takes.
  std::vector<uint64_t> unitAt(unitCount);
  ByteCursor r(records, recordsAt);
  for (uint32_t i = 0; i < unitCount; ++i) {
    // Offset of the i-th offset word, used only to report a mismatch.
    const uint64_t offsetField = bodyAt + 4 * (uint64_t{unitCount} + i);
    unitAt[i] = r.Offset();
    // Each stored offset must equal where the previous record ended: a first record whose length
    // word says 99 puts the second at offset 103.
    if (offsets[i] != unitAt[i] - recordsAt) {
      return Fail<Window>("unit record offset does not follow the previous record", offsetField);
    }
    uint32_t length;
    std::span<const uint8_t> record;
    if (!r.U32(length) || !r.Bytes(length, record)) {
      return Fail<Window>("unit record length runs past the window record", unitAt[i]);
    }
    // The record's fields start after its 4-byte length word, hence the base.
    auto unit = ReadUnit(record, unitAt[i] + 4);
    if (!unit) return Fail<Window>(unit.error.what, unit.error.where);
    // ReadUnit reads no identifier, so the one from the identifier table is carried over.
    unit->id = window.units[i].id;
    window.units[i] = std::move(*unit);
  }
  // The records must fill the body exactly, as Write lays them out.
  if (!r.AtEnd()) return Fail<Window>("bytes follow the last unit record of a window", r.Offset());
  if (window.units.front().type != kWindow) {
    return Fail<Window>("a window's first unit is not of the window type", unitAt.front());
  }
  if (auto relations = CheckRelations(window, unitAt); !relations) {
    return Fail<Window>(relations.error.what, relations.error.where);
  }
  return Result<Window>::Ok(std::move(window));
}

// A 32-bit byte count and then the bytes, the shape Counted reads back.
void AppendCounted(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  AppendU32(out, static_cast<uint32_t>(bytes.size()));
  AppendBytes(out, bytes);
}

// The text followed by a NUL byte, the shape CText reads back.
void AppendCText(std::vector<uint8_t>& out, const std::string& text) {
  AppendText(out, text);
  out.push_back(0);
}

std::vector<uint8_t> EncodeUnit(const Unit& unit) {
  std::vector<uint8_t> out;
  // Placeholder; the real length is stored at the end once the record's size is known.
  AppendU32(out, 0);  // record length, set below
  AppendU32(out, unit.type);
  AppendBytes(out, unit.reserved1);
  AppendCText(out, unit.name);
  AppendCText(out, unit.comment);
  AppendU32(out, unit.reserved2);
  // Signed positions are stored as their 32-bit two's-complement pattern and read back with I32.
  for (int32_t v : {unit.left, unit.top, unit.width, unit.height}) AppendU32(out, static_cast<uint32_t>(v));
  AppendU32(out, unit.reserved3);
  AppendU32(out, unit.parent);
  AppendU32(out, static_cast<uint32_t>(unit.children.size()));
  for (uint32_t child : unit.children) AppendU32(out, child);
  AppendCounted(out, unit.cursor);
  AppendCText(out, unit.tag);
  AppendU32(out, unit.reserved4);
  AppendU32(out, unit.flags);
  AppendU32(out, unit.tabPosition);
  AppendU32(out, static_cast<uint32_t>(unit.bindings.size()));
  for (const Binding& binding : unit.bindings) {
    AppendU32(out, static_cast<uint32_t>(binding.event));
    AppendU32(out, static_cast<uint32_t>(binding.codeOffset));
  }
  AppendBytes(out, unit.reserved5);
  AppendBytes(out, unit.properties);
  // The length counts the bytes after the length word itself, matching ReadWindow, which reads the
  // length and then exactly that many bytes.
  base::StoreU32(out.data(), static_cast<uint32_t>(out.size() - 4));
  return out;
}

// Unit records are encoded first so their offsets and total size are known before the count, size
// and tables that precede them; offsets start at 0 and follow back to back, as ReadWindow
// requires.
void AppendWindow(std::vector<uint8_t>& out, const Window& window) {
  AppendU32(out, window.reserved);
  AppendU32(out, window.moduleId);
  AppendCounted(out, std::span(reinterpret_cast<const uint8_t*>(window.name.data()), window.name.size()));
  AppendCounted(out, std::span(reinterpret_cast<const uint8_t*>(window.comment.data()), window.comment.size()));
  std::vector<uint8_t> records;
  std::vector<uint32_t> offsets;
  for (const Unit& unit : window.units) {
    offsets.push_back(static_cast<uint32_t>(records.size()));
    AppendBytes(records, EncodeUnit(unit));
  }
  AppendU32(out, static_cast<uint32_t>(window.units.size()));
  // The size covers the identifier and offset tables, 8 bytes per unit, plus all records.
  AppendU32(out, static_cast<uint32_t>(8 * window.units.size() + records.size()));
  for (const Unit& unit : window.units) AppendU32(out, unit.id);
  for (uint32_t offset : offsets) AppendU32(out, offset);
  AppendBytes(out, records);
}

}  // namespace

// Linear search returning the first match or null; Read rejects duplicate identifiers within a
// window, so a read form has at most one.
const Unit* Window::FindUnit(uint32_t unitId) const {
  auto found = std::find_if(units.begin(), units.end(), [&](const Unit& u) { return u.id == unitId; });
  return found == units.end() ? nullptr : &*found;
}

const Window* Form::WindowById(uint32_t windowId) const {
  auto found = std::find_if(windows.begin(), windows.end(), [&](const Window& w) { return w.id == windowId; });
  return found == windows.end() ? nullptr : &*found;
}

Result<Form> Read(std::span<const uint8_t> data) {
  ByteCursor c(data);
  uint32_t tablesLength;
  if (!c.U32(tablesLength)) return Fail<Form>("form data is shorter than its window directory", 0);
  // Each window takes one identifier word and one reserved word, so the length must be a multiple
  // of 8.
  if (tablesLength % 8 != 0) return Fail<Form>("window directory length is not a multiple of 8", 0);
  if (tablesLength > c.Remaining()) return Fail<Form>("window directory runs past the end of the data", 0);

  Form form;
  const size_t windowCount = tablesLength / 8;
  // Every window record needs at least kMinWindowRecord (135) bytes after the directory, which
  // bounds windowCount before the vector is sized; the subtraction cannot wrap because
  // tablesLength was just checked to fit.
  if (windowCount > (c.Remaining() - tablesLength) / kMinWindowRecord) {
    return Fail<Form>("window directory lists more windows than the data can hold", 0);
  }
  form.windows.resize(windowCount);
  // The directory holds all identifiers first, then all reserved words, matching Write.
  for (Window& window : form.windows) c.U32(window.id);
  for (Window& window : form.windows) c.U32(window.directoryReserved);
  std::unordered_set<uint32_t> ids;
  for (size_t i = 0; i < windowCount; ++i) {
    if (!ids.insert(form.windows[i].id).second) {
      // The 4 skips the directory length word, so this is the offset of the repeated identifier.
      return Fail<Form>("window identifier appears twice in the directory", 4 + 4 * i);
    }
  }

  // Window records follow in directory order; the identifier and reserved word come from the
  // directory, not from the record.
  for (Window& entry : form.windows) {
    auto window = ReadWindow(c);
    if (!window) return Fail<Form>(window.error.what, window.error.where);
    window->id = entry.id;
    window->directoryReserved = entry.directoryReserved;
    entry = std::move(*window);
  }
  if (!c.AtEnd()) return Fail<Form>("bytes follow the last window record", c.Offset());
  return Result<Form>::Ok(std::move(form));
}

// Lays out the directory and then each window record, the inverse of Read.
std::vector<uint8_t> Write(const Form& form) {
  std::vector<uint8_t> out;
  AppendU32(out, static_cast<uint32_t>(8 * form.windows.size()));
  for (const Window& window : form.windows) AppendU32(out, window.id);
  for (const Window& window : form.windows) AppendU32(out, window.directoryReserved);
  for (const Window& window : form.windows) AppendWindow(out, window);
  return out;
}

}  // namespace velmora::form
