#include "pefile/ResourceTable.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>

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

// In an entry's first field this bit marks the offset of a name instead of an id; in its second, a
// subdirectory instead of a data entry. The other 31 bits are then an offset from the tree's
// start.
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr int kLevels = 3;  // type, name, language

[[noreturn]] void Refuse(const std::string& cause) {
  throw Exception("Bad resource directory: " + cause + ".");
}

// Letters outside a to z stay as they are, so names that differ in the case of an accented letter
// count as different.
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

// The bytes of a resource tree by their offsets from the directory's start, with the checks of
// ReadU16 and ReadU32 against the tree's size: the tree at hand, or read from the file in pages.
class TreeBytes {
 public:
  explicit TreeBytes(std::span<const std::uint8_t> tree) : tree_(tree), size_(tree.size()) {}
  TreeBytes(platform::Stream& file, std::uint64_t start, std::uint64_t size)
      : file_(&file), start_(start), size_(size) {}

  std::uint64_t Size() const { return size_; }
  std::uint16_t U16(std::uint64_t offset, const char* what) {
    return ReadU16(At(offset, 2, what), 0, what);
  }
  std::uint32_t U32(std::uint64_t offset, const char* what) {
    return ReadU32(At(offset, 4, what), 0, what);
  }

 private:
  static constexpr std::uint64_t kPage = 4096;

  // size bytes from offset, or as many of them as the tree holds (the read then refuses them).
  std::span<const std::uint8_t> At(std::uint64_t offset, std::uint64_t size, const char* what) {
    if (offset >= size_) return {};
    size = std::min(size, size_ - offset);
    if (file_ == nullptr) return tree_.subspan(static_cast<std::size_t>(offset), size);
    if (offset < pageStart_ || offset + size > pageStart_ + page_.size()) {
      pageStart_ = offset - offset % kPage;
      page_.resize(static_cast<std::size_t>(std::min(2 * kPage, size_ - pageStart_)));
      file_->SetPosition(static_cast<std::int64_t>(start_ + pageStart_));
      if (platform::ReadFully(*file_, page_.data(), static_cast<std::int32_t>(page_.size())) !=
          static_cast<std::int32_t>(page_.size())) {
        page_.clear();
        throw Exception(std::string("The file is cut short: ") + what + " lies past its end.");
      }
    }
    return std::span<const std::uint8_t>(page_).subspan(
        static_cast<std::size_t>(offset - pageStart_), static_cast<std::size_t>(size));
  }

  std::span<const std::uint8_t> tree_;
  platform::Stream* file_ = nullptr;
  std::uint64_t start_ = 0;  // of the tree in the file
  std::uint64_t size_;
  std::vector<std::uint8_t> page_;  // two pages from pageStart_, so no field spans the end
  std::uint64_t pageStart_ = 0;
};

// A leaf as the tree gives it: its path and where its data lies in the image.
struct Leaf {
  ResourceId type;
  ResourceId name;
  std::uint32_t language = 0;
  std::uint32_t codePage = 0;
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

class TreeReader {
 public:
  explicit TreeReader(TreeBytes& tree) : tree_(tree) {}

  void Read(std::uint32_t offset, int level, ResourceId path[kLevels], std::vector<Leaf>& out) {
    if (!visited_.insert(offset).second) Refuse("a directory is reached twice");
    const std::uint32_t named = tree_.U16(offset + 12ull, "a resource directory");
    const std::uint32_t ids = tree_.U16(offset + 14ull, "a resource directory");
    const std::uint64_t count = named + ids;
    if (offset + 16ull > tree_.Size() || count * 8 > tree_.Size() - (offset + 16ull)) {
      Refuse("a directory runs past its end");
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t at = offset + 16ull + 8ull * i;
      const std::uint32_t nameField = tree_.U32(at, "a resource entry");
      const std::uint32_t target = tree_.U32(at + 4, "a resource entry");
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
    const std::uint32_t length = tree_.U16(offset, "a resource name");
    if (offset + 2ull > tree_.Size() || length * 2ull > tree_.Size() - (offset + 2ull)) {
      Refuse("a name runs past its end");
    }
    std::u16string name;
    for (std::uint32_t i = 0; i < length; ++i) {
      name += static_cast<char16_t>(tree_.U16(offset + 2ull + 2ull * i, "a resource name"));
    }
    return name;
  }

  Leaf ReadLeaf(std::uint32_t offset, const ResourceId path[kLevels]) {
    Leaf leaf;
    leaf.rva = tree_.U32(offset, "a resource data entry");
    leaf.size = tree_.U32(offset + 4ull, "a resource data entry");
    leaf.type = path[0];
    leaf.name = path[1];
    if (path[2].named) Refuse("a language given as a name");
    leaf.language = path[2].id;
    leaf.codePage = tree_.U32(offset + 8ull, "a resource data entry");
    return leaf;
  }

  TreeBytes& tree_;
  std::set<std::uint32_t> visited_;
};

// Where the image's resource tree lies: its RVA and how many bytes of its section follow it; none
// when the image has no resources.
std::optional<std::pair<std::uint32_t, std::uint32_t>> TreePlace(const PeImage& image) {
  const DataDirectory dir = image.Directory(kDirResource);
  if (dir.rva == 0 && dir.size == 0) return std::nullopt;
  const SectionHeader* section = image.SectionAt(dir.rva);
  if (section == nullptr) Refuse("it lies outside the file's sections");
  // Offsets inside the tree count from the directory's start; the tree may use the whole rest
  // of its section's file bytes.
  std::uint32_t backed = section->sizeOfRawData;
  if (section->virtualSize != 0) backed = std::min(backed, section->virtualSize);
  const std::uint32_t inside = dir.rva - section->virtualAddress;
  if (inside >= backed) Refuse("it lies outside its section's data");
  return std::pair{dir.rva, backed - inside};
}

std::vector<Leaf> ReadLeaves(TreeBytes& tree) {
  std::vector<Leaf> leaves;
  TreeReader reader(tree);
  ResourceId path[kLevels];
  reader.Read(0, 0, path, leaves);
  return leaves;
}

}  // namespace

// Each char becomes one UTF-16 unit without any decoding, which is why the text has to be ASCII.
ResourceId ResourceId::Text(const std::string& ascii) {
  return {true, std::u16string(ascii.begin(), ascii.end()), 0};
}

// A name and an id do not match even if they look alike: the name "5" is not the id 5.
bool ResourceId::Matches(const ResourceId& other) const {
  if (named != other.named) return false;
  return named ? UpperText(name) == UpperText(other.name) : id == other.id;
}

// This is for messages: units outside ASCII become question marks, so two different names can read
// the same.
std::string ResourceId::Describe() const {
  if (!named) return std::to_string(id);
  std::string text = "\"";
  for (char16_t c : name) text += (c < 128) ? static_cast<char>(c) : '?';
  return text + "\"";
}

std::vector<ResourceEntry> ReadResources(const PeImage& image) {
  const auto place = TreePlace(image);
  std::vector<ResourceEntry> entries;
  if (!place) return entries;
  TreeBytes tree(image.BytesAt(place->first, place->second, "the resource directory"));
  for (Leaf& leaf : ReadLeaves(tree)) {
    const auto bytes = image.BytesAt(leaf.rva, leaf.size, "resource data");
    entries.push_back(
        {std::move(leaf.type), std::move(leaf.name), leaf.language, leaf.codePage,
         std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end())});
  }
  return entries;
}

std::vector<ResourcePlace> ReadResourcePlaces(const PeImage& image, platform::Stream& file) {
  const auto place = TreePlace(image);
  std::vector<ResourcePlace> places;
  if (!place) return places;
  const auto start = image.RvaToOffset(place->first, place->second);
  if (!start)
    throw Exception(
        "Not a valid PE file: the resource directory lies outside the file's sections.");
  TreeBytes tree(file, *start, place->second);
  for (Leaf& leaf : ReadLeaves(tree)) {
    const auto offset = image.RvaToOffset(leaf.rva, leaf.size);
    if (!offset)
      throw Exception("Not a valid PE file: resource data lies outside the file's sections.");
    places.push_back({std::move(leaf.type), std::move(leaf.name), leaf.language, leaf.codePage,
                      *offset, leaf.size});
  }
  return places;
}

namespace {

// The entry is borrowed from the caller's list, which must stay unchanged while the section is
// built.
struct LanguageLeaf {
  std::uint32_t language;
  const ResourceEntry* entry;
};

// The name keeps the spelling of the first entry that brought it in; later entries that differ
// just in case join this node.
struct NameNode {
  ResourceId name;
  std::vector<LanguageLeaf> languages;
};

struct TypeNode {
  ResourceId type;
  std::vector<NameNode> names;
};

// A directory is a 16-byte header with 8 bytes for each entry, so three entries take 40 bytes.
std::uint32_t DirectorySize(std::size_t count) {
  return 16 + 8 * static_cast<std::uint32_t>(count);
}

// The header's other fields stay zero, as the buffer was created.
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
