#include "pefile/ResourceRewriter.h"

#include <algorithm>

#include "base/ByteOrder.h"
#include "base/Exception.h"
#include "pefile/PeChecksum.h"

namespace qm::pefile {

using platform::AlignUp;
using platform::PutU32;

namespace {

[[noreturn]] void Refuse(const std::string& cause) {
  throw Exception("Cannot rewrite the program's resources: " + cause + ".");
}

// The section's size in memory; a VirtualSize of zero falls back to the raw size.
// PeImage::SectionAt differs by taking the larger of the two.
std::uint32_t SpanOf(const SectionHeader& s) {
  return s.virtualSize != 0 ? s.virtualSize : s.sizeOfRawData;
}

// Counting at least one byte lets an empty section still hold its own start address.
bool Holds(const SectionHeader& s, std::uint32_t rva) {
  return rva >= s.virtualAddress && rva - s.virtualAddress < std::max<std::uint32_t>(SpanOf(s), 1);
}

}  // namespace

std::vector<std::uint8_t> ReplaceResourceSection(const PeImage& image,
                                                 const std::vector<ResourceEntry>& entries) {
  RewrittenImage rewritten = RewriteResourceSection(image, entries);
  std::vector<std::uint8_t> out = std::move(rewritten.front);
  out.insert(out.end(), rewritten.back.begin(), rewritten.back.end());
  PutU32(out, rewritten.checkSumOffset, ComputeCheckSum(out, rewritten.checkSumOffset));
  return out;
}

RewrittenImage RewriteResourceSection(const PeImage& image,
                                      const std::vector<ResourceEntry>& entries,
                                      StreamedResource streamed) {
  const std::vector<SectionHeader>& sections = image.Sections();
  const DataDirectory resources = image.Directory(kDirResource);
  const auto rsrc = std::find_if(sections.begin(), sections.end(), [&](const SectionHeader& s) {
    return resources.rva != 0 && s.virtualAddress == resources.rva;
  });
  if (rsrc == sections.end()) Refuse("it has no resource section of its own");
  if (rsrc->sizeOfRawData == 0) Refuse("its resource section has no data");
  // The new section is written from the old one's first byte on, and the headers before it are
  // kept and patched: data that starts inside them would be written over them.
  const std::uint64_t headersEnd = std::max<std::uint64_t>(
      image.SizeOfHeaders(), sections.back().headerOffset + kSectionHeaderSize);
  if (rsrc->pointerToRawData < headersEnd) {
    Refuse("its resource section's data lies inside the headers");
  }

  const DataDirectory relocations = image.Directory(kDirBaseReloc);
  std::vector<const SectionHeader*> behind;
  std::uint64_t fileEnd = image.SizeOfHeaders();
  for (const SectionHeader& s : sections) {
    if (s.sizeOfRawData != 0) {
      fileEnd = std::max<std::uint64_t>(fileEnd, s.pointerToRawData + s.sizeOfRawData);
    }
    if (&s == &*rsrc) continue;
    if (s.virtualAddress > rsrc->virtualAddress) {
      const bool isRelocations = relocations.size != 0 && Holds(s, relocations.rva);
      if (!isRelocations) Refuse("section \"" + s.name + "\" follows the resource section");
      if (s.sizeOfRawData != 0 && s.pointerToRawData < rsrc->pointerToRawData) {
        Refuse("section \"" + s.name + "\" lies before the resource section in the file");
      }
      behind.push_back(&s);
    } else if (s.sizeOfRawData != 0 &&
               s.pointerToRawData + static_cast<std::uint64_t>(s.sizeOfRawData) >
                   rsrc->pointerToRawData) {
      Refuse("section \"" + s.name + "\" lies behind the resource section in the file");
    }
  }
  std::sort(behind.begin(), behind.end(), [](const SectionHeader* a, const SectionHeader* b) {
    return a->virtualAddress < b->virtualAddress;
  });
  if (image.PointerToSymbolTable() != 0) Refuse("it carries a symbol table (link it with -s)");
  if (image.Bytes().size() > fileEnd) Refuse("it carries data after its last section");
  for (std::size_t i = 0; i < image.DirectoryCount(); ++i) {
    if (i == kDirResource || i == kDirBaseReloc || i == kDirSecurity) continue;
    const DataDirectory d = image.Directory(i);
    if (d.rva != 0 && d.rva >= rsrc->virtualAddress) {
      Refuse("data directory " + std::to_string(i) + " lies behind the resource section");
    }
  }

  const std::vector<std::uint8_t>& old = image.Bytes();
  ResourceSection tree = LayOutResourceSection(entries, rsrc->virtualAddress, streamed);
  const std::uint32_t fileAlign = image.FileAlignment();
  const std::uint32_t sectionAlign = image.SectionAlignment();
  const std::uint64_t treeSize = tree.Size();
  const std::uint64_t newRaw = AlignUp(treeSize, fileAlign);
  if (rsrc->pointerToRawData + newRaw > 0x7FFFFFFFu) Refuse("the result would reach 2 GB");

  // The headers' fields that change all lie in front, before the resource section's data.
  RewrittenImage result;
  result.streamedSize = tree.streamedSize;
  result.checkSumOffset = image.CheckSumOffset();
  std::vector<std::uint8_t>& out = result.front;
  out.assign(old.begin(), old.begin() + rsrc->pointerToRawData);
  out.insert(out.end(), tree.head.begin(), tree.head.end());
  std::vector<std::uint8_t>& back = result.back;
  back = std::move(tree.tail);
  back.resize(rsrc->pointerToRawData + newRaw - out.size() - tree.streamedSize, 0);
  PutU32(out, rsrc->headerOffset + 8, static_cast<std::uint32_t>(treeSize));
  PutU32(out, rsrc->headerOffset + 16, static_cast<std::uint32_t>(newRaw));

  std::uint64_t nextRva = AlignUp(rsrc->virtualAddress + treeSize, sectionAlign);
  std::uint64_t imageEnd = 0;
  for (const SectionHeader& s : sections) {
    if (s.virtualAddress < rsrc->virtualAddress) {
      imageEnd =
          std::max<std::uint64_t>(imageEnd, AlignUp(s.virtualAddress + SpanOf(s), sectionAlign));
    }
  }
  imageEnd = std::max(imageEnd, nextRva);
  for (const SectionHeader* s : behind) {
    const std::uint64_t newRva = nextRva;
    if (relocations.size != 0 && Holds(*s, relocations.rva)) {
      PutU32(out, image.DirectoryOffset(kDirBaseReloc),
             static_cast<std::uint32_t>(relocations.rva - s->virtualAddress + newRva));
    }
    PutU32(out, s->headerOffset + 12, static_cast<std::uint32_t>(newRva));
    if (s->sizeOfRawData != 0) {
      PutU32(out, s->headerOffset + 20, static_cast<std::uint32_t>(result.Size()));
      back.insert(back.end(), old.begin() + s->pointerToRawData,
                  old.begin() + s->pointerToRawData + s->sizeOfRawData);
    }
    nextRva = AlignUp(newRva + SpanOf(*s), sectionAlign);
    imageEnd = std::max(imageEnd, nextRva);
  }
  if (imageEnd > 0xFFFFFFFFu) Refuse("the image would pass 4 GB");

  PutU32(out, image.SizeOfImageOffset(), static_cast<std::uint32_t>(imageEnd));
  if ((rsrc->characteristics & kScnInitializedData) != 0) {
    const std::uint64_t initialised =
        static_cast<std::uint64_t>(image.SizeOfInitializedData()) - rsrc->sizeOfRawData + newRaw;
    PutU32(out, image.SizeOfInitializedDataOffset(), static_cast<std::uint32_t>(initialised));
  }
  PutU32(out, image.DirectoryOffset(kDirResource) + 4, static_cast<std::uint32_t>(treeSize));
  PutU32(out, image.CheckSumOffset(), 0);
  return result;
}

void WriteRewrittenImage(const RewrittenImage& image, platform::Stream& data,
                         platform::Stream& out) {
  const std::int64_t start = out.Position();
  StreamingCheckSum sum;
  const auto put = [&](std::span<const std::uint8_t> bytes) {
    sum.Add(bytes);
    // Pieces of at most 1 MiB, so a piece always fits the stream's 32-bit counts.
    for (std::size_t at = 0; at < bytes.size();) {
      const auto n = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
      platform::WriteBuffer(out, bytes.data() + at, n);
      at += static_cast<std::size_t>(n);
    }
  };
  put(image.front);
  std::vector<std::uint8_t> piece(std::min<std::uint32_t>(image.streamedSize, 1 << 20));
  for (std::uint32_t left = image.streamedSize; left > 0;) {
    const auto want = static_cast<std::int32_t>(std::min<std::uint32_t>(left, 1 << 20));
    if (platform::ReadFully(data, piece.data(), want) != want) {
      throw EStreamError("Stream read error");
    }
    put(std::span<const std::uint8_t>(piece.data(), static_cast<std::size_t>(want)));
    left -= static_cast<std::uint32_t>(want);
  }
  put(image.back);
  const std::int64_t end = out.Position();
  std::uint8_t field[4];
  platform::PutU32(field, 0, sum.Value());
  out.SetPosition(start + static_cast<std::int64_t>(image.checkSumOffset));
  platform::WriteBuffer(out, field, 4);
  out.SetPosition(end);
}

}  // namespace qm::pefile
