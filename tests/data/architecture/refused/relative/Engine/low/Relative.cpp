#include "../high/High.h"
