#include "toolkit/ExtControls.h"

#include <algorithm>

#include "base/BitmapReader.h"
#include "base/Exception.h"
#include "base/HexDigits.h"

namespace qm::toolkit {

namespace {

// The stream from its start, at most atMost bytes of it.
std::vector<std::uint8_t> ReadFromStart(platform::Stream& stream, std::int64_t atMost) {
  stream.SetPosition(0);
  platform::MemoryStream bytes;
  platform::CopyAtMost(stream, bytes, atMost);
  return bytes.ReleaseBytes();
}

constexpr std::int64_t kMaxRichTextBytes = 64 * 1024 * 1024;

}  // namespace

void Picture::LoadFromStream(platform::Stream& stream) {
  // One byte past the largest file, so that the reader refuses a larger one with its reason.
  LoadBitmap(ReadFromStart(stream, platform::kMaxBitmapFileBytes + 1));
}

void Picture::LoadBitmap(std::vector<std::uint8_t> bmp) {
  if (bmp.empty()) {
    bmp_.clear();
    bmpWidth_ = 0;
    bmpHeight_ = 0;
    Changed(Property::Picture);
    return;
  }
  // Checked before anything changes: a bad image leaves the old picture in place.
  const platform::BitmapInfo info = platform::ReadBitmapInfo(bmp);
  bmp_ = std::move(bmp);
  bmpWidth_ = info.width;
  bmpHeight_ = info.height;
  Changed(Property::Picture);
  if (autoSize_) SetBounds(Bounds().left, Bounds().top, bmpWidth_, bmpHeight_);
}

void Picture::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_ && !bmp_.empty()) SetBounds(Bounds().left, Bounds().top, bmpWidth_, bmpHeight_);
}

void RichView::LoadFromStream(platform::Stream& stream) {
  std::vector<std::uint8_t> content = ReadFromStart(stream, kMaxRichTextBytes + 1);
  if (static_cast<std::int64_t>(content.size()) > kMaxRichTextBytes) {
    throw Exception("Rich text is too large");
  }
  content_ = std::move(content);
  Changed(Property::Content);
}

std::string RichView::RichText() const {
  if (auto* window = dynamic_cast<RichTextPeer*>(Peer())) return window->StreamOutRichText();
  return SaveAsRichText();
}

bool RichView::IsRichText() const {
  static constexpr char kSignature[] = "{\\rtf";
  constexpr std::size_t kLength = sizeof kSignature - 1;
  return content_.size() >= kLength &&
         std::equal(kSignature, kSignature + kLength, content_.begin());
}

std::string RichView::SaveAsRichText() const {
  if (IsRichText()) return std::string(content_.begin(), content_.end());
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 " + GetFont().name + ";}}\n\\pard\\f0 ";
  for (std::size_t i = 0; i < content_.size(); ++i) {
    const std::uint8_t c = content_[i];
    if (c == '\r' || c == '\n') {
      // CR LF, a lone CR and a lone LF each end one paragraph.
      if (c == '\r' && i + 1 < content_.size() && content_[i + 1] == '\n') ++i;
      rtf += "\\par\n";
    } else if (c == '\\' || c == '{' || c == '}') {
      rtf += '\\';
      rtf += static_cast<char>(c);
    } else if (c == '\t') {
      rtf += "\\tab ";
    } else if (c < 0x20 || c > 0x7E) {
      rtf += "\\'" + platform::HexDigits(c, 2, platform::HexLetters::Lower);
    } else {
      rtf += static_cast<char>(c);
    }
  }
  rtf += "\\par\n}";
  return rtf;
}

void RichView::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  Changed(Property::Content);
}

void ProgressBar::SetRange(int min, int max) {
  if (max < min) max = min;
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  position_ = std::clamp(position_, min_, max_);
  Changed(Property::Position);
}

void ProgressBar::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  if (position == position_) return;
  position_ = position;
  Changed(Property::Position);
}

void ProgressBar::SetBarColor(Color color) {
  if (color == barColor_) return;
  barColor_ = color;
  Changed(Property::Color);
}

void Animation::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  Changed(Property::Active);
}

PageControl::~PageControl() {
  for (TabSheet* page : pages_) page->pageControl_ = nullptr;
}

void PageControl::SetActivePageIndex(int index) {
  // An index outside the pages shows none, rather than failing in the middle of a move.
  active_ = (index >= 0 && index < PageCount()) ? index : -1;
  for (TabSheet* page : pages_) page->SetVisible(page->PageIndex() == active_);
  Changed(Property::ActivePage);
}

TabSheet::TabSheet(PageControl* parent, std::string name)
    : Control(parent, std::move(name), ControlKind::TabSheet), pageControl_(parent) {
  if (pageControl_ == nullptr) return;
  index_ = pageControl_->PageCount();
  pageControl_->pages_.push_back(this);
  // The first page is the one shown until the owner picks another.
  if (pageControl_->active_ < 0) {
    pageControl_->active_ = index_;
  } else {
    SetVisible(false);
  }
}

TabSheet::~TabSheet() {
  if (pageControl_ == nullptr) return;
  auto& pages = pageControl_->pages_;
  std::erase(pages, this);
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i]->index_ = static_cast<int>(i);
  if (pageControl_->active_ == index_) {
    pageControl_->active_ = -1;
  } else if (pageControl_->active_ > index_) {
    --pageControl_->active_;
  }
}

void TabSheet::SetTabVisible(bool visible) {
  if (visible == tabVisible_) return;
  tabVisible_ = visible;
  Changed(Property::TabVisible);
}

void WizardHeader::AddCaptionLine(const std::string& line) {
  captions_.push_back(line);
  Changed(Property::Lines);
}

void WizardHeader::SetCommentLines(std::vector<std::string> lines) {
  comments_ = std::move(lines);
  Changed(Property::Lines);
}

namespace {

std::string LineForPage(const std::vector<std::string>& lines, int page) {
  if (lines.empty() || page < 0) return {};
  const auto index = std::min(static_cast<std::size_t>(page), lines.size() - 1);
  return lines[index];
}

}  // namespace

std::string WizardHeader::CurrentCaption() const { return LineForPage(captions_, page_); }
std::string WizardHeader::CurrentComment() const { return LineForPage(comments_, page_); }

void WizardHeader::SetPageNumber(int page) {
  page_ = page;
  // Set even when unchanged: the header repaints at once with the page's lines.
  Changed(Property::PageNumber);
}

void WizardHeader::SetGlyphResource(const std::string& name) {
  if (name == glyph_) return;
  glyph_ = name;
  Changed(Property::Picture);
}

void Gradient::SetColors(Color begin, Color end) {
  if (begin == begin_ && end == end_) return;
  begin_ = begin;
  end_ = end;
  Changed(Property::Color);
}

}  // namespace qm::toolkit
