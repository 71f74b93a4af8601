// Push-constant helpers of zel::Material (the setters and getters are
// Material members, PushConstants.cpp): the sRGB colour conversions applied
// to colour values on their way in and out of the block.
//
// Known limits: the member's reflected type is not consulted; each operation
// writes or reads as many bytes as its value type has.
#pragma once

#include "Engine/core/Vector.h"

namespace zel {

// Red, green and blue from sRGB to linear (IEC 61966-2-1); alpha kept.
Vector4 SrgbToLinearColor(const Vector4& srgb);
// Red, green and blue from linear to sRGB; alpha kept.
Vector4 LinearToSrgbColor(const Vector4& linear);

} // namespace zel
