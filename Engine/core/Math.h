// The whole math unit in one include: vectors, quaternions, matrices and
// bounding boxes.
#pragma once

#include "Engine/core/Bounds.h"
#include "Engine/core/Matrix.h"
#include "Engine/core/Quaternion.h"
#include "Engine/core/Vector.h"
