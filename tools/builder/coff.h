// Reader of a relocatable COFF object (i386 or AMD64), as `ld -r` writes it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace velmora::builder {

enum class Machine { I386, Amd64 };

struct CoffRelocation {
  uint32_t offset = 0;       // within the section's data
  uint32_t symbolIndex = 0;  // index into CoffObject::symbols (aux slots included)
  uint16_t type = 0;
};

struct CoffSection {
  std::string name;
  uint32_t characteristics = 0;
  uint32_t alignment = 1;
  uint32_t size = 0;
  std::vector<uint8_t> data;  // empty for uninitialised data
  std::vector<CoffRelocation> relocations;
  bool Uninitialised() const { return (characteristics & 0x80) != 0; }
};

struct CoffSymbol {
  std::string name;
  uint32_t value = 0;
  int16_t section = 0;       // 1-based; 0 undefined, -1 absolute, -2 debug
  uint8_t storageClass = 0;
  uint8_t auxCount = 0;
  bool isAux = false;        // an auxiliary slot, not a symbol
};

struct CoffObject {
  Machine machine = Machine::I386;
  std::vector<CoffSection> sections;
  std::vector<CoffSymbol> symbols;
};

// Parses the object; on failure, what is wrong and the file offset of the field at fault.
base::Result<CoffObject> ReadCoff(std::span<const uint8_t> bytes);

inline constexpr uint8_t kStorageExternal = 2;
inline constexpr uint8_t kStorageStatic = 3;

}  // namespace velmora::builder
