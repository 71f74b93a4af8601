// The layout text parser (see UI.h). Two passes: the first classifies every
// line, so a malformed key line late in the text is reported before any
// block-structure error of an earlier line; the second builds the element
// list and follows the braces.
#include "Engine/core/Log.h"
#include "Engine/core/Strings.h"
#include "Engine/ui/Messages.h"
#include "Engine/ui/UI.h"

#include <algorithm>
#include <sstream>

namespace zel {

namespace {
namespace msg = messages::ui;

void ParseFailure(size_t line, const std::string& reason) {
  PrintError(msg::parseLinePrefix + std::to_string(line) + msg::parseLineMiddle + reason);
}

bool IsHeader(const std::string& trimmed) {
  return !trimmed.empty() && trimmed.front() == '[' && trimmed.find(']') != std::string::npos &&
         trimmed.find('{') == trimmed.size() - 1;
}

// The first pass over one line; false (after the message) for a key line with more than one ':'.
bool ClassifyLine(const std::string& line, size_t number, UI::ParsedLine& parsed) {
  std::string text = line;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (IsHeader(Trim(text))) {
    parsed.count = 1;
    parsed.parts[0].text = text;
    return true;
  }
  if (std::count(text.begin(), text.end(), ':') > 1) {
    ParseFailure(number, msg::unexpectedColon);
    return false;
  }
  std::vector<std::string> pieces = UI::SplitString(text, ':');
  parsed.count = static_cast<uint8_t>(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) parsed.parts[i].text = Trim(pieces[i]);
  if (parsed.count == 2) {
    UI::ParsedLine::Part& value = parsed.parts[1];
    if (parsed.parts[0].text == "text") {
      value.values.push_back(value.text);
    } else {
      for (const std::string& piece : UI::SplitString(value.text, ',')) value.values.push_back(Trim(piece));
    }
  }
  return true;
}

// A new element from a header; false (after the message) when the header is malformed.
bool AddElement(const std::string& header, size_t number, int current, std::vector<UI::ElementDesc>& elements) {
  const size_t opening = header.find('[');
  const size_t closing = header.rfind(']');
  const size_t colon = header.find(':');
  if (closing == std::string::npos || closing < opening) {
    ParseFailure(number, msg::openingNeverClosed);
    return false;
  }
  // A colon outside the brackets names nothing.
  if (colon == std::string::npos || colon < opening || colon > closing) {
    ParseFailure(number, msg::noNamePrefix + header + msg::noNameSuffix);
    return false;
  }
  UI::ElementDesc element;
  element.parent = current < 0 ? -1 : elements[static_cast<size_t>(current)].index;
  element.index = static_cast<int>(elements.size());
  element.type = Trim(header.substr(opening + 1, colon - opening - 1));
  element.name = Trim(header.substr(colon + 1, closing - colon - 1));
  elements.push_back(std::move(element));
  return true;
}

void ScanBraces(const std::string& text, int& current, const std::vector<UI::ElementDesc>& elements) {
  for (char c : text) {
    if (c == '}' && current >= 0) current = elements[static_cast<size_t>(current)].parent;
    if (c == '{' && !elements.empty()) current = static_cast<int>(elements.size()) - 1;
  }
}
} // namespace

std::vector<std::string> UI::SplitString(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  std::istringstream stream(text);
  std::string piece;
  while (std::getline(stream, piece, delimiter)) pieces.push_back(piece);
  return pieces;
}

bool UI::LineHasContent(const std::string& text) {
  return text.find_first_not_of("[]{}") != std::string::npos;
}

std::vector<UI::ElementDesc> UI::Parse(const std::string& text) {
  const std::vector<std::string> lines = SplitString(text, '\n');
  std::vector<ParsedLine> parsed(lines.size());
  for (size_t n = 0; n < lines.size(); ++n)
    if (!ClassifyLine(lines[n], n, parsed[n])) return {};

  std::vector<ElementDesc> elements;
  int current = -1;
  for (size_t n = 0; n < parsed.size(); ++n) {
    const ParsedLine& line = parsed[n];
    const std::string& first = line.parts[0].text;
    if (first.empty()) {
      if (line.count == 2) {
        ParseFailure(n, msg::blankKey);
        return {};
      }
    } else if (first.find('[') == std::string::npos) {
      if (LineHasContent(first) && current >= 0) elements[static_cast<size_t>(current)].keys.push_back({first, {}});
    } else if (!AddElement(first, n, current, elements)) {
      return {};
    }

    if (line.count == 2) {
      if (current < 0) {
        ParseFailure(n, msg::valuesWithoutElement);
        return {};
      }
      std::vector<KeyValues>& keys = elements[static_cast<size_t>(current)].keys;
      if (keys.empty()) {
        if (!line.parts[1].values.empty()) {
          ParseFailure(n, msg::valuesWithoutKey);
          return {};
        }
      } else {
        keys.back().values.insert(keys.back().values.end(), line.parts[1].values.begin(), line.parts[1].values.end());
      }
    }

    for (uint8_t part = 0; part < line.count; ++part) ScanBraces(line.parts[part].text, current, elements);
  }
  return elements;
}

} // namespace zel
