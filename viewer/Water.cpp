// The viewer's water columns and their GPU block; see Water.h.
#include "viewer/Water.h"

#include "Engine/core/Log.h"
#include "Engine/core/Time.h"
#include "viewer/Messages.h"

#include <algorithm>
#include <cmath>

namespace rain {

Water::Water() { Upload(); }

Water::~Water() {
  columns.reset();
  if (!buffer.IsNull()) zel::Graphics::FreeBuffer(buffer);
}

void Water::Upload() {
  if (buffer.IsNull()) zel::Graphics::CreateBuffer(blockBytes, buffer, zel::BufferType::Uniform);
  zel::Graphics::BufferData(buffer, 0, blockBytes, &block);
}

void Water::SetColumnCount(int n, int first) {
  columns.reset();
  columnCount = 0;
  firstColumn = std::min(first, 0);
  if (n <= 0) return;
  columns = std::make_unique<WaterColumn[]>(size_t(n));
  columnCount = n;
  sized = true;
}

void Water::SetParams(float level, float extra, float wave, bool flag, int offset) {
  columnOffset = offset;
  block.level = level;
  block.extra = extra;
  block.wave = wave;
  block.flag = flag ? 1.0f : 0.0f;
  Upload();
}

void Water::AddImpulse(int index, float dv) {
  const int i = index - firstColumn;
  if (sized && i >= 0 && i < columnCount) columns[i].velocity += dv;
}

void Water::Update() {
  if (!enabled || !sized) return;
  Simulate();
  Upload();
}

void Water::Simulate() {
  const int n = columnCount;
  for (int i = 0; i < n; ++i) {
    float h = columns[i].height;
    float v = columns[i].velocity;
    float push = 0;
    if (h > 0) {
      v += -(0.1f * std::fabs(h)) * 1.2f;
      push = 0.1f * std::fabs(h) * 1.2f;
    } else if (h < 0) {
      v += std::fabs(h) * 0.1f;
      push = -0.1f * std::fabs(h);
    }
    auto nudge = [&](int j, double share) {
      columns[j].velocity = float(double(columns[j].velocity) + double(push) * share);
    };
    if (i > 0 && v != 0) {
      nudge(i - 1, 0.3);
      if (i > 1) nudge(i - 2, 0.15);
    }
    if (i < n - 1 && v != 0) {
      nudge(i + 1, 0.3);
      if (i < n - 2) nudge(i + 2, 0.15);
    }
    h += v;
    v *= 0.92f;
    columns[i].height = h;
    columns[i].velocity = v;
  }
  if (columnOffset - firstColumn + shownColumns > columnCount) {
    zel::PrintError(messages::waterWindowPastColumns);
    return;
  }
  FillEntries();
}

void Water::FillEntries() {
  for (int k = 0; k < shownColumns; ++k) {
    const int i = columnOffset - firstColumn + k;
    block.entries[k].height = i >= 0 && i < columnCount ? 0.01f * columns[i].height : 0.0f;
  }
}

double Water::Surface(float x) const {
  const double wave = block.wave;
  const double w = std::clamp(wave, 0.001, 1000.0);
  const double t = zel::GetApplicationTime();
  return double(block.level) - 0.01 * wave * std::sin(t * 3.0 / w + double(x) * 20.0 / w);
}

bool Water::IsBelowSurface(const zel::Vector2& p) const { return Surface(p.x) >= double(p.y); }

bool Water::IsNearSurface(const zel::Vector2& p, float below, float above) const {
  const int i = int(139.0f * p.x) + columnOffset - firstColumn;
  if (i < 0 || i >= columnCount - 1) return false;
  const double surface = Surface(p.x);
  return double(p.y) - surface < double(above) && surface - double(p.y) < double(below);
}

} // namespace rain
