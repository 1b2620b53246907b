#include "tools/qmpack/OptionArguments.h"

#include <array>

#include "tools/qmpack/CommandErrors.h"

namespace qm::qmpack {

bool OptionArguments::TakeEnd() {
  if (ended_ || Done() || Current() != "--") return false;
  ended_ = true;
  ++at_;
  return true;
}

bool OptionArguments::AtOption() const {
  return !ended_ && !Done() && Current().size() > 1 && Current()[0] == '-';
}

bool OptionArguments::TakeFlag(std::string_view shortName, std::string_view longName) {
  if (!AtOption()) return false;
  if ((!shortName.empty() && Current() == shortName) || Current() == longName) {
    ++at_;
    return true;
  }
  return false;
}

bool OptionArguments::TakeValue(std::string_view shortName, std::string_view longName,
                                std::string& value) {
  if (!AtOption()) return false;
  const std::string& arg = Current();
  const std::string_view text = arg;
  const auto takeNext = [&](std::string_view spelled) {
    if (at_ + 1 >= args_.size()) throw UsageError(std::string(spelled) + " needs a value.");
    value = args_[at_ + 1];
    at_ += 2;
    return true;
  };
  if (text == longName || (!shortName.empty() && text == shortName)) return takeNext(text);
  if (text.size() > longName.size() && text.substr(0, longName.size()) == longName &&
      text[longName.size()] == '=') {
    value = arg.substr(longName.size() + 1);
    ++at_;
    return true;
  }
  if (!shortName.empty() && text.size() > shortName.size() &&
      text.substr(0, shortName.size()) == shortName && text[1] != '-') {
    value = arg.substr(shortName.size());
    ++at_;
    return true;
  }
  return false;
}

bool OptionArguments::TakeOptionalValue(std::string_view longName, std::string& value,
                                        bool& hasValue) {
  if (!AtOption()) return false;
  const std::string_view text = Current();
  if (text == longName) {
    hasValue = false;
    ++at_;
    return true;
  }
  if (text.size() > longName.size() && text.substr(0, longName.size()) == longName &&
      text[longName.size()] == '=') {
    value = std::string(text.substr(longName.size() + 1));
    hasValue = true;
    ++at_;
    return true;
  }
  return false;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  // The options whose value is the next word, which may well be "-h": every option any command
  // takes with TakeValue.
  static constexpr std::array<std::string_view, 6> kWithValue = {"-o",     "--output", "--set",
                                                                 "--jobs", "--level",  "--text"};
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") return false;
    if (args[i] == "-h" || args[i] == "--help") return true;
    for (const std::string_view option : kWithValue) {
      if (args[i] == option) {
        ++i;
        break;
      }
    }
  }
  return false;
}

}  // namespace qm::qmpack
