#pragma once

#include "Engine/low/Low.h"
