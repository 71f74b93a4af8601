#include "rwfiles/PlacedObject.h"

#include "rwfiles/Messages.h"
#include "rwfiles/detail/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nuv {

const std::vector<std::string> FreeformRectNames = {"CustomDecal", "LightBeam", "SpotLight",
                                                    "WindRect",    "ARKillRect", "DeepProcessing"};
const std::vector<std::string> GridSnapBoundingBoxNames = {"SuperStructureFuses", "ZapCoil", "MudPit"};
const std::vector<std::string> HandleObjectNames = {
    "CoralNeuron", "LanternOnStick", "Rainbow",   "RainbowNoFade", "PlateTree",      "RotPlateTree",
    "CoralStem",   "CoralStemWithNeurons", "Vine", "SkyWhalePathfindingNode", "CorruptionTube",
    "FlameJet",    "WindDirection"};

bool IsInNameList(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

namespace {

using detail::FormatFloat;

// Reads up to `count` '~'-separated numbers from `text` into `out`; returns
// what follows the last field read (empty when the text was used up).
std::string ReadTildeNumbers(const std::string& text, float* out[], int count, const char* failure) {
  size_t pos = 0;
  for (int i = 0; i < count && pos < text.size(); ++i) {
    size_t end = text.find('~', pos);
    std::string_view field = std::string_view(text).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    std::optional<float> value = detail::ReadFloat(field);
    if (!value) detail::Report(failure);
    *out[i] = value.value_or(0);
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return pos >= text.size() ? std::string() : text.substr(pos);
}

// The value truncated toward zero, in decimal. Written from the float itself
// rather than through an integer type, which a float such as 7E53 read from
// a file (saturated to the largest float) would not fit.
std::string Truncated(float value) {
  if (!std::isfinite(value)) return "0";
  return FormatFloat(std::trunc(value) + 0.0f); // + 0: no "-0"
}

std::string JoinRest(std::string numbers, const std::string& rest) {
  if (!rest.empty()) numbers += "~" + rest;
  return numbers;
}

// Entry list of a section line: the exact prefix and one blank after it
// removed, then a final ", " (or a hand-trimmed ",") where present.
std::string_view SectionContent(std::string_view line, std::string_view prefix) {
  if (line.substr(0, prefix.size()) != prefix) return {};
  std::string_view content = line.substr(prefix.size());
  if (!content.empty() && content.front() == ' ') content.remove_prefix(1);
  if (content.size() >= 2 && content.substr(content.size() - 2) == ", ") content.remove_suffix(2);
  else if (!content.empty() && content.back() == ',') content.remove_suffix(1);
  return content;
}

// Text of a piece up to its first '<'.
std::string_view BeforeTag(std::string_view piece) { return piece.substr(0, piece.find('<')); }

// Fields split at '>', each losing a leading '<' that the "><" joins of the
// writer restore. The name keeps its text (the writer puts nothing before
// it), and the attributes are the entry's text after the y field exactly as
// it stood (less that '<'): an attribute holding a '>' not followed by '<'
// would otherwise come back with one.
void ReadObjectEntry(std::string_view entry, bool ambient, std::vector<PlacedObject>& into) {
  PlacedObject object;
  std::vector<std::string_view> fields = detail::Split(entry, '>', false);
  auto withoutTag = [](std::string_view field) {
    if (!field.empty() && field.front() == '<') field.remove_prefix(1);
    return field;
  };
  const size_t first = ambient ? 2 : 1; // index of x
  if (!fields.empty()) object.name = std::string(fields[0]);
  if (ambient && fields.size() > 1) object.secondName = std::string(withoutTag(fields[1]));
  for (size_t i = first; i < first + 2 && i < fields.size(); ++i) {
    std::optional<double> value = detail::ReadDouble(withoutTag(fields[i]));
    if (!value) detail::Report(messages::placedObjectParse, std::to_string(i), ")]\n");
    // Read as a double and stored as a float: clamped first, as a cast of a
    // double beyond the float range is undefined.
    const double v = std::clamp<double>(value.value_or(0), std::numeric_limits<float>::lowest(),
                                        std::numeric_limits<float>::max());
    (i == first ? object.x : object.y) = static_cast<float>(v);
  }
  if (fields.size() > first + 2) {
    const size_t start = static_cast<size_t>(fields[first + 2].data() - entry.data());
    object.attributes = std::string(withoutTag(entry.substr(start)));
  }
  into.push_back(std::move(object));
}

void ReadTriggerEntry(std::string_view entry, std::vector<PlacedObject>& into) {
  PlacedObject trigger;
  trigger.name = std::string(entry);
  trigger.x = kNoPanPosition;
  std::vector<std::string_view> pieces = detail::Split(entry, '>', true);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (BeforeTag(pieces[i]) != "pos") continue;
    // A pan position needs its two numbers and the "<tA>" that ends it;
    // without them the entry stays whole as its name.
    // The name runs to the end of "pos<tA>" and the writer puts the numbers
    // right after it; any other tag after "pos" would not read back.
    const size_t p = static_cast<size_t>(pieces[i].data() - entry.data());
    if (i + 2 >= pieces.size() || entry.substr(p, 7) != "pos<tA>") break;
    const size_t tail = entry.find("<tA>", p + 7);
    if (tail == std::string_view::npos) break;
    float values[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      std::optional<float> value = detail::ReadFloat(BeforeTag(pieces[i + 1 + static_cast<size_t>(k)]));
      if (!value) detail::Report(messages::triggerParse);
      values[k] = value.value_or(0);
    }
    // The lowest float marks a trigger without a pan position; a position
    // that saturated to it stays a position.
    if (values[0] == kNoPanPosition) values[0] = std::nextafter(kNoPanPosition, 0.0f);
    trigger.name = std::string(entry.substr(0, p + 7));
    trigger.x = values[0];
    trigger.y = values[1];
    trigger.attributes = std::string(entry.substr(tail));
    break;
  }
  into.push_back(std::move(trigger));
}

} // namespace

FreeformRect::FreeformRect(const PlacedObject& object) {
  valid = IsInNameList(FreeformRectNames, object.name);
  if (!valid) return;
  name = object.name;
  position = zel::Vector2(object.x, object.y);
  float* out[6] = {&handles[0].x, &handles[0].y, &handles[1].x, &handles[1].y, &handles[2].x, &handles[2].y};
  rest = ReadTildeNumbers(object.attributes, out, 6, messages::freeformParse);
}

PlacedObject FreeformRect::ToPlacedObject() const {
  PlacedObject object;
  object.name = name;
  object.x = position.x;
  object.y = position.y;
  std::string numbers;
  for (int i = 0; i < 3; ++i) {
    if (i) numbers += "~";
    numbers += FormatFloat(handles[i].x) + "~" + FormatFloat(handles[i].y);
  }
  object.attributes = JoinRest(numbers, rest);
  return object;
}

void FreeformRect::Mirror(int width) {
  position.x = static_cast<float>(static_cast<double>(width) - static_cast<double>(position.x));
  for (zel::Vector2& handle : handles) handle.x = -handle.x;
}

GridSnapBoundingBox::GridSnapBoundingBox(const PlacedObject& object) {
  valid = IsInNameList(GridSnapBoundingBoxNames, object.name);
  if (!valid) return;
  name = object.name;
  position = zel::Vector2(object.x, object.y);
  float* out[2] = {&size.x, &size.y};
  rest = ReadTildeNumbers(object.attributes, out, 2, messages::gridSnapParse);
}

PlacedObject GridSnapBoundingBox::ToPlacedObject() const {
  PlacedObject object;
  object.name = name;
  object.x = position.x;
  object.y = position.y;
  object.attributes = JoinRest(Truncated(size.x) + "~" + Truncated(size.y), rest);
  return object;
}

void GridSnapBoundingBox::Mirror(int width) {
  position.x = static_cast<float>(static_cast<double>(width) - static_cast<double>(position.x) -
                                  static_cast<double>(size.x));
}

HandleObject::HandleObject(const PlacedObject& object) {
  valid = IsInNameList(HandleObjectNames, object.name);
  if (!valid) return;
  name = object.name;
  position = zel::Vector2(object.x, object.y);
  float* out[2] = {&handle.x, &handle.y};
  rest = ReadTildeNumbers(object.attributes, out, 2, messages::gridSnapParse);
}

PlacedObject HandleObject::ToPlacedObject() const {
  PlacedObject object;
  object.name = name;
  object.x = position.x;
  object.y = position.y;
  // Handles are free offsets (a Rainbow's -931.299): written whole, not truncated.
  object.attributes = JoinRest(FormatFloat(handle.x) + "~" + FormatFloat(handle.y), rest);
  return object;
}

void HandleObject::Mirror(int width) {
  position.x = static_cast<float>(static_cast<double>(width) - static_cast<double>(position.x));
  handle.x = -handle.x;
}

void ReadSection(SectionKind kind, std::string_view line, std::vector<PlacedObject>& into) {
  std::string_view content = SectionContent(line, kSectionPrefixes[static_cast<int>(kind)]);
  // The blank of each ", " (and the one after the prefix) is the writer's;
  // any further blank belongs to the entry.
  for (std::string_view entry : detail::SplitAt(content, ", ")) {
    if (kind == SectionKind::Triggers) ReadTriggerEntry(entry, into);
    else ReadObjectEntry(entry, kind == SectionKind::AmbientSounds, into);
  }
}

std::string WriteSection(SectionKind kind, const std::vector<PlacedObject>& objects) {
  std::string text(kSectionPrefixes[static_cast<int>(kind)]);
  text += " ";
  for (const PlacedObject& o : objects) {
    switch (kind) {
    case SectionKind::PlacedObjects:
      text += o.name + "><" + FormatFloat(o.x) + "><" + FormatFloat(o.y) + "><" + o.attributes;
      break;
    case SectionKind::AmbientSounds:
      text += o.name + "><" + o.secondName + "><" + FormatFloat(o.x) + "><" + FormatFloat(o.y) + "><" + o.attributes;
      break;
    case SectionKind::Triggers:
      if (o.x == kNoPanPosition) text += o.name;
      else text += o.name + FormatFloat(o.x) + "<tB>" + FormatFloat(o.y) + o.attributes;
      break;
    }
    text += ", ";
  }
  text += "\n";
  return text;
}

} // namespace nuv
