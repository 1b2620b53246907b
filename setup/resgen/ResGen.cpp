// Draws the window's own pictures and the find-file clip, and writes them as BMP, ICO and AVI
// files for the resource compiler, the side picture also deflated, as the stub carries it. Runs
// on the build machine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "base/ByteOrder.h"

namespace {

using qm::platform::AppendU16;
using qm::platform::AppendU32;
using qm::platform::PutU32;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// A picture drawn top-down; files store it bottom-up.
class Canvas {
 public:
  Canvas(int width, int height, Rgb fill)
      : width_(width), height_(height), pixels_(width * height, fill) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgb At(int x, int y) const { return pixels_[y * width_ + x]; }
  void Set(int x, int y, Rgb color) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[y * width_ + x] = color;
  }
  void FillRect(int left, int top, int right, int bottom, Rgb color) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, color);
  }
  void FrameRect(int left, int top, int right, int bottom, Rgb color) {
    for (int x = left; x < right; ++x) {
      Set(x, top, color);
      Set(x, bottom - 1, color);
    }
    for (int y = top; y < bottom; ++y) {
      Set(left, y, color);
      Set(right - 1, y, color);
    }
  }
  void Line(int x0, int y0, int x1, int y1, Rgb color) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const double t = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
      Set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
          static_cast<int>(std::lround(y0 + (y1 - y0) * t)), color);
    }
  }
  void Disc(double cx, double cy, double radius, Rgb color) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) Set(x, y, color);
  }
  void Ring(double cx, double cy, double outer, double inner, Rgb color) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d <= outer && d >= inner) Set(x, y, color);
      }
  }

 private:
  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  const auto mix = [t](int x, int y) {
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}
// BITMAPINFOHEADER for a 24-bit picture, height as given (an icon doubles it).
void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bits,
                   std::uint32_t imageSize, std::uint32_t colours) {
  AppendU32(out, 40);
  AppendU32(out, static_cast<std::uint32_t>(width));
  AppendU32(out, static_cast<std::uint32_t>(height));
  AppendU16(out, 1);
  AppendU16(out, static_cast<std::uint16_t>(bits));
  AppendU32(out, 0);  // BI_RGB
  AppendU32(out, imageSize);
  AppendU32(out, 2835);
  AppendU32(out, 2835);
  AppendU32(out, colours);
  AppendU32(out, 0);
}

int RowBytes24(int width) { return (width * 3 + 3) / 4 * 4; }

void PutPixels24(std::vector<std::uint8_t>& out, const Canvas& canvas) {
  for (int y = canvas.Height() - 1; y >= 0; --y) {
    int written = 0;
    for (int x = 0; x < canvas.Width(); ++x, written += 3) {
      const Rgb c = canvas.At(x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (; written < RowBytes24(canvas.Width()); ++written) out.push_back(0);
  }
}

std::vector<std::uint8_t> Bmp(const Canvas& canvas) {
  const std::uint32_t imageSize =
      static_cast<std::uint32_t>(RowBytes24(canvas.Width()) * canvas.Height());
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  AppendU32(out, 14 + 40 + imageSize);
  AppendU32(out, 0);
  AppendU32(out, 14 + 40);
  PutInfoHeader(out, canvas.Width(), canvas.Height(), 24, imageSize, 0);
  PutPixels24(out, canvas);
  return out;
}

// One 32 x 32 image, 24-bit, with an AND mask that keeps every pixel.
std::vector<std::uint8_t> Ico(const Canvas& canvas) {
  const int maskRow = (canvas.Width() + 31) / 32 * 4;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(
      RowBytes24(canvas.Width()) * canvas.Height() + maskRow * canvas.Height());
  std::vector<std::uint8_t> out;
  AppendU16(out, 0);
  AppendU16(out, 1);
  AppendU16(out, 1);
  out.push_back(static_cast<std::uint8_t>(canvas.Width()));
  out.push_back(static_cast<std::uint8_t>(canvas.Height()));
  out.push_back(0);
  out.push_back(0);
  AppendU16(out, 1);
  AppendU16(out, 24);
  AppendU32(out, 40 + imageSize);
  AppendU32(out, 6 + 16);
  PutInfoHeader(out, canvas.Width(), canvas.Height() * 2, 24, imageSize, 0);
  PutPixels24(out, canvas);
  out.insert(out.end(), static_cast<std::size_t>(maskRow * canvas.Height()), 0);
  return out;
}

// An uncompressed 8-bit AVI, the kind the animation control plays without a codec.
std::vector<std::uint8_t> Avi(const std::vector<Canvas>& frames, const std::vector<Rgb>& palette,
                              std::uint32_t microsPerFrame) {
  const int width = frames.front().Width();
  const int height = frames.front().Height();
  const int rowBytes = (width + 3) / 4 * 4;
  const std::uint32_t frameSize = static_cast<std::uint32_t>(rowBytes * height);
  const auto index = [&](Rgb c) {
    for (std::size_t i = 0; i < palette.size(); ++i)
      if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b)
        return static_cast<std::uint8_t>(i);
    throw std::runtime_error("colour not in the palette");
  };

  std::vector<std::uint8_t> out;
  PutTag(out, "RIFF");
  AppendU32(out, 0);
  PutTag(out, "AVI ");

  PutTag(out, "LIST");
  const std::size_t hdrlSize = out.size();
  AppendU32(out, 0);
  PutTag(out, "hdrl");
  PutTag(out, "avih");
  AppendU32(out, 56);
  AppendU32(out, microsPerFrame);
  AppendU32(out, frameSize * 1000000u / microsPerFrame);
  AppendU32(out, 0);
  AppendU32(out, 0x10);  // AVIF_HASINDEX
  AppendU32(out, static_cast<std::uint32_t>(frames.size()));
  AppendU32(out, 0);
  AppendU32(out, 1);
  AppendU32(out, frameSize);
  AppendU32(out, static_cast<std::uint32_t>(width));
  AppendU32(out, static_cast<std::uint32_t>(height));
  for (int i = 0; i < 4; ++i) AppendU32(out, 0);

  PutTag(out, "LIST");
  const std::size_t strlSize = out.size();
  AppendU32(out, 0);
  PutTag(out, "strl");
  PutTag(out, "strh");
  AppendU32(out, 56);
  PutTag(out, "vids");
  PutTag(out, "DIB ");
  AppendU32(out, 0);
  AppendU16(out, 0);
  AppendU16(out, 0);
  AppendU32(out, 0);
  AppendU32(out, microsPerFrame);
  AppendU32(out, 1000000);
  AppendU32(out, 0);
  AppendU32(out, static_cast<std::uint32_t>(frames.size()));
  AppendU32(out, frameSize);
  AppendU32(out, 0xFFFFFFFFu);
  AppendU32(out, 0);
  AppendU16(out, 0);
  AppendU16(out, 0);
  AppendU16(out, static_cast<std::uint16_t>(width));
  AppendU16(out, static_cast<std::uint16_t>(height));
  PutTag(out, "strf");
  AppendU32(out, static_cast<std::uint32_t>(40 + 4 * palette.size()));
  PutInfoHeader(out, width, height, 8, frameSize, static_cast<std::uint32_t>(palette.size()));
  for (const Rgb& c : palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  PutU32(out, strlSize, static_cast<std::uint32_t>(out.size() - strlSize - 4));
  PutU32(out, hdrlSize, static_cast<std::uint32_t>(out.size() - hdrlSize - 4));

  PutTag(out, "LIST");
  const std::size_t moviSize = out.size();
  AppendU32(out, 0);
  PutTag(out, "movi");
  std::vector<std::uint32_t> offsets;
  for (const Canvas& frame : frames) {
    offsets.push_back(static_cast<std::uint32_t>(out.size() - moviSize - 4));
    PutTag(out, "00db");
    AppendU32(out, frameSize);
    for (int y = height - 1; y >= 0; --y) {
      for (int x = 0; x < width; ++x) out.push_back(index(frame.At(x, y)));
      for (int x = width; x < rowBytes; ++x) out.push_back(0);
    }
  }
  PutU32(out, moviSize, static_cast<std::uint32_t>(out.size() - moviSize - 4));

  PutTag(out, "idx1");
  AppendU32(out, static_cast<std::uint32_t>(16 * frames.size()));
  for (std::uint32_t offset : offsets) {
    PutTag(out, "00db");
    AppendU32(out, 0x10);  // AVIIF_KEYFRAME
    AppendU32(out, offset);
    AppendU32(out, frameSize);
  }
  PutU32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
  return out;
}

const Rgb kWhite{255, 255, 255};
const Rgb kTeal{0, 94, 138};
const Rgb kDeep{0, 52, 84};
const Rgb kPaper{250, 246, 232};
const Rgb kInk{0, 40, 80};
const Rgb kGold{214, 168, 40};

// An envelope with a quill across it: the product's mark.
void DrawMark(Canvas& c, int left, int top, int size) {
  const double s = size / 32.0;
  const auto X = [&](double v) { return left + static_cast<int>(std::lround(v * s)); };
  const auto Y = [&](double v) { return top + static_cast<int>(std::lround(v * s)); };
  c.FillRect(X(3), Y(9), X(29), Y(27), kPaper);
  c.FrameRect(X(3), Y(9), X(29), Y(27), kInk);
  c.Line(X(3), Y(9), X(16), Y(19), kInk);
  c.Line(X(28), Y(9), X(16), Y(19), kInk);
  c.Line(X(3), Y(26), X(12), Y(18), kInk);
  c.Line(X(28), Y(26), X(20), Y(18), kInk);
  for (int i = 0; i < 3; ++i) c.Line(X(14) + i, Y(24), X(29) + i, Y(2), kGold);
  c.Line(X(13), Y(25), X(15), Y(23), kInk);
}

Canvas HeaderPicture() {
  Canvas c(32, 32, kWhite);
  c.Disc(16, 16, 15.5, kTeal);
  DrawMark(c, 1, 1, 30);
  return c;
}

Canvas SidePicture() {
  Canvas c(150, 313, kTeal);
  for (int y = 0; y < c.Height(); ++y) {
    const Rgb row = Mix(kDeep, Rgb{40, 140, 180}, static_cast<double>(y) / c.Height());
    for (int x = 0; x < c.Width(); ++x) {
      // Faint diagonal bands over the shading.
      const bool band = ((x + y) / 18) % 2 == 0;
      c.Set(x, y, band ? row : Mix(row, kWhite, 0.06));
    }
  }
  c.Ring(75, 230, 58, 54, Mix(kTeal, kWhite, 0.25));
  DrawMark(c, 27, 182, 96);
  return c;
}

Canvas FolderGlyph() {
  const Rgb face{212, 208, 200};
  const Rgb yellow{255, 214, 90};
  const Rgb dark{150, 110, 20};
  Canvas c(16, 16, face);
  c.FillRect(1, 3, 7, 5, yellow);
  c.FillRect(1, 5, 15, 14, yellow);
  c.FrameRect(1, 5, 15, 14, dark);
  c.Line(1, 3, 6, 3, dark);
  c.Line(1, 3, 1, 5, dark);
  c.Line(6, 3, 7, 5, dark);
  return c;
}

// A magnifying glass circling over a page of text.
std::vector<Canvas> FindFileFrames(const std::vector<Rgb>& palette) {
  std::vector<Canvas> frames;
  const int count = 16;
  for (int i = 0; i < count; ++i) {
    Canvas c(16, 16, palette[0]);
    c.FillRect(3, 1, 12, 15, palette[1]);
    c.FrameRect(3, 1, 12, 15, palette[2]);
    for (int line = 4; line < 13; line += 2) c.Line(5, line, 10, line, palette[3]);
    const double angle = 2.0 * 3.14159265358979 * i / count;
    const double cx = 8 + 3 * std::cos(angle);
    const double cy = 7 + 3 * std::sin(angle);
    c.Ring(cx, cy, 3.6, 2.4, palette[2]);
    c.Line(static_cast<int>(cx + 2.5), static_cast<int>(cy + 2.5), static_cast<int>(cx + 5),
           static_cast<int>(cy + 5), palette[4]);
    frames.push_back(c);
  }
  return frames;
}

// The zlib format at the best compression, as the setup reads its side picture
// (package/SidePicture.h).
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK) {
    throw std::runtime_error("cannot deflate");
  }
  out.resize(size);
  return out;
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: resgen OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    const std::string folder = std::string(argv[1]) + "/";
    Write(folder + "header.bmp", Bmp(HeaderPicture()));
    const std::vector<std::uint8_t> side = Bmp(SidePicture());
    Write(folder + "side.bmp", side);
    Write(folder + "side.bmp.zlib", Deflate(side));
    Write(folder + "folder.bmp", Bmp(FolderGlyph()));
    Write(folder + "setup.ico", Ico(HeaderPicture()));
    const std::vector<Rgb> palette = {
        {212, 208, 200}, kWhite, {0, 0, 128}, {128, 128, 128}, {128, 64, 0}};
    Write(folder + "findfile.avi", Avi(FindFileFrames(palette), palette, 100000));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "resgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
