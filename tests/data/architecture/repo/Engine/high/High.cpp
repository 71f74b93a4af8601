#include "High.h"

#include "detail/Inner.h"
#include <Engine/high/High.h>
