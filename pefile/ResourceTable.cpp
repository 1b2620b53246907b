#include "pefile/ResourceTable.h"

#include <algorithm>
#include <map>
#include <set>
#include <span>

#include "base/ByteOrder.h"
#include "base/Exception.h"

namespace qm::pefile {

using platform::AppendU16;
using platform::InRange;
using platform::PadTo;
using platform::PutU16;
using platform::PutU32;
using platform::ReadU16;
using platform::ReadU32;

namespace {

constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr int kLevels = 3;  // type, name, language

[[noreturn]] void Refuse(const std::string& cause) {
  throw Exception("Bad resource directory: " + cause + ".");
}

char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c; }

std::u16string UpperText(const std::u16string& text) {
  std::u16string result = text;
  std::transform(result.begin(), result.end(), result.begin(), Upper);
  return result;
}

// The loader searches directories by binary search: named entries first, by text, then ids.
bool Before(const ResourceId& a, const ResourceId& b) {
  if (a.named != b.named) return a.named;
  if (a.named) return UpperText(a.name) < UpperText(b.name);
  return a.id < b.id;
}

class TreeReader {
 public:
  TreeReader(const PeImage& image, std::span<const std::uint8_t> tree)
      : image_(image), tree_(tree) {}

  void Read(std::uint32_t offset, int level, ResourceId path[kLevels],
            std::vector<ResourceEntry>& out) {
    if (!visited_.insert(offset).second) Refuse("a directory is reached twice");
    const std::uint32_t named = ReadU16(tree_, offset + 12, "a resource directory");
    const std::uint32_t ids = ReadU16(tree_, offset + 14, "a resource directory");
    const std::uint64_t count = named + ids;
    if (!InRange(tree_.size(), offset + 16ull, count * 8)) Refuse("a directory runs past its end");
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = offset + 16 + 8 * i;
      const std::uint32_t nameField = ReadU32(tree_, at, "a resource entry");
      const std::uint32_t target = ReadU32(tree_, at + 4, "a resource entry");
      path[level] = (nameField & kHighBit) ? ResourceId{true, ReadName(nameField & ~kHighBit), 0}
                                           : ResourceId::Number(nameField);
      const bool isDirectory = (target & kHighBit) != 0;
      if (level + 1 < kLevels) {
        if (!isDirectory) Refuse("data found above the language level");
        Read(target & ~kHighBit, level + 1, path, out);
      } else {
        if (isDirectory) Refuse("a directory below the language level");
        out.push_back(ReadLeaf(target, path));
      }
    }
  }

 private:
  std::u16string ReadName(std::uint32_t offset) {
    const std::uint32_t length = ReadU16(tree_, offset, "a resource name");
    if (!InRange(tree_.size(), offset + 2ull, length * 2ull)) Refuse("a name runs past its end");
    std::u16string name;
    for (std::uint32_t i = 0; i < length; ++i) {
      name += static_cast<char16_t>(ReadU16(tree_, offset + 2 + 2 * i, "a resource name"));
    }
    return name;
  }

  ResourceEntry ReadLeaf(std::uint32_t offset, const ResourceId path[kLevels]) {
    const std::uint32_t rva = ReadU32(tree_, offset, "a resource data entry");
    const std::uint32_t size = ReadU32(tree_, offset + 4, "a resource data entry");
    ResourceEntry entry;
    entry.type = path[0];
    entry.name = path[1];
    if (path[2].named) Refuse("a language given as a name");
    entry.language = path[2].id;
    entry.codePage = ReadU32(tree_, offset + 8, "a resource data entry");
    const auto bytes = image_.BytesAt(rva, size, "resource data");
    entry.data = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    return entry;
  }

  const PeImage& image_;
  std::span<const std::uint8_t> tree_;
  std::set<std::uint32_t> visited_;
};

}  // namespace

ResourceId ResourceId::Text(const std::string& ascii) {
  return {true, std::u16string(ascii.begin(), ascii.end()), 0};
}

bool ResourceId::Matches(const ResourceId& other) const {
  if (named != other.named) return false;
  return named ? UpperText(name) == UpperText(other.name) : id == other.id;
}

std::string ResourceId::Describe() const {
  if (!named) return std::to_string(id);
  std::string text = "\"";
  for (char16_t c : name) text += (c < 128) ? static_cast<char>(c) : '?';
  return text + "\"";
}

std::vector<ResourceEntry> ReadResources(const PeImage& image) {
  const DataDirectory dir = image.Directory(kDirResource);
  std::vector<ResourceEntry> entries;
  if (dir.rva == 0 && dir.size == 0) return entries;
  const SectionHeader* section = image.SectionAt(dir.rva);
  if (section == nullptr) Refuse("it lies outside the file's sections");
  // Offsets inside the tree count from the directory's start; the tree may use the whole rest
  // of its section's file bytes.
  std::uint32_t backed = section->sizeOfRawData;
  if (section->virtualSize != 0) backed = std::min(backed, section->virtualSize);
  const std::uint32_t inside = dir.rva - section->virtualAddress;
  if (inside >= backed) Refuse("it lies outside its section's data");
  const auto tree = image.BytesAt(dir.rva, backed - inside, "the resource directory");
  TreeReader reader(image, tree);
  ResourceId path[kLevels];
  reader.Read(0, 0, path, entries);
  return entries;
}

namespace {

struct LanguageLeaf {
  std::uint32_t language;
  const ResourceEntry* entry;
};

struct NameNode {
  ResourceId name;
  std::vector<LanguageLeaf> languages;
};

struct TypeNode {
  ResourceId type;
  std::vector<NameNode> names;
};

std::uint32_t DirectorySize(std::size_t count) {
  return 16 + 8 * static_cast<std::uint32_t>(count);
}

void WriteDirectoryHeader(std::vector<std::uint8_t>& b, std::uint32_t at, std::size_t named,
                          std::size_t ids) {
  PutU16(b, at + 12, static_cast<std::uint16_t>(named));
  PutU16(b, at + 14, static_cast<std::uint16_t>(ids));
}

template <typename T, typename IdOf>
std::size_t CountNamed(const std::vector<T>& items, IdOf idOf) {
  return std::count_if(items.begin(), items.end(), [&](const T& t) { return idOf(t).named; });
}

}  // namespace

ResourceSection LayOutResourceSection(const std::vector<ResourceEntry>& entries,
                                      std::uint32_t sectionRva, StreamedResource streamed) {
  // Group into the three levels, each sorted as the loader expects.
  std::vector<TypeNode> types;
  for (const ResourceEntry& e : entries) {
    auto type = std::find_if(types.begin(), types.end(),
                             [&](const TypeNode& t) { return t.type.Matches(e.type); });
    if (type == types.end()) type = types.insert(types.end(), TypeNode{e.type, {}});
    auto name = std::find_if(type->names.begin(), type->names.end(),
                             [&](const NameNode& n) { return n.name.Matches(e.name); });
    if (name == type->names.end())
      name = type->names.insert(type->names.end(), NameNode{e.name, {}});
    auto language = std::find_if(name->languages.begin(), name->languages.end(),
                                 [&](const LanguageLeaf& l) { return l.language == e.language; });
    if (language != name->languages.end()) {
      throw Exception("Duplicate resource " + e.type.Describe() + "/" + e.name.Describe() + "/" +
                      std::to_string(e.language) + ".");
    }
    name->languages.push_back({e.language, &e});
  }
  std::sort(types.begin(), types.end(),
            [](const TypeNode& a, const TypeNode& b) { return Before(a.type, b.type); });
  for (TypeNode& t : types) {
    std::sort(t.names.begin(), t.names.end(),
              [](const NameNode& a, const NameNode& b) { return Before(a.name, b.name); });
    for (NameNode& n : t.names) {
      std::sort(
          n.languages.begin(), n.languages.end(),
          [](const LanguageLeaf& a, const LanguageLeaf& b) { return a.language < b.language; });
    }
  }

  // Offsets: root, type directories, name directories, data entries, names, data.
  std::uint32_t at = DirectorySize(types.size());
  std::vector<std::uint32_t> typeAt, nameAt;
  for (const TypeNode& t : types) {
    typeAt.push_back(at);
    at += DirectorySize(t.names.size());
  }
  for (const TypeNode& t : types) {
    for (const NameNode& n : t.names) {
      nameAt.push_back(at);
      at += DirectorySize(n.languages.size());
    }
  }
  std::uint32_t leafAt = at;
  std::size_t leafCount = 0;
  for (const TypeNode& t : types) {
    for (const NameNode& n : t.names) leafCount += n.languages.size();
  }
  std::vector<std::uint8_t> b(leafAt + 16 * leafCount, 0);

  std::map<std::u16string, std::uint32_t> nameOffsets;
  const auto nameField = [&](const ResourceId& id) -> std::uint32_t {
    if (!id.named) return id.id;
    auto found = nameOffsets.find(id.name);
    if (found == nameOffsets.end()) {
      PadTo(b, 2);
      found = nameOffsets.emplace(id.name, static_cast<std::uint32_t>(b.size())).first;
      AppendU16(b, static_cast<std::uint16_t>(id.name.size()));
      for (char16_t c : id.name) AppendU16(b, c);
    }
    return kHighBit | found->second;
  };

  const std::size_t namedTypes = CountNamed(types, [](const TypeNode& t) { return t.type; });
  WriteDirectoryHeader(b, 0, namedTypes, types.size() - namedTypes);
  std::size_t nameIndex = 0;
  std::vector<const ResourceEntry*> leaves;
  for (std::size_t ti = 0; ti < types.size(); ++ti) {
    const TypeNode& t = types[ti];
    // nameField may append to b, so it runs before a span over b is taken for the write (the
    // order of a call's arguments is the compiler's to choose).
    const std::uint32_t typeField = nameField(t.type);
    PutU32(b, 16 + 8 * ti, typeField);
    PutU32(b, 16 + 8 * ti + 4, kHighBit | typeAt[ti]);
    const std::size_t named = CountNamed(t.names, [](const NameNode& n) { return n.name; });
    WriteDirectoryHeader(b, typeAt[ti], named, t.names.size() - named);
    for (std::size_t ni = 0; ni < t.names.size(); ++ni, ++nameIndex) {
      const NameNode& n = t.names[ni];
      const std::uint32_t nameValue = nameField(n.name);
      PutU32(b, typeAt[ti] + 16 + 8 * ni, nameValue);
      PutU32(b, typeAt[ti] + 16 + 8 * ni + 4, kHighBit | nameAt[nameIndex]);
      WriteDirectoryHeader(b, nameAt[nameIndex], 0, n.languages.size());
      for (std::size_t li = 0; li < n.languages.size(); ++li) {
        const std::uint32_t leaf = leafAt + 16 * static_cast<std::uint32_t>(leaves.size());
        PutU32(b, nameAt[nameIndex] + 16 + 8 * li, n.languages[li].language);
        PutU32(b, nameAt[nameIndex] + 16 + 8 * li + 4, leaf);
        leaves.push_back(n.languages[li].entry);
      }
    }
  }

  // The data, after the tree: into b up to the streamed data, into the tail after it, at the
  // offsets they have in the section as written.
  ResourceSection section;
  std::vector<std::uint8_t>* run = &b;
  std::uint64_t runStart = 0;  // the section offset of run's first byte
  const auto end = [&] { return runStart + run->size(); };
  const auto align = [&] {
    while (end() % 8 != 0) run->push_back(0);
  };
  std::uint32_t streamedAt = 0;
  std::map<const std::vector<std::uint8_t>*, std::uint32_t> dataOffsets;
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const ResourceEntry& e = *leaves[i];
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    if (streamed.data != nullptr && e.data.get() == streamed.data) {
      if (run != &section.tail) {
        align();
        streamedAt = static_cast<std::uint32_t>(end());
        section.streamedSize = streamed.size;
        runStart = end() + streamed.size;
        run = &section.tail;
      }
      offset = streamedAt;
      size = streamed.size;
    } else {
      static const std::vector<std::uint8_t> kEmpty;
      const std::vector<std::uint8_t>& data = e.data ? *e.data : kEmpty;
      auto found = dataOffsets.find(&data);
      if (found == dataOffsets.end()) {
        align();
        if (end() + data.size() > 0x7FFFFFFFu) throw Exception("The resources are too large.");
        found = dataOffsets.emplace(&data, static_cast<std::uint32_t>(end())).first;
        run->insert(run->end(), data.begin(), data.end());
      }
      offset = found->second;
      size = static_cast<std::uint32_t>(data.size());
    }
    if (end() > 0x7FFFFFFFu) throw Exception("The resources are too large.");
    const std::uint32_t leaf = leafAt + 16 * static_cast<std::uint32_t>(i);
    PutU32(b, leaf, sectionRva + offset);
    PutU32(b, leaf + 4, size);
    PutU32(b, leaf + 8, e.codePage);
  }
  // Data of no bytes still needs an address inside the section: when the last data is empty, the
  // section would end exactly where it begins, and a reader finds no section there.
  const bool endsAtData =
      std::any_of(dataOffsets.begin(), dataOffsets.end(),
                  [&](const auto& d) { return d.second == end() && d.first->empty(); }) ||
      (run == &section.tail && section.streamedSize == 0 && section.tail.empty());
  if (endsAtData) run->resize(run->size() + 8, 0);
  section.head = std::move(b);
  return section;
}

std::vector<std::uint8_t> BuildResourceSection(const std::vector<ResourceEntry>& entries,
                                               std::uint32_t sectionRva) {
  return std::move(LayOutResourceSection(entries, sectionRva).head);
}

}  // namespace qm::pefile
