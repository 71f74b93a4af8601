#pragma once

#include "Engine/high/High.h"
