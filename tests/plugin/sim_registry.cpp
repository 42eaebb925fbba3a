/*
 * Holds the simulated registry as one key map per place, user at index 0 and machine-wide at 1.
 * Key names are lower-cased on every call so lookups ignore case, while value names keep theirs.
 * Set creates every parent key as it stores a value, and Write passes the refusal and write-count
 * checks before storing through Set. The two deletions remove either a subtree or a key with no
 * children. Nothing here takes a lock.
 */
#include "tests/plugin/sim_registry.h"

#include <cwctype>

namespace velmora::plugin::testing {

std::wstring SimRegistry::Lower(const std::wstring& text) {
  std::wstring lower = text;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  return lower;
}

bool SimRegistry::IsBelow(const std::wstring& key, const std::wstring& parent) {
  // The backslash test keeps siblings apart: "a\bc" is not below "a\b", while "a\b\c" is.
  return key.size() > parent.size() && key.compare(0, parent.size(), parent) == 0 && key[parent.size()] == L'\\';
}

void SimRegistry::Set(ClassesPlace place, const std::wstring& key, const std::wstring& text,
                      const std::wstring& name) {
  const std::wstring lower = Lower(key);
  Keys& keys = places_[Index(place)];
  // For "x\y\z" this creates empty "x" and "x\y" keys, so Exists finds the parents.
  for (size_t at = lower.find(L'\\'); at != std::wstring::npos; at = lower.find(L'\\', at + 1)) {
    keys[lower.substr(0, at)];
  }
  keys[lower][name] = text;
}

std::optional<std::wstring> SimRegistry::Read(ClassesPlace place, const std::wstring& key, const std::wstring& name) {
  const Keys& keys = places_[Index(place)];
  const auto found = keys.find(Lower(key));
  if (found == keys.end()) return std::nullopt;
  const auto value = found->second.find(name);
  if (value == found->second.end()) return std::nullopt;
  return value->second;
}

bool SimRegistry::Exists(ClassesPlace place, const std::wstring& key) {
  return places_[Index(place)].count(Lower(key)) != 0;
}

RegistryWrite SimRegistry::Write(ClassesPlace place, const std::wstring& key, const std::wstring& name,
                                 const std::wstring& text) {
  if (refuseWrites_[Index(place)]) return RegistryWrite::kRefused;
  // With FailWritesAfter(2), two writes succeed and every later one fails; the default of -1 never
  // reaches 0.
  if (writesLeft_ == 0) return RegistryWrite::kFailed;
  if (writesLeft_ > 0) --writesLeft_;
  Set(place, key, text, name);
  return RegistryWrite::kDone;
}

bool SimRegistry::DeleteTree(ClassesPlace place, const std::wstring& key) {
  Keys& keys = places_[Index(place)];
  const std::wstring lower = Lower(key);
  // A missing key is reported as deleted, even in a place that refuses deletions.
  if (!keys.count(lower)) return true;
  if (refuseDeletions_[Index(place)]) return false;
  for (auto it = keys.begin(); it != keys.end();) {
    // erase returns the following iterator, so the loop does not advance again after erasing.
    it = it->first == lower || IsBelow(it->first, lower) ? keys.erase(it) : std::next(it);
  }
  return true;
}

void SimRegistry::DeleteIfEmpty(ClassesPlace place, const std::wstring& key) {
  Keys& keys = places_[Index(place)];
  const std::wstring lower = Lower(key);
  if (refuseDeletions_[Index(place)] || !keys.count(lower)) return;
  for (const auto& [other, values] : keys) {
    // Any key below this one keeps it.
    if (IsBelow(other, lower)) return;
  }
  keys.erase(lower);
}

// Only case is ignored; the two paths are not otherwise normalised.
bool SimRegistry::SameFile(const std::wstring& a, const std::wstring& b) { return Lower(a) == Lower(b); }

}  // namespace velmora::plugin::testing
