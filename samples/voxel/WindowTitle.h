// The voxel sample's window title: "Quarnite : " and one of 25 short texts,
// picked at random. One text gets 30 random characters appended from a set
// of 184: the 94 printable ASCII letters, digits and signs and the code points
// U+0080 to U+00D9, the latter written as two-byte UTF-8 so the title stays
// valid UTF-8 (the title has 73 characters then).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quarnite::WindowTitle {

// The set of 184 characters, each as its UTF-8 bytes.
const std::vector<std::string>& NoiseCharacters();
// The title for the given draw, which returns an index in [0, count).
std::string Compose(const std::function<int(int count)>& draw);
// Picks with zel::Random, logs the title at success level and sets it on window 0.
void SetTitle();

} // namespace quarnite::WindowTitle
