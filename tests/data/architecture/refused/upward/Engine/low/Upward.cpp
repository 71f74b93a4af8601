#include "Engine/high/High.h"
