// The executable exports the two GPU preference integers, each 4 bytes holding 1, in its
// dynamic symbol table where hybrid-graphics drivers look them up.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, which the
// size assertion in the test then rejects.
std::vector<char> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
T at(const std::vector<char>& file, std::size_t offset) {
  T value{};
  // Copies a T only when all of its bytes lie inside the file; otherwise the zeroed T is returned,
  // so out-of-range headers read as empty tables instead of reading past the buffer.
  if (offset + sizeof(T) <= file.size()) std::memcpy(&value, file.data() + offset, sizeof(T));
  return value;
}

struct exported {
  bool found = false;
  std::uint64_t size = 0;
  int binding = 0, visibility = 0;
  std::int32_t value = 0;
};

// Looks `name` up among the defined symbols of the ELF64 file's dynamic symbol table.
exported find_dynamic_symbol(const std::vector<char>& file, const char* name) {
  exported result;
  // The file is parsed as ELF64 throughout, so the 32-bit layouts are never tried.
  const auto header = at<Elf64_Ehdr>(file, 0);
  std::vector<Elf64_Shdr> sections;
  for (int i = 0; i < header.e_shnum; ++i)
    sections.push_back(at<Elf64_Shdr>(file, header.e_shoff + std::size_t(i) * header.e_shentsize));
  for (const Elf64_Shdr& table : sections) {
    // Only dynamic symbol tables are searched; sh_link gives the index of the string table that
    // holds their names, and a table whose link is out of range is skipped.
    if (table.sh_type != SHT_DYNSYM || table.sh_link >= sections.size()) continue;
    const Elf64_Shdr& names = sections[table.sh_link];
    // Entry count is sh_size over the 24-byte Elf64_Sym, e.g. 0x90 bytes hold 6 symbols.
    for (std::size_t s = 0; s < table.sh_size / sizeof(Elf64_Sym); ++s) {
      const auto sym = at<Elf64_Sym>(file, table.sh_offset + s * sizeof(Elf64_Sym));
      // Undefined (imported) symbols are skipped, and so are special indexes such as SHN_ABS,
      // which lie beyond the section count.
      if (sym.st_shndx == SHN_UNDEF || sym.st_shndx >= sections.size() ||
          names.sh_offset + sym.st_name >= file.size() ||
          std::strcmp(file.data() + names.sh_offset + sym.st_name, name) != 0)
        continue;
      const Elf64_Shdr& home = sections[sym.st_shndx];
      // The loop does not stop at a match, so a later entry with the same name overwrites an
      // earlier one.
      result.found = true;
      result.size = sym.st_size;
      result.binding = ELF64_ST_BIND(sym.st_info);
      result.visibility = ELF64_ST_VISIBILITY(sym.st_other);
      // Only a PROGBITS section stores the initial value in the file; its file offset is section
      // offset plus (address minus section address), e.g. address 0x4010 in a section at 0x4000
      // stored at 0x3000 gives 0x3010. Otherwise value stays 0.
      if (home.sh_type == SHT_PROGBITS)
        result.value = at<std::int32_t>(file, home.sh_offset + (sym.st_value - home.sh_addr));
    }
  }
  return result;
}

TEST(Exports, GpuPreferenceIntegersHoldOne) {
  const std::vector<char> file = read_file(INTRO_PATH);
  ASSERT_GT(file.size(), sizeof(Elf64_Ehdr));
  // The ELF magic is checked before any header is trusted.
  ASSERT_EQ(std::memcmp(file.data(), ELFMAG, SELFMAG), 0);
  for (const char* name : {"NvOptimusEnablement", "AmdPowerXpressRequestHighPerformance"}) {
    SCOPED_TRACE(name);
    const exported e = find_dynamic_symbol(file, name);
    ASSERT_TRUE(e.found);
    EXPECT_EQ(e.size, 4u);
    EXPECT_EQ(e.binding, STB_GLOBAL);
    EXPECT_EQ(e.visibility, STV_DEFAULT);
    EXPECT_EQ(e.value, 1);
  }
}

}  // namespace
