// Order of the lines of a section that a reader turned partly into records:
// records of a few kinds by index and, between them, the lines it keeps as
// text (comments, empty lines). Writers walk it to put every line back where
// it stood; records added after reading follow, kind by kind.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace nuv::detail {

class Layout {
public:
  static constexpr int kMaxKinds = 2;

  void AddNote(std::string text) { entries.push_back({-1, 0, std::move(text)}); }
  void AddRecord(int kind, size_t index) {
    entries.push_back({kind, index, {}});
    read[static_cast<size_t>(kind)] = std::max(read[static_cast<size_t>(kind)], index + 1);
  }
  void Clear() { *this = Layout(); }

  // Calls note(text) for each kept line and record(kind, index) for each
  // record that still exists (index below counts[kind]), in file order; then
  // record(kind, index) for records beyond those read.
  template <typename Note, typename Record>
  void Walk(const std::array<size_t, kMaxKinds>& counts, Note&& note, Record&& record) const {
    for (const Entry& e : entries) {
      if (e.kind < 0) note(e.text);
      else if (e.index < counts[static_cast<size_t>(e.kind)]) record(e.kind, e.index);
    }
    for (int kind = 0; kind < kMaxKinds; ++kind)
      for (size_t i = read[static_cast<size_t>(kind)]; i < counts[static_cast<size_t>(kind)]; ++i) record(kind, i);
  }

private:
  struct Entry {
    int kind; // -1: a kept line
    size_t index;
    std::string text;
  };
  std::vector<Entry> entries;
  std::array<size_t, kMaxKinds> read = {};
};

} // namespace nuv::detail
