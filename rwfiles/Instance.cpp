#include "rwfiles/Instance.h"

#include "rwfiles/Messages.h"

#include <algorithm>
#include <stdexcept>

namespace nuv {

namespace {
std::string WithTrailingSlash(std::string text) {
  if (text.back() != '/') text.push_back('/');
  return text;
}
} // namespace

Instance::Instance(const std::filesystem::path& input, const std::filesystem::path& output) {
  std::string in = input.string();
  std::string out = output.string();
  if (in.empty()) throw std::invalid_argument(messages::emptyInput);
  if (out.empty()) throw std::invalid_argument(messages::emptyOutput);
  inputFolder = WithTrailingSlash(in);
  outputFolder = WithTrailingSlash(out);
}

bool Instance::InFirstList(const std::string& name) const {
  return std::find(firstList.begin(), firstList.end(), name) != firstList.end();
}

bool Instance::InSecondList(const std::string& name) const {
  return std::find(secondList.begin(), secondList.end(), name) != secondList.end();
}

} // namespace nuv
