// The rules of registering the dmsoft class, its ProgID and its type library,
// apart from the registry. Other programs register the same class with
// their own plug-in file; a registration of ours never replaces or removes
// theirs.
//
// Registering: nothing is written while another file is registered for the
// class in either place (per user or machine-wide), since Windows merges the
// two and a registration of ours in either would take the class from the
// other program for this user. Otherwise the keys go per user, or
// machine-wide when the per-user classes refuse the write; a place left half
// written is cleared again. Unregistering removes, in both places, only the
// class and type-library entries that name our own file (and the ProgID
// with the class, once no registration of the class is left in the place).
//
// Portable: the registry comes through a RegistryPort, so the rules run on a
// simulated registry in the tests.
#pragma once

#include <optional>
#include <string>

namespace velmora::plugin {

// HKEY_CURRENT_USER\Software\Classes, HKEY_LOCAL_MACHINE\Software\Classes.
enum class ClassesPlace { kUser, kMachine };

enum class RegistryWrite { kDone, kRefused, kFailed };

enum class RegistrationResult {
  kRegistered,         // our keys are in place (per user, or machine-wide)
  kTakenByOther,       // another file is registered for the class, or the ProgID for another class: nothing written
  kRefused,            // neither place may be written
  kFailed,
};

enum class RemovalResult { kRemoved, kRefused };  // refused: a key of ours may not be deleted

class RegistryPort {
 public:
  // A value's text (the key's default value when `name` is empty); none when
  // the key or the value is absent. Keys are relative to the place's classes.
  virtual std::optional<std::wstring> Read(ClassesPlace place, const std::wstring& key,
                                           const std::wstring& name) = 0;
  virtual bool Exists(ClassesPlace place, const std::wstring& key) = 0;
  // Writes a text value, creating the key and its parents as needed.
  virtual RegistryWrite Write(ClassesPlace place, const std::wstring& key, const std::wstring& name,
                              const std::wstring& text) = 0;
  // Deletes a key and everything below it; an absent key is fine. False when refused.
  virtual bool DeleteTree(ClassesPlace place, const std::wstring& key) = 0;
  // Deletes a key that has no subkeys; a key with subkeys, or an absent one, stays.
  virtual void DeleteIfEmpty(ClassesPlace place, const std::wstring& key) = 0;
  // Whether the class is registered in the place's other registry view (the
  // 32-bit classes seen from a 64-bit process, and the other way round).
  virtual bool ClassInOtherView(ClassesPlace place) = 0;
  // Whether two paths name the same file, as the system compares them.
  virtual bool SameFile(const std::wstring& a, const std::wstring& b) = 0;

 protected:
  ~RegistryPort() = default;
};

// The subkeys the registration reads and writes, relative to a place's classes.
std::wstring ClassKey();                 // CLSID\{class id}
std::wstring TypeLibraryFileKey(bool win64);  // TypeLib\{id}\1.0\0\win32 or win64

RegistrationResult RegisterOurClass(RegistryPort& registry, const std::wstring& ourFile, bool win64);
RemovalResult UnregisterOurClass(RegistryPort& registry, const std::wstring& ourFile, bool win64);

}  // namespace velmora::plugin
